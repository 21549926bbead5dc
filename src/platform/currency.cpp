#include "platform/currency.h"
#include "platform/errors.h"
#include "platform/regional.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

// Rounds a/b half-to-even (b > 0); past 64 bits, the overflow error.
int64_t divRoundEven(__int128 a, __int128 b) {
    bool neg = a < 0;
    if (neg) a = -a;
    __int128 q = a / b, r = a % b;
    __int128 twice = r * 2;
    if (twice > b || (twice == b && (q & 1))) ++q;
    if (neg) q = -q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("Currency"));
    return static_cast<int64_t>(q);
}

[[noreturn]] void desbordeAmplio() {
    throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("Currency"));
}

std::optional<Currency> parseWith(const QString& text, QChar dec, QChar group) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        i = 1;
    }
    __int128 intPart = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, inFrac = false, roundUp = false, exactHalf = false, pastHalf = false;
    int extraPos = 0;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        if (c.isDigit()) {
            anyDigit = true;
            int d = c.digitValue();
            if (!inFrac) {
                intPart = intPart * 10 + d;
                if (intPart > (__int128)std::numeric_limits<int64_t>::max()) return std::nullopt;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else {
                // Digits beyond the fourth decide half-to-even rounding.
                if (extraPos == 0) {
                    roundUp = d > 5;
                    exactHalf = d == 5;
                } else if (d != 0) {
                    pastHalf = true;
                }
                ++extraPos;
            }
        } else if (c == dec && !inFrac) {
            inFrac = true;
        } else if (c == group && !inFrac && group != QChar()) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = intPart * Currency::kScale + frac;
    if (roundUp || (exactHalf && (pastHalf || (raw & 1)))) ++raw;
    if (raw > (__int128)std::numeric_limits<int64_t>::max()) return std::nullopt;
    return Currency::fromRaw(static_cast<int64_t>(neg ? -raw : raw));
}

} // namespace

void Currency::desborde() {
    throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("Currency"));
}

Currency Currency::fromDouble(double value) {
    double scaled = value * kScale;
    // Past 2^53 the product above is no longer exact: the double's own decimal decides.
    if (!(std::fabs(scaled) < 9007199254740992.0)) return fromStoredReal(value);
    double r = std::nearbyint(scaled); // default rounding mode is to-nearest-even
    // Guard against representation error right at a half (e.g. 1.00005 * 10000).
    double diff = scaled - std::floor(scaled);
    if (std::fabs(diff - 0.5) < 1e-7) {
        double fl = std::floor(scaled);
        r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
    }
    // 2^63 itself is past the range; a NaN is no amount either.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) desborde();
    return fromRaw(static_cast<int64_t>(r));
}

Currency Currency::fromStoredReal(double stored) {
    // The range is checked on the decimal: 922337203685477.58 has no REAL of its own.
    if (!std::isfinite(stored) || std::fabs(stored) >= 1e15) desborde();
    // Below 1e10 the scaled double rounds to the decimal's own ten-thousandths.
    if (std::fabs(stored) < 1e10) return fromDouble(stored);
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, stored, std::chars_format::fixed);
    if (r.ec != std::errc()) desborde();
    const char* p = buf;
    const bool neg = *p == '-';
    if (neg) ++p;
    __int128 raw = 0;
    for (; p < r.ptr && *p != '.'; ++p)
        raw = raw * 10 + (*p - '0');
    if (p < r.ptr) ++p;
    int decimals = 0;
    for (; p < r.ptr && decimals < 4; ++p, ++decimals)
        raw = raw * 10 + (*p - '0');
    for (; decimals < 4; ++decimals)
        raw *= 10;
    // Digits past the fourth: half-to-even on the text, as parse rounds.
    if (p < r.ptr) {
        const bool half = *p == '5';
        bool beyond = false;
        for (const char* q = p + 1; q < r.ptr; ++q)
            beyond = beyond || *q != '0';
        if (*p > '5' || (half && (beyond || (raw & 1)))) ++raw;
    }
    if (raw > (__int128)std::numeric_limits<int64_t>::max()) desborde();
    return fromRaw(static_cast<int64_t>(neg ? -raw : raw));
}

double Currency::toDouble() const {
    // Both operands exact, one rounding: already the nearest double.
    if (m_raw > -9007199254740992LL && m_raw < 9007199254740992LL) return double(m_raw) / kScale;
    // from_chars reads as strtod does, whatever the process's locale.
    const QByteArray t = toSqlString().toLatin1();
    double d = 0;
    std::from_chars(t.constData(), t.constData() + t.size(), d);
    return d;
}

std::optional<Currency> Currency::parse(const QString& text) {
    const auto& rs = RegionalSettings::current();
    return parseWith(text, rs.decimalSeparator, rs.thousandsSeparator);
}

std::optional<Currency> Currency::parseInvariant(const QString& text) {
    return parseWith(text, u'.', QChar());
}

namespace {

// The unit of the last decimal kept, in ten-thousandths.
int64_t unidadDe(int decimals) {
    int64_t unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    return unit;
}

// The magnitude rounded half-to-even to a multiple of `unit`: unsigned, so the amounts at the
// limit round to a figure past it without wrapping (a text may show it; an amount may not hold it).
uint64_t magnitudRedondeada(uint64_t a, int64_t unit) {
    const uint64_t u = uint64_t(unit);
    uint64_t q = a / u;
    const uint64_t r = a % u;
    if (2 * r > u || (2 * r == u && (q & 1))) ++q;
    return q * u;
}

} // namespace

Currency Currency::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const uint64_t a = m_raw < 0 ? 0 - uint64_t(m_raw) : uint64_t(m_raw);
    const uint64_t m = magnitudRedondeada(a, unidadDe(decimals));
    // Past the limit the runtime's overflow error, never a figure of the other sign.
    if (m_raw < 0 ? m > uint64_t(INT64_MAX) + 1 : m > uint64_t(INT64_MAX)) desborde();
    return fromRaw(m_raw < 0 ? int64_t(0 - m) : int64_t(m));
}

QString Currency::toSqlString() const {
    // Unsigned, so the smallest amount has a magnitude too.
    const uint64_t a = m_raw < 0 ? 0 - uint64_t(m_raw) : uint64_t(m_raw);
    QString s = QString::number(a / kScale);
    const uint64_t f = a % kScale;
    if (f) {
        QString fs = QString::number(f).rightJustified(4, u'0');
        while (fs.endsWith(u'0'))
            fs.chop(1);
        s += u'.' + fs;
    }
    return m_raw < 0 ? u'-' + s : s;
}

QString Currency::toString(int decimals, bool grouping) const {
    const auto& rs = RegionalSettings::current();
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    // Rounded on the magnitude: an amount at the limit is shown, never raises.
    const uint64_t a =
        magnitudRedondeada(m_raw < 0 ? 0 - uint64_t(m_raw) : uint64_t(m_raw), unidadDe(decimals));
    // Written from the end into one buffer: lists format thousands of amounts.
    char16_t buf[48];
    int pos = 48;
    if (decimals > 0) {
        static constexpr uint64_t kCorte[] = {10000, 1000, 100, 10, 1};
        uint64_t f = a % kScale / kCorte[decimals];
        for (int i = 0; i < decimals; ++i, f /= 10)
            buf[--pos] = char16_t(u'0' + f % 10);
        buf[--pos] = rs.decimalSeparator.unicode();
    }
    uint64_t entero = a / kScale;
    for (int n = 0; n == 0 || entero > 0; ++n, entero /= 10) {
        if (grouping && n > 0 && n % 3 == 0) buf[--pos] = rs.thousandsSeparator.unicode();
        buf[--pos] = char16_t(u'0' + entero % 10);
    }
    if (m_raw < 0 && a != 0) buf[--pos] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + pos), 48 - pos);
}

Currency operator*(Currency a, Currency b) {
    return Currency::fromRaw(divRoundEven((__int128)a.m_raw * b.m_raw, Currency::kScale));
}

Currency operator/(Currency a, Currency b) {
    if (b.m_raw == 0) throw std::domain_error("division by zero");
    __int128 num = (__int128)a.m_raw * Currency::kScale;
    __int128 den = b.m_raw;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return Currency::fromRaw(divRoundEven(num, den));
}

Currency Proporcion(Currency a, Currency b, Currency c) {
    return Proporcion(a, b, c, 4);
}

Currency Proporcion(Currency a, Currency b, Currency c, int decimales) {
    return SumaProporciones(c).suma(a, b).redondeada(decimales);
}

SumaProporciones::SumaProporciones(Currency divisor) {
    if (divisor.isZero()) throw std::domain_error("division by zero");
    m_divisor = divisor.raw();
}

SumaProporciones& SumaProporciones::suma(Currency a, Currency b) {
    // Ten-thousandths times ten-thousandths over the divisor's ten-thousandths: ten-thousandths.
    const __int128 producto = static_cast<__int128>(a.raw()) * b.raw();
    if (__builtin_add_overflow(m_numerador, producto, &m_numerador)) desbordeAmplio();
    return *this;
}

SumaProporciones& SumaProporciones::suma(Currency importe) {
    const __int128 v = static_cast<__int128>(importe.raw()) * m_divisor;
    if (__builtin_add_overflow(m_numerador, v, &m_numerador)) desbordeAmplio();
    return *this;
}

Currency SumaProporciones::redondeada(int decimales) const {
    decimales = std::clamp(decimales, 0, 4);
    __int128 n = m_numerador, d = m_divisor;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const int64_t unidad = unidadDe(decimales);
    // One division by the divisor times the unit: the exact figure meets one rounding only.
    const int64_t unidades = divRoundEven(n, d * unidad);
    int64_t r;
    if (__builtin_mul_overflow(unidades, unidad, &r)) desbordeAmplio();
    return Currency::fromRaw(r);
}

} // namespace platform
