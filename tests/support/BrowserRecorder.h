#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace test {

// Stands in for the browser: points the shell's "open" command of http and https addresses
// (HKCR, both registry views) at a copy of the recording installer, and puts the previous
// commands back at destruction. The shell hands the recorder the address of a shortcut.
// The commands are shared by the whole prefix, so tests running side by side take turns.
class BrowserRecorder {
public:
    BrowserRecorder() : turn_(CreateMutexW(nullptr, FALSE, L"ChainerTestsBrowserRecorder")) {
        if (turn_) WaitForSingleObject(turn_, INFINITE);
        const std::wstring recorder = folder_ / L"browser.exe";
        WriteBytes(recorder, AsWindowsProgram(ReadBytes(BinaryFolder() + L"\\RecordingInstaller.exe")));
        for (const wchar_t* scheme : kSchemes) {
            for (bool wow64 : {false, true}) {
                const std::wstring key = std::wstring(scheme) + L"\\shell\\open\\command";
                Saved saved{key, wow64, false, {}};
                DWORD type = 0;
                saved.existed = ReadRegValue(HKEY_CLASSES_ROOT, key, L"", type, saved.data, wow64);
                saved_.push_back(saved);
                SetRegString(HKEY_CLASSES_ROOT, key, L"", L"\"" + recorder + L"\" \"%1\"", wow64);
            }
        }
    }
    ~BrowserRecorder() {
        for (const Saved& saved : saved_) {
            if (!saved.existed) {
                DeleteRegValue(saved.key, saved.wow64);
                continue;
            }
            HKEY key;
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, saved.key.c_str(), 0, KEY_SET_VALUE | (saved.wow64 ? KEY_WOW64_64KEY : 0),
                              &key) == 0) {
                RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved.data.data()),
                               static_cast<DWORD>(saved.data.size()));
                RegCloseKey(key);
            }
        }
        if (turn_) {
            ReleaseMutex(turn_);
            CloseHandle(turn_);
        }
    }
    BrowserRecorder(const BrowserRecorder&) = delete;
    BrowserRecorder& operator=(const BrowserRecorder&) = delete;

    // The addresses opened so far, in the order the recorder was started.
    std::vector<std::string> Addresses() const {
        std::vector<std::string> addresses;
        const std::string calls = ReadBytes(folder_ / L"browser.exe.calls");
        for (size_t start = 0; start < calls.size();) {
            size_t end = calls.find("\r\n", start);
            std::string commandLine = calls.substr(start, calls.find('|', start) - start);
            // <"recorder path"> "<address>"
            size_t open = commandLine.find("\" \"");
            addresses.push_back(open == std::string::npos ? commandLine
                                                          : commandLine.substr(open + 3, commandLine.size() - open - 4));
            start = end == std::string::npos ? calls.size() : end + 2;
        }
        return addresses;
    }
    // The shell starts the browser without waiting: wait for that many addresses (or a minute).
    std::vector<std::string> WaitForAddresses(size_t count) const {
        for (int i = 0; i < 600 && Addresses().size() < count; ++i) Sleep(100);
        return Addresses();
    }

private:
    static constexpr const wchar_t* kSchemes[] = {L"http", L"https"};
    // The recorder is a console program; started by the shell it would open a console window
    // over the dialogs. Its copy is marked as a Windows (GUI) program instead.
    static std::string AsWindowsProgram(std::string image) {
        if (image.size() < 0x40) return image;
        const size_t header = *reinterpret_cast<const DWORD*>(image.data() + 0x3C);
        const size_t subsystem = header + 4 + sizeof(IMAGE_FILE_HEADER) + offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem);
        if (subsystem + 2 <= image.size()) {
            const WORD gui = IMAGE_SUBSYSTEM_WINDOWS_GUI;
            image.replace(subsystem, 2, reinterpret_cast<const char*>(&gui), 2);
        }
        return image;
    }
    struct Saved {
        std::wstring key;
        bool wow64;
        bool existed;
        std::string data;
    };
    static void DeleteRegValue(const std::wstring& path, bool wow64) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_SET_VALUE | (wow64 ? KEY_WOW64_64KEY : 0), &key) == 0) {
            RegDeleteValueW(key, nullptr);
            RegCloseKey(key);
        }
    }

    HANDLE turn_;
    TempFolder folder_{L"browser"};
    std::vector<Saved> saved_;
};

}  // namespace test
