/*
 * Checks how a configuration text becomes sections and pairs, and how both are looked up
 * afterwards. In the table tests ExpectParses runs each row through a new IniDocument, and
 * Describe flattens the result to one line for comparison, with Escaped making line breaks and
 * tabs visible. The lookup tests call FindSection and FindKey instead, where exact spelling and
 * text order decide.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniText.h"
#include "config/IniDocument.h"

namespace {

// Line breaks and tabs left inside a name, key or value appear as two-character escapes, so a
// leftover CR can be told from a trimmed one.
WString Escaped(const WString& text) {
    WString out;
    for (wchar_t c : text) {
        switch (c) {
            case L'\r': out += L"\\r"; break;
            case L'\n': out += L"\\n"; break;
            case L'\t': out += L"\\t"; break;
            default: out += c;
        }
    }
    return out;
}

// The whole document in one line: [section]{key=value}{key=value}[section]...
WString Describe(const IniDocument& document) {
    WString out;
    // Sections and pairs are written in stored order with repeats kept, so the text pins order and
    // duplicates too.
    for (const IniSection& section : document.sections()) {
        out += L"[" + Escaped(section.name) + L"]";
        for (const IniPair& pair : section.pairs) out += L"{" + Escaped(pair.key) + L"=" + Escaped(pair.value) + L"}";
    }
    return out;
}

struct ParseCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* expected;
};

// A mismatch is recorded without stopping, so the remaining rows still run and the trace names the
// one that failed.
void ExpectParses(const ParseCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].name);
        IniDocument document;
        document.Parse(cases[i].text);
        EXPECT_EQ(Describe(document), cases[i].expected);
    }
}

}  // namespace

// Only CR LF separates lines. In [S], LF, k=v, LF the whole text is one line whose last visible
// character is v, so it is no header, and its pair has no section to go to.
TEST(IniDocument, SplitsLinesOnlyAtCrLf) {
    const ParseCase cases[] = {
        {"empty text", L"", L""},
        {"one line without separator", L"[S]", L"[S]"},
        {"CR LF lines", L"[S]\r\nk=v\r\nj=w", L"[S]{k=v}{j=w}"},
        {"final separator adds no line", L"[S]\r\nk=v\r\n", L"[S]{k=v}"},
        {"empty lines are skipped", L"\r\n[S]\r\n\r\n\r\nk=v\r\n\r\n", L"[S]{k=v}"},
        {"LF-only file is one line, no header", L"[S]\nk=v\n", L""},
        {"LF-only file framed by brackets is one header", L"[A]\nB=1\n[C]", L"[A]\\nB=1\\n[C]"},
        {"lone CR stays inside the value", L"[S]\r\nk=a\rb", L"[S]{k=a\\rb}"},
        {"lone LF stays inside the value", L"[S]\r\nk=a\nb", L"[S]{k=a\\nb}"},
        {"CR before CR LF is trimmed off the value", L"[S]\r\nk=v\r\r\n", L"[S]{k=v}"},
    };
    ExpectParses(cases, std::size(cases));
}

TEST(IniDocument, DropsOneByteOrderMarkAtTheStart) {
    const ParseCase cases[] = {
        {"mark before the first header", L"\xFEFF[S]\r\nk=v", L"[S]{k=v}"},
        {"mark on an otherwise empty first line", L"\xFEFF\r\n[S]\r\nk=v", L"[S]{k=v}"},
        // Only one mark is removed: the second one hides the header, so the pair has no section.
        {"two marks", L"\xFEFF\xFEFF[S]\r\nk=v", L""},
        {"mark only", L"\xFEFF", L""},
    };
    ExpectParses(cases, std::size(cases));
}

// Blanks and control characters outside the brackets are passed over, but U+00A0 counts as
// visible. A line that is no header may still be a pair: [S] x has no equal sign and is dropped,
// so the next k=v still lands in [A], while [S] x=1 gives the key "[S] x".
TEST(IniDocument, RecognisesHeadersByTheirOutermostVisibleCharacters) {
    const ParseCase cases[] = {
        {"blanks and tabs around the brackets", L"  \t[S]\t  \r\nk=v", L"[S]{k=v}"},
        {"control characters around the brackets", L"\x01[S]\x1F\r\nk=v", L"[S]{k=v}"},
        {"no-break space before the bracket hides the header", L"[A]\r\n\xA0[S]\r\nk=v", L"[A]{k=v}"},
        {"blanks inside the brackets belong to the name", L"[ S ]", L"[ S ]"},
        {"empty name", L"[]\r\nk=v", L"[]{k=v}"},
        {"name between first [ and last ]", L"[a]b]", L"[a]b]"},
        {"text after the bracket is no header and no pair", L"[A]\r\n[S] x\r\nk=v", L"[A]{k=v}"},
        {"text after the bracket with = is a pair", L"[A]\r\n[S] x=1", L"[A]{[S] x=1}"},
        {"unclosed bracket", L"[A]\r\n[S\r\nk=v", L"[A]{k=v}"},
        {"text before the bracket", L"[A]\r\nx[S]=1", L"[A]{x[S]=1}"},
        {"pairs before any header are ignored", L"k=v\r\n[S]\r\nj=w", L"[S]{j=w}"},
        {"repeated header makes a second section", L"[S]\r\nk=1\r\n[S]\r\nk=2", L"[S]{k=1}[S]{k=2}"},
    };
    ExpectParses(cases, std::size(cases));
}

// k=a=b gives the key k and the value a=b. Either side may be empty after trimming; a line is
// dropped for lacking an equal sign, not for starting with a semicolon.
TEST(IniDocument, SplitsPairsAtTheFirstEqualSignAndTrims) {
    const ParseCase cases[] = {
        {"blanks around key and value", L"[S]\r\n  k  =  v  ", L"[S]{k=v}"},
        {"tabs, vertical tabs and form feeds", L"[S]\r\n\t\vk\f=\f\tv\v\t", L"[S]{k=v}"},
        {"inner blanks stay", L"[S]\r\nmy key = a b ", L"[S]{my key=a b}"},
        {"value keeps further equal signs", L"[S]\r\nk=a=b", L"[S]{k=a=b}"},
        {"empty key", L"[S]\r\n=v", L"[S]{=v}"},
        {"empty value", L"[S]\r\nk=", L"[S]{k=}"},
        {"semicolon is no comment", L"[S]\r\n;k=v", L"[S]{;k=v}"},
        {"line without equal sign is ignored", L"[S]\r\n; just a note\r\nk=v", L"[S]{k=v}"},
        {"blank line inside a section is ignored", L"[S]\r\n   \r\nk=v", L"[S]{k=v}"},
        {"repeated key is kept", L"[S]\r\nk=1\r\nk=2", L"[S]{k=1}{k=2}"},
    };
    ExpectParses(cases, std::size(cases));
}

// Neither lookup folds case or trims its argument, so "key" and "Key " both miss. A null result
// means not found.
TEST(IniDocument, LookupsAreExactAndFirstMatchWins) {
    IniDocument document = ParseIni({L"[S]", L"Key=1", L"Key=2", L"[S]", L"Key=3", L"Other=4", L"[T]", L"Key=5"});

    const IniSection* s = document.FindSection(L"S");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->FindKey(L"Key"), nullptr);
    EXPECT_EQ(s->FindKey(L"Key")->value, L"1");
    // The second [S] is never seen.
    EXPECT_EQ(s->FindKey(L"Other"), nullptr);
    EXPECT_EQ(s->FindKey(L"key"), nullptr);
    EXPECT_EQ(s->FindKey(L"Key "), nullptr);
    EXPECT_EQ(document.FindSection(L"s"), nullptr);
    EXPECT_EQ(document.FindSection(L""), nullptr);

    const IniSection* t = document.FindSection(L"T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FindKey(L"Key")->value, L"5");
}

// Long sections are looked up through an order of their keys: every key, in a section where
// repeats lie far apart and out of order, still gives its first pair in text order, and texts
// that sort between keys give none. Section names likewise.
TEST(IniDocument, LookupsInLongSectionsFindTheFirstMatchInTextOrder) {
    WString text = L"[List]\r\n";
    // The rounds step down by 1, 2 and 3, giving 41 + 21 + 14 = 76 pairs. App40 occurs with 40,
    // 140 and 240, so a lookup that returned a later repeat would give a value of 100 or more.
    for (int round = 0; round < 3; ++round)
        for (int i = 40; i >= 0; i -= 1 + round)
            text += L"App" + std::to_wstring(i) + L"=" + std::to_wstring(round * 100 + i) + L"\r\n";
    // Twenty sections share seven names: S0 comes with n=0, 7 and 14, so the first match for a
    // name holds its own number.
    for (int i = 0; i < 20; ++i) text += L"[S" + std::to_wstring(i % 7) + L"]\r\nn=" + std::to_wstring(i) + L"\r\n";
    IniDocument document;
    document.Parse(text);

    const IniSection* list = document.FindSection(L"List");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i <= 40; ++i) {
        SCOPED_TRACE(i);
        const IniPair* pair = list->FindKey(L"App" + std::to_wstring(i));
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->value, std::to_wstring(i));
    }
    // By character code these fall before, between and after the keys: App00 between App0 and
    // App1, App41 between App40 and App5. A search that settled on a neighbour without checking
    // equality would return a pair here.
    for (const wchar_t* absent : {L"App", L"App00", L"App41", L"App4 ", L"", L"app1", L"Zzz"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(list->FindKey(absent), nullptr);
    }
    for (int i = 0; i < 7; ++i) {
        const IniSection* section = document.FindSection(L"S" + std::to_wstring(i));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->FindKey(L"n")->value, std::to_wstring(i));
    }
    EXPECT_EQ(document.FindSection(L"S7"), nullptr);
}

// Parsing into a filled document drops the old sections instead of adding to them, and an empty
// text leaves none.
TEST(IniDocument, ParseReplacesEarlierContent) {
    IniDocument document = ParseIni({L"[Old]", L"k=v"});
    document.Parse(IniText({L"[New]", L"k=w"}));
    EXPECT_EQ(document.FindSection(L"Old"), nullptr);
    EXPECT_EQ(Describe(document), L"[New]{k=w}");
    document.Parse(L"");
    EXPECT_TRUE(document.sections().empty());
}
