/*
 * Fills one table of WinINet function pointers, looked up by name at run time. WinInet() runs
 * Load() on its first call and hands out the same constant table from then on. A missing export
 * shows only as a null pointer, and the complete flag sums up the entries a download cannot do
 * without.
 */
#include "download/WinInetLibrary.h"

#include "platform/core/SystemLibrary.h"

namespace {

WinInetLibrary Load() {
    // Kept loaded for the rest of the process, past the static destructors too: an operation
    // left pending (a cancel, a wait given up) still runs on WinINet's threads when the run
    // ends, and unloading the DLL under them would fault at exit.
    static SystemLibrary& library = *new SystemLibrary(L"wininet.dll");
    WinInetLibrary api;
    // The pointer type comes from the field itself, so it cannot drift from the declaration. The
    // quoted export name is not checked by the compiler and has to be kept in step by hand.
    api.InternetOpenW = library.Get<decltype(api.InternetOpenW)>("InternetOpenW");
    api.InternetSetStatusCallbackW = library.Get<decltype(api.InternetSetStatusCallbackW)>("InternetSetStatusCallbackW");
    api.InternetConnectW = library.Get<decltype(api.InternetConnectW)>("InternetConnectW");
    api.HttpOpenRequestW = library.Get<decltype(api.HttpOpenRequestW)>("HttpOpenRequestW");
    api.HttpSendRequestW = library.Get<decltype(api.HttpSendRequestW)>("HttpSendRequestW");
    api.HttpQueryInfoW = library.Get<decltype(api.HttpQueryInfoW)>("HttpQueryInfoW");
    api.InternetQueryDataAvailable = library.Get<decltype(api.InternetQueryDataAvailable)>("InternetQueryDataAvailable");
    api.InternetReadFile = library.Get<decltype(api.InternetReadFile)>("InternetReadFile");
    api.InternetCloseHandle = library.Get<decltype(api.InternetCloseHandle)>("InternetCloseHandle");
    api.InternetCrackUrlW = library.Get<decltype(api.InternetCrackUrlW)>("InternetCrackUrlW");
    api.InternetGetLastResponseInfoW =
        library.Get<decltype(api.InternetGetLastResponseInfoW)>("InternetGetLastResponseInfoW");
    api.FtpCommandW = library.Get<decltype(api.FtpCommandW)>("FtpCommandW");
    api.FtpOpenFileW = library.Get<decltype(api.FtpOpenFileW)>("FtpOpenFileW");
    api.FtpGetFileSize = library.Get<decltype(api.FtpGetFileSize)>("FtpGetFileSize");
    api.InternetReadFileExA = library.Get<decltype(api.InternetReadFileExA)>("InternetReadFileExA");
    // InternetReadFileExA does not count here: when it is null, DrainArrived returns 0 with
    // nothing read, and the reading loop goes on to InternetQueryDataAvailable and
    // InternetReadFile.
    api.complete = api.InternetOpenW && api.InternetSetStatusCallbackW && api.InternetConnectW &&
                   api.HttpOpenRequestW && api.HttpSendRequestW && api.HttpQueryInfoW &&
                   api.InternetQueryDataAvailable && api.InternetReadFile && api.InternetCloseHandle &&
                   api.InternetCrackUrlW && api.InternetGetLastResponseInfoW && api.FtpCommandW && api.FtpOpenFileW &&
                   api.FtpGetFileSize;
    return api;
}

}  // namespace

const WinInetLibrary& WinInet() {
    // The outcome of the first load stays for the whole run; a DLL that was not found then is not
    // looked for again.
    static const WinInetLibrary api = Load();
    return api;
}
