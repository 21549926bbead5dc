#pragma once
// Date functions of the old runtime, with dd/mm/yyyy read first, and an injectable clock.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace platform {

bool IsDate(const QVariant& v);
// dd/mm/yyyy first, then yyyy-mm-dd[ hh:mm:ss], then dd-mm-yyyy; invalid -> VbError(13).
QDateTime CDate(const QVariant& v);
// A date as typed in a dd/mm/yyyy box: day, month and year of digits parted by "/", the year of two
// digits (windowed as CDate does) or four. Never read month first, unlike IsDate: an impossible day
// or month is no date. Blanks around the whole text are ignored, blanks inside are not.
std::optional<QDate> FechaTecleada(const QString& texto);
// Rolls over like the old runtime: DateSerial(2024, 13, 1) = 01/01/2025, day 0 = last day of previous month.
QDate DateSerial(int year, int month, int day);
// A date stored in a table or a setting, or kept in a form's field: a date value as it is; a text
// as dd/mm/yyyy by FechaTecleada's rule (never month first), the same day first with dashes
// (dd-mm-yyyy, as the suite's other programs may write a setting), or as a database writes it,
// yyyy-mm-dd, any of them with a time after a blank or a "T" (hh:mm[:ss[.fff]]), which is dropped.
// Anything else, an impossible day or separators mixed included, is no date.
std::optional<QDate> FechaGuardada(const QVariant& valor);
// The same rule keeping the time a stored moment has (00:00 when none; its fraction of a second is
// dropped): a moment looked up or printed as it was stored.
std::optional<QDateTime> MomentoGuardado(const QVariant& valor);
// The same two readers where a date that is none stops the step: error 13, as CDate raises it.
QDate FechaTecleadaOError(const QString& texto);
QDate FechaGuardadaOError(const QVariant& valor);
// interval: "d", "y", "w", "ww", "m", "q", "yyyy", "h", "n", "s".
QDateTime DateAdd(const QString& interval, double number, const QDateTime& date);
long long DateDiff(const QString& interval, const QDateTime& d1, const QDateTime& d2);
int Weekday(const QDate& d, int firstDayOfWeek = 1); // 1 = Sunday
int Day(const QDate& d);
int Month(const QDate& d);
int Year(const QDate& d);
int Hour(const QDateTime& t);
int Minute(const QDateTime& t);
int Second(const QDateTime& t);
// Date Double of the old runtime: days since 30/12/1899, the time as the fraction.
double ToOADate(const QDateTime& t);
QDateTime FromOADate(double value);
// Spanish names of the regional settings ("enero", "lunes"); abbreviated = first three letters.
QString MonthName(int month, bool abbreviated = false);
QString WeekdayName(int weekday, bool abbreviated = false, int firstDayOfWeek = 1);

// Clock: Now() and Date() read it; tests set a fixed time.
class Clock {
public:
    static QDateTime now();
    static void setFixed(const QDateTime& t); // tests
    static void setSource(std::function<QDateTime()> source);
    static void reset(); // back to the system clock
};
QDateTime Now();
QDate Date();
QString Time(); // "hh:mm:ss"

} // namespace platform
