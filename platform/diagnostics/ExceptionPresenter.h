#pragma once
#include <windows.h>

#include "platform/core/WString.h"
#include "platform/diagnostics/DialogTemplate.h"

// What the error report dialog shows.
struct ErrorPresentation {
    HWND owner = nullptr;               // may be none
    const wchar_t* caption = L"Error";
    WString summary;
    WString details;  // the fault, its address and the stack trace
    const wchar_t* typeName = L"";
    const wchar_t* sourceFile = L"";
};

namespace error_report {
inline constexpr int kIcon = 500;
inline constexpr int kSummary = 501;
inline constexpr int kDetailsBox = 502;
inline constexpr int kDetailsButton = 503;
inline constexpr int kCopyButton = 504;
}  // namespace error_report

// The dialog's template: the summary area grows with the summary's lines (3 to 30); the
// Details button, the details box and Copy exist only when there are details.
DialogTemplate ErrorReportTemplate(const wchar_t* caption, const wchar_t* summary, const wchar_t* details,
                                   bool hasOwner);

// Shows the error report dialog modally and returns when it is closed. Details equal to the
// summary count as none.
void PresentError(const ErrorPresentation& presentation);
