#pragma once
#include "platform/core/WString.h"
#include "prereq/OsConditionRules.h"
#include "prereq/OsNames.h"

// The system conditions of a prerequisite, asked of the running machine. The names and the
// processor answer are found once per process and then kept.

const OsNames& RunningOsNames();

// True when the list of the running system's bitness does not exclude it.
bool IsOsAllowed(const WString& winNTVersions, const WString& winNT64Versions);

// True for an empty list, or when the system default language is in it. Logs the
// language when logging is on and the list is not empty.
bool IsLanguageAllowed(const WString& languageList);

// "SystemDefault LangID=" with the identifier in decimal, "-" and the language's display name.
WString LanguageLogLine(std::uint16_t langId);

// True unless the processor letters of options rule this machine out.
bool IsArchitectureAllowed(const WString& options);

// The native processor as IsWow64Process2 reports it, or why it could not.
NativeMachine RunningNativeMachine();
