/*
 * Keeps the facts of a run's downloads in order and renders the whole run as one JSON document.
 * EvaluationJson turns a prerequisite's search results into text of its own, in the form
 * WritePrerequisite expects in a fact's evaluation and inserts unchanged. RunResultJson writes the
 * run's own members and then walks the prerequisite facts, whose optional parts appear only when
 * their flags are set. The helpers share one JsonText, so each must close what it opens before it
 * returns.
 */
#include "config/RunRecorder.h"

#include "config/Prerequisite.h"
#include "platform/core/DecimalText.h"
#include "platform/core/JsonText.h"

namespace {

// The names stand in the numeric order of PrerequisiteState, so a new state needs its name at the
// same position and a higher bound in the range test. A number outside the table reads as
// "not-evaluated".
const wchar_t* StateName(PrerequisiteState value) {
    const auto state = static_cast<std::int32_t>(value);
    static const wchar_t* const kNames[] = {L"found",       L"from-package",       L"download",
                                            L"open-site",   L"unsupported",        L"already-downloaded",
                                            L"not-found",   L"not-selected",       L"not-evaluated"};
    return state >= 0 && state <= 8 ? kNames[state] : kNames[8];
}

void WriteSearch(JsonText& json, const PrereqSearch& search, const SearchOutcome& outcome) {
    json.BeginObject();
    json.Member("type", search.SearchType);
    json.Member("lookedAt", search.SearchString);
    // "read" takes two shapes: an array when the search collected candidates, otherwise a single
    // string, which is "absent" when nothing was found. A reader of the result has to accept both.
    if (!outcome.candidates.empty()) {
        json.Key("read");
        json.BeginArray();
        for (const WString& version : outcome.candidates) json.String(version);
        json.EndArray();
    } else {
        json.Member("read", outcome.found ? outcome.value.c_str() : L"absent");
    }
    json.Member("verMin", search.VerMin);
    json.Member("verMax", search.VerMax);
    if (!search.RefContent.empty()) json.Member("reference", search.RefContent);
    json.MemberBool("met", outcome.verdict);
    json.EndObject();
}

void WriteChecks(JsonText& json, const FileChecks& checks) {
    // Indexed by the download_check constants Size to TransferDigest, so the order here must
    // follow theirs.
    static const char* const kChecks[] = {"size", "md5", "sha256", "transferDigest"};
    json.Key("checks");
    json.BeginObject();
    // A check that was not made is left out, which keeps it apart from a failed one. Results of 1,
    // 0, 2, 0 give "size" true and "sha256" false, with no "md5" or "transferDigest".
    for (int check = 0; check < download_check::Count; ++check)
        if (checks.results[check] != download_check::NotMade)
            json.MemberBool(kChecks[check], checks.results[check] == download_check::Passed);
    if (checks.signature != download_check::NotMade) {
        const bool passed = checks.signature == download_check::Passed;
        json.Key("signature");
        json.BeginObject();
        json.MemberBool("passed", passed);
        if (!passed) json.Member("reason", checks.signatureReason);
        if (!checks.signer.empty()) json.Member("signer", checks.signer);
        json.EndObject();
    }
    json.EndObject();
}

void WriteDownload(JsonText& json, const DownloadFact& download) {
    json.Key("download");
    json.BeginObject();
    json.Member("address", download.address);
    json.Member("localFile", download.localFile);
    json.MemberBool("transferred", download.transferred);
    // These are the checks of the earlier file that the transfer replaced; those of the file
    // checked last follow under the download itself.
    if (download.presentFileRejected) {
        json.Key("presentFile");
        json.BeginObject();
        json.Member("bytes", static_cast<std::int64_t>(download.presentFile.bytes));
        WriteChecks(json, download.presentFile);
        json.EndObject();
    }
    json.Member("result", download.result);
    json.Member("bytes", static_cast<std::int64_t>(download.checks.bytes));
    // Both numbers describe a transfer, so a file that was merely checked has neither; a transfer
    // from the start omits "resumedAt".
    if (download.transferred) {
        if (download.resumedAt != 0) json.Member("resumedAt", static_cast<std::int64_t>(download.resumedAt));
        json.Member("fetched", static_cast<std::int64_t>(download.fetched));
    }
    WriteChecks(json, download.checks);
    json.MemberBool("accepted", download.accepted);
    json.Member("milliseconds", static_cast<std::int64_t>(download.milliseconds));
    json.EndObject();
}

void WritePrerequisite(JsonText& json, const PrerequisiteFact& prereq, std::size_t index) {
    json.BeginObject();
    // The index counts from 0 and the sections from 1, so index 0 is reported as "App1".
    json.Member("section", L"App" + DecimalText(static_cast<std::int64_t>(index) + 1));
    json.Member("name", prereq.name);
    json.Key("evaluation");
    // Raw text goes in without quoting, so evaluation must be a complete JSON value. An empty one
    // would leave the key without a value, hence the substitute object.
    json.Raw(prereq.evaluation.empty() ? WString(L"{\"state\":\"not-evaluated\",\"searches\":[]}") : prereq.evaluation);
    json.Member("action", StateName(prereq.action));
    if (prereq.download.present) WriteDownload(json, prereq.download);
    if (prereq.install.present) {
        json.Key("install");
        json.BeginObject();
        json.Member("file", prereq.install.file);
        json.Member("returnCode", prereq.install.returnCode);
        json.Member("meaning", MeaningName(prereq.install.meaning));
        json.Member("milliseconds", static_cast<std::int64_t>(prereq.install.milliseconds));
        json.EndObject();
    }
    if (prereq.finalChecked) json.Member("finalState", StateName(prereq.finalState));
    json.EndObject();
}

}  // namespace

// Resets the fact before handing it out, so nothing from an earlier attempt shows through. The
// caller fills in the outcome through the returned pointer, which points into the recorder's array
// and is invalid once SetCount replaces that array.
DownloadFact* RunRecorder::BeginDownload(std::size_t index, const WString& address, const WString& localFile,
                                         bool transferred) {
    PrerequisiteFact* prereq = At(index);
    if (!prereq) return nullptr;
    DownloadFact& fact = prereq->download;
    // The check of a file already present comes first; a transfer after it replaced what failed.
    const bool replacesRejected = transferred && fact.present && !fact.transferred && !fact.accepted;
    fact.presentFile = replacesRejected ? fact.checks : FileChecks();
    fact.presentFileRejected = replacesRejected;
    fact.present = true;
    fact.checks = FileChecks();
    fact.result = 0;
    fact.resumedAt = 0;
    fact.fetched = 0;
    fact.accepted = false;
    fact.milliseconds = 0;
    fact.address = address;
    fact.localFile = localFile;
    fact.transferred = transferred;
    return &fact;
}

// Results and searches are paired by position. When evaluation stopped early, the searches without
// a result are left out.
WString EvaluationJson(const Prerequisite& prereq) {
    JsonText json;
    json.BeginObject();
    json.Member("state", StateName(prereq.State));
    json.Key("searches");
    json.BeginArray();
    // The results hold exactly the searches that ran, in order.
    for (std::size_t n = 0; n < prereq.SearchResults.size() && n < prereq.Searches.size(); ++n)
        WriteSearch(json, prereq.Searches[n], prereq.SearchResults[n]);
    json.EndArray();
    json.EndObject();
    return json.text();
}

WString RunResultJson(const RunRecorder& run) {
    JsonText json;
    json.BeginObject();
    json.Member("schema", 1);
    json.Member("version", run.version);
    json.Member("start", run.startTime);
    json.Member("end", run.endTime);
    json.Member("mode", run.mode);
    json.Member("exitCode", run.exitCode);
    json.Member("decidedBy", run.decidedBy);
    json.Key("reboot");
    json.BeginObject();
    json.MemberBool("required", run.rebootRequired);
    json.MemberBool("refused", run.rebootRefused);
    json.MemberBool("inProgress", run.rebootInProgress);
    json.EndObject();
    json.Member("log", run.logPath);
    json.Key("prerequisites");
    json.BeginArray();
    // Before SetCount is called the array is null, but count is 0, so the loop does not touch it.
    for (std::size_t i = 0; i < run.count; ++i) WritePrerequisite(json, run.prerequisites[i], i);
    json.EndArray();
    json.EndObject();
    WString text = json.text();
    text += L'\n';
    return text;
}
