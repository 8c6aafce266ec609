// The start-up floor of the chainer: the same DLLs imported at link time, the same resources,
// and nothing done but starting and ending COM, which is what any run of the chainer pays.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

namespace {

// One function of every DLL the chainer imports, kept in the import table by this reference;
// none of them is called.
void* volatile kImports[] = {
    reinterpret_cast<void*>(&::RegCloseKey),
    reinterpret_cast<void*>(&::SHGetFolderPathW),
    reinterpret_cast<void*>(&::PathFileExistsW),
    reinterpret_cast<void*>(&::MessageBoxW),
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    bool comReady = SUCCEEDED(::CoInitialize(nullptr));
    if (comReady) ::CoUninitialize();
    return kImports[0] ? 0 : 1;
}
