#include "checker/CheckReport.h"

int ExitCodeFor(const CheckReport& report) { return report.warnings.empty() ? 0 : 1; }

const wchar_t* RunModeName(RunMode mode) {
    switch (mode) {
    case RunMode::Silent: return L"silent";
    case RunMode::BasicUi: return L"basic UI";
    default: return L"evaluate only";
    }
}

const wchar_t* LocationKindName(std::int32_t kind) {
    switch (kind) {
    case location_kind::Url: return L"download";
    case location_kind::OpenSite: return L"site to open";
    default: return L"package file";
    }
}
