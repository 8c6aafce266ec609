// Generated inputs for the parsers and text rules, run under the sanitizers. The inputs come
// from a fixed seed, so every run sees the same ones and a failure names the text that caused
// it. Beyond "no fault", each test checks only properties that hold for every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "config/ChainerOptions.h"
#include "config/ExpandText.h"
#include "config/GeneralOptions.h"
#include "config/IniDocument.h"
#include "config/ParseInteger.h"
#include "config/Prerequisite.h"
#include "config/TrimWhitespace.h"
#include "download/DownloadLocation.h"
#include "install/QuietCommandLine.h"
#include "platform/core/DecimalText.h"
#include "platform/core/FormatText.h"
#include "prereq/CompareWithReference.h"
#include "config/VersionNumber.h"
#include "prereq/FileSearchCandidates.h"
#include "prereq/VersionRange.h"
#include "sys/Path.h"

namespace {

// Iterations of each looping test. Every such test builds its own Generator with its own seed, 1
// to 15, so its inputs do not depend on which other tests run or in what order. Adding, removing
// or moving a draw inside a loop shifts all the later inputs of that test.
constexpr int kRuns = 4000;

// The characters and multi-character forms the grammars react to: references, separators,
// line ends, the byte-order mark, signs, digits, blanks, and the path and URL prefixes.
const wchar_t* const kPieces[] = {
    L"[", L"]", L"%", L"!", L"\\", L"/", L"?", L":", L"=", L"\r", L"\n", L"\xFEFF", L" ", L"\t", L".", L"-", L"+",
    L"0", L"1", L"7", L"9", L"a", L"q", L"s", L"x", L"C", L"\r\n", L"\\\\", L"\\\\?\\", L"\\\\?\\UNC\\", L"C:",
    L"://", L"http://", L"..", L"%s", L"%%", L"65535", L"2147483647", L"2147483648", L"[S]", L"k=v",
};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}

    // splitmix64: tiny, and the same sequence on every compiler and library.
    std::uint64_t Next() {
        // The state moves on by a fixed odd step and only the copy in z is mixed, so the state
        // runs through all 64-bit values before it repeats. The unsigned overflow here and in the
        // multiplications is intended wrapping.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to bound - 1. The bound must not be 0, since the remainder would then divide by
    // zero; callers that pass a text's size have to rule out the empty text first.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

    // Mostly short texts; now and then a long one, past the 40-, 248- and 260-character limits.
    WString Text() {
        // Counts pieces, not characters: seven times in eight 0 to 15 of them, otherwise 0 to 159.
        // Zero pieces give the empty text, so each test using this also meets empty input.
        // Neighbouring pieces join into larger forms, as "[", "a", "]" become the reference "[a]".
        const std::uint32_t pieces = OneIn(8) ? Below(160) : Below(16);
        WString text;
        for (std::uint32_t i = 0; i < pieces; ++i) text += kPieces[Below(std::size(kPieces))];
        return text;
    }

    WString From(const WString& alphabet, std::uint32_t maxLength) {
        // The length runs from 0 to maxLength inclusive. A character repeated in the alphabet is
        // drawn more often: in "0000123456789" a zero comes up 4 times in 13. The alphabet itself
        // must not be empty.
        WString text(Below(maxLength + 1), L' ');
        for (wchar_t& c : text) c = alphabet[Below(static_cast<std::uint32_t>(alphabet.size()))];
        return text;
    }

private:
    std::uint64_t state_;
};

// Printable form of a text for failure messages.
std::string Show(const WString& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Room for the longest result: backslash, "x", eight hex digits and the terminator
            // make 11. %04X is only a minimum width, so a code unit above 0xFFFF on a platform
            // with 32-bit wchar_t prints more than four digits.
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\x%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

bool StartsWith(const WString& text, const WString& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const WString& text, const WString& tail) {
    // The size test has to come first: with a tail longer than the text the subtraction would wrap
    // round to a huge position.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// ---- IniDocument ----

WString Describe(const IniDocument& document) {
    // Flattens the document into one text in which the order of sections and pairs and any
    // duplicates show, so comparing two such texts compares whole documents. Braces are not among
    // the generated pieces, so they mark the pairs unambiguously there.
    WString out;
    for (const IniSection& section : document.sections()) {
        out += L"[" + section.name + L"]";
        for (const IniPair& pair : section.pairs) out += L"{" + pair.key + L"=" + pair.value + L"}";
    }
    return out;
}

// The outermost characters above 0x20, which decide whether a line is a header; 0 for none.
wchar_t FirstVisible(const WString& text) {
    for (wchar_t c : text)
        if (c > 0x20) return c;
    return 0;
}
wchar_t LastVisible(const WString& text) {
    // The index is tested before it is decremented, so the loop also visits element 0, ends
    // properly although size_t is unsigned, and does nothing for an empty text.
    for (size_t i = text.size(); i-- > 0;)
        if (text[i] > 0x20) return text[i];
    return 0;
}

// Lines that are mostly headers and pairs, so that sections with pairs are common.
WString IniLines(Generator& generate) {
    WString text;
    for (std::uint32_t lines = generate.Below(10); lines > 0; --lines) {
        // One line in four is a header, two in four are pairs and one is free text. The blanks and
        // the control character put around a header's brackets exercise the rule that only the
        // visible outermost characters decide.
        switch (generate.Below(4)) {
        case 0: text += generate.From(L" \t\x01", 2) + L"[" + generate.Text() + L"]" + generate.From(L" \t", 2); break;
        case 1:
        case 2: text += generate.Text() + L"=" + generate.Text(); break;
        default: text += generate.Text(); break;
        }
        // One line in eight ends in random text instead of a line end, so lines run together or
        // are parted by a lone "\r" or "\n".
        text += generate.OneIn(8) ? generate.Text() : L"\r\n";
    }
    return text;
}

TEST(Fuzz, IniDocumentReadsBackItsOwnRewriting) {
    Generator generate(1);
    // Lives across all runs on purpose: anything Parse left over from the previous text would make
    // it differ from the fresh document of this run.
    IniDocument reused;
    for (int run = 0; run < kRuns; ++run) {
        const WString text = generate.OneIn(4) ? generate.Text() : IniLines(generate);
        IniDocument document;
        document.Parse(text);
        reused.Parse(text);
        ASSERT_EQ(Describe(reused), Describe(document)) << "parsing replaces earlier content: " << Show(text);

        WString rewritten;
        // Cleared when a pair cannot be written back faithfully. The checks on single sections and
        // pairs still run for such a text; only the comparison with the reread document is left
        // out.
        bool rewritable = true;
        for (const IniSection& section : document.sections()) {
            ASSERT_EQ(section.name.find(L"\r\n"), WString::npos) << Show(text);
            rewritten += L"[" + section.name + L"]\r\n";
            for (const IniPair& pair : section.pairs) {
                ASSERT_EQ(pair.key.find(L'='), WString::npos) << Show(text);
                ASSERT_EQ(TrimWhitespace(pair.key), pair.key) << Show(text);
                ASSERT_EQ(TrimWhitespace(pair.value), pair.value) << Show(text);
                ASSERT_EQ(pair.value.find(L"\r\n"), WString::npos) << Show(text);
                // "[k=v]" written back would read as a header.
                if (FirstVisible(pair.key) == L'[' && LastVisible(pair.value) == L']')
                    rewritable = false;
                rewritten += pair.key + L"=" + pair.value + L"\r\n";
            }
        }
        if (!rewritable) continue;
        IniDocument reread;
        reread.Parse(rewritten);
        ASSERT_EQ(Describe(reread), Describe(document)) << Show(text);
    }
}

// The sections the loaders read, each present or not and holding a random choice of its keys.
WString LoaderDocument(Generator& generate) {
    struct Section {
        const wchar_t* name;
        std::vector<const wchar_t*> keys;
    };
    // Shared by the three App sections, which differ only in name.
    const std::vector<const wchar_t*> appKeys = {
        L"SetupFile", L"Url", L"OpenSite", L"Folder", L"ExactSize", L"Operator", L"LanguageList", L"Options",
        L"SearchType1", L"SearchString1", L"VerMin1", L"SearchType2", L"SearchString2"};
    const Section sections[] = {
        {L"GeneralOptions", {L"ExtractionFolder", L"DownloadFolder", L"KeepFiles", L"PackJars", L"ExtUIStub"}},
        {L"PREREQ_CHAINER", {L"LogFile", L"CleanupFiles"}},
        {L"PREREQUISITES", {L"App1", L"App2", L"App3"}},
        {L"App1", appKeys},
        {L"App2", appKeys},
        {L"App3", appKeys},
    };
    WString text;
    for (const Section& section : sections) {
        // Leaves out a section one time in four, so PREREQUISITES may be there without the App
        // sections, or the other way round.
        if (generate.OneIn(4)) continue;
        text += L"[" + WString(section.name) + L"]\r\n";
        // Each key is written with an even chance. The "=" is joined to the generated text first,
        // because key + L"=" would add two plain pointers. A generated value may itself contain
        // "\r\n", so it can spill over into further lines.
        for (const wchar_t* key : section.keys)
            if (generate.OneIn(2)) text += key + (L"=" + generate.Text()) + L"\r\n";
    }
    return text;
}

TEST(Fuzz, LoadersKeepTheirPromisesOnAnyDocument) {
    Generator generate(2);
    for (int run = 0; run < kRuns; ++run) {
        const WString text = LoaderDocument(generate);
        IniDocument document;
        document.Parse(text);
        const GeneralOptions general = LoadGeneralOptions(document);
        ASSERT_TRUE(general.ExtractionFolder.empty() || general.ExtractionFolder.back() == L'\\') << Show(text);
        for (const Prerequisite& prereq : LoadPrerequisites(document, [](const WString& t) { return t; }))
            ASSERT_TRUE(prereq.LanguageList.empty() || prereq.LanguageList.back() == L';') << Show(text);
        // The result is not looked at: this call only has to come through any document without a
        // fault.
        LoadChainerOptions(document);
    }
}

// ---- ParseInteger and DecimalText ----

TEST(Fuzz, ParseIntegerReadsDecimalTextBackAndIgnoresWhatSurroundsTheNumber) {
    const std::int32_t edges[] = {INT32_MIN, INT32_MAX, 0, -1};
    Generator generate(3);
    for (int run = 0; run < kRuns; ++run) {
        // The first four runs take the edge values, among them INT32_MIN, whose magnitude does not
        // fit in 32 signed bits. Later runs keep the low 32 bits of a draw, so negative numbers
        // are as common as positive ones.
        const std::int32_t number = run < 4 ? edges[run] : static_cast<std::int32_t>(generate.Next());
        // The "x" ends the number. Without it a generated text that starts with a digit would
        // lengthen it: 12 followed by "7" would read as 127.
        const WString text = WString(generate.Below(4), L' ') + DecimalText(number) + L"x" + generate.Text();
        ASSERT_EQ(ParseInteger(text), number) << Show(text);

        const WString any = generate.Text();
        ASSERT_EQ(ParseInteger(L" " + any), ParseInteger(any)) << Show(any);
        ASSERT_EQ(ParseInteger(any + L"x"), ParseInteger(any)) << Show(any);
    }
}

TEST(Fuzz, ParseIntegerWrapsLongDigitRunsIn32Bits) {
    Generator generate(4);
    for (int run = 0; run < kRuns; ++run) {
        // The leading 1 keeps the value below 2 * 10^18 even with 18 more digits, so std::stoull
        // never goes out of range.
        const WString digits = L"1" + generate.From(L"0123456789", 18);
        const bool negative = generate.OneIn(2);
        // The cast keeps the value modulo 2^32: 10000000000 becomes 1410065408. For a negative
        // text the unsigned subtraction below gives 2884901888, which as a signed number is
        // -1410065408.
        std::uint32_t expected = static_cast<std::uint32_t>(std::stoull(digits));
        if (negative) expected = 0u - expected;
        const WString text = (negative ? L"-" : L"") + digits;
        ASSERT_EQ(ParseInteger(text), static_cast<std::int32_t>(expected)) << Show(text);
    }
}

// ---- Versions ----

TEST(Fuzz, VersionFormattingIsStableAndComparisonsAreConsistent) {
    Generator generate(5);
    for (int run = 0; run < kRuns; ++run) {
        const WString text = generate.OneIn(2) ? generate.Text() : generate.From(L"0123456789.5x", 40);
        VersionNumber version;
        if (!ParseVersion(text, version)) {
            ASSERT_TRUE(IsAllZero(version)) << Show(text);
        } else {
            ASSERT_GE(version.count, 1) << Show(text);
            for (std::int32_t part : version.parts) ASSERT_GE(part, 0) << Show(text);
        }
        // Also done when parsing failed: the all-zero version left by the failure must still
        // format to a text that parses.
        const WString formatted = FormatVersion(version);
        VersionNumber reread;
        ASSERT_TRUE(ParseVersion(formatted, reread)) << Show(text);
        ASSERT_EQ(FormatVersion(reread), formatted) << Show(text);

        // A range made of one version holds that version, whichever way its bounds count as unset.
        ASSERT_TRUE(InRange(ParseVersionRange(text, text), version)) << Show(text);
        ASSERT_TRUE(AnyInRange(text, text, {text})) << Show(text);

        const WString otherText = generate.Text();
        VersionNumber other;
        ParseVersion(otherText, other);
        // Swapping the operands must flip the sign, and equal versions must give 0 both ways. A
        // text that does not parse takes part too, with whatever ParseVersion leaves in other.
        ASSERT_EQ(CompareVersions(version, other), -CompareVersions(other, version)) << Show(text) << Show(otherText);
    }
}

// ---- CompareWithReference ----

TEST(Fuzz, CompareWithReferenceOperatorsAgreeWithEachOther) {
    Generator generate(6);
    // Puts the operator in front of the reference, the form CompareWithReference reads: 'G' and
    // "12" become "G12". WString(1, op) also makes a one-character text of L'\0', which a
    // terminated literal could not.
    auto compare = [](const WString& value, wchar_t op, const WString& reference) {
        return CompareWithReference(value, WString(1, op) + reference);
    };
    for (int run = 0; run < kRuns; ++run) {
        // An empty value always gets a freshly drawn reference below, as Below(0) must not be
        // called. Otherwise the piece starts inside the value and has 0 to 5 characters, so the
        // reference may be empty as well.
        const WString value = generate.Text();
        // Often a piece of the value, so that the containment answers are not all false.
        const WString reference =
            generate.OneIn(2) || value.empty()
                ? generate.Text()
                : value.substr(generate.Below(static_cast<std::uint32_t>(value.size())), generate.Below(6));
        SCOPED_TRACE(Show(value) + " " + Show(reference));
        ASSERT_NE(compare(value, L'D', reference), compare(value, L'M', reference));
        ASSERT_NE(compare(value, L'X', reference), compare(value, L'C', reference));
        if (compare(value, L'M', reference)) {
            ASSERT_TRUE(compare(value, L'S', reference) && compare(value, L'E', reference));
        }
        if (compare(value, L'S', reference) || compare(value, L'E', reference)) {
            ASSERT_TRUE(compare(value, L'C', reference));
        }
        // Operators are case-sensitive: 'm' and 'c' must fail although 'M' and 'C' are known. An
        // unknown operator is false for any value, so it must not be mistaken for the opposite of
        // a known one.
        for (wchar_t unknown : {L'm', L'c', L'Z', L'=', L'\0'}) ASSERT_FALSE(compare(value, unknown, reference));
    }
    EXPECT_FALSE(CompareWithReference(L"", L""));
}

TEST(Fuzz, CompareWithReferenceOrdersDigitStringsByValue) {
    Generator generate(7);
    for (int run = 0; run < kRuns; ++run) {
        // Leading zeros and lengths past 64 bits; the short ones are checked against the value.
        const WString a = generate.From(L"0000123456789", generate.OneIn(2) ? 18 : 40);
        // One time in four both are the same digits, so that equality, where neither G nor L may
        // hold, is tested often.
        const WString b = generate.OneIn(4) ? a : generate.From(L"0000123456789", generate.OneIn(2) ? 18 : 40);
        SCOPED_TRACE(Show(a) + " " + Show(b));
        const bool greater = CompareWithReference(a, L"G" + b);
        const bool less = CompareWithReference(a, L"L" + b);
        ASSERT_FALSE(greater && less);
        ASSERT_EQ(greater, CompareWithReference(b, L"L" + a));
        ASSERT_EQ(CompareWithReference(L"000" + a, L"G" + b), greater);
        // Up to 18 digits fit in 64 bits, while 40 would make std::stoull throw. It throws on an
        // empty text too, hence the explicit 0, which is also how the comparison has to treat a
        // missing number.
        if (a.size() <= 18 && b.size() <= 18) {
            const unsigned long long left = a.empty() ? 0 : std::stoull(a);
            const unsigned long long right = b.empty() ? 0 : std::stoull(b);
            ASSERT_EQ(greater, left > right);
            ASSERT_EQ(less, left < right);
        }
        // An appended zero multiplies by ten, which is larger unless the value is 0: "007" and
        // "0070" are 7 and 70, but "00" and "000" are equal.
        if (a.find_first_not_of(L'0') != WString::npos) {
            ASSERT_TRUE(CompareWithReference(a + L"0", L"G" + a));
        }
        // The final "x" guarantees a non-digit even when a and the drawn middle are both empty.
        // Such a text must fail on either side of the comparison.
        const WString notDigits = a + generate.From(L" -+.x", 2) + L"x";
        ASSERT_FALSE(CompareWithReference(notDigits, L"G" + b));
        ASSERT_FALSE(CompareWithReference(b, L"L" + notDigits));
    }
}

// ---- ExpandReferences ----

// Gives every reference back as written; with unset variables kept, nothing may change.
class WrittenBackResolver : public ReferenceResolver {
public:
    bool FolderProperty(const WString&, WString&) const override { return false; }
    bool EnvironmentVariable(const WString&, WString&) const override { return false; }
    // The path arrives without its "!" marks, so they are put back: for "!a!" the path is "a" and
    // the answer "!a!".
    WString RegistryValue(const WString& path) const override { return L"!" + path + L"!"; }
};

// Records what it is asked and answers with a fixed text for every kind.
class RecordingResolver : public ReferenceResolver {
public:
    explicit RecordingResolver(WString answer) : answer_(std::move(answer)) {}
    bool FolderProperty(const WString& name, WString& folder) const override {
        // The marks around the name record which kind of look-up was made, so comparing two logs
        // compares kind, name and order at once.
        asked += L"[" + name + L"]";
        folder = answer_;
        return true;
    }
    bool EnvironmentVariable(const WString& name, WString& value) const override {
        asked += L"%" + name + L"%";
        value = answer_;
        return true;
    }
    WString RegistryValue(const WString& path) const override {
        asked += L"!" + path + L"!";
        return answer_;
    }
    // Mutable because the look-ups are const in ReferenceResolver and still have to write the log.
    mutable WString asked;

private:
    WString answer_;
};

TEST(Fuzz, ExpandReferencesReplacesEachReferenceOnceAndNeverRescans) {
    Generator generate(8);
    for (int run = 0; run < kRuns; ++run) {
        const WString text = generate.Text();
        ASSERT_EQ(ExpandReferences(text, WrittenBackResolver(), true), text) << Show(text);

        // Replacements full of opening characters must not change which references are seen.
        RecordingResolver plain(L"");
        // If a replacement were scanned again, its "[", "%" or "!" could pair with a later mark in
        // the text and the two logs would differ.
        RecordingResolver tricky(L"[%!x");
        const WString shrunk = ExpandReferences(text, plain);
        ExpandReferences(text, tricky);
        ASSERT_EQ(tricky.asked, plain.asked) << Show(text);
        ASSERT_LE(shrunk.size(), text.size()) << Show(text);
    }
}

// ---- Download locations ----

TEST(Fuzz, FileNameFromUrlIsAPieceOfTheAddress) {
    Generator generate(9);
    // Holds none of the characters that could part a segment, such as "/", "\" or "?", so the
    // whole of last must come back, even when it is empty.
    const WString nameCharacters = L"ab.-+=%[]! 09\xFEFF";
    for (int run = 0; run < kRuns; ++run) {
        const WString url = generate.Text();
        const WString name = FileNameFromUrl(url);
        ASSERT_LE(name.size(), 41u) << Show(url);
        ASSERT_NE(url.find(name), WString::npos) << Show(url);

        // The usual case: the last segment of an address, when it is short and holds no separator.
        const WString last = generate.From(nameCharacters, 39);
        ASSERT_EQ(FileNameFromUrl(L"https://host/pub/" + last), last) << Show(last);
    }
}

TEST(Fuzz, LocalPathForPutsTheNameUnderTheDownloadFolder) {
    Generator generate(10);
    for (int run = 0; run < kRuns; ++run) {
        const WString downloadFolder = generate.Text();
        const WString url = generate.Text();
        const WString folder = generate.Text();
        SCOPED_TRACE(Show(downloadFolder) + " " + Show(url) + " " + Show(folder));
        const WString path = LocalPathFor(downloadFolder, url, folder);
        const size_t question = folder.find(L'?');
        // What follows the first "?" of the folder names the file: "a?7" gives "7". With no "?",
        // or nothing after it, the name comes from the URL. Only the start and the end of the path
        // are checked, not the folder between them.
        const WString named = question == WString::npos ? WString() : folder.substr(question + 1);
        ASSERT_TRUE(StartsWith(path, downloadFolder));
        ASSERT_TRUE(EndsWith(path, L"\\" + (named.empty() ? FileNameFromUrl(url) : named)));
    }
}

// ---- Paths ----

TEST(Fuzz, ExtendedFormsOfDriveAndUncPathsRoundTrip) {
    Generator generate(11);
    for (int run = 0; run < kRuns; ++run) {
        WString tail = generate.Text();
        // Half of them padded to lengths around the 248-character limit of the extended form.
        const size_t target = 240 + generate.Below(20);
        // Padding comes before the 3-character drive or 9-character server prefix, so padded drive
        // paths are 243 to 262 long and fall on both sides of the limit: 247 must stay as it is,
        // 248 must gain the prefix.
        if (generate.OneIn(2) && tail.size() < target) tail += WString(target - tail.size(), L'x');
        const WString path = (generate.OneIn(2) ? L"C:\\" : L"\\\\server\\") + tail;
        const WString extended = ToExtendedPath(path);
        ASSERT_EQ(HasExtendedPrefix(extended), path.size() >= 248) << Show(path);
        ASSERT_EQ(FromExtendedPath(extended), path) << Show(path);
        ASSERT_EQ(ToExtendedPath(extended), extended) << Show(path);
        ASSERT_EQ(IsUncPath(extended), IsUncPath(path)) << Show(path);
    }
}

// Found by the test below: a "\\?\UNC\" further on in an extended drive path made the
// start of the path vanish.
TEST(Fuzz, AnExtendedPrefixCountsOnlyAtTheStart) {
    const struct {
        const wchar_t* path;
        const wchar_t* root;
        const wchar_t* normalized;
    } cases[] = {
        {L"\\\\?\\C:\\a\\\\?\\UNC\\b", L"\\\\?\\C:", L"\\\\?\\C:\\a\\?\\UNC\\b"},
        {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server", L"\\\\?\\UNC\\server\\share"},
    };
    // Uses EXPECT rather than ASSERT, so a wrong root does not hide the result of normalising, nor
    // the first case the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.path));
        EXPECT_EQ(SplitPathComponents(c.path).front(), c.root);
        EXPECT_EQ(NormalizePath(c.path), c.normalized);
    }
}

TEST(Fuzz, PathComponentsRebuildThePathAndNormalisingTwiceChangesNothing) {
    Generator generate(12);
    for (int run = 0; run < kRuns; ++run) {
        const WString path = generate.Text();
        const std::vector<WString> components = SplitPathComponents(path);
        ASSERT_FALSE(components.empty()) << Show(path);
        WString joined = components.front();
        for (size_t i = 1; i < components.size(); ++i) joined += L"\\" + components[i];
        // Only a root's own final "\" ("C:\") is not kept as an empty component.
        ASSERT_TRUE(joined == path || joined + L"\\" == path) << Show(path) << " rebuilt as " << Show(joined);

        // A second pass changes nothing, except that a root's own final "\" goes the way it
        // goes for "C:\" ("C:\ ." normalises to "C:\", and that to "C:").
        const WString normalized = NormalizePath(path);
        const WString twice = NormalizePath(normalized);
        if (twice != normalized) {
            ASSERT_EQ(twice + L"\\", normalized) << Show(path);
            ASSERT_EQ(SplitPathComponents(normalized).size(), 1u) << Show(path);
        }
    }
}

// ---- File search candidates ----

// The path before the depth marker and the marker itself, checked for any text.
void ExpectSplitsAtTheMarker(const WString& text, WString& path) {
    // A value no marker-free text may leave behind: SplitDepthMarker has to set 0 itself, or the
    // check below fails.
    std::int32_t depth = -1;
    SplitDepthMarker(text, path, depth);
    ASSERT_TRUE(StartsWith(text, path)) << Show(text);
    ASSERT_EQ(path.empty(), text.empty()) << "a leading \"?\" is no marker: " << Show(text);
    // The search starts at index 1 because a leading "?" belongs to the path. For an empty path
    // the start lies past the end, which simply finds nothing.
    ASSERT_EQ(path.find(L'?', 1), WString::npos) << Show(text);
    if (path.size() == text.size()) {
        ASSERT_EQ(depth, 0) << Show(text);
    } else {
        // The path must stop exactly at the marker: for "a?7" it is "a" and text[1] is "?". The
        // depth read from the marker is not checked here.
        ASSERT_EQ(text[path.size()], L'?') << Show(text);
    }
}

TEST(Fuzz, FileSearchCandidatesKeepTheSearchStringAndItsMarker) {
    Generator generate(13);
    const std::vector<WString> roots = {L"C:\\", L"D:\\"};
    for (int run = 0; run < kRuns; ++run) {
        const WString searchString = generate.Text();
        WString path;
        // An ASSERT inside a helper only leaves the helper, so this wrapper is what ends the test.
        // It is also why the helper returns void and hands the path back by reference.
        ASSERT_NO_FATAL_FAILURE(ExpectSplitsAtTheMarker(searchString, path));
        const bool everyDrive = SearchesEveryFixedDrive(searchString);
        // Only the part before the marker counts: "a?7" has the path "a" and is looked for on both
        // roots, while "C:\a" holds a backslash and gives a single candidate.
        ASSERT_EQ(everyDrive, path.find_first_of(L"\\]%!") == WString::npos) << Show(searchString);

        const std::vector<WString> candidates = FileSearchCandidates(searchString, roots);
        ASSERT_EQ(candidates.size(), everyDrive ? roots.size() : 1u) << Show(searchString);
        for (const WString& candidate : candidates) {
            ASSERT_TRUE(EndsWith(candidate, searchString)) << Show(searchString);
            ASSERT_NO_FATAL_FAILURE(ExpectSplitsAtTheMarker(candidate, path));
        }
    }
}

// ---- Command lines and formats ----

TEST(Fuzz, IsQuietCommandLineFollowsItsPattern) {
    // Static, so that the costly construction happens once. The search is not anchored: "x--q"
    // matches, while "/Q" does not, as the "q" must be lower case.
    static const std::wregex pattern(L" ?(-|/)+q", std::regex_constants::ECMAScript);
    Generator generate(14);
    for (int run = 0; run < kRuns; ++run) {
        const WString commandLine = generate.OneIn(2) ? generate.Text() : generate.From(L" -/qQ\\x", 10);
        ASSERT_EQ(IsQuietCommandLine(commandLine), std::regex_search(commandLine, pattern)) << Show(commandLine);
    }
}

TEST(Fuzz, FormatWithStringTakesOneArgumentAndUndoesDoubledPercentSigns) {
    Generator generate(15);
    const WString argument = L"\x2603";  // never generated, so each one seen came from the argument
    for (int run = 0; run < kRuns; ++run) {
        const WString text = generate.Text();
        WString escaped;
        for (wchar_t c : text) escaped += c == L'%' ? L"%%" : WString(1, c);
        ASSERT_EQ(FormatWithString(escaped, argument), text) << Show(text);
        // Every "%" of the text is doubled, so the pairs use each other up and the last "%s" stays
        // a placeholder: "%" becomes "%%%s" and comes out as "%" and the argument.
        ASSERT_EQ(FormatWithString(escaped + L"%s", argument), text + argument) << Show(text);

        // The raw text may hold several "%s", stray "%" signs or a "%" at its very end; at most
        // one of them may take the argument.
        const WString formatted = FormatWithString(text, argument);
        ASSERT_LE(std::count(formatted.begin(), formatted.end(), argument[0]), 1) << Show(text);
    }
}

}  // namespace
