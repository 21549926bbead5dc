/*
 * Pins the exact text Format gives for numbers, Currency amounts, dates, strings and variants. The
 * tables pair a value and a pattern with the expected string, and a loop compares them row by row.
 * Format reads the shared regional settings, so the fixture puts them back to the default around
 * each test; the expectations depend on that default having a decimal comma, a thousands point and
 * Spanish day names.
 */
#include "platform/numbers.h"
#include "platform/regional.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace platform;

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { RegionalSettings::resetToDefault(); }
    void TearDown() override { RegionalSettings::resetToDefault(); }
};

// Ties are shown with values that binary holds exactly: 2.125 becomes 2,13 and 2.5 becomes 3,
// where CInt would give 2. A minus sign survives rounding to zero (-0,00), but a negative section
// replaces it, so -5 under "0.00;(0.00)" is (5,00). With "#" a zero is not written while the
// separator is, hence ",3" and "5,".
TEST_F(FormatTest, NumericPatternsUseRegionalSeparatorsAndRoundHalfAwayFromZero) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {1234.5, "0.00", "1234,50"},
        {1234.5, "#,##0.00", "1.234,50"},
        {0, "#,##0.00", "0,00"},
        {-1234.567, "#,##0.00", "-1.234,57"},
        {2.125, "0.00", "2,13"},
        {-2.125, "0.00", "-2,13"},
        {2.5, "0", "3"},
        {0.5, "0", "1"},
        {7, "0000", "0007"},
        {12345, "0000", "12345"},
        {123, "00000000", "00000123"},
        {1.25, "#.#", "1,3"},
        {0.25, "#.#", ",3"},
        {5, "#.#", "5,"},
        {0, "#", ""},
        {1234567.891, "###,###,###,###0.00", "1.234.567,89"},
        {12.5, "###,###,###,###0.00", "12,50"},
        {1234.5, "General Number", "1234,5"},
        {1234.5, "", "1234,5"},
        {1234.56789, "General Number", "1234,56789"},
        {0.1, "", "0,1"},
        {-1e20, "General Number", "-1E+20"},
        {1234.5, "Standard", "1.234,50"},
        {1234.5, "Fixed", "1234,50"},
        {0.256, "Percent", "25,60%"},
        {0.256, "0%", "26%"},
        {-5, "0.00;(0.00)", "(5,00)"},
        {0, "0.00;(0.00);\"cero\"", "cero"},
        {-0.001, "0.00", "-0,00"},
        {1234.5, "$ #,##0.00", "$ 1.234,50"},
        {12345, "0.00E+00", "1,23E+04"},
        {0.000123, "0.0E-00", "1,2E-04"},
        {1234567, "#,##0,", "1.235"}, // a trailing comma scales by a thousand
        {42, "\"N° \"0000", "N° 0042"},
        {3, "\\#0", "#3"},
        {20240305, "0000-00-00", "2024-03-05"},
        {1.005, "0.00", "1,00"}, // rounded from the binary value, 1.00499999...
        {0.075, "#.##", ",07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

// The second amount has 17 significant digits, more than a double is sure to keep, so going
// through Double could change its last ones. An empty pattern shows all four decimals.
TEST_F(FormatTest, CurrencyKeepsEveryDigit) {
    EXPECT_EQ(Format(*Currency::parse("1234,5678"), "#,##0.00"), "1.234,57");
    EXPECT_EQ(Format(*Currency::parse("123456789012345,67"), "#,##0.00"), "123.456.789.012.345,67");
    EXPECT_EQ(Format(*Currency::parse("-0,125"), "0.00"), "-0,13");
    EXPECT_EQ(Format(*Currency::parse("12,5"), "General Number"), "12,5");
    EXPECT_EQ(Format(*Currency::parse("-0,0001"), ""), "-0,0001");
    EXPECT_EQ(Format(Currency(), ""), "0");
}

// The day is a Tuesday: "w" is 3 counting from Sunday, and "y" is 31 + 29 + 5 = 65, 2024 being a
// leap year.
TEST_F(FormatTest, DatePatterns) {
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"hh:nn:ss", "14:07:09"},
        {"yyyymmdd", "20240305"},
        {"dd/mm/yyyy hh:nn:ss", "05/03/2024 14:07:09"},
        {"d/m/yy", "5/3/24"},
        {"dddd d \"de\" mmmm", "martes 5 de marzo"},
        {"ddd", "mar"},
        {"hh:mm", "14:07"}, // m after an hour is the minute
        {"mmm-yy", "mar-24"},
        {"h:nn AM/PM", "2:07 PM"},
        {"General Date", "05/03/2024 14:07:09"},
        {"Short Date", "05/03/2024"},
        {"Long Time", "14:07:09"},
        {"q", "1"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"y", "65"},
        {"w", "3"},
        {"ww", "10"},
        {"DD/MM/YYYY", "05/03/2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(t, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected)) << c.pattern;
    EXPECT_EQ(Format(QDate(2024, 3, 5), "dd/mm/yyyy"), "05/03/2024");
    EXPECT_EQ(Format(QDate(2024, 3, 5), ""), "05/03/2024");
    // The "/" of a pattern stands for the regional date separator, so the same pattern now gives
    // dashes. TearDown undoes the change.
    RegionalSettings::current().dateSeparator = u'-';
    EXPECT_EQ(Format(t, "dd/mm/yyyy"), "05-03-2024");
}

// Text that reads as a number or a date is formatted as one, and other text comes back unchanged
// under a numeric pattern. A date is accepted in ISO or regional order.
TEST_F(FormatTest, TextAndVariantArgumentsAreConvertedFirst) {
    EXPECT_EQ(Format(QString("1234,5"), "0.00"), "1234,50");
    EXPECT_EQ(Format(QString("abc"), "0.00"), "abc");
    EXPECT_EQ(Format(QString("2024-03-05"), "dd/mm/yyyy"), "05/03/2024");
    EXPECT_EQ(Format(QString("05/03/2024"), "yyyymmdd"), "20240305");
    EXPECT_EQ(Format(QString("abc"), ">"), "ABC");
    // Day 45356 counted from 30 December 1899 is 5 March 2024, and the fraction .5 is noon.
    EXPECT_EQ(Format(45356.5, "dd/mm/yyyy hh:nn"), "05/03/2024 12:00"); // a Double as a date
    EXPECT_EQ(Format(QVariant(QDate(2024, 3, 5)), "dd/mm/yyyy"), "05/03/2024");
    EXPECT_EQ(Format(QVariant(7), "0000"), "0007");
    EXPECT_EQ(Format(QVariant(2.5), ""), "2,5");
    EXPECT_EQ(Format(QVariant(), "0.00"), "");
}
