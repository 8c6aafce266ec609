/*
 * Checks that LoadChainerOptions copies four texts from the [PREREQ_CHAINER] section and reports
 * separately, through found, whether that section exists. Section and key names are matched with
 * case, and whatever does not match leaves its field empty.
 */
#include <gtest/gtest.h>

#include "IniText.h"
#include "config/ChainerOptions.h"

TEST(ChainerOptions, ReadsItsSection) {
    // The LogFile in the other section comes first, so a lookup that ignored sections would return
    // wrong.log. The list in CleanupFiles stays one text, with its semicolon.
    IniDocument document = ParseIni({L"[GeneralOptions]", L"LogFile=wrong.log", L"[PREREQ_CHAINER]",
                                     L"CleanupFiles=a.txt;b.txt", L"CleanupFolders=C:\\Root", L"LogFile=C:\\setup.log",
                                     L"CleanupScript=clean.ps1"});
    LoadedChainerOptions loaded = LoadChainerOptions(document);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.options.CleanupFiles, L"a.txt;b.txt");
    EXPECT_EQ(loaded.options.CleanupFolders, L"C:\\Root");
    EXPECT_EQ(loaded.options.LogFile, L"C:\\setup.log");
    EXPECT_EQ(loaded.options.CleanupScript, L"clean.ps1");
}

TEST(ChainerOptions, FoundOnlyWhenTheSectionExists) {
    struct Case {
        const char* name;
        IniDocument document;
        bool found;
    };
    // Only the section header decides found: an empty section counts, and so does one whose key
    // "logfile" matches nothing, which leaves LogFile empty.
    const Case cases[] = {
        {"no section", ParseIni({L"[GeneralOptions]", L"Options=q"}), false},
        {"section name in other case", ParseIni({L"[Prereq_Chainer]", L"LogFile=x.log"}), false},
        {"empty section", ParseIni({L"[PREREQ_CHAINER]"}), true},
        {"keys in other case", ParseIni({L"[PREREQ_CHAINER]", L"logfile=x.log"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedChainerOptions loaded = LoadChainerOptions(c.document);
        EXPECT_EQ(loaded.found, c.found);
        EXPECT_EQ(loaded.options.CleanupFiles, L"");
        EXPECT_EQ(loaded.options.CleanupFolders, L"");
        EXPECT_EQ(loaded.options.LogFile, L"");
        EXPECT_EQ(loaded.options.CleanupScript, L"");
    }
}
