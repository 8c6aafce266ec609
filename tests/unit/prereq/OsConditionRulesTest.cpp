/*
 * Checks the rules that decide from texts whether a system, a language or a processor architecture
 * is allowed. The facts about the machine are passed in as arguments, so all cases run the same
 * everywhere. The directions differ: the system lists name what is excluded, the language list
 * names what is allowed, and the architecture letters each rule something out. An empty text
 * allows everything in all three.
 */
#include <gtest/gtest.h>

#include <vector>

#include "prereq/OsConditionRules.h"

// What follows the last separator is added just when it is not empty, so "A, B, " gives two
// pieces, while ", " gives one empty piece, the text before the separator. The separator is
// matched as a whole, and a further blank stays with the next piece.
TEST(SplitText, KeepsInnerEmptyPiecesButNoEmptyRest) {
    struct Case {
        const wchar_t* text;
        const wchar_t* separator;
        std::vector<WString> pieces;
    } cases[] = {
        {L"", L", ", {}},
        {L"Windows 7 x64", L", ", {L"Windows 7 x64"}},
        {L"A, B", L", ", {L"A", L"B"}},
        {L"A, B, ", L", ", {L"A", L"B"}},
        {L"A, , B", L", ", {L"A", L"", L"B"}},
        {L", A", L", ", {L"", L"A"}},
        {L", ", L", ", {L""}},
        {L"A,B", L", ", {L"A,B"}},  // a comma alone does not separate
        {L"A,  B", L", ", {L"A", L" B"}},
        {L"a;b;", L";", {L"a", L"b"}},
        {L"abc", L"", {L"abc"}},  // an empty separator cannot split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" at \"" << c.separator << "\"");
        EXPECT_EQ(SplitText(c.text, c.separator), c.pieces);
    }
}

namespace {

// The detailed name comes first, then the family name; a list item that equals either one excludes
// the system.
const OsNames kServer2022{L"Windows Server 2022 x64", L"Windows Server x64"};
const OsNames kWindows7Sp1x86{L"Windows 7 SP1 x86", L"Windows 7 x86"};
// Equals no ordinary list item, so a system that was not identified is excluded just by the
// whole-family text of its bitness.
const OsNames kUnknown{L"OsNotIdentified", L"OsNotIdentified"};

// This exact text excludes any 64-bit system, named or not. It contains no ", ", so it is never
// split, and a single added blank makes it an ordinary item that matches nothing.
const wchar_t kWholeFamily64[] =
    L"Windows XP/Vista/Windows 7/Windows 8 x64/Windows 8.1 x64/Windows 10 x64/Windows 11 x64";
const wchar_t kWholeFamily32[] =
    L"Windows 9x/ME/NT/2000/XP/Vista/Windows 7/Windows 8 x86/Windows 8.1 x86/Windows 10 x86";

}  // namespace

// The first list is read on 32-bit systems and the second on 64-bit ones; the other is ignored.
// Items are compared exactly. "Windows 10 x64,Windows Server x64" has no ", " and stays one piece,
// which equals neither name of the server, so the system is allowed.
TEST(IsOsAllowed, ListsExcludeByDetailedOrFamilyNameOfTheirOwnBitness) {
    struct Case {
        const char* label;
        const wchar_t* winNT;
        const wchar_t* winNT64;
        bool is64;
        // A reference, so the names have to outlive the table; the constants above do.
        const OsNames& names;
        bool allowed;
    } cases[] = {
        {"empty lists", L"", L"", true, kServer2022, true},
        {"family name", L"", L"Windows Server x64", true, kServer2022, false},
        {"detailed name", L"", L"Windows Server 2022 x64", true, kServer2022, false},
        {"among others", L"", L"Windows 10 x64, Windows Server 2022 x64, Windows 11 x64", true, kServer2022, false},
        {"other systems only", L"", L"Windows 10 x64, Windows 11 x64", true, kServer2022, true},
        {"32-bit list on 64-bit", L"Windows Server x64", L"", true, kServer2022, true},
        {"64-bit list on 32-bit", L"", L"Windows 7 x86", false, kWindows7Sp1x86, true},
        {"32-bit list on 32-bit", L"Windows 7 x86", L"", false, kWindows7Sp1x86, false},
        {"letter case differs", L"", L"windows server x64", true, kServer2022, true},
        {"comma without blank", L"", L"Windows 10 x64,Windows Server x64", true, kServer2022, true},
        {"trailing separator", L"Windows 7 SP1 x86, ", L"", false, kWindows7Sp1x86, false},
        {"blank before name", L"", L"Windows 10 x64,  Windows Server x64", true, kServer2022, true},
        {"whole 64-bit family", L"", kWholeFamily64, true, kServer2022, false},
        {"whole 64-bit family, unknown system", L"", kWholeFamily64, true, kUnknown, false},
        {"whole 32-bit family, unknown system", kWholeFamily32, L"", false, kUnknown, false},
        {"whole 32-bit family on 64-bit", kWholeFamily32, L"", true, kUnknown, true},
        {"whole 64-bit family on 32-bit", L"", kWholeFamily64, false, kUnknown, true},
        {"whole family with a trailing blank", L"", L"Windows XP/Vista/Windows 7/Windows 8 x64/Windows 8.1 x64/Windows 10 x64/Windows 11 x64 ", true, kUnknown, true},
        {"ordinary items, unknown system", L"", L"Windows 10 x64, Windows Server x64", true, kUnknown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsOsAllowed(c.winNT, c.winNT64, c.is64, c.names), c.allowed);
    }
}

// An entry counts once a ";" closes it. So a list without any ";" allows no language, although an
// empty list allows all. Entries are read as leading numbers: "1 033;" is 1 and does not match
// 1033.
TEST(IsLanguageAllowed, ReadsOnlyEntriesClosedBySemicolon) {
    constexpr std::uint16_t kEnglishUs = 1033;
    constexpr std::uint16_t kGerman = 1031;
    struct Case {
        const wchar_t* list;
        std::uint16_t langId;
        bool allowed;
    } cases[] = {
        {L"", kEnglishUs, true},
        {L"1033;", kEnglishUs, true},
        {L"1031;1033;", kEnglishUs, true},
        {L"1031;1033;", kGerman, true},
        {L"1031;", kEnglishUs, false},
        {L"1033", kEnglishUs, false},         // no ";" at all
        {L"1031;1033", kEnglishUs, false},    // text after the last ";" is ignored
        {L"abc;", kEnglishUs, false},         // not a number: 0, matches nothing
        {L"abc;", 0, true},                   // ...except an identifier 0
        {L" 1033;", kEnglishUs, true},        // leading blanks skipped
        {L"+1033;", kEnglishUs, true},
        {L"1033abc;", kEnglishUs, true},      // digits up to the first other character
        {L";1033;", kEnglishUs, true},        // an empty entry is 0 and the walk goes on
        {L"1 033;", kEnglishUs, false},
        {L"66569;", kEnglishUs, true},        // 0x10409: only the low 16 bits count
        {L"-64503;", kEnglishUs, true},       // -64503 is 0x...0409 in 32 bits
        {L"99999999999;", 0xE7FF, true},      // 0x174876E7FF: overflow wraps, no fault
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list \"" << c.list << "\", LangID " << c.langId);
        EXPECT_EQ(IsLanguageAllowed(c.list, c.langId), c.allowed);
    }
}

// The letter c rules out ARM64 and d rules out everything else, so both together allow no reported
// machine. Just the lower-case forms count, and other letters are skipped. If the function is
// absent, the machine is treated as not ARM64, so d refuses it; if the call failed, neither letter
// has an effect.
TEST(IsArchitectureAllowed, LettersByNativeMachineWithAndWithoutTheFunction) {
    using Answer = NativeMachine::Answer;
    // The 0 is a filler in both of these: the expected results follow from the answer kind, not
    // from the machine number.
    const NativeMachine absent{Answer::FunctionAbsent, 0};
    const NativeMachine failed{Answer::CallFailed, 0};
    const NativeMachine arm64{Answer::Reported, kMachineArm64};
    const NativeMachine amd64{Answer::Reported, 0x8664};
    const NativeMachine x86{Answer::Reported, 0x014C};
    struct Case {
        const char* label;
        const wchar_t* options;
        NativeMachine native;
        bool allowed;
    } cases[] = {
        {"no letters, amd64", L"", amd64, true},
        {"no letters, arm64", L"", arm64, true},
        {"c on amd64", L"c", amd64, true},
        {"d on amd64", L"d", amd64, false},
        {"d on x86", L"xdm", x86, false},
        {"c on arm64", L"mc", arm64, false},
        {"d on arm64", L"d", arm64, true},
        {"upper-case letters", L"CD", amd64, true},
        {"both letters, arm64", L"cd", arm64, false},
        {"both letters, amd64", L"cd", amd64, false},
        {"function absent, d", L"d", absent, false},
        {"function absent, c", L"c", absent, true},
        {"function absent, none", L"mx", absent, true},
        {"call failed, d", L"d", failed, true},
        {"call failed, c and d", L"cd", failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsArchitectureAllowed(c.options, c.native), c.allowed);
    }
}
