/*
 * Pins how text, doubles, dates and variants convert to numbers, amounts, booleans and back to
 * text, and how rounding treats ties. Failures are compared as error numbers through errorOf,
 * while the readers of typed amounts return an empty optional instead. The conversions read the
 * shared regional settings, which the fixture resets around each test because some tests change
 * the separators or the short date pattern.
 */
#include "platform/errors.h"
#include "platform/importe_tecleado.h"
#include "platform/numbers.h"
#include "platform/regional.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// Turns a thrown VbError into its number so that a failure can be compared like a value; 0 means
// that f returned normally. An exception of another type passes through and fails the test.
long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

class Numbers : public ::testing::Test {
protected:
    void SetUp() override { RegionalSettings::resetToDefault(); }
    void TearDown() override { RegionalSettings::resetToDefault(); }
};
} // namespace

// Val skips spaces, so "  1 2 3" is 123, and stops at the first character that cannot continue the
// number, so "3.14.15" is 3.14. The comma stops it too, whatever the regional settings say here.
// Hexadecimal that fits in 16 bits is signed: &H8000 is 32768 - 65536 = -32768, while &H10000
// stays 65536.
TEST_F(Numbers, ValReadsTheLeadingNumberWithAPoint) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12abc", 12},      {"  1 2 3", 123},   {"1.5e2", 150},
        {"-.5", -0.5},      {"1,5", 1},         {"", 0},
        {"abc", 0},         {"&HFF", 255},      {"&HFFFF", -1},
        {"&H8000", -32768}, {"&H10000", 65536}, {"&O17", 15},
        {"1e", 1},          {"+7 kg", 7},       {"3.14.15", 3.14},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(Numbers, IsNumericAndCDblFollowTheRegionalSettings) {
    struct Case {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"1.234,56", true, 1234.56}, {"1,5", true, 1.5},     {"1.5", true, 15}, // "." groups thousands
        {" 12 ", true, 12},          {"-12", true, -12},     {"12-", true, -12},
        {"(12)", true, -12},         {"$ 12,5", true, 12.5}, {"1e3", true, 1000},
        {",5", true, 0.5},           {"&HFF", true, 255},    {"", false, 0},
        {"abc", false, 0},           {"1,2,3", false, 0},    {"12abc", false, 0},
        {"--1", false, 0},           {"1,5.3", false, 0},    {"e5", false, 0},
    };
    // The two functions must agree on text: what IsNumeric refuses, the empty string included,
    // makes CDbl throw a type mismatch, so one can guard the other.
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(QString::fromUtf8(c.text)), c.numeric) << c.text;
        if (c.numeric)
            EXPECT_DOUBLE_EQ(CDbl(QString::fromUtf8(c.text)), c.value) << c.text;
        else
            EXPECT_EQ(errorOf([&] { CDbl(QString::fromUtf8(c.text)); }), err::TypeMismatch) << c.text;
    }
    EXPECT_TRUE(IsNumeric(QVariant(3.5)));
    EXPECT_FALSE(IsNumeric(QVariant()));
    EXPECT_FALSE(IsNumeric(QVariant(QDate(2024, 1, 1))));
    EXPECT_DOUBLE_EQ(CDbl(QVariant(true)), -1);
    // An empty variant is not numeric and yet converts to 0, unlike empty text, which throws.
    EXPECT_DOUBLE_EQ(CDbl(QVariant()), 0);

    // Swapping the separators in place checks that they are read at the time of the call.
    RegionalSettings::current().decimalSeparator = u'.';
    RegionalSettings::current().thousandsSeparator = u',';
    EXPECT_DOUBLE_EQ(CDbl(QString("1,234.5")), 1234.5);
}

TEST_F(Numbers, IntegerConversionsRoundHalfToEvenAndOverflow) {
    struct Case {
        double in;
        int expected;
    } cases[] = {{2.5, 2},   {3.5, 4},
                 {-2.5, -2}, {0.5, 0},
                 {1.5, 2},   {2.51, 3},
                 {-3.5, -4}, {32767.4, 32767},
                 {-0.49, 0}, {0.5000000000000001, 1}}; // the binary value decides
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.in), c.expected) << c.in;
        EXPECT_EQ(CLng(c.in), c.expected) << c.in;
    }
    EXPECT_EQ(CInt(QString("1,5")), 2);
    EXPECT_EQ(CInt(QString("-32768")), -32768);
    // The range is checked after rounding: 32767.4 fits as 32767, but the tie 32767.5 goes to the
    // even 32768 and overflows. CLng does the same at its own limit below.
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(40000); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(QString("abc")); }), err::TypeMismatch);
    EXPECT_EQ(CLng(40000), 40000);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), err::Overflow);
}

TEST_F(Numbers, CCurIsExactFromRegionalText) {
    EXPECT_EQ(CCur(QString("1.234,5678")).raw(), 12345678);
    EXPECT_EQ(CCur(QString("0,00005")).raw(), 0);
    EXPECT_EQ(CCur(0.125).raw(), 1250);
    EXPECT_EQ(CCur(QVariant(qlonglong(123456789012))).raw(), 1234567890120000LL);
    EXPECT_EQ(CCur(QString("(1,5)")).raw(), -15000);
    EXPECT_EQ(errorOf([] { CCur(QString("x")); }), err::TypeMismatch);
    // A Currency carried in a variant stays exact.
    const QVariant big = QVariant::fromValue(*Currency::parse("123456789012345,6789"));
    // These 19 digits do not fit in a double, so a detour through Double would show here.
    EXPECT_EQ(CCur(big).raw(), 1234567890123456789LL);
    EXPECT_EQ(CStr(big), "123456789012345,6789");
    EXPECT_TRUE(IsNumeric(big));
    EXPECT_EQ(errorOf([] { CCur(1e300); }), err::Overflow);
}

// A double is written with at most 15 significant digits, which turns 0.1 + 0.2 into 0,3. The
// exponent form starts at 1e15 and, for small values, shows at 0.00001, while 0.0001 is still
// written plainly.
TEST_F(Numbers, CStrAndCBool) {
    struct Case {
        double in;
        const char* expected;
    } cases[] = {{1.5, "1,5"},       {1234567, "1234567"}, {0.0001, "0,0001"},
                 {0.00001, "1E-05"}, {1e15, "1E+15"},      {123456789012345.0, "123456789012345"},
                 {0.1 + 0.2, "0,3"}, {-2.25, "-2,25"},     {0, "0"},
                 {1.5e-7, "1,5E-07"}, {-0.05, "-0,05"},   {18150.25, "18150,25"},
                 {0.0007, "0,0007"},  {999999999999999.0, "999999999999999"},
                 {12345678901.2345, "12345678901,2345"}, {1234567890123.45, "1234567890123,45"},
                 {0.00015, "0,00015"}, {1.005, "1,005"}, {2.675, "2,675"}};
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.in), c.expected) << c.in;
    EXPECT_EQ(CStr(QVariant(true)), "Verdadero");
    EXPECT_EQ(CStr(QVariant(42)), "42");
    EXPECT_EQ(CStr(QVariant()), "");
    EXPECT_EQ(CStr(QDate(2024, 1, 5)), "05/01/2024");
    EXPECT_EQ(CStr(QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30))), "05/01/2024 10:20:30");
    // A time of midnight is left out, so such a date and time reads as the date alone.
    EXPECT_EQ(CStr(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), "05/01/2024");

    EXPECT_TRUE(CBool(QString("Verdadero")));
    EXPECT_TRUE(CBool(QString("true")));
    EXPECT_FALSE(CBool(QString("0")));
    // Numeric text is true when it is not zero, without rounding to an integer first, which would
    // make 0,5 false.
    EXPECT_TRUE(CBool(QString("0,5")));
    EXPECT_TRUE(CBool(-1));
    EXPECT_EQ(errorOf([] { CBool(QString("si")); }), err::TypeMismatch);
}

// Short dates are written without Qt's pattern reader: each regional pattern as Qt writes it.
TEST_F(Numbers, CStrOfADateFollowsEveryShortDatePattern) {
    const char* patrones[] = {"dd/MM/yyyy", "d/M/yyyy", "MM-dd-yy", "yyyy.MM.dd", "d/M/yy", "dd 'de' MMM yyyy",
                              "ddd dd/MM/yyyy", "yyyyMMdd"};
    // Years 845 and 1001 try the padding and the two-digit cut of the year, and the null date must
    // give empty text, as Qt does.
    const QDate fechas[] = {QDate(2024, 1, 5), QDate(1999, 12, 31), QDate(2030, 10, 9), QDate(1001, 2, 3),
                            QDate(845, 6, 7), QDate()};
    for (const char* p : patrones) {
        RegionalSettings::current().shortDateFormat = QString::fromLatin1(p);
        for (const QDate& d : fechas) {
            EXPECT_EQ(CStr(d), d.toString(QString::fromLatin1(p))) << p << " " << d.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(CStr(QDateTime(d, QTime(0, 0))), d.toString(QString::fromLatin1(p))) << p;
        }
    }
}

// The value is scaled, rounded half to even and scaled back: 0.125 becomes 12.5, then 12, then
// 0.12, while 0.375 goes through 37.5 to 0.38.
TEST_F(Numbers, RoundIntFix) {
    struct Case {
        double in;
        int decimals;
        double expected;
    } cases[] = {
        {2.5, 0, 2},       {3.5, 0, 4},          {-2.5, 0, -2},    {-1.5, 0, -2},
        {0.5, 0, 0},       {0.125, 2, 0.12},     {0.375, 2, 0.38}, {1234.5678, 2, 1234.57},
        {-0.0001, 2, 0.0}, {1.23456, 4, 1.2346}, {2.675, 2, 2.68}, {99.995, 2, 100.0},
        {1.005, 2, 1.0},  // 100.4999... once scaled: the runtime rounded the binary product
        {0.285, 2, 0.28}, // 28.499999999999996
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Round(c.in, c.decimals), c.expected) << c.in << " " << c.decimals;
    // A negative number of decimals is an error, not rounding to tens.
    EXPECT_EQ(errorOf([] { Round(1.0, -1); }), err::InvalidProcedureCall);
    // Int goes down and Fix goes towards zero, so they differ for negative fractions.
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Int(1.5), 1);
}

// A single point is ambiguous. It groups thousands when one to three digits precede it and exactly
// three follow, so 60.000 is 60000; 1354.115 and 0.500 cannot be grouped that way and keep it as
// the decimal point. Empty text is the amount 0, not a refusal.
TEST_F(Numbers, LeeImporteReadsAmountsAsTheClerkTypesThem) {
    struct Case {
        const char* text;
        const char* expected; // invariant form; nullptr: no amount
    };
    const Case cases[] = {
        {"60.000,00", "60000"}, {"60000,00", "60000"}, {"60000", "60000"},   {"60.000", "60000"},
        {"1.234.567,8", "1234567.8"}, {"-1.500", "-1500"}, {"1,5", "1.5"}, {"1.5", "1.5"},
        {"1.50", "1.5"},        {"659.4944", "659.4944"}, {"1354.115", "1354.115"}, {"0.500", "0.5"},
        {"  7 ", "7"},          {"", "0"},
        {"abc", nullptr},       {"1.00,5", nullptr},  {"1.2.3", nullptr},     {"12.5,", nullptr},
        {"1.000.00", nullptr},  {"1,5,0", nullptr},   {"60.000,00x", nullptr}, {"12/05/2024", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = LeeImporte(QString::fromLatin1(c.text));
        // A refused row must leave the loop here, as it has neither a value nor an expected text
        // to read.
        if (!c.expected) {
            EXPECT_FALSE(v.has_value()) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, *Currency::parseInvariant(QString::fromLatin1(c.expected))) << c.text;
    }
}

// What an amount box lets the clerk type: the text so far must be an amount, or become one by
// typing on, with at most the configured decimals.
TEST_F(Numbers, PuedeSerImporteFollowsTheAmountReaderWhileTyping) {
    // The two results can differ: "1.234.5" is no amount yet, hence -1, but is accepted because it
    // may grow into 1.234.500. "0.500" already has three decimals, as a lone zero cannot head a
    // thousands group, so a limit of two refuses it.
    const struct {
        const char* text;
        bool takes;      // with 2 decimals
        int decimals;    // DecimalesTecleados; -1: no amount
    } cases[] = {
        {"", true, 0},          {"-", true, -1},        {"1,", true, 0},         {"60.", true, 0},
        {"60.0", true, 1},      {"60.00", true, 2},     {"60.000", true, 0},     {"1.234.5", true, -1},
        {"999.999.999.999,99", true, 2},                {"-1.500,5", true, 1},   {"0.500", false, 3},
        {"1,2,", false, -1},    {"5-", false, -1},      {"5-00", false, -1},     {"60,000.", false, -1},
        {"60000,006", false, 3}, {"1.2345", false, 4},  {"1.2,", false, -1},     {"7a", false, -1},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(PuedeSerImporte(t, 2), c.takes) << c.text;
        const auto d = DecimalesTecleados(t);
        EXPECT_EQ(d.value_or(-1), c.text[0] ? c.decimals : 0) << c.text;
    }
    // No decimals configured: a keypad point begun may still turn into thousands.
    EXPECT_TRUE(PuedeSerImporte(QStringLiteral("1.2"), 0));
    // A comma can only begin decimals, so with none allowed no further typing could make this
    // valid.
    EXPECT_FALSE(PuedeSerImporte(QStringLiteral("1,5"), 0));
}
