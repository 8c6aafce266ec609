/*
 * Loads msi.dll once and hands out the three functions the product searches call.
 */
#include "prereq/MsiLibrary.h"

#include "platform/core/SystemLibrary.h"

namespace {

struct LoadedMsi {
    // Kept beside the pointers in the same static object, because they can be called only while
    // the DLL stays loaded.
    SystemLibrary dll{L"msi.dll"};
    MsiLibrary functions;

    LoadedMsi() {
        // By name: msi.dll's ordinals are not part of its documented interface.
        functions.getProductInfo = dll.Get<MsiLibrary::GetProductInfoFn>("MsiGetProductInfoW");
        functions.enumRelatedProducts = dll.Get<MsiLibrary::EnumRelatedProductsFn>("MsiEnumRelatedProductsW");
        functions.locateComponent = dll.Get<MsiLibrary::LocateComponentFn>("MsiLocateComponentW");
    }
};

}  // namespace

const MsiLibrary& Msi() {
    static const LoadedMsi loaded;
    return loaded.functions;
}
