// Writes checked and stored as the server stores them, on every table: each table carries two
// triggers that pass the new row's values through tsql_check (errors with the server's numbers,
// and whether a value needs its canonical form) and, when needed, rewrite them with tsql_fix.
#include "db/tsql/datetext.h"
#include "db/tsql/exact.h"
#include "db/tsql/internal.h"
#include "db/tsql/tsql.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace db::tsql {
namespace {

// One column's rule, from its rule text: i1 i2 i4 i8 (tinyint .. bigint), b (bit), d<p>,<s>
// (decimal), m / n (money / smallmoney), f (float), t (datetime), s (smalldatetime), D (date),
// v<n> (text), x<n> (binary).
struct ColumnRule {
    // Zero means no rule. parseRule leaves it so for null or empty rule text, and convertFor then
    // hands the value back unchanged.
    char kind = 0;
    // The numbers after the letter: byte width for i, precision and scale for d, size limit for v
    // and x. A number that is absent reads as 0.
    int a = 0, b = 0;
};

// Reads one letter, then a number, then an optional comma and second number, so "d10,2" gives kind
// d, a 10, b 2. Anything after that is ignored.
ColumnRule parseRule(const unsigned char* p) {
    ColumnRule s;
    if (!p || !*p) return s;
    s.kind = char(*p++);
    while (*p >= '0' && *p <= '9')
        s.a = s.a * 10 + (*p++ - '0');
    if (*p == ',') {
        ++p;
        while (*p >= '0' && *p <= '9')
            s.b = s.b * 10 + (*p++ - '0');
    }
    return s;
}

// Names the type for error messages. The default serves decimal, the one kind without its own case
// that reaches here, since the text and binary rules report errors that name no type.
QString typeName(const ColumnRule& s) {
    switch (s.kind) {
    case 'i':
        return s.a == 1   ? QStringLiteral("tinyint")
               : s.a == 2 ? QStringLiteral("smallint")
               : s.a == 8 ? QStringLiteral("bigint")
                          : QStringLiteral("int");
    case 'b':
        return QStringLiteral("bit");
    case 'm':
        return QStringLiteral("money");
    case 'n':
        return QStringLiteral("smallmoney");
    case 'f':
        return QStringLiteral("float");
    case 'D':
        return QStringLiteral("date");
    case 't':
        return QStringLiteral("datetime");
    case 's':
        return QStringLiteral("smalldatetime");
    default:
        return QStringLiteral("numeric");
    }
}

// Keeps a quoted value from making an error message arbitrarily long.
QString shortText(const QString& s) {
    return s.size() > 100 ? s.left(100) + QStringLiteral("...") : s;
}

// What a value becomes in a column.
struct Outcome {
    // Same tells the caller to keep the original value, which spares a rewrite. Int, Real, Text
    // and Blob carry a replacement, and Error carries a number and a message.
    enum class K { Same, Int, Real, Text, Blob, Error } k = K::Same;
    long long i = 0;
    double r = 0;
    // Holds the bytes for Blob as well as for Text; k tells which of the two it is.
    QByteArray text;
    int native = 0;
    QString message;
};

Outcome same() {
    return {};
}
Outcome asInt(long long v) {
    Outcome o;
    o.k = Outcome::K::Int;
    o.i = v;
    return o;
}
Outcome asReal(double v) {
    Outcome o;
    o.k = Outcome::K::Real;
    o.r = v;
    return o;
}
Outcome asText(QByteArray v) {
    Outcome o;
    o.k = Outcome::K::Text;
    o.text = std::move(v);
    return o;
}
Outcome asBlob(QByteArray v) {
    Outcome o;
    o.k = Outcome::K::Blob;
    o.text = std::move(v);
    return o;
}
// An exact value as a column holds it: the nearest double, or the digits of a wide value.
Outcome asExact(const Decimal& d) {
    return d.wide() ? asBlob(wideBytes(d)) : asReal(d.toDouble());
}
Outcome failure(int native, QString message) {
    Outcome o;
    o.k = Outcome::K::Error;
    o.native = native;
    o.message = std::move(message);
    return o;
}

// Copies the bytes into a QString, so the result no longer depends on SQLite's buffer for this
// value.
QString valueText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

Outcome overflow(const ColumnRule& s) {
    return failure(
        8115,
        QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(typeName(s)));
}

// Takes 128 bits so that a wide decimal can be compared before it is narrowed. tinyint is the one
// unsigned range here, 0 to 255.
bool intInRange(const ColumnRule& s, __int128 v) {
    switch (s.a) {
    case 1:
        return v >= 0 && v <= 255;
    case 2:
        return v >= -32768 && v <= 32767;
    case 8:
        return v >= INT64_MIN && v <= INT64_MAX;
    default:
        return v >= INT32_MIN && v <= INT32_MAX;
    }
}

// Converts to a whole number within the column's width. Wide decimals are tried first because they
// arrive as blobs, which the switch below would pass through as they are.
Outcome toInteger(const ColumnRule& s, sqlite3_value* v) {
    if (const auto d = wideOf(v)) {
        const __int128 whole = d->whole(); // truncated, as the server converts
        return intInRange(s, whole) ? asInt(static_cast<long long>(whole)) : overflow(s);
    }
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return intInRange(s, sqlite3_value_int64(v)) ? same() : overflow(s);
    case SQLITE_FLOAT: {
        // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
        const double d = std::trunc(sqlite3_value_double(v));
        // The rough bound comes first because converting a double beyond the integer type's range
        // is undefined. Its negated form also turns NaN into an overflow. The exact limit is left
        // to intInRange: 2^63, about 9.22e18, passes the bound but is refused for a bigint.
        if (!(std::fabs(d) < 9.3e18) || !intInRange(s, static_cast<__int128>(d))) return overflow(s);
        return asInt(static_cast<long long>(d));
    }
    case SQLITE_TEXT: {
        const QString t = valueText(v).trimmed();
        // Blank text counts as zero, not as a failed conversion.
        if (t.isEmpty()) return asInt(0);
        bool ok = false;
        // Accepts whole numbers only, so the text '12.5' ends in error 245 although the number
        // 12.5 would be truncated to 12.
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) {
            // digits beyond 64 bits are still a number, only too large
            static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
            if (digits.match(t).hasMatch()) return overflow(s);
            // Quotes the text as it was given, blanks included, not the trimmed copy.
            return failure(245, QStringLiteral("Conversion failed when converting the varchar value '%1' to "
                                               "data type %2.")
                                    .arg(shortText(valueText(v)), typeName(s)));
        }
        return intInRange(s, n) ? asInt(n) : overflow(s);
    }
    default:
        return same();
    }
}

// Reduces a number to 0 or 1 by whether it is zero, so 5 and -3 both become 1. There is no
// overflow for a bit.
Outcome toBit(sqlite3_value* v) {
    if (const auto d = wideOf(v)) return asInt(d->isZero() ? 0 : 1);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const long long n = sqlite3_value_int64(v);
        return n == 0 || n == 1 ? same() : asInt(1);
    }
    case SQLITE_FLOAT:
        // Answers with an integer even for 0.0 and 1.0, so a float never counts as already stored.
        return asInt(sqlite3_value_double(v) != 0 ? 1 : 0);
    case SQLITE_TEXT: {
        const QString t = valueText(v).trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0) return asInt(1);
        if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.isEmpty()) return asInt(0);
        // Numeric text goes through a decimal, so '0.00' gives 0 and '0.5' gives 1.
        if (const auto d = Decimal::fromText(t)) return asInt(d->isZero() ? 0 : 1);
        return failure(245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data "
                                           "type bit.")
                                .arg(shortText(valueText(v))));
    }
    default:
        return same();
    }
}

// decimal(p,s), money (p 19 s 4) and smallmoney (p 10 s 4).
Outcome toExact(const ColumnRule& s, sqlite3_value* v) {
    const bool money = s.kind == 'm' || s.kind == 'n';
    const int scale = money ? 4 : s.b;
    // A decimal rule whose precision is missing or 0 counts as precision 18. storedAsIs uses the
    // same default, and the two must agree.
    const int precision = money ? (s.kind == 'm' ? 19 : 10) : (s.a > 0 ? s.a : 18);
    auto inRange = [&](const Decimal& d) {
        // The money types are bounded by a 64-bit or 32-bit count of ten-thousandths and not by a
        // digit count, so money ends at 922337203685477.5807 and smallmoney at 214748.3647.
        if (s.kind == 'm') {
            static const Decimal lo{-(__int128(9223372036854775807LL) + 1), 4},
                hi{__int128(9223372036854775807LL), 4};
            return d.compare(lo) >= 0 && d.compare(hi) <= 0;
        }
        if (s.kind == 'n') {
            static const Decimal lo{-2147483648LL, 4}, hi{2147483647LL, 4};
            return d.compare(lo) >= 0 && d.compare(hi) <= 0;
        }
        // Digits are counted at the column's scale. For decimal(5,2), 999.99 is 99999 with five
        // digits and fits, while 1234.5 is 123450 with six and overflows. Zero fits whatever its
        // digit count.
        const auto at = d.rescaled(scale);
        return at && (at->mantissa == 0 || at->digits() <= precision);
    };
    // Rescales before checking the range, so the number tested is the one that will be stored. A
    // value that cannot be brought to the scale is an overflow too.
    auto finish = [&](const Decimal& d) {
        const auto r = d.rescaled(scale);
        if (!r || !inRange(*r)) return overflow(s);
        return asExact(*r);
    };
    switch (sqlite3_value_type(v)) {
    case SQLITE_BLOB: {
        const auto d = wideOf(v);
        // A blob that is not a wide decimal is left alone, without an error.
        if (!d) return same();
        const Outcome o = finish(*d);
        // already in its stored form
        if (o.k == Outcome::K::Blob && o.text.size() == sqlite3_value_bytes(v) &&
            std::memcmp(o.text.constData(), sqlite3_value_blob(v), size_t(o.text.size())) == 0)
            return same();
        return o;
    }
    case SQLITE_INTEGER: {
        // A whole number needs no rounding to any scale, so only its range matters and it stays an
        // integer.
        const Decimal d = Decimal::fromInt(sqlite3_value_int64(v));
        return inRange(d) ? same() : overflow(s);
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        // already at the column's scale: the common case, without building a decimal
        if (scale <= 15) {
            static const double p10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            // Scales, rounds and divides back to see whether x is already the nearest double at
            // this scale. At scale 2, 12.34 gives 1234 and comes back equal, while 12.345 comes
            // back as a different number and goes on to the decimal route.
            const double m = std::round(x * p10[scale]);
            // Below 2^53 a double holds each whole number exactly, so m can be turned into a
            // mantissa without loss.
            if (std::fabs(m) < 9007199254740992.0 && m / p10[scale] == x) {
                const Decimal d{static_cast<__int128>(m), scale};
                return inRange(d) ? same() : overflow(s);
            }
        }
        const auto d = Decimal::fromDouble(x);
        if (!d) return overflow(s);
        return finish(*d);
    }
    case SQLITE_TEXT: {
        QString t = valueText(v).trimmed();
        if (money) {
            if (t.isEmpty()) return asInt(0);
            // With the sign and the grouping removed, '$1,234.50' is parsed as 1234.50. Decimal
            // columns get no such treatment.
            if (t.startsWith(u'$')) t = t.mid(1).trimmed();
            t.remove(u','); // digit grouping
        }
        const auto d = Decimal::fromText(t);
        if (!d) {
            if (money)
                return failure(235, QStringLiteral("Cannot convert a char value to money. The char value has "
                                                   "incorrect syntax."));
            return failure(8114, QStringLiteral("Error converting data type varchar to numeric."));
        }
        return finish(*d);
    }
    default:
        return same();
    }
}

// Only text and wide decimals are converted. Integers, floats and other blobs keep the value they
// have.
Outcome toFloat(sqlite3_value* v) {
    if (const auto d = wideOf(v)) return asReal(d->toDouble());
    if (sqlite3_value_type(v) != SQLITE_TEXT) return same();
    bool ok = false;
    const double d = valueText(v).trimmed().toDouble(&ok);
    if (!ok) return failure(8114, QStringLiteral("Error converting data type varchar to float."));
    return asReal(d);
}

// Reads exactly n digits from p. The caller must know that n bytes are there, and may use out only
// when the answer is true.
bool digitsAt(const unsigned char* p, int n, int& out) {
    out = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        out = out * 10 + (p[i] - '0');
    }
    return true;
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "yyyy-mm-dd hh:mm:ss.fff", as isoDateText writes them.
bool canonicalDate(const unsigned char* p, int n, bool dateOnly) {
    int y, mo, d;
    // The length test has to come first, because the fixed offsets read below rely on it.
    if (n != 10 && n != 19 && n != 23) return false;
    if (dateOnly && n != 10) return false;
    if (p[4] != '-' || p[7] != '-' || !digitsAt(p, 4, y) || !digitsAt(p + 5, 2, mo) || !digitsAt(p + 8, 2, d))
        return false;
    // The month is checked before the day, since daysInMonth needs a real month. With it,
    // 2023-02-29 is refused and 2024-02-29 accepted.
    if (y < 1753 || mo < 1 || mo > 12 || d < 1 || d > QDate(y, mo, 1).daysInMonth()) return false;
    if (n == 10) return true;
    int h, mi, se, ms = 0;
    if (p[10] != ' ' || p[13] != ':' || p[16] != ':' || !digitsAt(p + 11, 2, h) || !digitsAt(p + 14, 2, mi) ||
        !digitsAt(p + 17, 2, se) || h > 23 || mi > 59 || se > 59)
        return false;
    // A fraction of .000 is not canonical: such a time belongs in the 19-character form.
    if (n == 23 && (p[19] != '.' || !digitsAt(p + 20, 3, ms) || ms == 0)) return false;
    // Midnight is written as the date alone, so '2024-03-05 00:00:00' is refused here while
    // '2024-03-05 10:00:00' passes.
    return n == 23 || h || mi || se;
}

QByteArray dateTextOf(const QDateTime& d, bool dateOnly) {
    return (dateOnly ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : isoDateText(d)).toUtf8();
}

// Turns numbers and text into the stored date text. Numbers count days from 1900-01-01 unless they
// look like yyyymmdd. Text already in canonical form takes a short way; the rest goes through
// parseDateText.
Outcome toDate(const ColumnRule& s, sqlite3_value* v) {
    const bool dateOnly = s.kind == 'D';
    const bool small = s.kind == 's';
    auto outOfRange = [&] {
        return failure(242, QStringLiteral("The conversion of a varchar data type to a %1 data type "
                                           "resulted in an out-of-range value.")
                                .arg(typeName(s)));
    };
    // The whole part counts days from 1900-01-01 and the fraction is the time of day, so 1.5 is
    // 1900-01-02 12:00.
    auto fromDays = [&](double days) {
        const QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
        // Checked before multiplying, which keeps the millisecond count well within 64 bits. NaN
        // fails the comparison and is reported as an overflow as well.
        if (!(std::fabs(days) < 3e6)) return overflow(s);
        QDateTime d = base.addMSecs(qint64(std::llround(days * 86400000.0)));
        if (small) {
            const auto m = smallDateTime(d);
            if (!m) return overflow(s);
            d = *m;
        }
        // Year 1753 is also the earliest that canonicalDate accepts, so text made here can be
        // recognised again later.
        if (d.date().year() < 1753 || d.date().year() > 9999) return overflow(s);
        return asText(dateTextOf(d, dateOnly));
    };
    // a smalldatetime holds whole minutes from 1900 to 2079-06-06 23:59
    auto fromDate = [&](QDateTime d) {
        if (small) {
            const auto m = smallDateTime(d);
            if (!m) return outOfRange();
            d = *m;
        }
        return asText(dateTextOf(d, dateOnly));
    };
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const long long n = sqlite3_value_int64(v);
        // 'yyyymmdd' turned into a number by the column's affinity
        if (n >= 17530101 && n <= 99991231) {
            const QDate d(int(n / 10000), int(n / 100 % 100), int(n % 100));
            if (d.isValid()) return fromDate(QDateTime(d, QTime(0, 0)));
        }
        return fromDays(double(n));
    }
    case SQLITE_FLOAT:
        return fromDays(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        if (canonicalDate(p, n, dateOnly)) {
            // Canonical text is final for datetime and date, but a smalldatetime still has to pass
            // through smallDateTime for its narrower range and whole minutes.
            if (!small) return same();
            // Dereferenced without a test, so this relies on parseDateText accepting every text
            // that canonicalDate accepts. A change to either must keep that true.
            const Outcome o = fromDate(*parseDateText(valueText(v), DateOrder::Ymd));
            // Text that comes out byte for byte the same is reported as unchanged, so no rewrite
            // follows.
            return o.k == Outcome::K::Text && o.text == QByteArray(reinterpret_cast<const char*>(p), n) ? same() : o;
        }
        const QString t = valueText(v);
        // Blank text becomes day zero, the same date that the number 0 gives.
        if (t.trimmed().isEmpty()) return asText(QByteArrayLiteral("1900-01-01"));
        // Set by the parser and used only to choose the error: 242 for an impossible date, 241 for
        // text that is no date. A date column reports 241 in both cases.
        bool impossible = false;
        auto d = parseDateText(t, DateOrder::Dmy, &impossible);
        if (!d) {
            QString inner = t.trimmed();
            // the ODBC escape {ts '...'} / {d '...'} written as a value
            static const QRegularExpression odbc(QStringLiteral(R"(^\{\s*(?:ts|d|t)\s*'([^']*)'\s*\}$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
            // Tried only after the plain parse has failed. The text inside the braces is read year
            // first, unlike the day-first reading of ordinary text.
            const auto m = odbc.match(inner);
            if (m.hasMatch()) d = parseDateText(m.captured(1), DateOrder::Ymd, &impossible);
        }
        if (!d) {
            if (impossible && !dateOnly) return outOfRange();
            return failure(241,
                           QStringLiteral("Conversion failed when converting date and/or time from character "
                                          "string."));
        }
        return fromDate(*d);
    }
    default:
        return same();
    }
}

// Limits x columns by bytes and v columns by characters. Text may lose blanks past the size, but
// anything else past it is error 8152.
Outcome toSized(const ColumnRule& s, sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return same();
    if (s.kind == 'x') {
        if (sqlite3_value_bytes(v) <= s.a) return same();
        return failure(8152, QStringLiteral("String or binary data would be truncated."));
    }
    // A blob in a text column is not measured, since its bytes need not be characters.
    if (type == SQLITE_BLOB) return same();
    const auto* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    // A UTF-8 character takes at least one byte, so n bytes hold at most n characters and most of
    // the work can be skipped.
    if (n <= s.a) return same(); // bytes bound characters
    // cut is the byte offset of the first character past the size. With size 3, 'abc' followed by
    // two blanks has five characters, the last non-blank is the third and cut is 3, so 'abc' is
    // stored. 'ab c' has its last non-blank at the fourth and fails.
    int chars = 0, cut = -1, lastNonBlank = 0, charsToLastNonBlank = 0;
    for (int i = 0; i < n; ++i) {
        // Bytes of the form 10xxxxxx continue a character, so skipping them counts characters and
        // keeps cut on a character's first byte.
        if ((p[i] & 0xC0) == 0x80) continue;
        ++chars;
        if (chars == s.a + 1 && cut < 0) cut = i;
        if (p[i] != ' ') {
            lastNonBlank = i + 1;
            charsToLastNonBlank = chars;
        }
    }
    (void)lastNonBlank;
    if (chars <= s.a) return same();
    if (charsToLastNonBlank > s.a)
        return failure(8152, QStringLiteral("String or binary data would be truncated."));
    return asText(QByteArray(reinterpret_cast<const char*>(p), cut)); // only blanks past the size
}

// The one place that maps a rule to its conversion. NULL passes under every rule and is answered
// here, so the conversions need not expect it. storedAsIs must agree with the answers given here.
Outcome convertFor(const ColumnRule& s, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return same();
    switch (s.kind) {
    case 'i':
        return toInteger(s, v);
    case 'b':
        return toBit(v);
    case 'd':
    case 'm':
    case 'n':
        return toExact(s, v);
    case 'f':
        return toFloat(v);
    case 't':
    case 's':
    case 'D':
        return toDate(s, v);
    case 'v':
    case 'x':
        return toSized(s, v);
    default:
        return same();
    }
}

void result(sqlite3_context* ctx, const Outcome& o, sqlite3_value* v) {
    switch (o.k) {
    case Outcome::K::Int:
        return sqlite3_result_int64(ctx, o.i);
    case Outcome::K::Real:
        return sqlite3_result_double(ctx, o.r);
    case Outcome::K::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the
        // Outcome goes away after the call.
        return sqlite3_result_text(ctx, o.text.constData(), int(o.text.size()), SQLITE_TRANSIENT);
    case Outcome::K::Blob:
        return sqlite3_result_blob(ctx, o.text.constData(), int(o.text.size()), SQLITE_TRANSIENT);
    default:
        // Both Same and Error return the original value; this is how tsql_fix leaves an
        // unconvertible value as it is.
        return sqlite3_result_value(ctx, v);
    }
}

// |n| below 10^digits, for 0 <= digits <= 18.
bool fewerDigits(long long n, int digits) {
    // Built at compile time with entries 10^0 to 10^18, so digits must stay within 0 to 18.
    // Callers rule out larger counts first.
    static constexpr auto p10 = [] {
        std::array<unsigned long long, 19> t{};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    // Negates in unsigned arithmetic, because the smallest 64-bit integer has no positive
    // counterpart in the signed type.
    const unsigned long long a =
        n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    return a < p10[size_t(digits)];
}

// True when the value is certainly already in the column's stored form and within its range (what
// convertFor answers with same()), found without building an outcome: the usual row of a write
// (whole numbers, amounts at their scale, texts within their size, dates as stored). Anything
// else is left to convertFor.
bool storedAsIs(const ColumnRule& s, sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return true;
    switch (s.kind) {
    case 'i':
        return type == SQLITE_INTEGER && intInRange(s, sqlite3_value_int64(v));
    case 'b':
        if (type != SQLITE_INTEGER) return false;
        return sqlite3_value_int64(v) == 0 || sqlite3_value_int64(v) == 1;
    case 'd':
    case 'm':
    case 'n': {
        // The money kinds carry no numbers in their rule, so their scale of 4 is supplied here as
        // toExact does.
        const int scale = s.kind == 'd' ? s.b : 4;
        if (type == SQLITE_INTEGER) {
            const long long n = sqlite3_value_int64(v);
            // The whole part of the money limit: 922337203685477 times 10000 still fits in 64
            // bits, and one more would not. The smallmoney line below does the same for 32 bits.
            if (s.kind == 'm') return n >= -922337203685477LL && n <= 922337203685477LL;
            if (s.kind == 'n') return n >= -214748 && n <= 214748;
            // n at the scale within the precision (and within 38 digits, even a zero's one)
            const int precision = s.a > 0 ? s.a : 18;
            if (precision > 37 || scale > precision) return false;
            // A whole number may use only the digits left of the point: decimal(5,2) leaves three,
            // so 999 passes and 1000 goes to convertFor to be refused. With 19 or more such digits
            // every 64-bit integer fits, which also keeps the count within fewerDigits' table.
            return n == 0 || precision - scale >= 19 || fewerDigits(n, precision - scale);
        }
        if (type != SQLITE_FLOAT || scale > 15) return false;
        static const double p10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double x = sqlite3_value_double(v);
        const double m = std::round(x * p10[scale]);
        // The same test as in toExact, turned round. Failing it does not mean the value is wrong,
        // only that convertFor must decide.
        if (!(std::fabs(m) < 9007199254740992.0) || m / p10[scale] != x) return false;
        if (s.kind == 'm') return true; // under 2^53 ten-thousandths
        if (s.kind == 'n') return m >= -2147483648.0 && m <= 2147483647.0;
        const int precision = s.a > 0 ? s.a : 18;
        if (precision > 38 || scale > precision) return false;
        // m already includes the decimals, so it is held against the full precision: 123.45 in
        // decimal(5,2) is 12345, below 10^5. Since m is under 2^53, which has 16 digits, a
        // precision of 16 or more needs no test.
        return m == 0 || precision >= 16 || fewerDigits(static_cast<long long>(m), precision);
    }
    case 'f':
        // Blobs are sent on because one may be a wide decimal that has to become a double.
        return type != SQLITE_TEXT && type != SQLITE_BLOB;
    case 't':
    case 'D':
        return type == SQLITE_TEXT &&
               canonicalDate(sqlite3_value_text(v), sqlite3_value_bytes(v), s.kind == 'D');
    case 'v':
        // a text's bytes as they are (a number is written as text first, as toSized reads it)
        if (type == SQLITE_BLOB) return true;
        // Bytes are an upper bound for characters. Text with more bytes than the size may still
        // fit, and toSized then counts it.
        return sqlite3_value_bytes(v) <= s.a;
    case 'x':
        return sqlite3_value_bytes(v) <= s.a;
    default:
        // smalldatetime lands here on purpose of the rule: canonical text may still hold seconds
        // or lie outside its range, so convertFor has to look.
        return false;
    }
}

// tsql_check(rule, value, rule, value, ...): raises the first error; 1 when a value needs rewriting.
void fnCheck(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    bool rewrite = false;
    // A last argument without a partner is ignored, and a call without arguments answers 0.
    for (int i = 0; i + 1 < argc; i += 2) {
        const ColumnRule rule = parseRule(sqlite3_value_text(argv[i]));
        if (storedAsIs(rule, argv[i + 1])) continue;
        const Outcome o = convertFor(rule, argv[i + 1]);
        if (o.k == Outcome::K::Error) return resultTagged(ctx, o.native, o.message);
        // Goes on after the first value that needs rewriting, because a later pair may still hold
        // an error that must be raised.
        rewrite = rewrite || o.k != Outcome::K::Same;
    }
    sqlite3_result_int(ctx, rewrite ? 1 : 0);
}

// Same without errors: for rewriting rows written before the checks existed.
void fnNeedsFix(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A value that cannot be converted is passed over here, so it neither stops the statement nor
    // marks its row. With no error to look for, the first value that needs its stored form ends
    // the loop.
    for (int i = 0; i + 1 < argc; i += 2) {
        const Outcome o = convertFor(parseRule(sqlite3_value_text(argv[i])), argv[i + 1]);
        if (o.k != Outcome::K::Same && o.k != Outcome::K::Error) return sqlite3_result_int(ctx, 1);
    }
    sqlite3_result_int(ctx, 0);
}

// tsql_fix(rule, value): the value in the column's canonical form; a value that cannot be
// converted stays as it is.
void fnFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Outcome o = convertFor(parseRule(sqlite3_value_text(argv[0])), argv[1]);
    result(ctx, o, argv[1]);
}

// Doubles inner quotes, so the name a"b becomes "a""b" and stays one identifier in the built SQL.
QString ident(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString literal(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) +
           QLatin1Char('\'');
}

// Runs one or several statements. sqlite3_exec stops at the first that fails, and those before it
// have already run. error may be null; the message SQLite allocates is freed here in either case.
bool exec(sqlite3* db, const QString& sql, QString* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    return false;
}

struct Column {
    QString name;
    QString rule;
};

// The checked columns of a table; `rowKey` how the fix finds the row just written: its rowid, or
// the key of a table without one. Views and virtual tables take no triggers (`skip`).
std::vector<Column> checkedColumns(sqlite3* db, const QString& table, bool* skip, QString* rowKey) {
    std::vector<Column> out;
    sqlite3_stmt* st = nullptr;
    *skip = false;
    *rowKey = QStringLiteral("rowid = NEW.rowid");
    const QByteArray kind =
        ("SELECT type, sql FROM sqlite_temp_master WHERE name = " + literal(table) +
         " UNION ALL SELECT type, sql FROM main.sqlite_master WHERE name = " + literal(table))
            .toUtf8();
    bool withoutRowid = false;
    if (sqlite3_prepare_v2(db, kind.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        // Collapsing the whitespace lets the searches below match a definition that was written
        // over several lines.
        const QString definition =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).simplified();
        *skip = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "table") != 0 ||
                definition.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
        withoutRowid = definition.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
    }
    sqlite3_finalize(st);
    if (*skip) return out;
    if (withoutRowid) {
        // Builds one comparison per key column in key order, joined with AND, such as "a" IS
        // NEW."a" AND "b" IS NEW."b".
        QStringList keys;
        const QByteArray pk =
            ("SELECT name FROM pragma_table_info(" + literal(table) + ") WHERE pk > 0 ORDER BY pk").toUtf8();
        if (sqlite3_prepare_v2(db, pk.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                keys << QStringLiteral("%1 IS NEW.%1")
                            .arg(ident(QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))));
        sqlite3_finalize(st);
        *rowKey = keys.join(QStringLiteral(" AND "));
    }
    const QByteArray sql = ("SELECT name, type FROM pragma_table_info(" + literal(table) + ")").toUtf8();
    // A failure here returns no columns, which installChecks treats as a table with nothing to
    // check.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString rule = columnRule(type);
        // Columns whose type has no rule are left out, so the triggers never mention them.
        if (!rule.isEmpty()) out.push_back({name, rule});
    }
    sqlite3_finalize(st);
    return out;
}

} // namespace

// Translates a declared type into the text that parseRule reads, ignoring case. An empty result
// means the column is not checked. The pattern is not anchored at the end, so words after the type
// do not matter.
QString columnRule(const QString& declared) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([a-z_]+(?:\s+varying)?)\s*(?:\(\s*(\d+|max)\s*(?:,\s*(\d+))?\s*\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declared);
    if (!m.hasMatch()) return {};
    const QString base = m.captured(1).toLower().simplified();
    const QString size = m.captured(2).toLower();
    if (base == u"tinyint") return QStringLiteral("i1");
    if (base == u"smallint") return QStringLiteral("i2");
    if (base == u"int") return QStringLiteral("i4");
    if (base == u"bigint") return QStringLiteral("i8");
    if (base == u"bit") return QStringLiteral("b");
    if (base == u"money") return QStringLiteral("m");
    if (base == u"smallmoney") return QStringLiteral("n");
    // A bare decimal becomes d18,0 and decimal(10,2) becomes d10,2. A missing scale converts to 0.
    if (base == u"decimal" || base == u"numeric" || base == u"dec")
        return QStringLiteral("d%1,%2").arg(size.isEmpty() ? 18 : size.toInt()).arg(m.captured(3).toInt());
    if (base == u"float" || base == u"real") return QStringLiteral("f");
    if (base == u"datetime" || base == u"datetime2") return QStringLiteral("t");
    if (base == u"smalldatetime") return QStringLiteral("s");
    if (base == u"date") return QStringLiteral("D");
    // Without a size, char and nchar hold one character. The other types that get this far, and
    // any declared with max, have no limit to enforce.
    if (size.isEmpty() || size == u"max") {
        if (base == u"char" || base == u"nchar") return QStringLiteral("v1");
        return {};
    }
    if (base == u"varchar" || base == u"nvarchar" || base == u"char" || base == u"nchar" ||
        base == u"character varying" || base == u"character")
        return QStringLiteral("v") + size;
    if (base == u"varbinary" || base == u"binary") return QStringLiteral("x") + size;
    return {};
}

// `fn` over rule/value pairs, as one call per group of pairs SQLite takes in one call, their
// answers added up: every group runs, in column order, so the first column's error is the one
// raised, and the sum is 0 only when no value needs its stored form.
static QString checkCalls(sqlite3* db, const char* fn, const QStringList& pairs) {
    // Passing -1 reads the limit without changing it. Each pair takes two arguments, so a limit of
    // 100 allows 50 pairs and 120 pairs make three calls. The minimum of 1 keeps the loop
    // advancing.
    const int perCall = std::max(1, sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, -1) / 2);
    QStringList calls;
    for (qsizetype at = 0; at < pairs.size(); at += perCall)
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(fn), pairs.mid(at, perCall).join(QStringLiteral(", ")));
    // pairs must not be empty, or the expression would have no call in it. Both kinds of caller in
    // installChecks make sure of that first.
    return calls.size() == 1 ? calls.front() : QStringLiteral("(%1) > 0").arg(calls.join(QStringLiteral(" + ")));
}

// Replaces a table's two triggers and, if asked, first brings its stored dates into canonical
// form. Since the old triggers are dropped beforehand, it can be run again on the same table.
bool installChecks(sqlite3* db, const QString& table, bool rewriteStored, QString* error) {
    bool skip = false;
    QString rowKey;
    const std::vector<Column> columns = checkedColumns(db, table, &skip, &rowKey);
    if (skip) return true;
    // Used only to find the older trigger names, in which characters other than letters, digits
    // and underscores were replaced. The current names keep the table's name and rely on ident for
    // quoting.
    const QString base =
        QString(table).replace(QRegularExpression(QStringLiteral("\\W")), QStringLiteral("_"));
    const QString insertName = QStringLiteral("tsql_chk_%1_insert").arg(table);
    const QString updateName = QStringLiteral("tsql_chk_%1_update").arg(table);
    QString sql;
    // the size-only triggers of earlier versions give way to these
    for (const QString& old : {QStringLiteral("size_%1_insert").arg(base),
                               QStringLiteral("size_%1_update").arg(base), insertName, updateName})
        sql += QStringLiteral("DROP TRIGGER IF EXISTS %1;").arg(ident(old));
    // The drops run on their own first, so the UPDATE of stored dates below runs without these
    // triggers. A table that no longer has checked columns loses its old ones as well.
    if (!exec(db, sql, error)) return false;
    if (columns.empty()) return true;
    QStringList args, oldArgs, sets, changedSets;
    for (const Column& c : columns) {
        // args and oldArgs feed the WHEN conditions of the insert and update triggers, while sets
        // and changedSets feed their bodies. All four follow the column order.
        const QString name = ident(c.name);
        args << literal(c.rule) + QStringLiteral(", NEW.") + name;
        // an update checks and rewrites only the columns it changed
        oldArgs << literal(c.rule) +
                       QStringLiteral(", CASE WHEN NEW.%1 IS OLD.%1 THEN NULL ELSE NEW.%1 END").arg(name);
        sets << name + QStringLiteral(" = tsql_fix(") + literal(c.rule) + QStringLiteral(", ") + name +
                    QLatin1Char(')');
        changedSets << QStringLiteral("%1 = CASE WHEN NEW.%1 IS OLD.%1 THEN %1 ELSE tsql_fix(%2, %1) END")
                           .arg(name, literal(c.rule));
    }
    if (rewriteStored) {
        // Only dates change their stored form; amounts and texts stored before read as they did.
        QStringList plain, dateSets;
        for (const Column& c : columns) {
            if (c.rule != u"t" && c.rule != u"s" && c.rule != u"D") continue;
            plain << literal(c.rule) + QStringLiteral(", ") + ident(c.name);
            dateSets << ident(c.name) + QStringLiteral(" = tsql_fix(") + literal(c.rule) +
                            QStringLiteral(", ") + ident(c.name) + QLatin1Char(')');
        }
        // Only rows with a date that needs rewriting are touched. Within such a row tsql_fix runs
        // on every date column, and one that cannot be converted keeps its value.
        if (!plain.isEmpty() && !exec(db,
                                      QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
                                          .arg(ident(table), dateSets.join(QStringLiteral(", ")),
                                               checkCalls(db, "tsql_needsfix", plain)),
                                      error))
            return false;
    }
    // The three parts are given in one arg call, so a percent sign inside a table or column name
    // is not taken for a placeholder.
    const QString fix = QStringLiteral(" BEGIN UPDATE %1 SET %2 WHERE %3; END;")
                            .arg(ident(table), sets.join(QStringLiteral(", ")), rowKey);
    const QString fixChanged = QStringLiteral(" BEGIN UPDATE %1 SET %2 WHERE %3; END;")
                                   .arg(ident(table), changedSets.join(QStringLiteral(", ")), rowKey);
    // The check sits in the WHEN clause, so it runs for each written row and raises its error
    // there, while the UPDATE in the body runs only when the answer is not 0. The insert trigger's
    // UPDATE fires the update trigger in turn, where a value in its stored form answers 0.
    sql = QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3")
              .arg(ident(insertName), ident(table), checkCalls(db, "tsql_check", args)) +
          fix +
          QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3")
              .arg(ident(updateName), ident(table), checkCalls(db, "tsql_check", oldArgs)) +
          fixChanged;
    return exec(db, sql, error);
}

bool installAllChecks(sqlite3* db, bool rewriteStored, QString* error) {
    // a handle opened without the adapter (the schema may be applied on one) gets its functions
    sqlite3_stmt* probe = nullptr;
    // Only prepared, never run: preparing already fails when one of the functions is unknown to
    // this handle.
    if (sqlite3_prepare_v2(db, "SELECT tsql_check(), tsql_fix(1, 2), tsql_needsfix()", -1, &probe, nullptr) !=
            SQLITE_OK &&
        !registerChecks(db)) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(probe);
        return false;
    }
    sqlite3_finalize(probe);
    // The names are collected and the query finalized before installChecks changes the schema that
    // the query reads.
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' AND name <> 'SchemaVersion'",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    // Stops at the first table that fails; the tables before it have already been processed.
    for (const QString& t : tables)
        if (!installChecks(db, t, rewriteStored, error)) return false;
    return true;
}

bool registerChecks(sqlite3* db) {
    // SQLITE_DETERMINISTIC promises that equal arguments give equal answers, so the conversions
    // must not come to depend on the clock or on settings.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_function_v2(db, "tsql_check", -1, flags, nullptr, fnCheck, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
    // ok stands last in the condition, so each function is registered even when an earlier one
    // failed, and the result is true only if all succeeded.
    ok = sqlite3_create_function_v2(db, "tsql_needsfix", -1, flags, nullptr, fnNeedsFix, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         ok;
    ok = sqlite3_create_function_v2(db, "tsql_fix", 2, flags, nullptr, fnFix, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         ok;
    return ok;
}

} // namespace db::tsql
