/*
 * Holds one atomic slot per window kind, so threads need no lock.
 */
#include "platform/core/PromptOwner.h"

#include <atomic>

namespace {

std::atomic<HWND> owners[2] = {nullptr, nullptr};

std::atomic<HWND>& Slot(PromptOwnerKind kind) { return owners[kind == PromptOwnerKind::ProgressDialog ? 1 : 0]; }

}  // namespace

void NotePromptOwner(PromptOwnerKind kind, HWND window) { Slot(kind).store(window); }

// The exchange succeeds only on a match, so a late call cannot clear a newer window.
void ForgetPromptOwner(PromptOwnerKind kind, HWND window) { Slot(kind).compare_exchange_strong(window, nullptr); }

HWND PromptOwner() {
    if (HWND dialog = Slot(PromptOwnerKind::ProgressDialog).load()) return dialog;
    return Slot(PromptOwnerKind::StatusWindow).load();
}
