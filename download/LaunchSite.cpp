#include "download/LaunchSite.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/core/UniqueHandle.h"
#include "sys/FileOperations.h"

namespace {

// No best-fit look-alikes: a character the code page lacks becomes its default character.
constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;

}  // namespace

std::string InternetShortcutText(const WString& url) {
    const WString address = url.substr(0, url.find_first_of(L"\r\n"));
    std::string ansi;
    if (!address.empty()) {
        const int length = static_cast<int>(address.size());
        const int bytes = ::WideCharToMultiByte(CP_THREAD_ACP, kFlags, address.c_str(), length, nullptr, 0, nullptr, nullptr);
        ansi.resize(static_cast<size_t>(bytes > 0 ? bytes : 0));
        if (bytes > 0)
            ::WideCharToMultiByte(CP_THREAD_ACP, kFlags, address.c_str(), length, ansi.data(), bytes, nullptr, nullptr);
    }
    return "[InternetShortcut]\r\nURL=" + ansi + "\r\n";
}

void LaunchSite(const WString& url) {
    const WString path = CreateTempFile(L"URL", L".url");
    if (path.empty()) return;
    bool written = false;
    {
        FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (!file) return;
        const std::string text = InternetShortcutText(url);
        DWORD done = 0;
        written = ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
                  done == text.size();
    }
    // The browser is the user's business: its start is neither checked nor waited for.
    if (written) ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
}
