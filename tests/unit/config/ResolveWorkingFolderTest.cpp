/*
 * Checks how the working folder is chosen: the configured text, expanded and then normalised, or,
 * if nothing is left of it, the temporary folder with the product code below it. FakeExpand takes
 * the place of the real expansion, so the results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <utility>

#include "config/ResolveWorkingFolder.h"

namespace {

// Stands in for the expansion: "[Temp]" is a folder, "[Nothing]" expands to nothing.
WString FakeExpand(const WString& text) {
    WString result = text;
    for (const auto& [reference, value] : {std::pair<WString, WString>{L"[Temp]", L"C:\\Temp\\"},
                                           std::pair<WString, WString>{L"[Nothing]", L""},
                                           std::pair<WString, WString>{L"[Dots]", L"D:\\Work .\\."}}) {
        // The search goes on behind the inserted value, so a value containing its own reference
        // could not loop forever; after an empty value it goes on at the same place.
        for (size_t at = result.find(reference); at != WString::npos; at = result.find(reference, at + value.size()))
            result.replace(at, reference.size(), value);
    }
    return result;
}

}  // namespace

// A result that is not empty ends with a backslash, added if needed and not doubled. Normalising
// drops blanks and dots at the end of a path part, and a part that is a lone dot, so "D:\Work
// .\.\Sub." becomes "D:\Work\Sub\". With neither a temporary folder nor a product code the result
// stays empty instead of becoming a bare backslash.
TEST(ResolveWorkingFolder, ConfiguredOrUnderTheTemporaryFolder) {
    struct Case {
        const char* name;
        const wchar_t* configured;
        const wchar_t* defaultProdCode;
        const wchar_t* tempFolder;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"empty, no product code: the temporary folder", L"", L"", L"C:\\Temp\\", L"C:\\Temp\\"},
        {"empty, product code", L"", L"{1234-ABCD}", L"C:\\Temp\\", L"C:\\Temp\\{1234-ABCD}\\"},
        {"temporary folder without backslash", L"", L"{P}", L"C:\\Temp", L"C:\\Temp\\{P}\\"},
        {"product code ending with backslash", L"", L"Code\\", L"C:\\Temp\\", L"C:\\Temp\\Code\\"},
        {"configured: product code not used", L"D:\\Work", L"{P}", L"C:\\Temp\\", L"D:\\Work\\"},
        {"configured with backslash", L"D:\\Work\\", L"{P}", L"C:\\Temp\\", L"D:\\Work\\"},
        {"configured is normalised", L"D:\\Work .\\.\\Sub.", L"", L"C:\\Temp\\", L"D:\\Work\\Sub\\"},
        {"configured UNC", L"\\\\srv\\share\\dl", L"", L"C:\\Temp\\", L"\\\\srv\\share\\dl\\"},
        {"configured after a folder property", L"[Temp]Sub", L"", L"C:\\Other\\", L"C:\\Temp\\Sub\\"},
        {"expanded before it is normalised", L"[Dots]\\Sub.", L"", L"C:\\Temp\\", L"D:\\Work\\Sub\\"},
        {"expands to nothing", L"[Nothing]", L"{P}", L"C:\\Temp\\", L"C:\\Temp\\{P}\\"},
        {"configured text that normalises to nothing", L". ", L"{P}", L"C:\\Temp\\", L"C:\\Temp\\{P}\\"},
        {"temporary folder unknown", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveWorkingFolder(c.configured, c.defaultProdCode, c.tempFolder, FakeExpand), c.expected);
    }
}

// FakeExpand would replace [Temp] in either argument, so the surviving brackets show that it was
// given neither.
TEST(ResolveWorkingFolder, TemporaryFolderAndProductCodeAreNotExpanded) {
    // Only the configured text is expanded: the others come from the system and the
    // configuration's own code, as they are.
    EXPECT_EQ(ResolveWorkingFolder(L"", L"[Temp]", L"C:\\[Temp]", FakeExpand), L"C:\\[Temp]\\[Temp]\\");
}
