/*
 * Runs the string functions of the platform library on fixed inputs and compares their results,
 * error numbers included. Positions count from 1 and a search that finds nothing gives 0. A value
 * of -1 as InStrRev start, Replace count or Split limit stands for none given. Failing calls go
 * through errorOf, which turns the thrown VbError into a number a test can compare. The tests
 * share no state, so their order does not matter.
 */
#include "platform/errors.h"
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Gives 0 when f returns normally, so a call that should raise and does not shows as 0 against the
// expected number. Another exception type is not caught here and fails the test.
long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(Text, MidLeftRightClampAndRejectLikeTheOldRuntime) {
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    // Of the ten characters asked for, the two from position 5 on are left. Start 7, one past the
    // end, gives an empty text and no error, unlike start 0.
    EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
    EXPECT_EQ(Mid("abcdef", 7), "");
    EXPECT_EQ(Mid("abcdef", 3), "cdef");
    EXPECT_EQ(Left("abc", 10), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 0), "");
    EXPECT_EQ(errorOf([] { Mid("abc", 0); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Mid("abc", 1, -1); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Left("abc", -1); }), err::InvalidProcedureCall);
    // The literal has seven bytes in UTF-8 but five characters.
    EXPECT_EQ(Len("ñandú"), 5);
}

TEST(Text, InStrAndInStrRev) {
    // An empty search text gives back the start up to one past the end: in "abc" 4 gives 4 and 5
    // gives 0. An empty searched text gives 0 even at start 1.
    struct Case {
        int start;
        const char* s;
        const char* find;
        CompareMode mode;
        int expected;
    } cases[] = {
        {1, "abcabc", "bc", CompareMode::Binary, 2}, {3, "abcabc", "bc", CompareMode::Binary, 5},
        {1, "abcabc", "BC", CompareMode::Binary, 0}, {1, "abcabc", "BC", CompareMode::Text, 2},
        {4, "abc", "", CompareMode::Binary, 4},      {5, "abc", "", CompareMode::Binary, 0},
        {1, "", "", CompareMode::Binary, 0},         {7, "abcabc", "a", CompareMode::Binary, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, QString::fromUtf8(c.s), QString::fromUtf8(c.find), c.mode), c.expected)
            << c.start << " " << c.s << " " << c.find;
    EXPECT_EQ(errorOf([] { InStr(0, "abc", "a"); }), err::InvalidProcedureCall);

    EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2); // the match must end by position 5
    EXPECT_EQ(InStrRev("abcabc", "bc", 6), 5);
    EXPECT_EQ(InStrRev("abcabc", "BC", -1, CompareMode::Text), 5);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("abc", "a", 10), 0);
    EXPECT_EQ(InStrRev("abc", "", 2), 2);
    EXPECT_EQ(errorOf([] { InStrRev("abc", "a", 0); }), err::InvalidProcedureCall);
}

TEST(Text, ReplaceStartsTheResultAtStart) {
    EXPECT_EQ(Replace("1.234,56", ",", "."), "1.234.56");
    // The "ab" before position 3 is dropped from the result: "cabc" is left and becomes "caXc".
    EXPECT_EQ(Replace("abcabc", "b", "X", 3), "caXc");
    EXPECT_EQ(Replace("aaaa", "a", "b", 1, 2), "bbaa");
    EXPECT_EQ(Replace("AbAb", "ab", "-", 1, -1, CompareMode::Text), "--");
    EXPECT_EQ(Replace("AbAb", "ab", "-"), "AbAb");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("abc", "a", "x", 9), "");
    EXPECT_EQ(Replace("a|b|c", "|", ""), "abc");
}

TEST(Text, TrimOnlyBlanksAndCase) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(UCase("año"), "AÑO");
    EXPECT_EQ(LCase("ÁRBOL"), "árbol");
    EXPECT_EQ(StrComp("a", "B"), 1); // binary: lower case sorts after upper case
    EXPECT_EQ(StrComp("a", "B", CompareMode::Text), -1);
    EXPECT_EQ(StrComp("abc", "ABC", CompareMode::Text), 0);
    // Binary mode compares code values, and á (U+00E1) lies above b; text mode puts it between a
    // and b.
    EXPECT_EQ(StrComp("árbol", "bote"), 1);
    EXPECT_EQ(StrComp("árbol", "Bote", CompareMode::Text), -1);
    EXPECT_EQ(StrComp("a", "á", CompareMode::Text), -1);
    EXPECT_TRUE(EqualsText("Sistemas", "SISTEMAS"));
}

TEST(Text, SplitAndJoin) {
    EXPECT_TRUE(Split("", ",").isEmpty());
    EXPECT_EQ(Split("a,,b", ","), QStringList({"a", "", "b"}));
    // The limit counts parts, so the second one keeps the remaining commas.
    EXPECT_EQ(Split("a,b,c,d", ",", 2), QStringList({"a", "b,c,d"}));
    EXPECT_EQ(Split("aXbxc", "x", -1, CompareMode::Text), QStringList({"a", "b", "c"}));
    EXPECT_EQ(Split("abc", ""), QStringList({"abc"}));
    EXPECT_EQ(Split("a b"), QStringList({"a", "b"}));
    EXPECT_EQ(Join({"a", "b"}, "|"), "a|b");
}

TEST(Text, LikePatterns) {
    // A dot and a bracketed * are literal, and an empty [] takes no character, so "a[]b" fits
    // "ab". The range A-Z takes in a lower case f in text mode but not in binary mode.
    struct Case {
        const char* s;
        const char* pattern;
        CompareMode mode;
        bool expected;
    } cases[] = {
        {"abc", "a?c", CompareMode::Binary, true},     {"ac", "a?c", CompareMode::Binary, false},
        {"abc", "a*", CompareMode::Binary, true},      {"", "*", CompareMode::Binary, true},
        {"a1", "a#", CompareMode::Binary, true},       {"ab", "a#", CompareMode::Binary, false},
        {"F", "[A-Z]", CompareMode::Binary, true},     {"f", "[A-Z]", CompareMode::Binary, false},
        {"f", "[A-Z]", CompareMode::Text, true},       {"f", "[!A-Z]", CompareMode::Binary, true},
        {"F", "[!A-Z]", CompareMode::Binary, false},   {"a*b", "a[*]b", CompareMode::Binary, true},
        {"axb", "a[*]b", CompareMode::Binary, false},  {"a.b", "a.b", CompareMode::Binary, true},
        {"axb", "a.b", CompareMode::Binary, false},    {"ABC", "abc", CompareMode::Binary, false},
        {"ABC", "abc", CompareMode::Text, true},       {"a-", "a[-]", CompareMode::Binary, true},
        {"12-34", "##-##", CompareMode::Binary, true}, {"x(1)", "x(#)", CompareMode::Binary, true},
        {"ab", "a[]b", CompareMode::Binary, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Like(QString::fromUtf8(c.s), QString::fromUtf8(c.pattern), c.mode), c.expected)
            << c.s << " Like " << c.pattern;
    // Error 93 stands both for a list left open and for a range that runs backwards.
    EXPECT_EQ(errorOf([] { Like("a", "[a"); }), 93);
    EXPECT_EQ(errorOf([] { Like("a", "[z-a]"); }), 93);
}

TEST(Text, ChrAscSpaceStringOverWindows1252) {
    EXPECT_EQ(Chr(65), "A");
    // The code goes through the code page, so 0x80 becomes U+20AC and not the control character
    // U+0080.
    EXPECT_EQ(Chr(0x80), QString(QChar(0x20AC)));
    EXPECT_EQ(Chr(0xF1), "ñ");
    EXPECT_EQ(Asc(QString(QChar(0x20AC))), 0x80);
    EXPECT_EQ(Asc("Ñandú"), 0xD1);
    EXPECT_EQ(Asc(QString(QChar(0x4E2D))), 63); // not in the code page: "?"
    EXPECT_EQ(errorOf([] { Asc(""); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Chr(256); }), err::InvalidProcedureCall);
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(3, u'0'), "000");
    EXPECT_EQ(errorOf([] { Space(-1); }), err::InvalidProcedureCall);
}
