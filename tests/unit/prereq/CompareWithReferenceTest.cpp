/*
 * Checks a comparison whose rule is packed into one string: the first character of the reference
 * picks the operator and the rest is the operand. The text operators compare characters exactly,
 * so every text contains, starts with and ends with an empty operand, but only an empty text
 * equals it. G and L accept digits alone, of any length, and take empty text as 0. A missing or
 * unknown operator gives false.
 */
#include <gtest/gtest.h>

#include "prereq/CompareWithReference.h"

TEST(CompareWithReference, EveryOperatorLetter) {
    struct Case {
        const wchar_t* value;
        const wchar_t* refContent;
        bool result;
    } cases[] = {
        // Contains / does not contain.
        {L"Version 4.8 Full", L"C4.8", true},
        {L"Version 4.8 Full", L"Cfull", false},  // case-sensitive
        {L"abc", L"C", true},
        {L"", L"C", true},
        {L"Version 4.8 Full", L"X4.8", false},
        {L"Version 4.8 Full", L"X4.7", true},
        {L"abc", L"X", false},
        // Differs / equals.
        {L"1", L"D1", false},
        {L"1", L"D2", true},
        {L"", L"D", false},
        {L"x", L"D", true},
        {L"1", L"M1", true},
        {L"1", L"M01", false},
        {L"abc", L"MABC", false},
        {L"", L"M", true},
        {L"x", L"M", false},
        // Starts / ends with.
        {L"C:\\Program Files\\App", L"SC:\\Program", true},
        {L"C:\\Program Files\\App", L"Sc:\\program", false},
        {L"ab", L"Sabc", false},
        {L"anything", L"S", true},
        {L"C:\\Program Files\\App", L"E\\App", true},
        {L"C:\\Program Files\\App", L"EApp\\", false},
        {L"pp", L"Eapp", false},
        {L"anything", L"E", true},
        // Greater / less as numbers, digits only.
        {L"9", L"G10", false},
        {L"11", L"G10", true},
        {L"10", L"G10", false},
        {L"abc", L"G10", false},
        {L"9", L"L10", true},
        {L"10", L"L10", false},
        {L"010", L"G9", true},  // leading zeros do not make a number larger
        {L"", L"G0", false},    // an empty text is 0
        {L"", L"L1", true},
        {L"1", L"G", true},
        {L"-1", L"L0", false},  // a sign is not a digit
        {L"1.5", L"G1", false},
        {L" 5", L"G1", false},
        {L"5", L"G 1", false},
        {L"99999999999999999999", L"G4294967296", true},  // beyond 64 bits still compares
        {L"4294967297", L"L4294967296", false},
        // No operator.
        {L"abc", L"", false},
        {L"", L"", false},
        {L"abc", L"cabc", false},  // letters are case-sensitive
        {L"abc", L"Qabc", false},
        {L"abc", L"=abc", false},
    };
    for (const Case& c : cases) {
        // The quotes make empty texts and leading blanks visible in a failure message.
        SCOPED_TRACE(testing::Message() << "value \"" << c.value << "\", RefContent \"" << c.refContent << "\"");
        EXPECT_EQ(CompareWithReference(c.value, c.refContent), c.result);
    }
}

TEST(CompareWithReference, MultiStringSeparatorsAreOrdinaryCharacters) {
    // The length 7 takes in the embedded zero; without it the text would end after "one".
    const WString multi(L"one\0two", 7);
    EXPECT_TRUE(CompareWithReference(multi, L"Ctwo"));
    // The operand needs an explicit length too: the operator letter plus the same 7 characters.
    // The plain L"Mone" below fails because 3 characters do not equal 7.
    EXPECT_TRUE(CompareWithReference(multi, WString(L"Mone\0two", 8)));
    EXPECT_FALSE(CompareWithReference(multi, L"Mone"));
    EXPECT_TRUE(CompareWithReference(multi, L"Sone"));
}
