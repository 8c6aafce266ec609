#include "app/LayoutCommand.h"

#include "platform/core/AsciiCase.h"

LayoutCommand ParseLayoutCommand(const std::vector<WString>& arguments) {
    LayoutCommand command;
    if (arguments.empty() || arguments.size() > 2 || !EqualsNoCase(arguments[0], L"/layout")) return command;
    command.layout = true;
    if (arguments.size() == 2) command.folder = arguments[1];
    return command;
}
