/*
 * Checks the chainer's configuration object: how it reads its option texts, resolves its folders,
 * looks up progress texts and guards the index of its prerequisite list. Some tests set the fields
 * directly and then query the object; others parse INI text into an IniDocument and pass it
 * through LoadChainerConfig, so that loading and querying are tested together. The resolved
 * folders are state shared by the whole process, so in that test the order of the calls decides
 * the results.
 */
#include <gtest/gtest.h>

#include "IniText.h"
#include "config/ChainerConfig.h"
#include "platform/core/HResultException.h"
#include "sys/FileOperations.h"

// A letter counts wherever it stands in the text, and unknown letters are skipped: "xqz" is silent
// because of its q. In "Qb" the capital Q is ignored and b still counts, so only the basic UI is
// on.
TEST(ChainerConfig, RunModeComesFromCaseSensitiveLetters) {
    struct Case {
        const wchar_t* options;
        bool silent;
        bool basicUi;
    };
    const Case cases[] = {
        {L"", false, false},  {L"q", true, false},  {L"b", false, true},   {L"qb", true, true},
        {L"bq", true, true},  {L"Q", false, false}, {L"B", false, false},  {L"xqz", true, false},
        {L"abc", false, true}, {L"Qb", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ChainerConfig config;
        config.General.Options = c.options;
        EXPECT_EQ(config.IsSilent(), c.silent);
        EXPECT_EQ(config.IsBasicUi(), c.basicUi);
    }
}

TEST(ChainerConfig, KeepsDownloadedFilesForCompleteAndPrereqs) {
    struct Case {
        const wchar_t* keepFiles;
        bool keeps;
    };
    // The value must match in full and in case, so "Complete" keeps nothing, just like an empty
    // value.
    const Case cases[] = {{L"complete", true}, {L"prereqs", true}, {L"minimum", false}, {L"Complete", false},
                          {L"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepFiles);
        IniDocument document;
        document.Parse(L"[GeneralOptions]\r\nKeepFiles=" + WString(c.keepFiles) + L"\r\n");
        EXPECT_EQ(LoadChainerConfig(document).KeepsDownloadedFiles(), c.keeps);
    }
}

// The resolved folders are worked out once per process, so this is the only test that asks
// for them.
TEST(ChainerConfig, ResolvedFoldersAreWorkedOutOncePerProcess) {
    const WString temp = GetTempFolder();
    ASSERT_FALSE(temp.empty());

    ChainerConfig first;
    first.General.DefaultProdCode = L"{0D5B4C2A}";
    first.General.ExtractionFolder = L"[TempFolder]Extract";  // folder properties are expanded
    // These two calls fix the answers for the rest of the process, so both fields must be set
    // before them.
    EXPECT_EQ(first.ResolvedDownloadFolder(), temp + L"{0D5B4C2A}\\");
    EXPECT_EQ(first.ResolvedExtractionFolder(), temp + L"Extract\\");
    // Stored back into the fields.
    EXPECT_EQ(first.General.DownloadFolder, temp + L"{0D5B4C2A}\\");
    EXPECT_EQ(first.General.ExtractionFolder, temp + L"Extract\\");

    // Later changes, and other objects, get the first answer.
    first.General.DownloadFolder = L"D:\\Elsewhere";
    // The new field value is ignored, since the folder was settled by the first call.
    EXPECT_EQ(first.ResolvedDownloadFolder(), temp + L"{0D5B4C2A}\\");
    ChainerConfig second;
    second.General.DownloadFolder = L"E:\\Other";
    EXPECT_EQ(second.ResolvedDownloadFolder(), temp + L"{0D5B4C2A}\\");
    // This object never had an extraction folder of its own, yet it gets the one worked out for
    // the first.
    EXPECT_EQ(second.ResolvedExtractionFolder(), temp + L"Extract\\");
    // The call also overwrote E:\Other in this object's field, so field and answer agree.
    EXPECT_EQ(second.General.DownloadFolder, temp + L"{0D5B4C2A}\\");
}

TEST(ChainerConfig, ProgressTextsComeFromTheStringResources) {
    struct Case {
        std::int32_t kind;
        const wchar_t* expected;
    };
    // Kinds without a text, negative and far too large ones included, give an empty text rather
    // than an error. The %s stays in the text for the caller to fill in.
    const Case cases[] = {
        {progress_kind::Searching, L"Searching for prerequisites..."},
        {progress_kind::Downloading, L"Downloading %s"},
        {progress_kind::Installing, L"Installing %s"},
        {progress_kind::OpeningSite, L"Opening site of %s"},
        {4, L""},
        {5, L""},
        {6, L""},
        {-1, L""},
        {1000, L""},
    };
    ChainerConfig config;
    // The second round asks the same object again, so a text must not change or get lost after its
    // first use.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", kind " << c.kind);
            EXPECT_EQ(config.ProgressText(c.kind), c.expected);
        }
    }
}

TEST(ChainerConfig, PrerequisiteAtChecksTheIndex) {
    ChainerConfig config;
    config.Prerequisites.resize(2);
    config.PrerequisiteAt(1).Name = L"Second";
    EXPECT_EQ(config.Prerequisites[1].Name, L"Second");
    const ChainerConfig& constConfig = config;
    EXPECT_EQ(constConfig.PrerequisiteAt(1).Name, L"Second");

    // Index 2 is the first one past a list of two. The cast of -1 gives the largest std::size_t,
    // which a check done with signed numbers would let through.
    for (std::size_t index : {std::size_t{2}, static_cast<std::size_t>(-1)}) {
        SCOPED_TRACE(index);
        try {
            // Caught by hand because the code inside the exception matters as well as its type,
            // which is all that EXPECT_THROW sees.
            config.PrerequisiteAt(index);
            ADD_FAILURE() << "no exception";
        } catch (const HResultException& e) {
            EXPECT_EQ(e.code(), hresult::Bounds);
        }
        EXPECT_THROW(constConfig.PrerequisiteAt(index), HResultException);
    }
    // With an empty list even index 0 is out of range.
    EXPECT_THROW(ChainerConfig().PrerequisiteAt(0), HResultException);
}

TEST(ChainerConfig, LoadsGeneralOptionsAndPrerequisites) {
    // The prerequisites list names App1 and App2, and each name leads to a section of its own.
    // GeneralOptions comes after them, so loading must not depend on the order of the sections.
    IniDocument document = ParseIni({
        L"[PREREQUISITES]", L"App1=First", L"App2=Second",
        L"[App1]", L"SetupFile=one.exe",
        L"[App2]", L"Url=http://example.test/two.exe",
        L"[GeneralOptions]", L"Options=qb", L"KeepFiles=prereqs", L"ExtractionFolder=C:\\X .",
        L"[PREREQ_CHAINER]", L"LogFile=setup.log",
    });
    ChainerConfig config = LoadChainerConfig(document);
    EXPECT_TRUE(config.IsSilent());
    EXPECT_TRUE(config.KeepsDownloadedFiles());
    // The space and the dot at the end are dropped and a backslash is added: "C:\X ." becomes
    // "C:\X\".
    EXPECT_EQ(config.General.ExtractionFolder, L"C:\\X\\");
    ASSERT_EQ(config.Prerequisites.size(), 2u);
    EXPECT_EQ(config.Prerequisites[0].Name, L"First");
    EXPECT_EQ(config.Prerequisites[1].Name, L"Second");
    // App2 has a Url and no SetupFile, which makes its location a URL.
    EXPECT_EQ(config.Prerequisites[1].LocationKind, LocationSource::Url);
}

// Missing sections are no error: the lists stay empty and the flags off.
TEST(ChainerConfig, EmptyDocumentGivesAnEmptyConfiguration) {
    ChainerConfig config = LoadChainerConfig(IniDocument());
    EXPECT_TRUE(config.Prerequisites.empty());
    EXPECT_FALSE(config.IsSilent());
    EXPECT_FALSE(config.IsBasicUi());
    EXPECT_FALSE(config.KeepsDownloadedFiles());
}
