/*
 * Turns text, variants and day-count numbers into Qt dates, does calendar arithmetic on them and
 * holds a replaceable clock. There are two text readers: parseDateText, behind IsDate and CDate,
 * may fall back to month first, while FechaTecleada, which the stored-value readers also use, does
 * not. Day numbers and the hour, minute and second arithmetic all count from kEpoch. Readers that
 * return an optional answer nullopt for a bad value, while the others raise a VbError. The clock
 * source is the one piece of changeable shared state, and text without a year depends on it too.
 */
#include "platform/dates.h"
#include "platform/errors.h"
#include "platform/number_types.h"

#include <QRegularExpression>
#include <cmath>

namespace platform {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// Does not return, so a function may end with this call in place of a return value.
[[noreturn]] void typeMismatch() {
    throw VbError(err::TypeMismatch, QStringLiteral("No coinciden los tipos"), QStringLiteral("CDate"));
}

[[noreturn]] void invalidCall(const char* routine) {
    throw VbError(err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                  QString::fromLatin1(routine));
}

// `digits` is the length of the year as typed: "29" becomes 2029 and "30" becomes 1930, but "0029"
// stays year 29, which the callers then refuse as below 100.
int windowYear(int y, int digits) {
    if (digits <= 2 && y < 100) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Wall-clock milliseconds since the epoch; arithmetic happens here so no time zone shifts it.
qint64 naiveMs(const QDateTime& t) {
    return kEpoch.daysTo(t.date()) * kMsPerDay + t.time().msecsSinceStartOfDay();
}

QDateTime fromNaiveMs(qint64 ms) {
    // Division truncates toward zero, so a moment before the epoch leaves a negative rest and a
    // day must be borrowed: -1 ms becomes day -1 at 23:59:59.999.
    qint64 days = ms / kMsPerDay, rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)));
}

// Keeps results within years 100 to 9999. An invalid date, as Qt returns when its own arithmetic
// fails, raises the same error.
void checkRange(const QDate& d, const char* routine) {
    if (!d.isValid() || d.year() < 100 || d.year() > 9999) invalidCall(routine);
}

const char* const kMonths[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                               "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
// Sunday comes first, so the index is the runtime's weekday number minus one.
const char* const kDays[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};

// Returns 1 to 12, or 0 for no month. Only the full name, its first three letters or "set" match,
// so "sept" is refused.
int monthFromName(const QString& name) {
    const QString n = name.toLower();
    if (n.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        const QString full = QString::fromUtf8(kMonths[i]);
        if (full == n || full.left(3) == n || (n == u"set" && i == 8)) return i + 1;
    }
    return 0;
}

// `first` is the index of the hour group; minutes, seconds and the am/pm mark must follow it in
// that order in every pattern. A missing time counts as success at midnight.
bool parseTime(const QRegularExpressionMatch& m, int first, QTime* out) {
    if (!m.hasCaptured(first)) {
        *out = QTime(0, 0);
        return true;
    }
    int h = m.captured(first).toInt();
    const int mi = m.captured(first + 1).toInt();
    const int s = m.hasCaptured(first + 2) ? m.captured(first + 2).toInt() : 0;
    const QString ampm = m.captured(first + 3).toLower();
    if (!ampm.isEmpty()) {
        // With an am/pm mark the hour must be 1 to 12. Twelve is set to 0 before the afternoon's
        // 12 is added, so 12:30 am is 00:30 and 12:30 pm stays 12:30.
        if (h < 1 || h > 12) return false;
        const bool pm = ampm.startsWith(u'p');
        if (h == 12) h = 0;
        if (pm) h += 12;
    }
    QTime t(h, mi, s);
    if (!t.isValid()) return false;
    *out = t;
    return true;
}

bool parseDateText(const QString& text, QDateTime* out) {
    // Optional tail shared by the three date patterns. It adds four groups, so parseTime's index
    // is one more than the number of groups in the date part; a group added there shifts it.
    static const QString time = QStringLiteral(
        R"((?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,]\d+)?)?\s*([aApP]\.?\s*[mM]\.?)?)?)");
    // The \2 demands the same separator twice, so "5/3-2024" does not match. The year may be
    // missing, and then the clock's current year is used.
    static const QRegularExpression dmy(QStringLiteral(R"(^(\d{1,2})([/.\-])(\d{1,2})(?:\2(\d{1,4}))?)") +
                                        time + QStringLiteral("$"));
    static const QRegularExpression ymd(QStringLiteral(R"(^(\d{3,4})([/.\-])(\d{1,2})\2(\d{1,2}))") + time +
                                        QStringLiteral("$"));
    static const QRegularExpression named(
        QStringLiteral(R"(^(\d{1,2})[ /.\-]+(?:de\s+)?([[:alpha:]]{3,})\.?[ /.\-]+(?:de\s+)?(\d{1,4}))") +
            time + QStringLiteral("$"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression onlyTime(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,]\d+)?)?\s*([aApP]\.?\s*[mM]\.?)?$)"));

    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    QTime t;
    QDate d;
    if (auto m = dmy.match(s); m.hasMatch()) {
        const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
        int y = Clock::now().date().year();
        if (m.hasCaptured(4)) y = windowYear(m.captured(4).toInt(), static_cast<int>(m.captured(4).size()));
        if (!parseTime(m, 5, &t)) return false;
        d = QDate(y, b, a);
        // "12/25/2024" has no month 25 and is read as 25 December. "31/04/2024" fails both ways
        // and is refused below.
        if (!d.isValid()) d = QDate(y, a, b); // the old runtime took month/day when day/month was impossible
    } else if (auto m2 = ymd.match(s); m2.hasMatch()) {
        if (!parseTime(m2, 5, &t)) return false;
        d = QDate(m2.captured(1).toInt(), m2.captured(3).toInt(), m2.captured(4).toInt());
    } else if (auto m3 = named.match(s); m3.hasMatch()) {
        const int month = monthFromName(m3.captured(2));
        if (month == 0 || !parseTime(m3, 4, &t)) return false;
        d = QDate(windowYear(m3.captured(3).toInt(), static_cast<int>(m3.captured(3).size())), month,
                  m3.captured(1).toInt());
    } else if (auto m4 = onlyTime.match(s); m4.hasMatch()) {
        if (!parseTime(m4, 1, &t)) return false;
        // A time alone lies on day zero, so its date number is just the fraction.
        d = kEpoch;
    } else {
        return false;
    }
    if (!d.isValid() || d.year() < 100 || d.year() > 9999) return false;
    *out = QDateTime(d, t);
    return true;
}

int qtToVbWeekday(const QDate& d) {
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 before the 1 is added,
    // and Monday becomes 2.
    return d.dayOfWeek() % 7 + 1;
} // Sunday = 1

} // namespace

double ToOADate(const QDateTime& t) {
    const double days = static_cast<double>(kEpoch.daysTo(t.date()));
    const double frac = t.time().msecsSinceStartOfDay() / static_cast<double>(kMsPerDay);
    // The fraction always grows away from zero, even before the epoch: 29/12/1899 06:00 is -1.25,
    // not -0.75. FromOADate relies on this when it takes the absolute fraction.
    return days < 0 ? days - frac : days + frac;
}

QDateTime FromOADate(double value) {
    // Must come before the integer conversions below, which have no defined result for NaN,
    // infinity or huge values.
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0) {
        throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("CDate"));
    }
    const double days = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - days) * kMsPerDay);
    qint64 dayCount = static_cast<qint64>(days);
    // Rounding to milliseconds can fill a whole day, which QTime cannot hold: 1.9999999999 gives
    // 86400000 ms and becomes day 2 at 00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        dayCount += value < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// Numbers are not dates here, although CDate converts them. Text goes through the same parser as
// CDate, so both accept the same strings.
bool IsDate(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return !v.isNull();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        QDateTime dt;
        return parseDateText(v.toString(), &dt);
    }
    default:
        return false;
    }
}

std::optional<QDate> FechaTecleada(const QString& texto) {
    // Empty parts are kept by the split, so "5//2024" still has three parts and fails on the
    // length of the middle one.
    const QStringList partes = texto.trimmed().split(u'/');
    if (partes.size() != 3) return std::nullopt;
    int valor[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString& p = partes[i];
        const qsizetype largo = p.size();
        // Day and month take one or two digits, the year exactly two or four; "5/3/024" is
        // refused.
        if (i < 2 ? (largo < 1 || largo > 2) : (largo != 2 && largo != 4)) return std::nullopt;
        // Checked by character because toInt would also accept a sign, as in "+5".
        for (QChar c : p)
            if (c < u'0' || c > u'9') return std::nullopt;
        valor[i] = p.toInt();
    }
    const QDate d(windowYear(valor[2], int(partes[2].size())), valor[1], valor[0]);
    if (!d.isValid() || d.year() < 100) return std::nullopt;
    return d;
}

QDateTime CDate(const QVariant& v) {
    // An empty variant is date zero, whereas a typed but null date, time or number is a type
    // mismatch.
    if (!v.isValid()) return QDateTime(kEpoch, QTime(0, 0));
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (v.isNull()) typeMismatch();
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        if (v.isNull()) typeMismatch();
        return v.toDateTime();
    case QMetaType::QTime:
        if (v.isNull()) typeMismatch();
        return QDateTime(kEpoch, v.toTime());
    default: {
        if (v.typeId() == QMetaType::Bool || isNumberType(v.typeId())) {
            if (v.isNull()) typeMismatch();
            // A number out of range therefore raises overflow, not a type mismatch.
            return FromOADate(v.toDouble());
        }
        QDateTime dt;
        if (!parseDateText(v.toString(), &dt)) typeMismatch();
        return dt;
    }
    }
}

QDate DateSerial(int year, int month, int day) {
    // Passing 2 as the digit count windows every year below 100, since a number has no typed
    // length.
    year = windowYear(year, 2);
    // Months are counted from year 0 with January as 0, in 64 bits so a large year cannot
    // overflow. DateSerial(2024, 0, 1) gives 24287, which is 2023 with remainder 11: December
    // 2023.
    const long long months = static_cast<long long>(year) * 12 + (month - 1);
    long long y = months / 12, m = months % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    // Checked before the year is narrowed to int; checkRange is still needed afterwards because
    // the days can move the date out again.
    if (y < 100 || y > 9999) invalidCall("DateSerial");
    // Starting from the first lets any day roll over: day 0 of March 2024 is 29 February.
    const QDate d = QDate(static_cast<int>(y), static_cast<int>(m) + 1, 1).addDays(day - 1);
    checkRange(d, "DateSerial");
    return d;
}

QDateTime DateAdd(const QString& interval, double number, const QDateTime& date) {
    const QString iv = interval.trimmed().toLower();
    // The fraction of the count is dropped.
    const double r = std::trunc(number);
    // The limit also keeps the products with the unit lengths below well inside 64 bits.
    if (std::fabs(r) > 2147483647.0) invalidCall("DateAdd");
    const qint64 n = static_cast<qint64>(r);
    QDateTime result;
    if (iv == u"yyyy" || iv == u"q" || iv == u"m") {
        const int months = static_cast<int>(iv == u"yyyy" ? n * 12 : (iv == u"q" ? n * 3 : n));
        // addMonths keeps to the end of a shorter month: 31/01/2024 plus one month is 29/02/2024.
        result = QDateTime(date.date().addMonths(months), date.time());
    } else if (iv == u"y" || iv == u"d" || iv == u"w") {
        // "w" adds single days here, while DateDiff counts whole weeks for it.
        result = QDateTime(date.date().addDays(n), date.time());
    } else if (iv == u"ww") {
        result = QDateTime(date.date().addDays(n * 7), date.time());
    } else if (iv == u"h") {
        result = fromNaiveMs(naiveMs(date) + n * 3600000);
    } else if (iv == u"n") {
        result = fromNaiveMs(naiveMs(date) + n * 60000);
    } else if (iv == u"s") {
        result = fromNaiveMs(naiveMs(date) + n * 1000);
    } else {
        invalidCall("DateAdd");
    }
    checkRange(result.date(), "DateAdd");
    return result;
}

namespace {
// Rounds down instead of toward zero, so units before the epoch are as long as the rest: -1 ms
// falls in minute -1, not minute 0.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

// Except for "w", counts the boundaries crossed, not the time elapsed: from 31/12/2024 to
// 01/01/2025 is one "yyyy". The result is negative when d2 falls in an earlier unit.
long long DateDiff(const QString& interval, const QDateTime& d1, const QDateTime& d2) {
    const QString iv = interval.trimmed().toLower();
    const QDate a = d1.date(), b = d2.date();
    if (iv == u"yyyy") return b.year() - a.year();
    // Quarters are numbered from year 0: November 2024 is 8099 and February 2025 is 8100, one
    // apart.
    if (iv == u"q") return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
    if (iv == u"m") return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    if (iv == u"y" || iv == u"d") return a.daysTo(b);
    if (iv == u"w") return a.daysTo(b) / 7; // whole weeks, toward zero
    if (iv == u"ww") {
        // Sundays crossed: distance between the starts of both weeks.
        const QDate sa = a.addDays(-(qtToVbWeekday(a) - 1)), sb = b.addDays(-(qtToVbWeekday(b) - 1));
        // From Saturday 06/01/2024 to the next day the week starts are 31/12/2023 and 07/01/2024,
        // so the answer is 1.
        return sa.daysTo(sb) / 7;
    }
    // Each moment is reduced to its unit before subtracting, so 10:59 to 11:01 is one hour.
    const qint64 ma = naiveMs(d1), mb = naiveMs(d2);
    if (iv == u"h") return floorDiv(mb, 3600000) - floorDiv(ma, 3600000);
    if (iv == u"n") return floorDiv(mb, 60000) - floorDiv(ma, 60000);
    if (iv == u"s") return floorDiv(mb, 1000) - floorDiv(ma, 1000);
    invalidCall("DateDiff");
}

int Weekday(const QDate& d, int firstDayOfWeek) {
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7) invalidCall("Weekday");
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    // Adding 7 keeps the remainder from going negative: a Sunday in a week starting on Monday (2)
    // gives (1 - 2 + 7) % 7 + 1 = 7.
    return (qtToVbWeekday(d) - firstDayOfWeek + 7) % 7 + 1;
}

int Day(const QDate& d) {
    return d.day();
}
int Month(const QDate& d) {
    return d.month();
}
int Year(const QDate& d) {
    return d.year();
}
int Hour(const QDateTime& t) {
    return t.time().hour();
}
int Minute(const QDateTime& t) {
    return t.time().minute();
}
int Second(const QDateTime& t) {
    return t.time().second();
}

QString MonthName(int month, bool abbreviated) {
    if (month < 1 || month > 12) invalidCall("MonthName");
    const QString full = QString::fromUtf8(kMonths[month - 1]);
    return abbreviated ? full.left(3) : full;
}

QString WeekdayName(int weekday, bool abbreviated, int firstDayOfWeek) {
    if (weekday < 1 || weekday > 7 || firstDayOfWeek < 0 || firstDayOfWeek > 7) invalidCall("WeekdayName");
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    // `weekday` is a position in a week that starts on firstDayOfWeek, so position 1 with first
    // day 2 is "lunes". To name a result of Weekday, pass the same first day to both.
    const QString full = QString::fromUtf8(kDays[(weekday - 1 + firstDayOfWeek - 1) % 7]);
    return abbreviated ? full.left(3) : full;
}

namespace {
// An empty function means the system clock. Being a local static, it is ready even if the clock is
// read during static initialisation.
std::function<QDateTime()>& clockSource() {
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

QDateTime Clock::now() {
    // A source's value is returned as it is, milliseconds included; only the system time is cut to
    // whole seconds.
    if (clockSource()) return clockSource()();
    QDateTime t = QDateTime::currentDateTime();
    // The old clock had whole seconds.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

void Clock::setFixed(const QDateTime& t) {
    clockSource() = [t] { return t; };
}

void Clock::setSource(std::function<QDateTime()> source) {
    // An empty function here has the same effect as reset().
    clockSource() = std::move(source);
}
void Clock::reset() {
    clockSource() = nullptr;
}

QDateTime Now() {
    return Clock::now();
}
QDate Date() {
    return Clock::now().date();
}
QString Time() {
    return Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<QDate> FechaGuardada(const QVariant& valor) {
    // Since the whole moment must be valid, "05/03/2024 25:00" is no date, even though the time
    // would be dropped.
    if (const std::optional<QDateTime> momento = MomentoGuardado(valor)) return momento->date();
    return std::nullopt;
}

std::optional<QDateTime> MomentoGuardado(const QVariant& valor) {
    switch (valor.typeId()) {
    case QMetaType::QDate:
        if (valor.toDate().isValid()) return QDateTime(valor.toDate(), QTime(0, 0));
        return std::nullopt;
    case QMetaType::QDateTime:
        if (valor.toDateTime().date().isValid()) return valor.toDateTime();
        return std::nullopt;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        // Numbers, bare times and empty variants are no stored date, although CDate would convert
        // them.
        return std::nullopt;
    }
    // The date part is matched lazily; a greedy match would swallow "T10:00" as part of the date.
    // It holds no blanks, and exactly one blank or "T" may part it from the time.
    static const QRegularExpression forma(QStringLiteral(
        R"(^(\S+?)(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\.[0-9]{1,9})?)?)?$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$)"));
    const QRegularExpressionMatch m = forma.match(valor.toString().trimmed());
    if (!m.hasMatch()) return std::nullopt;
    QTime hora(0, 0);
    if (m.hasCaptured(2)) {
        hora =
            QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.hasCaptured(4) ? m.captured(4).toInt() : 0);
        if (!hora.isValid()) return std::nullopt;
    }
    std::optional<QDate> fecha;
    // Text of this shape is settled here: "2024-02-30" leaves `fecha` empty and is not tried day
    // first.
    if (const QRegularExpressionMatch d = iso.match(m.captured(1)); d.hasMatch()) {
        const QDate dia(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
        if (dia.isValid() && dia.year() >= 100) fecha = dia;
    } else {
        // Day first, with slashes or, as the suite's other programs may write it, with dashes.
        QString dia = m.captured(1);
        // Dashes are changed only when both separators are dashes, so "05-03/2024" stays mixed and
        // FechaTecleada refuses it.
        if (!dia.contains(u'/') && dia.count(u'-') == 2) dia.replace(u'-', u'/');
        fecha = FechaTecleada(dia);
    }
    if (!fecha) return std::nullopt;
    return QDateTime(*fecha, hora);
}

QDate FechaTecleadaOError(const QString& texto) {
    if (const std::optional<QDate> fecha = FechaTecleada(texto)) return *fecha;
    typeMismatch();
}

QDate FechaGuardadaOError(const QVariant& valor) {
    if (const std::optional<QDate> fecha = FechaGuardada(valor)) return *fecha;
    typeMismatch();
}

} // namespace platform
