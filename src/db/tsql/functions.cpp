// Functions, collation and catalogue views that let SQLite answer the server's T-SQL.
#include "db/tsql/datetext.h"
#include "db/tsql/exact.h"
#include "db/tsql/internal.h"
#include "db/tsql/tsql.h"
#include "platform/dates.h"
#include "platform/text.h"

#include <QByteArray>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sqlite3.h>

namespace db::tsql {
namespace {

QString textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_value_double(v), 'g', 15);
    case SQLITE_NULL:
        return QString();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& s) {
    // SQLite hands the message on as a C string: a NUL of a value would cut it there.
    const QByteArray u = QString(s).replace(QChar(0), QLatin1Char(' ')).toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

std::optional<QDateTime> dateOf(sqlite3_value* v, DateOrder order = DateOrder::Dmy) {
    if (isNumeric(v)) // days since 1900-01-01, as the server counts them
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0))
            .addMSecs(qint64(std::llround(sqlite3_value_double(v) * 86400000.0)));
    if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    return parseDateText(textOf(v), order);
}

// ---- collation: the server's Spanish case-insensitive, accent-sensitive order, trailing blanks
// ignored; the weights are the text order's (platform::PesoLetra), which in-memory lists share.
// TSQL_AI leaves accents out.
using Weight = platform::PesoLetra;

Weight weightOf(char32_t c) {
    return platform::PesoDeLetra(c);
}

void weighText(const unsigned char* p, int n, std::vector<Weight>& out) {
    platform::PesaTextoUtf8(reinterpret_cast<const char*>(p), n, out);
}

int compareWeighed(int n1, const void* p1, int n2, const void* p2, bool accents) {
    thread_local std::vector<Weight> wa, wb;
    weighText(static_cast<const unsigned char*>(p1), n1, wa);
    weighText(static_cast<const unsigned char*>(p2), n2, wb);
    const size_t n = std::min(wa.size(), wb.size());
    for (size_t i = 0; i < n; ++i)
        if (wa[i].primary != wb[i].primary) return wa[i].primary < wb[i].primary ? -1 : 1;
    if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
    if (accents)
        for (size_t i = 0; i < n; ++i)
            if (wa[i].secondary != wb[i].secondary) return wa[i].secondary < wb[i].secondary ? -1 : 1;
    return 0;
}

int collateText(int n1, const void* p1, int n2, const void* p2, bool accents) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    while (n1 > 0 && a[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && b[n2 - 1] == ' ')
        --n2;
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        unsigned ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80) return compareWeighed(n1, a, n2, b, accents); // not ASCII from here on
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (n1 == n2) return 0;
    // the shorter comes first, unless the longer goes on with what is not ASCII (a combining
    // mark makes the last letter another one)
    const unsigned char* rest = n1 > n2 ? a : b;
    for (int i = n; i < std::max(n1, n2); ++i)
        if (rest[i] & 0x80) return compareWeighed(n1, a, n2, b, accents);
    return n1 < n2 ? -1 : 1;
}

// Two letters in the collation's order: [a-z] in a LIKE pattern holds ñ and the accented vowels.
int compareLetters(char32_t a, char32_t b) {
    const Weight x = weightOf(a), y = weightOf(b);
    if (x.primary != y.primary) return x.primary < y.primary ? -1 : 1;
    return x.secondary == y.secondary ? 0 : x.secondary < y.secondary ? -1 : 1;
}

int collate(void*, int n1, const void* p1, int n2, const void* p2) {
    return collateText(n1, p1, n2, p2, true);
}

int collateNoAccents(void*, int n1, const void* p1, int n2, const void* p2) {
    return collateText(n1, p1, n2, p2, false);
}

// ---- LIKE as T-SQL: case-insensitive, %, _, [abc], [a-z], [^...], ESCAPE
struct LikeElement {
    int length = 1;
    bool matches = false;
};

// ASCII text already folded, read as the matcher reads a QString.
struct AsciiText {
    const char* p = nullptr;
    int n = 0;
    int size() const { return n; }
    QChar operator[](int i) const { return QChar(char16_t(uchar(p[i]))); }
    int indexOf(char16_t c, int from) const {
        const void* hit = from < n ? std::memchr(p + from, int(c), size_t(n - from)) : nullptr;
        return hit ? int(static_cast<const char*>(hit) - p) : -1;
    }
};

template <typename P>
LikeElement likeElement(const P& p, int i, QChar c, QChar escape) {
    if (!escape.isNull() && p[i] == escape && i + 1 < p.size()) return {2, p[i + 1] == c};
    if (p[i] == u'_') return {1, true};
    if (p[i] == u'[') {
        const int close = int(p.indexOf(u']', i + 2));
        if (close > 0) {
            int k = i + 1;
            bool negate = false;
            if (p[k] == u'^' && k + 1 < close) {
                negate = true;
                ++k;
            }
            bool hit = false;
            for (; k < close; ++k) {
                if (k + 2 < close && p[k + 1] == u'-') {
                    hit = hit || (compareLetters(p[k].unicode(), c.unicode()) <= 0 &&
                                  compareLetters(c.unicode(), p[k + 2].unicode()) <= 0);
                    k += 2;
                } else {
                    hit = hit || c == p[k];
                }
            }
            return {close - i + 1, hit != negate};
        }
    }
    return {1, p[i] == c};
}

template <typename P, typename S>
bool likeMatch(const P& p, const S& s, QChar escape) {
    int i = 0, j = 0, starP = -1, starS = -1;
    while (j < int(s.size())) {
        if (i < int(p.size()) && p[i] == u'%' && !(p[i] == escape)) {
            starP = ++i;
            starS = j;
            continue;
        }
        if (i < int(p.size())) {
            const LikeElement el = likeElement(p, i, s[j], escape);
            if (el.matches) {
                i += el.length;
                ++j;
                continue;
            }
        }
        if (starP < 0) return false;
        i = starP;
        j = ++starS;
    }
    while (i < int(p.size()) && p[i] == u'%')
        ++i;
    return i == int(p.size());
}

// A pattern made ready once per statement (the grid's search compares every row with it).
struct LikePattern {
    QByteArray raw, rawEscape; // as the statement gives them, to tell a changed argument
    QString folded;            // case-folded, for any text
    QChar escape;
    bool ascii = false; // all ASCII: an ASCII value is matched byte by byte, folded as it goes
    QByteArray bytes;   // the folded pattern when ASCII
    bool contains = false; // "%text%" without wildcards inside: a plain search for `literal`
    QByteArray literal;
};

QByteArray rawOf(sqlite3_value* v) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

bool isAscii(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (uchar(p[i]) & 0x80) return false;
    return true;
}

void foldAscii(const char* p, int n, std::string& out) {
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        out[size_t(i)] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }
}

LikePattern compileLike(sqlite3_value* pattern, sqlite3_value* escape) {
    LikePattern lp;
    lp.raw = rawOf(pattern);
    lp.folded = textOf(pattern).toCaseFolded();
    if (escape) {
        lp.rawEscape = rawOf(escape);
        lp.escape = textOf(escape).toCaseFolded()[0];
    }
    // Numbers read as text keep the general path (their text is Qt's, not SQLite's).
    lp.ascii = sqlite3_value_type(pattern) == SQLITE_TEXT && isAscii(lp.raw.constData(), int(lp.raw.size()));
    if (!lp.ascii) return lp;
    lp.bytes = lp.folded.toLatin1();
    const QByteArray& b = lp.bytes;
    const bool escapeUsed =
        !lp.escape.isNull() && lp.escape.unicode() < 0x80 && b.contains(char(lp.escape.unicode()));
    qsizetype from = 0, to = b.size();
    while (from < to && b[from] == '%')
        ++from;
    while (to > from && b[to - 1] == '%')
        --to;
    const QByteArray inner = b.mid(from, to - from);
    lp.contains = !escapeUsed && from > 0 && to < b.size() && !inner.contains('%') && !inner.contains('_') &&
                  !inner.contains('[');
    if (lp.contains) lp.literal = inner;
    if (b == "%") lp.contains = true; // any text
    return lp;
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    if (argc == 3 && textOf(argv[2]).size() != 1)
        return resultError(ctx, QStringLiteral("ESCAPE expression must be a single character"));
    // The pattern is compiled once and kept while the statement gives the same one.
    auto* kept = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    const char* rawPattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int rawBytes = sqlite3_value_bytes(argv[0]);
    auto same = [](const QByteArray& a, sqlite3_value* v) {
        const int n = sqlite3_value_bytes(v);
        return a.size() == n && std::memcmp(a.constData(), sqlite3_value_text(v), size_t(n)) == 0;
    };
    std::optional<LikePattern> local;
    if (!kept || kept->raw.size() != rawBytes || std::memcmp(kept->raw.constData(), rawPattern, size_t(rawBytes)) != 0 ||
        (argc == 3 && !same(kept->rawEscape, argv[2])) || (argc == 2 && !kept->escape.isNull())) {
        local = compileLike(argv[0], argc == 3 ? argv[2] : nullptr);
        sqlite3_set_auxdata(ctx, 0, new LikePattern(*local), [](void* p) { delete static_cast<LikePattern*>(p); });
        kept = &*local;
    }
    const LikePattern& lp = *kept;
    if (lp.ascii && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const char* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        int n = sqlite3_value_bytes(argv[1]);
        if (isAscii(v, n)) {
            thread_local std::string value;
            foldAscii(v, n, value);
            if (lp.contains) // trailing blanks can only take matches away from a search inside
                return sqlite3_result_int(
                    ctx, std::string_view(value).find(std::string_view(lp.literal.constData(), size_t(lp.literal.size()))) !=
                                 std::string_view::npos);
            const AsciiText pattern{lp.bytes.constData(), int(lp.bytes.size())};
            bool hit = likeMatch(pattern, AsciiText{value.data(), n}, lp.escape);
            if (!hit && n > 0 && value[size_t(n) - 1] == ' ') { // trailing blanks of the value do not count
                while (n > 0 && value[size_t(n) - 1] == ' ')
                    --n;
                hit = likeMatch(pattern, AsciiText{value.data(), n}, lp.escape);
            }
            return sqlite3_result_int(ctx, hit ? 1 : 0);
        }
    }
    const QString value = textOf(argv[1]).toCaseFolded();
    bool hit = likeMatch(lp.folded, value, lp.escape);
    if (!hit && value.endsWith(u' ')) { // trailing blanks of the value do not count
        QString trimmed = value;
        while (trimmed.endsWith(u' '))
            trimmed.chop(1);
        hit = likeMatch(lp.folded, trimmed, lp.escape);
    }
    sqlite3_result_int(ctx, hit ? 1 : 0);
}

// ---- text
QString rtrimmed(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, rtrimmed(textOf(argv[0])).size());
}

// A second argument of 2 (the translation's, for a Unicode text) counts two bytes a character.
void fnDataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (t == SQLITE_INTEGER) return sqlite3_result_int(ctx, 4);
    if (t == SQLITE_FLOAT) return sqlite3_result_int(ctx, 8);
    if (t == SQLITE_BLOB) return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    const qsizetype bytes = argc == 2 ? sqlite3_value_int(argv[1]) : 1;
    sqlite3_result_int64(ctx, textOf(argv[0]).size() * bytes);
}

void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QString find = textOf(argv[0]);
    const QString in = textOf(argv[1]);
    qsizetype start = argc == 3 ? std::max<qsizetype>(1, sqlite3_value_int64(argv[2])) : 1;
    if (find.isEmpty()) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, in.indexOf(find, start - 1, Qt::CaseInsensitive) + 1);
}

void fnReplace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    const QString find = textOf(argv[1]);
    if (!find.isEmpty()) s.replace(find, textOf(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, s);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toUpper());
}

// FN_SOLO_FECHA: the moment at midnight, in the stored form of dates.
void fnSoloFecha(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    const auto d = dateOf(argv[0], DateOrder::Ymd);
    if (!d) return sqlite3_result_null(ctx);
    resultText(ctx, isoDateText(QDateTime(d->date(), QTime(0, 0))));
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toLower());
}

// LEFT and RIGHT: a negative length is an error, as on the server.
void leftOrRight(sqlite3_context* ctx, sqlite3_value** argv, bool left) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const long long n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return resultError(ctx, QStringLiteral("Invalid length parameter passed to the %1 function.")
                                    .arg(left ? QStringLiteral("left") : QStringLiteral("right")));
    const QString t = textOf(argv[0]);
    resultText(ctx, left ? t.left(n) : t.right(n));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    leftOrRight(ctx, argv, true);
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    leftOrRight(ctx, argv, false);
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv) || sqlite3_value_int64(argv[0]) < 0) return sqlite3_result_null(ctx);
    resultText(ctx, QString(qsizetype(std::min<long long>(sqlite3_value_int64(argv[0]), 8000)), u' '));
}

void fnReplicate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv) || sqlite3_value_int64(argv[1]) < 0) return sqlite3_result_null(ctx);
    resultText(ctx,
               textOf(argv[0]).repeated(qsizetype(std::min<long long>(sqlite3_value_int64(argv[1]), 8000))));
}

double roundHalfAway(double v, int places) {
    const double p = std::pow(10.0, places);
    const double x = v * p;
    // the tiny nudge keeps 2.675 (stored just below) rounding up as the decimal value does
    return std::round(x + (x >= 0 ? 1e-9 : -1e-9)) / p;
}

// STR(number [, length [, decimals]]): right-aligned; stars when it does not fit.
void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const int length = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 10;
    const int decimals = argc > 2 ? std::clamp(int(sqlite3_value_int64(argv[2])), 0, 16) : 0;
    if (length <= 0 || length > 8000) return sqlite3_result_null(ctx);
    QString s = QString::number(roundHalfAway(sqlite3_value_double(argv[0]), decimals), 'f', decimals);
    if (s.size() > length) s = QString(length, u'*');
    resultText(ctx, s.rightJustified(length, u' '));
}

void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNumeric(argv[0])) return sqlite3_result_int(ctx, 1);
    bool ok = false;
    const QString s = textOf(argv[0]).trimmed();
    s.toDouble(&ok);
    sqlite3_result_int(ctx, ok && !s.isEmpty() ? 1 : 0);
}

// ---- numbers
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const int places = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 0;
    const bool truncate = argc > 2 && sqlite3_value_int64(argv[2]) != 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (const auto w = wideOf(argv[0])) {
        // digits past `places` dropped, the first of them rounding half away from zero
        if (places >= w->scale) return resultDecimal(ctx, *w);
        __int128 m = w->mantissa;
        for (int k = w->scale; k > places && m != 0; --k) {
            const int last = int(m % 10);
            m /= 10;
            if (!truncate && k == places + 1 && (last >= 5 || last <= -5)) m += w->mantissa < 0 ? -1 : 1;
        }
        if (places >= 0) return resultDecimal(ctx, Decimal{m, places});
        const auto up = Decimal{m, 0}.rescaled(-places); // back to the units
        if (!up)
            return resultTagged(ctx, 8115,
                                QStringLiteral("Arithmetic overflow error converting expression to data type numeric."));
        return resultDecimal(ctx, Decimal{up->mantissa, 0});
    }
    const double v = sqlite3_value_double(argv[0]);
    // on the decimal the value stands for: ROUND(2.675, 2) is 2.68 as on the server
    if (const auto d = Decimal::fromDouble(v); d && places >= 0 && places <= 30) {
        if (places >= d->scale) {
            if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
                return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
            return sqlite3_result_double(ctx, v);
        }
        Decimal r = *d;
        if (truncate) {
            while (r.scale > places) {
                r.mantissa /= 10;
                --r.scale;
            }
        } else if (const auto rounded = d->rescaled(places)) {
            r = *rounded;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
            return sqlite3_result_int64(ctx, static_cast<long long>(r.whole()));
        return sqlite3_result_double(ctx, r.toDouble());
    }
    const double p = std::pow(10.0, places);
    const double r = truncate ? std::trunc(v * p) / p : roundHalfAway(v, places);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, static_cast<long long>(r));
    sqlite3_result_double(ctx, r);
}

void resultWhole(sqlite3_context* ctx, double r) {
    if (std::fabs(r) < 9e18)
        sqlite3_result_int64(ctx, static_cast<long long>(r));
    else
        sqlite3_result_double(ctx, r);
}

// ABS as SQLite's own, and exact for a wide value (SQLite's would make a REAL of it).
void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (const auto w = wideOf(argv[0])) return resultDecimal(ctx, Decimal{w->mantissa < 0 ? -w->mantissa : w->mantissa, w->scale});
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
        const long long v = sqlite3_value_int64(argv[0]);
        if (v == INT64_MIN)
            return resultTagged(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data "
                                                          "type bigint."));
        return sqlite3_result_int64(ctx, v < 0 ? -v : v);
    }
    default:
        return sqlite3_result_double(ctx, std::fabs(sqlite3_value_double(argv[0])));
    }
}

// FLOOR / CEILING of a wide value: its whole part, one further down or up when it had decimals.
bool wholeOfWide(sqlite3_context* ctx, sqlite3_value* v, bool up) {
    const auto w = wideOf(v);
    if (!w) return false;
    __int128 whole = w->whole();
    const bool fraction = Decimal{whole, 0}.compare(*w) != 0;
    if (fraction && up && w->mantissa > 0) ++whole;
    if (fraction && !up && w->mantissa < 0) --whole;
    if (whole >= INT64_MIN && whole <= INT64_MAX)
        sqlite3_result_int64(ctx, static_cast<long long>(whole));
    else
        resultDecimal(ctx, Decimal{whole, 0});
    return true;
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    if (wholeOfWide(ctx, argv[0], false)) return;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    resultWhole(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void fnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    if (wholeOfWide(ctx, argv[0], true)) return;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    resultWhole(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

// ---- dates
enum class Part {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Unknown
};

Part partOf(const QString& text) {
    const QString p = text.trimmed().toLower();
    if (p == u"year" || p == u"yy" || p == u"yyyy") return Part::Year;
    if (p == u"quarter" || p == u"qq" || p == u"q") return Part::Quarter;
    if (p == u"month" || p == u"mm" || p == u"m") return Part::Month;
    if (p == u"dayofyear" || p == u"dy" || p == u"y") return Part::DayOfYear;
    if (p == u"day" || p == u"dd" || p == u"d") return Part::Day;
    if (p == u"week" || p == u"wk" || p == u"ww") return Part::Week;
    if (p == u"weekday" || p == u"dw" || p == u"w") return Part::Weekday;
    if (p == u"hour" || p == u"hh") return Part::Hour;
    if (p == u"minute" || p == u"mi" || p == u"n") return Part::Minute;
    if (p == u"second" || p == u"ss" || p == u"s") return Part::Second;
    if (p == u"millisecond" || p == u"ms") return Part::Millisecond;
    return Part::Unknown;
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    QDateTime now = platform::Now();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    resultText(ctx, isoDateText(now));
}

void fnGetUtcDate(sqlite3_context* ctx, int, sqlite3_value**) {
    QDateTime now = platform::Now().toUTC();
    resultText(ctx, isoDateText(QDateTime(
                        now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))));
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) return sqlite3_result_null(ctx);
    const auto d = dateOf(argv[2]);
    if (!d)
        return resultTagged(
            ctx, 241,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    const long long n = sqlite3_value_int64(argv[1]);
    QDateTime r;
    switch (partOf(textOf(argv[0]))) {
    case Part::Year:
        r = d->addYears(int(n));
        break;
    case Part::Quarter:
        r = d->addMonths(int(n * 3));
        break;
    case Part::Month:
        r = d->addMonths(int(n));
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        r = d->addDays(n);
        break;
    case Part::Week:
        r = d->addDays(n * 7);
        break;
    case Part::Hour:
        r = d->addSecs(n * 3600);
        break;
    case Part::Minute:
        r = d->addSecs(n * 60);
        break;
    case Part::Second:
        r = d->addSecs(n);
        break;
    case Part::Millisecond:
        r = d->addMSecs(n);
        break;
    case Part::Unknown:
        return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for dateadd."));
    }
    resultText(ctx, isoDateText(r));
}

// Sunday-based week count since a fixed Sunday, as the server counts week boundaries.
long long weekNumber(const QDate& d) {
    return (QDate(1899, 12, 31).daysTo(d) - (QDate(1899, 12, 31).daysTo(d) % 7 + 7) % 7) / 7;
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) return sqlite3_result_null(ctx);
    const auto a = dateOf(argv[1]);
    const auto b = dateOf(argv[2]);
    if (!a || !b)
        return resultTagged(
            ctx, 241,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    const long long days = a->date().daysTo(b->date());
    const QTime ta = a->time(), tb = b->time();
    long long r = 0;
    switch (partOf(textOf(argv[0]))) {
    case Part::Year:
        r = b->date().year() - a->date().year();
        break;
    case Part::Quarter:
        r = (b->date().year() - a->date().year()) * 4 + (b->date().month() - 1) / 3 -
            (a->date().month() - 1) / 3;
        break;
    case Part::Month:
        r = (b->date().year() - a->date().year()) * 12 + b->date().month() - a->date().month();
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
        r = days;
        break;
    case Part::Week:
        r = weekNumber(b->date()) - weekNumber(a->date());
        break;
    case Part::Hour:
        r = days * 24 + tb.hour() - ta.hour();
        break;
    case Part::Minute:
        r = (days * 24 + tb.hour() - ta.hour()) * 60 + tb.minute() - ta.minute();
        break;
    case Part::Second:
        r = ((days * 24 + tb.hour() - ta.hour()) * 60 + tb.minute() - ta.minute()) * 60 + tb.second() -
            ta.second();
        break;
    case Part::Millisecond:
        r = a->msecsTo(*b);
        break;
    case Part::Unknown:
        return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for datediff."));
    }
    sqlite3_result_int64(ctx, r);
}

std::optional<long long> datePart(Part part, const QDateTime& d) {
    const QDate day = d.date();
    switch (part) {
    case Part::Year:
        return day.year();
    case Part::Quarter:
        return (day.month() - 1) / 3 + 1;
    case Part::Month:
        return day.month();
    case Part::DayOfYear:
        return day.dayOfYear();
    case Part::Day:
        return day.day();
    case Part::Week:
        return weekNumber(day) - weekNumber(QDate(day.year(), 1, 1)) + 1;
    case Part::Weekday:
        return day.dayOfWeek() % 7 + 1; // Sunday = 1
    case Part::Hour:
        return d.time().hour();
    case Part::Minute:
        return d.time().minute();
    case Part::Second:
        return d.time().second();
    case Part::Millisecond:
        return d.time().msec();
    case Part::Unknown:
        break;
    }
    return std::nullopt;
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const auto d = dateOf(argv[1]);
    if (!d)
        return resultTagged(
            ctx, 241,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    const auto r = datePart(partOf(textOf(argv[0])), *d);
    if (!r) return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for datepart."));
    sqlite3_result_int64(ctx, *r);
}

void fnDateName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const auto d = dateOf(argv[1]);
    if (!d)
        return resultTagged(
            ctx, 241,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    const Part part = partOf(textOf(argv[0]));
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    static const char* days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
    if (part == Part::Month) return resultText(ctx, QString::fromLatin1(months[d->date().month() - 1]));
    if (part == Part::Weekday) return resultText(ctx, QString::fromLatin1(days[d->date().dayOfWeek() - 1]));
    const auto r = datePart(part, *d);
    if (!r) return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for datename."));
    resultText(ctx, QString::number(*r));
}

template <Part P> void fnPartOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    const auto d = dateOf(argv[0]);
    if (!d)
        return resultTagged(
            ctx, 241,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    sqlite3_result_int64(ctx, *datePart(P, *d));
}

void fnIsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_TEXT && dateOf(argv[0]) ? 1 : 0);
}

// A date's parts, as CONVERT writes them in a style.
struct DateParts {
    int y = 1900, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
};

bool twoDigits(const char* p, int& out) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
    out = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

// The stored form of a date, "yyyy-mm-dd[( |T)hh:mm[:ss[.fff]]]", read without building a date
// object (the road of every date a large read converts).
bool storedDateParts(const char* p, int n, DateParts& out) {
    while (n > 0 && p[n - 1] == ' ')
        --n;
    int c1, c2;
    if (n < 10 || p[4] != '-' || p[7] != '-' || !twoDigits(p, c1) || !twoDigits(p + 2, c2) ||
        !twoDigits(p + 5, out.mo) || !twoDigits(p + 8, out.d))
        return false;
    out.y = c1 * 100 + c2;
    out.h = out.mi = out.s = out.ms = 0;
    if (n > 10) {
        if ((p[10] != ' ' && p[10] != 'T') || n < 16 || p[13] != ':' || !twoDigits(p + 11, out.h) ||
            !twoDigits(p + 14, out.mi))
            return false;
        if (n > 16) {
            if (n < 19 || p[16] != ':' || !twoDigits(p + 17, out.s)) return false;
            if (n > 19) {
                if (p[19] != '.' || n == 20) return false;
                int scale = 100;
                for (int i = 20; i < n; ++i) {
                    if (p[i] < '0' || p[i] > '9') return false;
                    if (scale) out.ms += (p[i] - '0') * scale;
                    scale /= 10;
                }
            }
        }
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (out.mo < 1 || out.mo > 12 || out.d < 1 || out.h > 23 || out.mi > 59 || out.s > 59) return false;
    if (out.d > days[out.mo - 1]) return false;
    // only 29 February asks whether the year is a leap year
    return out.mo != 2 || out.d != 29 || (out.y % 4 == 0 && out.y % 100 != 0) || out.y % 400 == 0;
}

// storedDateParts' answer for a stored "yyyy-mm-dd" (the common date without a time), without
// building the parts.
bool storedDay(const char* p) {
    auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
    if (p[4] != '-' || p[7] != '-' || !digit(p[0]) || !digit(p[1]) || !digit(p[2]) || !digit(p[3]) ||
        !digit(p[5]) || !digit(p[6]) || !digit(p[8]) || !digit(p[9]))
        return false;
    const int mo = (p[5] - '0') * 10 + (p[6] - '0');
    const int d = (p[8] - '0') * 10 + (p[9] - '0');
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1]) return false;
    if (mo != 2 || d != 29) return true;
    const int y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

DateParts partsOf(const QDateTime& d) {
    return {d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
            d.time().second(), d.time().msec()};
}

// Writes a date's text piece by piece into a small buffer (no formatting library: this runs once
// per row of a large read).
struct DateWriter {
    char buf[48];
    int n = 0;
    void digits(int v, int width) {
        for (int k = width - 1; k >= 0; --k, v /= 10)
            buf[n + k] = char('0' + v % 10);
        n += width;
    }
    void spaced2(int v) { // right-aligned in two places, blank-filled
        buf[n++] = v < 10 ? ' ' : char('0' + v / 10);
        buf[n++] = char('0' + v % 10);
    }
    void text(const char* t) {
        while (*t)
            buf[n++] = *t++;
    }
    void ch(char c) { buf[n++] = c; }
};

// SQL Server's text of a date in a style (us_english month names) into `w`; false for a style it
// does not know for dates.
bool formatStyle(const DateParts& p, int style, DateWriter& w) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* mon = months[std::clamp(p.mo, 1, 12) - 1];
    const int h12 = p.h % 12 == 0 ? 12 : p.h % 12;
    const char* ampm = p.h < 12 ? "AM" : "PM";
    const bool shortYear = style >= 1 && style <= 14 && style != 9 && style != 13;
    const int y = shortYear ? p.y % 100 : p.y;
    const int yw = shortYear ? 2 : 4;
    auto ymd = [&](char sep) { w.digits(y, yw), w.ch(sep), w.digits(p.mo, 2), w.ch(sep), w.digits(p.d, 2); };
    auto dmy = [&](char sep) { w.digits(p.d, 2), w.ch(sep), w.digits(p.mo, 2), w.ch(sep), w.digits(y, yw); };
    auto mdy = [&](char sep) { w.digits(p.mo, 2), w.ch(sep), w.digits(p.d, 2), w.ch(sep), w.digits(y, yw); };
    auto hms = [&] { w.digits(p.h, 2), w.ch(':'), w.digits(p.mi, 2), w.ch(':'), w.digits(p.s, 2); };
    auto iso = [&](char sep) { w.digits(p.y, 4), w.ch('-'), w.digits(p.mo, 2), w.ch('-'), w.digits(p.d, 2), w.ch(sep), hms(); };
    auto monDayYear = [&] { w.text(mon), w.ch(' '), w.spaced2(p.d), w.ch(' '), w.digits(p.y, 4), w.ch(' '), w.spaced2(h12); };
    switch (style) {
    case 0:
    case 100: // Mar  5 2026  7:08AM
        monDayYear(), w.ch(':'), w.digits(p.mi, 2), w.text(ampm);
        return true;
    case 1:
    case 101:
        return mdy('/'), true;
    case 2:
    case 102:
        return ymd('.'), true;
    case 3:
    case 103:
        return dmy('/'), true;
    case 4:
    case 104:
        return dmy('.'), true;
    case 5:
    case 105:
        return dmy('-'), true;
    case 6:
    case 106: // 05 Mar 2026
        w.digits(p.d, 2), w.ch(' '), w.text(mon), w.ch(' '), w.digits(y, yw);
        return true;
    case 7:
    case 107: // Mar 05, 2026
        w.text(mon), w.ch(' '), w.digits(p.d, 2), w.text(", "), w.digits(y, yw);
        return true;
    case 8:
    case 24:
    case 108:
        return hms(), true;
    case 9:
    case 109: // Mar  5 2026  7:08:09:123AM
        monDayYear(), w.ch(':'), w.digits(p.mi, 2), w.ch(':'), w.digits(p.s, 2), w.ch(':'), w.digits(p.ms, 3), w.text(ampm);
        return true;
    case 10:
    case 110:
        return mdy('-'), true;
    case 11:
    case 111:
        return ymd('/'), true;
    case 12:
    case 112:
        w.digits(y, yw), w.digits(p.mo, 2), w.digits(p.d, 2);
        return true;
    case 13:
    case 113: // 05 Mar 2026 07:08:09:123
        w.digits(p.d, 2), w.ch(' '), w.text(mon), w.ch(' '), w.digits(p.y, 4), w.ch(' '), hms(), w.ch(':'), w.digits(p.ms, 3);
        return true;
    case 14:
    case 114:
        hms(), w.ch(':'), w.digits(p.ms, 3);
        return true;
    case 20:
    case 120:
        return iso(' '), true;
    case 21:
    case 25:
    case 121:
        iso(' '), w.ch('.'), w.digits(p.ms, 3);
        return true;
    case 22: // 03/05/26  7:08:09 AM
        w.digits(p.mo, 2), w.ch('/'), w.digits(p.d, 2), w.ch('/'), w.digits(p.y % 100, 2), w.ch(' '), w.spaced2(h12),
            w.ch(':'), w.digits(p.mi, 2), w.ch(':'), w.digits(p.s, 2), w.ch(' '), w.text(ampm);
        return true;
    case 23:
        w.digits(p.y, 4), w.ch('-'), w.digits(p.mo, 2), w.ch('-'), w.digits(p.d, 2);
        return true;
    case 126:
    case 127: // milliseconds only when there are some, as the server writes a datetime
        iso('T');
        if (p.ms) w.ch('.'), w.digits(p.ms, 3);
        return true;
    default:
        return false;
    }
}

DateOrder orderOfStyle(int style) {
    switch (style) {
    case 1:
    case 101:
    case 10:
    case 110:
        return DateOrder::Mdy;
    default:
        return DateOrder::Dmy;
    }
}

QString numberText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        // no type told how many decimals: the shortest text that reads back as the same value
        // (1234567.89, never 1234567.8899999999)
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    return textOf(v);
}

// The target type of CONVERT/CAST, read once per statement (its text is a constant).
struct ConvertTarget {
    QString base;       // upper case, without its size
    QStringList params; // "10", "2", "MAX"
    bool text = false;
    int length = 30; // text: -1 without limit
    bool fixed = false;
    // exact numbers: worked out once per statement, not per row
    bool decimal = false;
    bool money = false;
    int precision = 18;
    int scale = 0;
};

ConvertTarget parseTarget(const QString& typeText) {
    ConvertTarget t;
    const QString type = typeText.toUpper().remove(u' ');
    t.base = type.section(u'(', 0, 0);
    const QString params = type.section(u'(', 1).chopped(type.contains(u'(') ? 1 : 0);
    t.params = params.split(u',', Qt::SkipEmptyParts);
    const QString& b = t.base;
    t.text = b == u"VARCHAR" || b == u"NVARCHAR" || b == u"CHAR" || b == u"NCHAR" || b == u"TEXT" ||
             b == u"NTEXT" || b == u"SYSNAME" || b == u"UNIQUEIDENTIFIER";
    if (t.text) {
        bool ok = false;
        t.length = t.params.value(0).toInt(&ok);
        if (!ok) t.length = t.params.value(0) == u"MAX" || b.endsWith(u"TEXT") ? -1 : 30;
        t.fixed = (b == u"CHAR" || b == u"NCHAR") && t.length > 0;
    }
    t.money = b == u"MONEY" || b == u"SMALLMONEY";
    t.decimal = t.money || b == u"DECIMAL" || b == u"NUMERIC";
    t.precision = t.money ? (b == u"MONEY" ? 19 : 10) : (t.params.size() > 0 ? t.params[0].toInt() : 18);
    t.scale = t.money ? 4 : (t.params.size() > 1 ? t.params[1].toInt() : 0);
    return t;
}

const ConvertTarget& targetOf(sqlite3_context* ctx, sqlite3_value* typeArg, std::optional<ConvertTarget>& local) {
    if (auto* kept = static_cast<ConvertTarget*>(sqlite3_get_auxdata(ctx, 0))) return *kept;
    local = parseTarget(textOf(typeArg));
    sqlite3_set_auxdata(ctx, 0, new ConvertTarget(*local), [](void* p) { delete static_cast<ConvertTarget*>(p); });
    return *local;
}

// The day, month and year styles of a date stored as "yyyy-mm-dd...": its digits moved into
// place, the same text formatStyle writes from the parts (the grid converts every row this way).
bool storedDigitsStyle(const char* p, int style, DateWriter& w) {
    const bool shortYear = style < 100 && style != 23;
    const char* y = shortYear ? p + 2 : p;
    const int yn = shortYear ? 2 : 4;
    const char* mo = p + 5;
    const char* d = p + 8;
    char* o = w.buf;
    auto three = [&](const char* a, int an, char sep, const char* b, const char* c, int cn) {
        std::memcpy(o, a, size_t(an));
        o[an] = sep;
        o[an + 1] = b[0];
        o[an + 2] = b[1];
        o[an + 3] = sep;
        std::memcpy(o + an + 4, c, size_t(cn));
        w.n = an + 4 + cn;
    };
    switch (style) {
    case 1:
    case 101:
        return three(mo, 2, '/', d, y, yn), true;
    case 2:
    case 102:
        return three(y, yn, '.', mo, d, 2), true;
    case 3:
    case 103:
        return three(d, 2, '/', mo, y, yn), true;
    case 4:
    case 104:
        return three(d, 2, '.', mo, y, yn), true;
    case 5:
    case 105:
        return three(d, 2, '-', mo, y, yn), true;
    case 10:
    case 110:
        return three(mo, 2, '-', d, y, yn), true;
    case 11:
    case 111:
        return three(y, yn, '/', mo, d, 2), true;
    case 12:
    case 112:
        std::memcpy(o, y, size_t(yn));
        std::memcpy(o + yn, mo, 2);
        std::memcpy(o + yn + 2, d, 2);
        w.n = yn + 4;
        return true;
    case 23:
        return three(y, 4, '-', mo, d, 2), true;
    default:
        return false;
    }
}

void resultUtf8(sqlite3_context* ctx, const QByteArray& u) {
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// CONVERT(type, value [, style]) and CAST(value AS type).
void fnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[1];
    const int valueType = sqlite3_value_type(v);
    if (valueType == SQLITE_NULL) return sqlite3_result_null(ctx);
    // The grid's read of every row: a stored date to text in a day, month and year style.
    if (argc == 3 && valueType == SQLITE_TEXT && sqlite3_value_type(argv[2]) == SQLITE_INTEGER)
        if (const auto* kept = static_cast<const ConvertTarget*>(sqlite3_get_auxdata(ctx, 0));
            kept && kept->text && !kept->fixed) {
            const char* stored = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            DateParts parts;
            DateWriter w;
            if ((n == 10 ? storedDay(stored) : storedDateParts(stored, n, parts)) &&
                storedDigitsStyle(stored, int(sqlite3_value_int64(argv[2])), w)) {
                w.buf[kept->length >= 0 ? std::min(w.n, kept->length) : w.n] = 0;
                return sqlite3_result_text(ctx, w.buf, -1, SQLITE_TRANSIENT);
            }
        }
    std::optional<ConvertTarget> local;
    const ConvertTarget& target = targetOf(ctx, argv[0], local);
    // The grid's search converts every row's column to text: a text that fits goes as it is, an
    // ASCII one is cut by bytes, a whole number is written as SQLite writes it (as Qt would).
    if (argc == 2 && target.text && !target.fixed) {
        if (valueType == SQLITE_TEXT) {
            const int n = sqlite3_value_bytes(v);
            if (target.length < 0 || n <= target.length) return sqlite3_result_value(ctx, v);
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            if (isAscii(p, target.length))
                return sqlite3_result_text(ctx, p, target.length, SQLITE_TRANSIENT);
        } else if (valueType == SQLITE_INTEGER) {
            char digits[24];
            const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(sqlite3_value_int64(v)));
            return sqlite3_result_text(ctx, digits, target.length >= 0 ? std::min(n, target.length) : n,
                                       SQLITE_TRANSIENT);
        }
    }
    const bool hasStyle = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    const int style = hasStyle ? int(sqlite3_value_int64(argv[2])) : -1;
    const QString& base = target.base;
    if (target.text) {
        if (hasStyle && valueType == SQLITE_TEXT) {
            DateParts parts;
            const char* stored = reinterpret_cast<const char*>(sqlite3_value_text(v));
            bool isDate = storedDateParts(stored, sqlite3_value_bytes(v), parts);
            const bool digitsStored = isDate;
            if (!isDate)
                if (const auto d = dateOf(v)) {
                    parts = partsOf(*d);
                    isDate = true;
                }
            if (isDate) {
                DateWriter w;
                if (!(digitsStored && storedDigitsStyle(stored, style, w)) && !formatStyle(parts, style, w)) {
                    w.n = 0;
                    formatStyle(parts, 100, w);
                }
                // ASCII: bytes are characters
                int n = target.length >= 0 ? std::min(w.n, target.length) : w.n;
                if (target.fixed && n < target.length) {
                    QByteArray padded(w.buf, n);
                    padded.append(QByteArray(target.length - n, ' '));
                    return resultUtf8(ctx, padded);
                }
                // handed with its terminator, so reading the result back needs no second copy
                w.buf[n] = 0;
                return sqlite3_result_text(ctx, w.buf, -1, SQLITE_TRANSIENT);
            }
        }
        QString s;
        if (argc > 3 && sqlite3_value_type(argv[3]) == SQLITE_TEXT && *sqlite3_value_text(argv[3]) == 'd') {
            // a decimal as text keeps its type's scale: 5.00 of a decimal(18,2)
            std::optional<Decimal> d = wideOf(v);
            if (!d && valueType == SQLITE_INTEGER) d = Decimal::fromInt(sqlite3_value_int64(v));
            if (!d && valueType == SQLITE_FLOAT) d = Decimal::fromDouble(sqlite3_value_double(v));
            const int scale = std::atoi(reinterpret_cast<const char*>(sqlite3_value_text(argv[3])) + 1);
            if (d && scale >= 0 && scale <= 38 && d->scale <= scale) d = d->rescaled(scale);
            if (d) s = d->toText();
        } else if (argc > 3 && sqlite3_value_type(argv[3]) == SQLITE_TEXT) {
            // money as text: two decimals (style 0), digits grouped by commas (1), four decimals (2)
            std::optional<Decimal> d = wideOf(v);
            if (!d && valueType == SQLITE_INTEGER) d = Decimal::fromInt(sqlite3_value_int64(v));
            if (!d && valueType == SQLITE_FLOAT) d = Decimal::fromDouble(sqlite3_value_double(v));
            if (d) d = d->rescaled(style == 2 ? 4 : 2);
            if (d) {
                s = d->toText();
                if (style == 1) {
                    const int point = int(s.indexOf(u'.'));
                    const int first = s.startsWith(u'-') ? 1 : 0;
                    for (int at = point - 3; at > first; at -= 3)
                        s.insert(at, u',');
                }
            }
        }
        if (s.isNull()) s = isNumeric(v) ? numberText(v) : textOf(v);
        if (target.length >= 0 && s.size() > target.length) s.truncate(target.length);
        if (target.fixed) s = s.leftJustified(target.length, u' ');
        return resultText(ctx, s);
    }
    if (target.decimal) { // the grid's amounts, every row
        const bool money = target.money;
        std::optional<Decimal> d;
        if (sqlite3_value_type(v) == SQLITE_INTEGER)
            d = Decimal::fromInt(sqlite3_value_int64(v));
        else if (sqlite3_value_type(v) == SQLITE_FLOAT)
            d = Decimal::fromDouble(sqlite3_value_double(v));
        else if (const auto w = wideOf(v))
            d = w;
        else {
            QString s = textOf(v).trimmed();
            if (money) {
                if (s.startsWith(u'$')) s = s.mid(1).trimmed();
                s.remove(u',');
                if (s.isEmpty()) s = QStringLiteral("0");
            }
            d = Decimal::fromText(s);
            if (!d) {
                if (money)
                    return resultTagged(ctx, 235,
                                        QStringLiteral("Cannot convert a char value to money. The char value "
                                                       "has incorrect syntax."));
                return resultTagged(ctx, 8114,
                                    QStringLiteral("Error converting data type varchar to numeric."));
            }
        }
        const int precision = target.precision;
        const int scale = target.scale;
        const auto r = d ? d->rescaled(scale) : std::nullopt;
        // money and smallmoney hold what their 8 and 4 bytes hold at 4 places, as a column of them does
        const __int128 moneyMax = target.base == u"MONEY" ? __int128(INT64_MAX) : __int128(INT32_MAX);
        const bool moneyRange = !money || !r || (r->mantissa <= moneyMax && r->mantissa >= -moneyMax - 1);
        if (!r || !moneyRange || (r->mantissa != 0 && r->digits() > precision))
            return resultTagged(ctx, 8115,
                                QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                                    .arg(sqlite3_value_type(v) == SQLITE_TEXT   ? QStringLiteral("varchar")
                                         : sqlite3_value_type(v) == SQLITE_BLOB ? QStringLiteral("numeric")
                                                                                : QStringLiteral("expression"),
                                         money ? base.toLower() : QStringLiteral("numeric")));
        if (scale == 0 && r->mantissa >= INT64_MIN && r->mantissa <= INT64_MAX)
            return sqlite3_result_int64(ctx, static_cast<long long>(r->mantissa));
        return resultDecimal(ctx, *r);
    }
    if (base == u"INT" || base == u"BIGINT" || base == u"SMALLINT" || base == u"TINYINT" || base == u"BIT") {
        const QString typeName = base.toLower();
        long long r = 0;
        auto overflow = [&] {
            resultTagged(ctx, 8115,
                         QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                             .arg(typeName));
        };
        if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            r = sqlite3_value_int64(v);
        } else if (const auto w = wideOf(v)) {
            const __int128 whole = w->whole(); // truncated, as the server converts
            if (whole < INT64_MIN || whole > INT64_MAX) return overflow();
            r = static_cast<long long>(whole);
        } else if (sqlite3_value_type(v) == SQLITE_FLOAT) {
            const double d = std::trunc(sqlite3_value_double(v));
            if (!(std::fabs(d) < 9.2e18)) return overflow();
            r = static_cast<long long>(d);
        } else {
            const QString s = textOf(v).trimmed();
            bool ok = s.isEmpty();
            if (!s.isEmpty()) r = s.toLongLong(&ok);
            if (!ok && base == u"BIT" &&
                (s.compare(u"true", Qt::CaseInsensitive) == 0 ||
                 s.compare(u"false", Qt::CaseInsensitive) == 0)) {
                r = s.compare(u"true", Qt::CaseInsensitive) == 0;
                ok = true;
            }
            if (!ok)
                return resultTagged(
                    ctx, 245,
                    QStringLiteral(
                        "Conversion failed when converting the varchar value '%1' to data type %2.")
                        .arg(s.left(100), typeName));
        }
        if (base == u"BIT") r = r != 0;
        const bool inRange = base == u"INT"        ? r >= INT32_MIN && r <= INT32_MAX
                             : base == u"SMALLINT" ? r >= -32768 && r <= 32767
                             : base == u"TINYINT"  ? r >= 0 && r <= 255
                                                   : true;
        if (!inRange) return overflow();
        return sqlite3_result_int64(ctx, r);
    }
    if (base == u"FLOAT" || base == u"REAL") {
        if (isNumeric(v)) return sqlite3_result_double(ctx, sqlite3_value_double(v));
        bool ok = false;
        const double x = textOf(v).trimmed().toDouble(&ok);
        if (!ok)
            return resultTagged(ctx, 8114, QStringLiteral("Error converting data type varchar to float."));
        return sqlite3_result_double(ctx, x);
    }
    if (base == u"DATETIME" || base == u"SMALLDATETIME" || base == u"DATE" || base == u"DATETIME2" ||
        base == u"TIME") {
        auto d = dateOf(v, orderOfStyle(style));
        if (!d)
            return resultTagged(
                ctx, 241,
                QStringLiteral("Conversion failed when converting date and/or time from character string."));
        if (base == u"SMALLDATETIME") {
            d = smallDateTime(*d);
            if (!d)
                return resultTagged(ctx, 242,
                                    QStringLiteral("The conversion of a varchar data type to a smalldatetime "
                                                   "data type resulted in an out-of-range value."));
        }
        if (base == u"DATE") d->setTime(QTime(0, 0));
        if (base == u"TIME") return resultText(ctx, d->toString(QStringLiteral("HH:mm:ss")));
        return resultText(ctx, isoDateText(*d));
    }
    sqlite3_result_value(ctx, v);
}

// ---- catalogue
QString bareObjectName(QString name) {
    name.remove(u'[').remove(u']');
    const int dot = int(name.lastIndexOf(u'.'));
    return (dot >= 0 ? name.mid(dot + 1) : name).trimmed();
}

int objectIdOf(const QString& name) {
    unsigned h = 2166136261u;
    for (char c : name.toLower().toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return int(h & 0x3fffffff) + 1;
}

void fnObjId(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, objectIdOf(textOf(argv[0])));
}

struct Object {
    QString name;
    QString type;
};

std::vector<Object> objects(sqlite3* db) {
    std::vector<Object> out;
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT name, type FROM main.sqlite_master WHERE type IN ('table','view') "
                      "UNION ALL SELECT name, type FROM temp.sqlite_master WHERE type IN ('table','view')";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
    sqlite3_finalize(st);
    return out;
}

void fnObjectId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(1, argv)) return sqlite3_result_null(ctx);
    const QString name = bareObjectName(textOf(argv[0]));
    const QString want = argc > 1 ? textOf(argv[1]).trimmed().toUpper() : QString();
    for (const Object& o : objects(sqlite3_context_db_handle(ctx))) {
        if (o.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        const bool typeOk =
            want.isEmpty() || (want == u"U" && o.type == u"table") || (want == u"V" && o.type == u"view");
        if (typeOk) return sqlite3_result_int(ctx, objectIdOf(o.name));
    }
    sqlite3_result_null(ctx);
}

void fnObjectProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const long long id = sqlite3_value_int64(argv[0]);
    const QString prop = textOf(argv[1]).trimmed().toUpper();
    for (const Object& o : objects(sqlite3_context_db_handle(ctx))) {
        if (objectIdOf(o.name) != id) continue;
        if (prop == u"ISVIEW") return sqlite3_result_int(ctx, o.type == u"view");
        if (prop == u"ISUSERTABLE" || prop == u"ISTABLE") return sqlite3_result_int(ctx, o.type == u"table");
        if (prop == u"ISPROCEDURE" || prop == u"ISSCALARFUNCTION" || prop == u"ISTRIGGER")
            return sqlite3_result_int(ctx, 0);
        break;
    }
    sqlite3_result_null(ctx);
}

// ---- connection state through the hooks
struct State {
    ConnectionHooks hooks;
};

void fnTranCount(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* s = static_cast<State*>(sqlite3_user_data(ctx));
    if (s->hooks.tranCount) return sqlite3_result_int(ctx, s->hooks.tranCount());
    sqlite3_result_int(ctx, sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)) ? 0 : 1);
}

void fnRowCount(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* s = static_cast<State*>(sqlite3_user_data(ctx));
    if (s->hooks.rowCount) return sqlite3_result_int64(ctx, s->hooks.rowCount());
    sqlite3_result_int64(ctx, sqlite3_changes(sqlite3_context_db_handle(ctx)));
}

void fnIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* s = static_cast<State*>(sqlite3_user_data(ctx));
    if (s->hooks.identity) return sqlite3_result_int64(ctx, s->hooks.identity());
    sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

const char* kCatalogue[] = {
    "CREATE TEMP VIEW IF NOT EXISTS tsql_objects AS "
    "SELECT name, type FROM main.sqlite_master WHERE type IN ('table','view') AND substr(name, 1, 7) <> "
    "'sqlite_' "
    "UNION ALL SELECT name, type FROM temp.sqlite_master WHERE type IN ('table','view') "
    "AND substr(name, 1, 5) <> 'tsql_' AND name NOT IN ('sysobjects', 'sys_objects', 'sys_views', "
    "'sys_tables', "
    "'information_schema_columns', 'information_schema_tables')",
    "CREATE TEMP VIEW IF NOT EXISTS sysobjects AS SELECT name COLLATE TSQL AS name, tsql_objid(name) AS id, "
    "CASE type WHEN 'view' THEN 'V' ELSE 'U' END AS xtype, CASE type WHEN 'view' THEN 'V' ELSE 'U' END AS "
    "type, "
    "0 AS parent_obj, 1 AS uid FROM tsql_objects",
    "CREATE TEMP VIEW IF NOT EXISTS sys_objects AS SELECT name COLLATE TSQL AS name, tsql_objid(name) AS "
    "object_id, "
    "CASE type WHEN 'view' THEN 'V ' ELSE 'U ' END AS type, "
    "CASE type WHEN 'view' THEN 'VIEW' ELSE 'USER_TABLE' END AS type_desc, 1 AS schema_id FROM tsql_objects",
    "CREATE TEMP VIEW IF NOT EXISTS sys_views AS SELECT name COLLATE TSQL AS name, tsql_objid(name) AS "
    "object_id, "
    "1 AS schema_id FROM tsql_objects WHERE type = 'view'",
    "CREATE TEMP VIEW IF NOT EXISTS sys_tables AS SELECT name COLLATE TSQL AS name, tsql_objid(name) AS "
    "object_id, "
    "1 AS schema_id FROM tsql_objects WHERE type = 'table'",
    "CREATE TEMP VIEW IF NOT EXISTS information_schema_tables AS SELECT 'main' AS TABLE_CATALOG, 'dbo' AS "
    "TABLE_SCHEMA, name COLLATE TSQL AS TABLE_NAME, CASE type WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END "
    "AS "
    "TABLE_TYPE FROM tsql_objects",
    "CREATE TEMP VIEW IF NOT EXISTS information_schema_columns AS SELECT 'main' AS TABLE_CATALOG, 'dbo' AS "
    "TABLE_SCHEMA, o.name COLLATE TSQL AS TABLE_NAME, p.name COLLATE TSQL AS COLUMN_NAME, p.cid + 1 AS "
    "ORDINAL_POSITION, p.dflt_value AS COLUMN_DEFAULT, CASE WHEN p.\"notnull\" THEN 'NO' ELSE 'YES' END AS "
    "IS_NULLABLE, lower(p.type) AS DATA_TYPE FROM tsql_objects o, pragma_table_info(o.name) p",
};

} // namespace

bool registerCollations(sqlite3* db) {
    return sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collate, nullptr) == SQLITE_OK &&
           sqlite3_create_collation_v2(db, "TSQL_AI", SQLITE_UTF8, nullptr, collateNoAccents, nullptr) == SQLITE_OK;
}

bool registerOn(sqlite3* db, const ConnectionHooks& hooks) {
    bool ok = registerCollations(db);
    auto add = [&](const char* name, int args, Fn fn, bool deterministic = true, void* data = nullptr,
                   void (*destroy)(void*) = nullptr) {
        const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
        ok = sqlite3_create_function_v2(db, name, args, flags, data, fn, nullptr, nullptr, destroy) ==
                 SQLITE_OK &&
             ok;
    };
    ok = registerArithmetic(db) && registerChecks(db) && ok;
    add("like", 2, fnLike);
    add("like", 3, fnLike);
    add("len", 1, fnLen);
    add("datalength", 1, fnDataLength);
    add("datalength", 2, fnDataLength);
    add("charindex", 2, fnCharIndex);
    add("charindex", 3, fnCharIndex);
    add("replace", 3, fnReplace);
    add("upper", 1, fnUpper);
    add("lower", 1, fnLower);
    add("tsql_left", 2, fnLeft);
    add("tsql_right", 2, fnRight);
    add("space", 1, fnSpace);
    add("replicate", 2, fnReplicate);
    for (int n = 1; n <= 3; ++n)
        add("str", n, fnStr);
    add("isnumeric", 1, fnIsNumeric);
    add("isdate", 1, fnIsDate);
    add("fn_solo_fecha", 1, fnSoloFecha);
    add("round", 1, fnRound);
    add("round", 2, fnRound);
    add("round", 3, fnRound);
    add("abs", 1, fnAbs);
    add("floor", 1, fnFloor);
    add("ceiling", 1, fnCeiling);
    add("ceil", 1, fnCeiling);
    add("tsql_getdate", 0, fnGetDate, false);
    add("tsql_getutcdate", 0, fnGetUtcDate, false);
    add("dateadd", 3, fnDateAdd);
    add("datediff", 3, fnDateDiff);
    add("datepart", 2, fnDatePart);
    add("datename", 2, fnDateName);
    add("year", 1, fnPartOf<Part::Year>);
    add("month", 1, fnPartOf<Part::Month>);
    add("day", 1, fnPartOf<Part::Day>);
    add("tsql_convert", 2, fnConvert);
    add("tsql_convert", 3, fnConvert);
    add("tsql_convert", 4, fnConvert); // the value's own type last: money shown as text
    add("tsql_objid", 1, fnObjId);
    add("object_id", 1, fnObjectId, false);
    add("object_id", 2, fnObjectId, false);
    add("objectproperty", 2, fnObjectProperty, false);
    auto* state = new State{hooks};
    add("tsql_trancount", 0, fnTranCount, false, state, [](void* p) { delete static_cast<State*>(p); });
    add("tsql_rowcount", 0, fnRowCount, false, state);
    add("tsql_identity", 0, fnIdentity, false, state);
    for (const char* sql : kCatalogue)
        ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    return ok;
}

} // namespace db::tsql
