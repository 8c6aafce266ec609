#pragma once
#include <windows.h>

#include "config/SearchOutcome.h"
#include "platform/core/UniqueHandle.h"
#include "platform/core/WString.h"
#include "prereq/RunningOsFacts.h"

// The registry search types. None of them reports or logs a failure: a key or value that
// cannot be read only leaves the outcome empty or found false (true for the two searches
// that test absence). The search strings are taken literally, nothing is expanded.
// is64BitOs is the running system's unless a caller describes another one.

// KEY_READ, with the 64-bit view only where one exists.
REGSAM SearchKeyAccess(bool use64BitView, bool is64BitOs);

// An invalid handle when the key does not open.
RegKeyHandle OpenSearchKey(const WString& keyPath, bool use64BitView, bool is64BitOs = RunningOsFacts().is64BitOs);

// Subkey names of the key, in enumeration order, into candidates.
void SearchRegistrySubkeyVersions(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                                  bool is64BitOs = RunningOsFacts().is64BitOs);
// "key\value": the raw data of the value as text up to its first NUL, whatever its type.
void SearchRegistryValueVersion(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                                bool is64BitOs = RunningOsFacts().is64BitOs);
void SearchRegistryKeyExists(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                             bool is64BitOs = RunningOsFacts().is64BitOs);
void SearchRegistryKeyAbsent(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                             bool is64BitOs = RunningOsFacts().is64BitOs);
// "key\value"; a path ending in "\" names the key's default value.
void SearchRegistryValueExists(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                               bool is64BitOs = RunningOsFacts().is64BitOs);
void SearchRegistryValueAbsent(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                               bool is64BitOs = RunningOsFacts().is64BitOs);
// "key\value": value holds the text and found whether it could be read; the verdict is
// found and CompareWithReference(value, RefContent).
void SearchRegistryValueCompare(const WString& searchString, bool use64BitView, SearchOutcome& outcome,
                                bool is64BitOs = RunningOsFacts().is64BitOs);
// Value names of the key into candidates; found when the enumeration ran to its end.
// Asks for the 64-bit view whenever use64BitView is set: a 32-bit system ignores it.
void SearchRegistryValueNameVersions(const WString& searchString, bool use64BitView, SearchOutcome& outcome);
