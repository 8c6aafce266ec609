// The command line: "/layout [FOLDER]" or a normal run.
#include <gtest/gtest.h>

#include <vector>

#include "app/LayoutCommand.h"

TEST(LayoutCommand, OnlyLayoutWithAtMostAFolderMakesALayout) {
    const struct {
        std::vector<const wchar_t*> arguments;
        bool layout;
        const wchar_t* folder;
    } cases[] = {
        {{}, false, L""},
        {{L"/layout"}, true, L""},
        {{L"/LAYOUT"}, true, L""},
        {{L"/layout", L"D:\\offline media"}, true, L"D:\\offline media"},
        {{L"/layout", L""}, true, L""},
        // Anything else is the run it always was.
        {{L"/layout", L"a", L"b"}, false, L""},
        {{L"layout"}, false, L""},
        {{L"-layout"}, false, L""},
        {{L"/layouts"}, false, L""},
        {{L"/quiet"}, false, L""},
        {{L"D:\\media", L"/layout"}, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const LayoutCommand command = ParseLayoutCommand(static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(command.layout, c.layout);
        EXPECT_EQ(command.folder, c.folder);
    }
}
