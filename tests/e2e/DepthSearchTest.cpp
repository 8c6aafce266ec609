// A depth search of the built chainer over a folder tree with folder links in it.
#include <gtest/gtest.h>

#include "e2e/Harness.h"

using e2e::Package;

// Two links in the searched folder lead back to the package folder above it. Followed, they
// would make a search 60 levels deep go round, doubling at every turn, for longer than anyone
// waits; not followed, the search sees the one file below and the run goes on.
TEST(DepthSearchTest, ASearchThroughFolderLinksThatLeadAboveItselfEnds) {
    Package package;
    ASSERT_TRUE(CreateDirectoryW(package.path(L"a").c_str(), nullptr));
    package.AddTool(L"fixtures\\versioned\\v1_5_0_0.dll", L"a\\tool.dll");
    ASSERT_TRUE(test::MakeFolderLink(package.path(L"a\\up1"), L".."));
    ASSERT_TRUE(test::MakeFolderLink(package.path(L"a\\up2"), L".."));
    package.WriteIni(L"[GeneralOptions]\nOptions=q\n[PREREQUISITES]\nApp1=Linked Tool\n"
                     L"[App1]\nSetupFile=missing.exe\nSearchType1=0\nSearchString1=[SETUPEXEDIR]a\\tool.dll?60\n"
                     L"VerMin1=2.0\n[PREREQ_CHAINER]\nLogFile=run.log\n");
    e2e::RunResult run = package.Run();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(e2e::ContainsInOrder(e2e::ReadLogLines(package.path(L"run.log")),
                                     {L"Searching for:Linked Tool",
                                      L"Search result:No acceptable version found. It must be installed from package."}));
}
