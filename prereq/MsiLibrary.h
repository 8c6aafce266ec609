#pragma once
#include <windows.h>
#include <msi.h>

// The few Windows Installer functions the product searches ask. msi.dll is not among the DLLs
// that Windows always takes from the system folder, so it is opened from there at run time when
// the first product search runs, and kept for the rest of the process. A pointer is null when
// the DLL or its export is missing; the searches then find nothing.
struct MsiLibrary {
    using GetProductInfoFn = UINT(WINAPI*)(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueChars);
    using EnumRelatedProductsFn = UINT(WINAPI*)(LPCWSTR upgradeCode, DWORD reserved, DWORD index, LPWSTR productCode);
    using LocateComponentFn = INSTALLSTATE(WINAPI*)(LPCWSTR component, LPWSTR path, LPDWORD pathChars);

    GetProductInfoFn getProductInfo = nullptr;
    EnumRelatedProductsFn enumRelatedProducts = nullptr;
    LocateComponentFn locateComponent = nullptr;
};

// Loads msi.dll on the first call (thread-safe); later calls give the same functions.
const MsiLibrary& Msi();
