/*
 * Looks up the combase.dll functions once, in the constructor of a function-local static, so
 * concurrent first callers wait for one load and later calls only return the filled table.
 */
#include "platform/winrt/Combase.h"

#include "platform/core/SystemLibrary.h"

namespace {

// The DLL is held beside the pointers so that both share one lifetime.
struct LoadedCombase {
    SystemLibrary dll{L"combase.dll"};
    CombaseLibrary functions;

    LoadedCombase() {
        functions.getActivationFactory = dll.Get<CombaseLibrary::GetActivationFactoryFn>("RoGetActivationFactory");
        functions.createString = dll.Get<CombaseLibrary::CreateStringFn>("WindowsCreateString");
        functions.deleteString = dll.Get<CombaseLibrary::DeleteStringFn>("WindowsDeleteString");
        functions.getStringRawBuffer = dll.Get<CombaseLibrary::GetStringRawBufferFn>("WindowsGetStringRawBuffer");
    }
};

}  // namespace

const CombaseLibrary& Combase() {
    static const LoadedCombase loaded;
    return loaded.functions;
}
