#include "app/LayoutCommand.h"

#include "platform/core/AsciiCase.h"

LayoutCommand ParseLayoutCommand(int count, const wchar_t* const* arguments) {
    LayoutCommand command;
    if (count < 1 || count > 2 || !EqualsNoCase(arguments[0], L"/layout")) return command;
    command.layout = true;
    if (count == 2) command.folder = arguments[1];
    return command;
}
