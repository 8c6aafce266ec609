/*
 * Checks the operating system, language and architecture conditions against the machine the tests
 * run on, so most expected values are built from the running system's own facts. The system's
 * names go into exclusion lists, while its default language goes into a list of permitted ones. An
 * empty list allows the running system in all three conditions.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "prereq/OsConditions.h"
#include "prereq/RunningOsFacts.h"

// These ask the machine the tests run on: an x86 or x64 Windows, or Wine on one.

TEST(OsConditions, RunningSystemIsExcludedOnlyByTheListOfItsBitness) {
    const OsNames& names = RunningOsNames();
    EXPECT_EQ(names.versionName, OsVersionName(RunningOsFacts()));
    EXPECT_EQ(names.familyName, OsFamilyName(RunningOsFacts()));
    const bool is64 = RunningOsFacts().is64BitOs;
    // The first argument of IsOsAllowed is the list for 32-bit systems, the second the one for
    // 64-bit systems. The own name stands last in one list and first in the other, so matching
    // must work at both ends.
    const WString ownFamily = L"Windows 95, " + names.familyName;
    const WString ownRelease = names.versionName + L", Windows 95";
    EXPECT_TRUE(IsOsAllowed(L"", L""));
    EXPECT_FALSE(IsOsAllowed(is64 ? L"" : ownFamily, is64 ? ownFamily : L""));
    EXPECT_FALSE(IsOsAllowed(is64 ? L"" : ownRelease, is64 ? ownRelease : L""));
    EXPECT_TRUE(IsOsAllowed(is64 ? ownFamily : L"", is64 ? L"" : ownFamily));
}

TEST(OsConditions, LanguageListAgainstTheSystemDefaultLanguage) {
    const WString own = std::to_wstring(GetSystemDefaultLangID());
    EXPECT_TRUE(IsLanguageAllowed(L""));
    EXPECT_TRUE(IsLanguageAllowed(own + L";"));
    EXPECT_TRUE(IsLanguageAllowed(L"0;" + own + L";"));
    EXPECT_FALSE(IsLanguageAllowed(L"0;"));
    EXPECT_FALSE(IsLanguageAllowed(own));  // not closed by ";"
}

TEST(OsConditions, LanguageLogLineNamesTheLanguage) {
    EXPECT_EQ(LanguageLogLine(1033), L"SystemDefault LangID=1033-English (United States)");
    // 0x1234 is 4660. Only the start is compared: rfind with position 0 can match nowhere later.
    EXPECT_EQ(LanguageLogLine(0x1234).rfind(L"SystemDefault LangID=4660-", 0), 0u);
}

TEST(OsConditions, ArchitectureLettersOnANonArmMachine) {
    const bool hasFunction = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process2") != nullptr;
    const NativeMachine native = RunningNativeMachine();
    if (hasFunction) {
        EXPECT_EQ(native.answer, NativeMachine::Answer::Reported);
        EXPECT_NE(native.machine, kMachineArm64);
    } else {
        EXPECT_EQ(native.answer, NativeMachine::Answer::FunctionAbsent);
    }
    EXPECT_TRUE(IsArchitectureAllowed(L""));
    EXPECT_TRUE(IsArchitectureAllowed(L"cmx"));
    EXPECT_FALSE(IsArchitectureAllowed(L"d"));
}
