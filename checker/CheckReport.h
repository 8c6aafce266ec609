#pragma once
#include <cstddef>
#include <vector>

#include "checker/ConfigFile.h"
#include "config/Prerequisite.h"

// What the chainer will see in one configuration file, and what in it looks wrong. Lines are
// 1-based as the chainer counts them (only CR LF ends a line); 0 means "no line".

struct ReportedValue {
    WString key;
    WString value;
    std::size_t line = 0;
};

struct ReportedPrerequisite {
    int number = 0;          // n of App<n>
    Prerequisite record;     // as the chainer loads it, Location as written (expanded on the machine)
    std::size_t line = 0;    // of its section header
    std::size_t nameLine = 0;  // of App<n> in PREREQUISITES
    WString locationKey;       // SetupFile, OpenSite or Url
    std::size_t locationLine = 0;
    std::size_t parentLine = 0;
    std::vector<std::size_t> searchLines;  // of each SearchType<k>
};

struct ReportedListEnd {
    PrerequisiteListEnd end;
    bool early = false;  // something after the end was meant to be read
    WString section;
    WString key;  // the key whose absence ended the list
    std::size_t line = 0;
    WString why;
    std::vector<WString> unreadSections;  // App<m> named or present at or after the end
};

struct Warning {
    const char* code;  // stable name for scripts: "unknown-key", "list-ends-early", ...
    WString section;
    WString key;
    std::size_t line = 0;
    WString message;
    bool info = false;  // worth knowing, but what the chainer does is what the author likely meant
};

// SilentBasicUi: both letters, so no window but the basic UI command lines.
enum class RunMode { EvaluateOnly, Silent, BasicUi, SilentBasicUi };

struct CheckReport {
    ConfigFile file;
    std::vector<ReportedValue> generalOptions;  // the keys the chainer read, in file order
    WString generalOptionsValue;                // the Options letters
    RunMode runMode = RunMode::EvaluateOnly;
    bool hasChainerSection = false;
    std::vector<ReportedValue> chainerOptions;
    std::vector<ReportedPrerequisite> prerequisites;
    ReportedListEnd listEnd;
    std::vector<Warning> warnings;  // file-wide ones first, then by line
};

// 0 without warnings (notes do not count), 1 with warnings; 2 (a file that cannot be read) is the caller's.
int ExitCodeFor(const CheckReport& report);

const wchar_t* RunModeName(RunMode mode);
const wchar_t* LocationKindName(LocationSource kind);
