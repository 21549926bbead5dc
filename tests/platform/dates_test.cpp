/*
 * Holds the date functions to the old runtime's rules: how text, numbers and parts become dates,
 * how intervals are added and counted, and which error a refusal raises. The fixture freezes the
 * shared Clock at 5 March 2024, 14:07:09, and releases it after the test, so text without a year
 * has a known answer. Tables pair inputs with expected values, and errorOf turns a raised VbError
 * into its number so that a refusal can be compared like a result.
 */
#include "platform/dates.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// 0 means that f raised nothing; exceptions of other types pass through to the test.
long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

QDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

} // namespace

class Dates : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(at(2024, 3, 5, 14, 7, 9)); }
    void TearDown() override { Clock::reset(); }
};

TEST_F(Dates, IsDateAndCDateReadDayMonthFirst) {
    // The two-digit year turns at 30: 29 is 2029 and 30 is 1930. A time alone falls on day zero,
    // 30 December 1899, and fractions of a second are dropped. 31/02/2024 stays refused because 31
    // can't be a month either.
    struct Case {
        const char* text;
        QDateTime expected; // invalid = not a date
    } cases[] = {
        {"05/03/2024", at(2024, 3, 5)},
        {"5-3-24", at(2024, 3, 5)},
        {"5.3.2024", at(2024, 3, 5)},
        {"1/2/29", at(2029, 2, 1)},
        {"1/2/30", at(1930, 2, 1)},
        {"12/25/2024", at(2024, 12, 25)}, // day/month impossible: month/day
        {"05/03", at(2024, 3, 5)},        // this year
        {"05/03/2024 10:20", at(2024, 3, 5, 10, 20)},
        {"05/03/2024 10:20:30 p.m.", at(2024, 3, 5, 22, 20, 30)},
        {"2024-03-05", at(2024, 3, 5)},
        {"2024-03-05 10:20:30", at(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05T10:20:30.123", at(2024, 3, 5, 10, 20, 30)},
        {"5 de marzo de 2024", at(2024, 3, 5)},
        {"05-mar-24", at(2024, 3, 5)},
        {"10:30", at(1899, 12, 30, 10, 30)},
        {"31/02/2024", {}},
        {"13/25/2024", {}},
        {"32/01/2024", {}},
        {"abc", {}},
        {"", {}},
        {"2024", {}},
        {"05/03/2024 25:00", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDate(QString::fromUtf8(c.text)), c.expected.isValid()) << c.text;
        if (c.expected.isValid())
            EXPECT_EQ(CDate(QString::fromUtf8(c.text)), c.expected) << c.text;
        else
            EXPECT_EQ(errorOf([&] { CDate(QString::fromUtf8(c.text)); }), err::TypeMismatch) << c.text;
    }
    // IsDate refuses a plain number even though CDate converts one: 45356 counts days from 30
    // December 1899, and .25 is six hours.
    EXPECT_FALSE(IsDate(QVariant(5)));
    EXPECT_TRUE(IsDate(QVariant(QDate(2024, 1, 1))));
    EXPECT_EQ(CDate(45356.25), at(2024, 3, 5, 6));
    // Every integer kind is a day number, as it is for the numeric functions.
    EXPECT_EQ(CDate(QVariant::fromValue(long(45356))), at(2024, 3, 5));
    EXPECT_EQ(CDate(QVariant::fromValue(qint16(2))), at(1900, 1, 1));
}

// A typed date is read day first and only so; IsDate keeps its old, looser reading for its callers.
TEST_F(Dates, ATypedDateIsReadDayFirstOnly) {
    // The typed reader wants slashes, day, month and a year of two or four digits, with blanks
    // allowed just around the whole. 05/13/2024 shows the difference: IsDate swaps it to 13 May,
    // while the typed reader gives no date.
    const struct {
        const char* texto;
        QDate fecha;   // invalid: no date
        bool esIsDate; // what IsDate says, unchanged
    } casos[] = {
        {"05/03/2024", QDate(2024, 3, 5), true},
        {"5/3/2024", QDate(2024, 3, 5), true},
        {" 05/03/24  ", QDate(2024, 3, 5), true},
        {"05/03/99", QDate(1999, 3, 5), true},
        {"29/02/2024", QDate(2024, 2, 29), true},
        {"05/13/2024", QDate(), true},
        {"12/31/2024", QDate(), true},
        {"15-03-2024", QDate(), true},
        {"01/01/024", QDate(), false},
        {"29/02/2023", QDate(), false},
        {"00/03/2024", QDate(), false},
        {"05 /03/2024", QDate(), false},
        {"05/03/2 24", QDate(), false},
        {"05/03/0024", QDate(), false},
        {"05/03/2024 10:00", QDate(), true},
        {"05/03", QDate(), true},
        {"  /  /    ", QDate(), false},
        {"", QDate(), false},
    };
    for (const auto& c : casos) {
        const QString t = QString::fromLatin1(c.texto);
        const std::optional<QDate> d = FechaTecleada(t);
        EXPECT_EQ(d.value_or(QDate()), c.fecha) << c.texto;
        EXPECT_EQ(IsDate(QVariant(t)), c.esIsDate) << c.texto;
        if (d) {
            EXPECT_EQ(CDate(QVariant(t)).date(), *d) << c.texto;
        }
    }
}

TEST_F(Dates, DateNumbersOfTheOldRuntime) {
    EXPECT_DOUBLE_EQ(ToOADate(at(1899, 12, 30)), 0);
    EXPECT_DOUBLE_EQ(ToOADate(at(2024, 3, 5, 18)), 45356.75);
    EXPECT_DOUBLE_EQ(ToOADate(at(1899, 12, 29, 6)), -1.25); // the time stays positive before the epoch
    // Day -1 is 29 December and the .25 still counts forward from its midnight, so -1.25 is 06:00
    // on that day, not 18:00 on the 28th.
    EXPECT_EQ(FromOADate(-1.25), at(1899, 12, 29, 6));
    // A third of a day has no exact double, so the time must be rounded to reach 08:00:00; cutting
    // it could give 07:59:59.
    EXPECT_EQ(FromOADate(45356.0 + 1.0 / 3), at(2024, 3, 5, 8));
    EXPECT_EQ(errorOf([] { FromOADate(1e10); }), err::Overflow);
}

TEST_F(Dates, DateSerialRollsOver) {
    // Values outside the calendar count on from month 1 and day 1: month 0 is the December before,
    // month -11 the January of that earlier year, and day 0 the last day of the month before.
    // Years 24 and 99 get their century as they do in text.
    EXPECT_EQ(DateSerial(2024, 13, 1), QDate(2025, 1, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0), QDate(2024, 2, 29));
    EXPECT_EQ(DateSerial(2024, 0, 1), QDate(2023, 12, 1));
    EXPECT_EQ(DateSerial(2024, -11, 1), QDate(2023, 1, 1));
    EXPECT_EQ(DateSerial(2024, 1, -1), QDate(2023, 12, 30));
    EXPECT_EQ(DateSerial(2024, 2, 30), QDate(2024, 3, 1));
    EXPECT_EQ(DateSerial(24, 1, 1), QDate(2024, 1, 1));
    EXPECT_EQ(DateSerial(99, 1, 1), QDate(1999, 1, 1));
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), err::InvalidProcedureCall);
}

TEST_F(Dates, DateAddClampsToTheEndOfTheMonth) {
    // Months, quarters and years keep the day when it exists and otherwise take the month's last
    // one. m is months and n minutes; y and w move by single days like d. The count is cut toward
    // zero, so -1.7 hours is one hour back, not two.
    struct Case {
        const char* interval;
        double n;
        QDateTime from, expected;
    } cases[] = {
        {"m", 1, at(2024, 1, 31), at(2024, 2, 29)},
        {"yyyy", 1, at(2024, 2, 29), at(2025, 2, 28)},
        {"q", -1, at(2024, 5, 31), at(2024, 2, 29)},
        {"d", 1, at(2024, 12, 31, 10), at(2025, 1, 1, 10)},
        {"y", -1, at(2024, 3, 1), at(2024, 2, 29)},
        {"w", 1, at(2024, 3, 5), at(2024, 3, 6)},
        {"ww", 2, at(2024, 3, 5), at(2024, 3, 19)},
        {"h", 25, at(2024, 3, 5, 23), at(2024, 3, 7, 0)},
        {"n", -90, at(2024, 3, 5, 0, 30), at(2024, 3, 4, 23, 0)},
        {"s", 59, at(2024, 3, 5, 23, 59, 1), at(2024, 3, 6, 0, 0, 0)},
        {"D", 2.7, at(2024, 3, 5), at(2024, 3, 7)}, // the fraction of the count is dropped
        {"h", -1.7, at(2024, 3, 5, 10), at(2024, 3, 5, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateAdd(c.interval, c.n, c.from), c.expected) << c.interval << c.n;
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, at(2024, 1, 1)); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 9000, at(2024, 1, 1)); }), err::InvalidProcedureCall);
}

TEST_F(Dates, DateDiffCountsBoundaries) {
    // The result counts limits crossed, not time elapsed: 23:59 to 00:01 is one day, and 10:00 to
    // 10:59 no hour. w differs and counts full spans of seven days from the first date, while ww
    // counts Sundays reached. In the last row, subtracting day numbers would give 48 hours, since
    // 23:00 on 29 December is about -1.958 and 01:00 on the 30th about 0.042.
    struct Case {
        const char* interval;
        QDateTime a, b;
        long long expected;
    } cases[] = {
        {"d", at(2024, 3, 5, 23, 59), at(2024, 3, 6, 0, 1), 1},
        {"d", at(2024, 3, 6), at(2024, 3, 5, 23), -1},
        {"h", at(2024, 3, 5, 10, 59), at(2024, 3, 5, 11, 0), 1},
        {"h", at(2024, 3, 5, 10, 0), at(2024, 3, 5, 10, 59), 0},
        {"n", at(2024, 3, 5, 10, 0, 59), at(2024, 3, 5, 10, 1, 0), 1},
        {"s", at(2024, 3, 5, 10, 0, 59), at(2024, 3, 5, 10, 1, 0), 1},
        {"m", at(2024, 1, 31), at(2024, 2, 1), 1},
        {"m", at(2024, 3, 1), at(2023, 12, 31), -3},
        {"yyyy", at(2023, 12, 31), at(2024, 1, 1), 1},
        {"q", at(2024, 3, 31), at(2024, 4, 1), 1},
        {"w", at(2024, 3, 5), at(2024, 3, 11), 0},
        {"w", at(2024, 3, 5), at(2024, 3, 12), 1},
        {"ww", at(2024, 3, 9), at(2024, 3, 10), 1}, // Saturday to Sunday crosses a week
        {"ww", at(2024, 3, 10), at(2024, 3, 16), 0},
        {"y", at(2024, 1, 1), at(2024, 12, 31), 365},
        {"h", at(1899, 12, 29, 23), at(1899, 12, 30, 1), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.expected) << c.interval;
    EXPECT_EQ(errorOf([] { DateDiff("x", at(2024, 1, 1), at(2024, 1, 2)); }), err::InvalidProcedureCall);
}

TEST_F(Dates, WeekdayPartsAndNames) {
    EXPECT_EQ(Weekday(QDate(2024, 3, 5)), 3); // Tuesday, Sunday first
    EXPECT_EQ(Weekday(QDate(2024, 3, 3)), 1);
    // The second argument names the first day of the week, 2 being Monday, which moves Tuesday
    // from 3 to 2.
    EXPECT_EQ(Weekday(QDate(2024, 3, 5), 2), 2); // Monday first
    EXPECT_EQ(Day(QDate(2024, 3, 5)), 5);
    EXPECT_EQ(Month(QDate(2024, 3, 5)), 3);
    EXPECT_EQ(Year(QDate(2024, 3, 5)), 2024);
    EXPECT_EQ(MonthName(9), "septiembre");
    EXPECT_EQ(WeekdayName(4, true), "mié");
}

TEST_F(Dates, ClockIsInjectable) {
    EXPECT_EQ(Now(), at(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(Date(), QDate(2024, 3, 5));
    EXPECT_EQ(Time(), "14:07:09");
    int calls = 0;
    Clock::setSource([&] {
        ++calls;
        return at(2000, 1, 1);
    });
    EXPECT_EQ(Date(), QDate(2000, 1, 1));
    // One reading per call: two could fall on either side of midnight.
    EXPECT_EQ(calls, 1);
    Clock::reset();
    EXPECT_EQ(Now().time().msec(), 0);
    EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 2);
}
