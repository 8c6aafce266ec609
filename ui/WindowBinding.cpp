/*
 * Matches a new dialog window to its object through a locked list of announcements.
 * PendingWindowBinding adds an entry and withdraws it at the end of its scope; in between,
 * BoundObject takes it on the window's first message and stores it in the window, so later
 * messages need no list.
 */
#include "ui/WindowBinding.h"

#include <utility>
#include <vector>

#include "platform/core/UniqueHandle.h"

namespace {

struct Announcement {
    DWORD threadId;
    void* object;
};

// Dialogs are created on more than one thread (status window, progress dialog, tests), so the
// list is shared and locked.
class AnnouncementList {
public:
    void Add(void* object) {
        CriticalSectionLock lock(section_);
        entries_.push_back({::GetCurrentThreadId(), object});
    }
    // The calling thread's latest announcement, removed from the list; null when none.
    void* Take() {
        CriticalSectionLock lock(section_);
        const DWORD thread = ::GetCurrentThreadId();
        // Searched from the newest entry, so when one thread has announced A and then B, the next
        // new window gets B.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->threadId != thread) continue;
            void* object = it->object;
            // The base of a reverse iterator lies one past its element. For index 2 of three
            // entries, base() is the end, and stepping on first gives index 2.
            entries_.erase(std::next(it).base());
            return object;
        }
        return nullptr;
    }
    // Finds nothing and changes nothing when a window has already taken the entry.
    void Withdraw(void* object) {
        CriticalSectionLock lock(section_);
        const DWORD thread = ::GetCurrentThreadId();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->threadId == thread && it->object == object) {
                entries_.erase(it);
                return;
            }
        }
    }

private:
    CriticalSection section_;
    std::vector<Announcement> entries_;
};

AnnouncementList& Announcements() {
    static AnnouncementList list;
    return list;
}

}  // namespace

PendingWindowBinding::PendingWindowBinding(void* object) : object_(object) { Announcements().Add(object); }

PendingWindowBinding::~PendingWindowBinding() { Announcements().Withdraw(object_); }

void* BoundObject(HWND window) {
    void* object = reinterpret_cast<void*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (object) return object;
    object = Announcements().Take();
    if (object) ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
    return object;
}
