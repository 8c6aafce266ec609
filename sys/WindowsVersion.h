#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/core/WString.h"

// Facts about the running Windows, read from the registry rather than from the version
// functions, so that a compatibility layer reporting an older release does not mislead.
struct WindowsVersionInfo {
    uint32_t majorVersion = 0;  // 11 for Windows 11
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t servicePack = 0;
    bool isServer = false;   // the product type is not a workstation
    bool is64BitOs = false;  // this 32-bit program runs under WOW64

    // The process-wide record: filled on the first call, once even when threads race.
    static const WindowsVersionInfo& Current();
};

// Where the record's facts come from. Keys are below HKEY_LOCAL_MACHINE.
class VersionFactsSource {
public:
    virtual ~VersionFactsSource() = default;
    virtual bool KeyExists(const WString& key) const = 0;
    virtual bool ReadDword(const WString& key, const WString& name, uint32_t& value) const = 0;
    // A string value of at most maxChars characters; false when missing, longer or not a string.
    virtual bool ReadString(const WString& key, const WString& name, size_t maxChars, WString& value) const = 0;
    virtual bool IsWow64() const = 0;
};

// The registry's native view (KEY_WOW64_64KEY) below root, and IsWow64Process.
class RegistryVersionFacts : public VersionFactsSource {
public:
    explicit RegistryVersionFacts(HKEY root = HKEY_LOCAL_MACHINE) : root_(root) {}
    bool KeyExists(const WString& key) const override;
    bool ReadDword(const WString& key, const WString& name, uint32_t& value) const override;
    bool ReadString(const WString& key, const WString& name, size_t maxChars, WString& value) const override;
    bool IsWow64() const override;

private:
    HKEY root_;
};

// Builds the record from the facts; a missing version key leaves every initial value.
WindowsVersionInfo ReadWindowsVersion(const VersionFactsSource& facts);

bool IsWindows10OrLater(const WindowsVersionInfo& info = WindowsVersionInfo::Current());

// Major and minor version of a system DLL, given by its bare name (it is loaded from the
// system folder only; a name with a path is refused). Uses the DLL's DllGetVersion, or else
// its file version (major = high half of the most significant word, minor = 0).
bool GetDllVersion(const WString& dllName, uint32_t& major, uint32_t& minor);

// The "ProductName" string of a file's version resource.
bool ReadProductName(const WString& path, WString& productName);
