#include <gtest/gtest.h>

#include "config/ResolveWorkingFolder.h"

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
        {"configured after a folder property", L"[TempFolder]Sub", L"", L"C:\\Temp\\", L"[TempFolder]Sub\\"},
        {"configured text that normalises to nothing", L". ", L"{P}", L"C:\\Temp\\", L"C:\\Temp\\{P}\\"},
        {"temporary folder unknown", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveWorkingFolder(c.configured, c.defaultProdCode, c.tempFolder), c.expected);
    }
}
