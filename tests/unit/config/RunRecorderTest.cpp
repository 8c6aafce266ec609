#include <gtest/gtest.h>

#include <limits>

#include "config/Prerequisite.h"
#include "config/RunRecorder.h"
#include "platform/core/JsonText.h"

namespace {

WString StringValue(const WString& text) {
    JsonText json;
    json.String(text);
    return json.text();
}

}  // namespace

TEST(JsonText, StringsAreEscapedSoThatAnyTextStaysOneValue) {
    struct Case {
        const char* name;
        WString text;
        WString json;
    };
    const Case cases[] = {
        {"plain", L"abc", L"\"abc\""},
        {"quote and backslash", L"C:\\a \"b\"", L"\"C:\\\\a \\\"b\\\"\""},
        {"control characters", WString(L"a\r\n\t") + L'\0' + L"\x1f\x7f", L"\"a\\u000d\\u000a\\u0009\\u0000\\u001f\\u007f\""},
        {"non-ASCII stays as it is", L"\u00e9\u4e2d", L"\"\u00e9\u4e2d\""},
        {"empty", L"", L"\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(StringValue(c.text), c.json) << c.name;
}

TEST(JsonText, MembersAndElementsAreSeparatedAcrossNesting) {
    JsonText json;
    json.BeginObject();
    json.Member("a", std::numeric_limits<std::int64_t>::min());
    json.Key("b");
    json.BeginArray();
    json.BeginObject();
    json.EndObject();
    json.Number(0);
    json.Bool(false);
    json.BeginArray();
    json.EndArray();
    json.EndArray();
    json.MemberBool("c", true);
    json.Key("d");
    json.Raw(L"{\"x\":1}");
    json.EndObject();
    EXPECT_EQ(json.text(), L"{\"a\":-9223372036854775808,\"b\":[{},0,false,[]],\"c\":true,\"d\":{\"x\":1}}");
}

TEST(RunResultJson, ReportsSearchesDownloadsAndInstallsOfEachPrerequisite) {
    Prerequisite prereq;
    prereq.State = PrerequisiteState::Download;
    PrereqSearch registry;
    registry.SearchType = 2;
    registry.SearchString = L"HKLM\\Software\\X\\Version";
    registry.VerMin = L"2.0";
    PrereqSearch file;
    file.SearchType = 0;
    file.SearchString = L"[SystemFolder]x.dll";
    prereq.Searches = {registry, file};
    SearchOutcome read;
    read.candidates = {L"1.5"};
    SearchOutcome absent;
    prereq.SearchResults = {read, absent};

    RunRecorder run;
    run.mode = L"silent";
    run.exitCode = -1;
    run.decidedBy = L"restart";
    run.rebootRequired = true;
    run.SetCount(2);
    run.prerequisites[0].name = L"Runtime \"x\"";
    run.prerequisites[0].evaluation = EvaluationJson(prereq);
    run.prerequisites[0].action = PrerequisiteState::Download;
    // A file already there failed its checks, so it was fetched again.
    DownloadFact* present = run.BeginDownload(0, L"https://user:***@host/x.exe", L"C:\\dl\\x.exe", false);
    ASSERT_NE(present, nullptr);
    present->checks.bytes = 99;
    present->checks.results[download_check::Sha256] = download_check::Failed;
    DownloadFact* download = run.BeginDownload(0, L"https://user:***@host/x.exe", L"C:\\dl\\x.exe", true);
    ASSERT_NE(download, nullptr);
    download->checks.bytes = 1234;
    download->resumedAt = 1000;
    download->fetched = 234;
    download->checks.results[download_check::Size] = download_check::Passed;
    download->checks.results[download_check::Md5] = download_check::Failed;
    download->checks.signature = download_check::Failed;
    download->checks.signatureReason = L"the file version 1.0 is below the minimum 2.0";
    download->checks.signer = L"Test Publisher A";
    run.prerequisites[0].install = InstallFact{true, L"C:\\dl\\x.exe", 3010, ReturnCodeMeaning::Reboot, 5};
    run.prerequisites[0].finalChecked = true;
    run.prerequisites[0].finalState = PrerequisiteState::Found;
    EXPECT_EQ(run.BeginDownload(2, L"", L"", true), nullptr);

    const WString json = RunResultJson(run);
    const WString expectedEvaluation =
        L"\"evaluation\":{\"state\":\"download\",\"searches\":["
        L"{\"type\":2,\"lookedAt\":\"HKLM\\\\Software\\\\X\\\\Version\",\"read\":[\"1.5\"],\"verMin\":\"2.0\","
        L"\"verMax\":\"\",\"met\":false},"
        L"{\"type\":0,\"lookedAt\":\"[SystemFolder]x.dll\",\"read\":\"absent\",\"verMin\":\"\",\"verMax\":\"\","
        L"\"met\":false}]}";
    EXPECT_NE(json.find(expectedEvaluation), WString::npos) << json;
    EXPECT_NE(json.find(L"\"name\":\"Runtime \\\"x\\\"\""), WString::npos);
    EXPECT_NE(json.find(L"\"bytes\":1234,\"resumedAt\":1000,\"fetched\":234,"), WString::npos) << json;
    EXPECT_NE(json.find(L"\"transferred\":true,\"presentFile\":{\"bytes\":99,\"checks\":{\"sha256\":false}},"),
              WString::npos)
        << json;
    EXPECT_NE(json.find(L"\"checks\":{\"size\":true,\"md5\":false,"
                        L"\"signature\":{\"passed\":false,\"reason\":\"the file version 1.0 is below the minimum 2.0\","
                        L"\"signer\":\"Test Publisher A\"}}"),
              WString::npos)
        << json;
    EXPECT_NE(json.find(L"\"install\":{\"file\":\"C:\\\\dl\\\\x.exe\",\"returnCode\":3010,\"meaning\":\"reboot\","
                        L"\"milliseconds\":5}"),
              WString::npos);
    EXPECT_NE(json.find(L"\"finalState\":\"found\""), WString::npos);
    EXPECT_NE(json.find(L"\"exitCode\":-1,\"decidedBy\":\"restart\",\"reboot\":{\"required\":true"), WString::npos);
    // The second prerequisite was never evaluated, downloaded or installed.
    EXPECT_NE(json.find(L"{\"section\":\"App2\",\"name\":\"\",\"evaluation\":{\"state\":\"not-evaluated\",\"searches\":[]},"
                        L"\"action\":\"not-evaluated\"}"),
              WString::npos)
        << json;
    EXPECT_EQ(json.rfind(L"{\"schema\":1,", 0), 0u);
    EXPECT_EQ(json.back(), L'\n');
}
