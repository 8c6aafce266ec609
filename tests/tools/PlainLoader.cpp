// Loads a DLL by bare name with the classic search order: the control case showing that a
// DLL planted beside an executable would be taken by a careless load.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    return LoadLibraryW(argv[1]) ? 0 : 1;
}
