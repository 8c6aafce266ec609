#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Helpers shared by the unit and end-to-end tests. They run under Wine like the product.
namespace test {

// Folder of the running test binary; the chainer and the test tools are built beside it.
std::wstring BinaryFolder();

// A fresh, uniquely named folder under the temporary folder, removed with its content
// at destruction. The path has no trailing backslash.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& hint = L"t");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Removes a folder and what it holds; a folder link inside is removed, never followed.
void RemoveTree(const std::wstring& path);
// A folder link at `link` leading to `target`, a path relative to the link's folder ("..",
// "..\\b"). Under Wine a Unix symbolic link stands in for a junction (Wine reports it with the
// reparse-point attribute; its CreateSymbolicLinkW makes nothing). True when the link is there.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);
bool Exists(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// The configuration file format: UTF-16LE with a byte-order mark; "\n" becomes CR LF.
void WriteUtf16File(const std::wstring& path, const std::wstring& text, bool crlf = true);
// Text of a UTF-16LE file without its byte-order mark.
std::wstring ReadUtf16File(const std::wstring& path);
std::vector<std::wstring> ListFolder(const std::wstring& folder);

// "Software\\<prefix>_<process>_<test name>": a key path of the running test alone (ctest runs
// tests side by side in one registry). Removes it from HKCU and both views of HKLM.
std::wstring UniqueTestKey(const std::wstring& prefix);
void RemoveTestKeyEverywhere(const std::wstring& key);
bool TestKeyExistsAnywhere(const std::wstring& key);

// Runs a command line (the program found by the usual search) and waits for it: its exit code,
// or the Windows error of a failed start.
DWORD RunCommand(const std::wstring& commandLine, DWORD timeoutMs = INFINITE);
// "msiexec.exe <arguments>" through RunCommand.
DWORD RunMsiexec(const std::wstring& arguments);

// Wine's folder that stands for the network: a folder <server>\<share> made inside it is
// reachable as \\<server>\<share>. Empty outside Wine.
std::wstring WineUncFolder();
// The name of the Wine prefix this test runs in ("wineprefix-win10"): what tells apart the runs
// of the test command's OS matrix in places they share (the host's memory file system).
std::wstring WinePrefixName();
// The Unix path of a Windows path, through Wine's own export; empty outside Wine.
std::string UnixPath(const std::wstring& path);
// "\\?\unix" and the Unix path of a Windows path: Wine's extended name of it ("\\?\unix" alone
// outside Wine).
std::wstring UnixExtendedPath(const std::wstring& path);
bool UnderWine();
// Starts a Linux program of Wine's Z: drive (Wine gives no handle to wait on). It runs in this
// program's folder unless another is given: one started in a test folder may keep that folder
// from being removed.
bool RunUnixTool(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder = {});
// A link at link that leads to target, written relative to link's folder with "/" ("../x/f.txt").
// Under Wine a Unix symbolic link stands in for a junction or a file link (Wine reports a folder
// link with the reparse-point attribute, a file link as a plain file); Wine's
// CreateSymbolicLinkW succeeds without making anything.
bool MakeLink(const std::wstring& link, const std::wstring& target, bool folder = true);

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// Registry helpers for setting up and checking cases (64-bit view when wow64 is true).
void SetRegString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value,
                  bool wow64 = false);
void SetRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value, bool wow64 = false);
void DeleteRegTree(HKEY root, const std::wstring& key, bool wow64 = false);
bool RegKeyExists(HKEY root, const std::wstring& key, bool wow64 = false);
// Raw data of a value and its type; false when the value does not exist.
bool ReadRegValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD& type, std::string& data,
                  bool wow64 = false);

}  // namespace test
