/*
 * Checks how PackageExtractor derives paths: first the package folder from the file given to Open,
 * then target paths from a base folder and a name. Each LocateFile row uses a fresh extractor,
 * which is opened, given its base and marked as having its files present before the lookup.
 */
#include <gtest/gtest.h>

#include "package/PackageExtractor.h"
#include "support/TestSupport.h"

TEST(PackageExtractor, OpenTakesTheGivenPathOrTheRunningExecutable) {
    PackageExtractor extractor;
    ASSERT_EQ(extractor.Open(L"C:\\media\\setup.exe"), 0);
    EXPECT_EQ(extractor.packageFolder(), L"C:\\media\\");

    PackageExtractor own;
    ASSERT_EQ(own.Open(L""), 0);
    EXPECT_EQ(own.packageFolder(), test::BinaryFolder() + L"\\");
}

TEST(PackageExtractor, LocateFileResolvesAgainstTheBaseFolder) {
    const struct {
        const wchar_t* base;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\extract\\", L"vcredist.exe", L"C:\\extract\\vcredist.exe"},
        {L"C:\\extract", L"sub\\dir\\setup.msi", L"C:\\extract\\sub\\dir\\setup.msi"},
        {L"C:\\extract\\", L"D:\\media\\setup.exe", L"D:\\media\\setup.exe"},
        {L"C:\\extract\\", L"\\\\server\\share\\setup.exe", L"\\\\server\\share\\setup.exe"},
        {L"C:\\extract\\", L"x", L"C:\\extract\\x"},  // one character: never absolute
        {L"C:\\extract\\", L"", L"C:\\extract\\"},
        {L"C:\\extract\\", L"..\\up.exe", L"C:\\extract\\..\\up.exe"},  // not normalised
        {L"", L"setup.exe", L"C:\\media\\setup.exe"},                   // no base: the package's folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::WideToUtf8(c.name));
        PackageExtractor extractor;
        extractor.Open(L"C:\\media\\package.exe");
        extractor.SetBaseFolder(c.base);
        extractor.SetFilesPresent(true);
        // A name starting with a drive or with two backslashes comes back unchanged; other names
        // are appended to the base, which gains a backslash only if it lacks one. Index -1 is
        // expected in every row.
        PackageExtractor::Location location = extractor.LocateFile(c.name);
        EXPECT_EQ(location.path, c.expected);
        EXPECT_EQ(location.fileIndex, -1);
    }
}
