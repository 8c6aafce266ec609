/*
 * Turns a finished report into an exit code, and its run mode and location kind into display text;
 * a value without a case of its own gets the default text.
 */
#include "checker/CheckReport.h"

int ExitCodeFor(const CheckReport& report) {
    for (const Warning& warning : report.warnings)
        if (!warning.info) return 1;
    return 0;
}

const wchar_t* RunModeName(RunMode mode) {
    switch (mode) {
    case RunMode::Silent: return L"silent";
    case RunMode::BasicUi: return L"basic UI";
    case RunMode::SilentBasicUi: return L"silent, with the basic UI command lines";
    default: return L"evaluate only";
    }
}

const wchar_t* LocationKindName(LocationSource kind) {
    switch (kind) {
    case LocationSource::Url: return L"download";
    case LocationSource::OpenSite: return L"site to open";
    default: return L"package file";
    }
}
