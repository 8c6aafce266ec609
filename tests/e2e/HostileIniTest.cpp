// Configuration files at the edges: very large, very many prerequisites, very long values,
// text that is not valid UTF-16, and ParentPrereq chains and cycles. Each run must end by
// itself, with its exit code and the log lines of its outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/EndToEndTest.h"
#include "e2e/Harness.h"

using e2e::Package;

namespace {

const std::wstring kPresentKey = L"Software\\Vandrel Tests\\Hostile";
const std::wstring kPresent = L"HKCU\\" + kPresentKey;
const std::wstring kEndOfLog = L"=====================End of Log=====================";

// Generous: the largest cases log tens of thousands of lines.
constexpr DWORD kTimeoutMs = 240000;

// Every log line is flushed, and on a busy disk each flush waits for it (about 1.6 ms a line
// measured under load, 30 s for the 20,000 lines of ten thousand prerequisites). Under Wine the
// host's memory file system is reachable through Z:, where a flush costs nothing; elsewhere the
// log lies in the package.
std::wstring LogPathFor(const Package& package) {
    const std::wstring memory = L"Z:\\dev\\shm";
    const DWORD attributes = GetFileAttributesW(memory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return package.path(L"run.log");
    // Shared by the prefixes of the test command's matrix, whose process ids can be the same.
    return memory + L"\\chainer-hostile-" + test::WinePrefixName() + L"-" + std::to_wstring(GetCurrentProcessId()) +
           L".log";
}

class HostileIniTest : public e2e::EndToEndTest {
protected:
    HostileIniTest() : EndToEndTest(kPresentKey) {}
    void SetUp() override {
        EndToEndTest::SetUp();
        test::SetRegString(HKEY_CURRENT_USER, kPresentKey, L"", L"x");
    }

    // The configuration with its log switched on, then a run that must end by itself with exit
    // code 0 and a log that closes properly.
    std::vector<std::wstring> RunToTheEnd(const std::wstring& options, const std::wstring& rest) {
        Package package;
        const std::wstring log = LogPathFor(package);
        package.WriteIni(L"[GeneralOptions]\nOptions=" + options + L"\n[PREREQ_CHAINER]\nLogFile=" + log + L"\n" + rest);
        const e2e::RunResult run = package.Run(kTimeoutMs);
        EXPECT_TRUE(run.finished) << "still running after the time limit";
        EXPECT_EQ(run.exitCode, 0u);
        std::vector<std::wstring> lines = e2e::ReadLogLines(log);
        DeleteFileW(log.c_str());
        EXPECT_TRUE(e2e::ContainsInOrder(lines, {kEndOfLog}));
        return lines;
    }
};

// "q": silent; nothing: evaluation and selection only, nothing is installed.
const wchar_t kSilent[] = L"q";
const wchar_t kEvaluateOnly[] = L"";

size_t Count(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; });
}

// Prerequisites App1..Appn; each without searches is found, with "i" it must be installed.
std::wstring Prerequisites(size_t count, const wchar_t* options, bool chained) {
    std::wstring list = L"[PREREQUISITES]\n";
    std::wstring sections;
    for (size_t n = 1; n <= count; ++n) {
        const std::wstring app = L"App" + std::to_wstring(n);
        list += app + L"=P" + std::to_wstring(n) + L"\n";
        sections += L"[" + app + L"]\nSetupFile=p.exe\nOptions=" + options + L"\n";
        if (chained && n > 1) sections += L"ParentPrereq=P" + std::to_wstring(n - 1) + L"\n";
    }
    return list + sections;
}


}  // namespace

TEST_F(HostileIniTest, AMebibyteOfTextIsReadWhole) {
    // The prerequisite comes last, after a mebibyte of sections and pairs nobody reads.
    std::wstring filler;
    for (int n = 0; filler.size() < 512 * 1024; ++n)
        filler += L"[Filler" + std::to_wstring(n) + L"]\nKey=" + std::wstring(200, L'v') + L"\nno pair here\n";
    ASSERT_GE(filler.size() * 2, 1024u * 1024u);
    const std::vector<std::wstring> lines =
        RunToTheEnd(kSilent, filler + L"[PREREQUISITES]\nApp1=Last\n[App1]\nSetupFile=p.exe\n");
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Searching for:Last", L"Search result:An acceptable version was found.",
                                             L"No prerequisite must be installed."}));
}

TEST_F(HostileIniTest, TenThousandPrerequisitesAreAllEvaluated) {
    const std::vector<std::wstring> lines = RunToTheEnd(kSilent, Prerequisites(10000, L"", false));
    EXPECT_EQ(Count(lines, L"Searching for:"), 10000u);
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Searching for:P1", L"Searching for:P10000",
                                             L"No prerequisite must be installed."}));
}

TEST_F(HostileIniTest, AHundredThousandCharacterValueIsUsedAsWritten) {
    // A name of 100,000 characters reaches the log whole; a registry path of that length
    // names no key, so only the second search of the "any" prerequisite finds it.
    const std::wstring longName(100000, L'N');
    const std::wstring longPath = kPresent + L"\\" + std::wstring(100000, L'k');
    const std::vector<std::wstring> lines =
        RunToTheEnd(kSilent, L"[PREREQUISITES]\nApp1=" + longName + L"\nApp2=Long path\n[App1]\nSetupFile=p.exe\n" +
                                 L"[App2]\nSetupFile=p.exe\nOperator=1\nSearchType1=5\nSearchString1=" + longPath +
                                 L"\nSearchType2=5\nSearchString2=" + kPresent + L"\n");
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Searching for:" + longName, L"Search result:An acceptable version was found.",
                                             L"Searching for:Long path", L"Search result:An acceptable version was found.",
                                             L"No prerequisite must be installed."}));
}

TEST_F(HostileIniTest, LoneSurrogatesAndNulsAreOrdinaryCodeUnits) {
    // A lone high and a lone low surrogate in names, a NUL inside a name and inside a key;
    // the reader neither joins nor drops them, and the log carries them as they are.
    const std::wstring high(1, static_cast<wchar_t>(0xD800));
    const std::wstring low(1, static_cast<wchar_t>(0xDC00));
    const std::wstring nul(1, L'\0');
    const std::wstring names[] = {L"High" + high, low + L"Low", L"Nul" + nul + L"Name"};
    std::wstring text = L"[PREREQUISITES]\nApp1=" + names[0] + L"\nApp2=" + names[1] + L"\nApp3=" + names[2] + L"\n";
    text += L"[App1]\nSetupFile=p.exe\n[App2]\nSetupFile=p.exe\n";
    // "Search" + NUL + "Type1" is no SearchType1, so App3 has no searches and is found.
    text += L"[App3]\nSetupFile=p.exe\nSearch" + nul + L"Type1=5\nSearchString1=HKCU\\Nowhere\n";
    const std::vector<std::wstring> lines = RunToTheEnd(kSilent, text);
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Searching for:" + names[0], L"Searching for:" + names[1],
                                             L"Searching for:" + names[2], L"No prerequisite must be installed."}));
}

TEST_F(HostileIniTest, ATwentyThousandLinkChainIsSelectedWhole) {
    // Every link must be installed; selecting the first pulls in the whole chain, one line each.
    const std::vector<std::wstring> lines = RunToTheEnd(kEvaluateOnly, Prerequisites(20000, L"i", true));
    EXPECT_EQ(Count(lines, L"Prerequisite selected for install:"), 20000u);
    EXPECT_TRUE(e2e::ContainsInOrder(lines, {L"Prerequisite selected for install:P1",
                                             L"Prerequisite selected for install:P2",
                                             L"Prerequisite selected for install:P20000",
                                             L"After running prerequisites we have:  Reboot was required=false"}));
}

TEST_F(HostileIniTest, CyclesOfParentsEndWithEveryMemberSelectedOnce) {
    const struct {
        const char* what;
        const wchar_t* prerequisites;
        std::vector<std::wstring> selected;  // in the order of their lines
    } cases[] = {
        {"two", L"[PREREQUISITES]\nApp1=A\nApp2=B\n[App1]\nSetupFile=a.exe\nOptions=i\nParentPrereq=B\n"
                L"[App2]\nSetupFile=b.exe\nOptions=i\nParentPrereq=A\n",
         {L"A", L"B"}},
        {"three", L"[PREREQUISITES]\nApp1=A\nApp2=B\nApp3=C\n[App1]\nSetupFile=a.exe\nOptions=i\nParentPrereq=C\n"
                  L"[App2]\nSetupFile=b.exe\nOptions=i\nParentPrereq=A\n[App3]\nSetupFile=c.exe\nOptions=i\nParentPrereq=B\n",
         {L"A", L"B", L"C"}},
        // B is found, so it is not selected, and the cycle through it carries nothing further.
        {"three with a member found", L"[PREREQUISITES]\nApp1=A\nApp2=B\nApp3=C\n[App1]\nSetupFile=a.exe\nOptions=i\nParentPrereq=C\n"
                                      L"[App2]\nSetupFile=b.exe\nParentPrereq=A\n[App3]\nSetupFile=c.exe\nOptions=i\nParentPrereq=B\n",
         {L"A", L"C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> lines = RunToTheEnd(kEvaluateOnly, c.prerequisites);
        std::vector<std::wstring> expected;
        for (const std::wstring& name : c.selected) expected.push_back(L"Prerequisite selected for install:" + name);
        EXPECT_TRUE(e2e::ContainsInOrder(lines, expected));
        EXPECT_EQ(Count(lines, L"Prerequisite selected for install:"), c.selected.size());
    }
}
