#include "db/tsql/exact.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>

namespace db::tsql {
namespace {

constexpr int kMaxDigits = 38;

struct Powers {
    __int128 p[kMaxDigits + 1];
    Powers() {
        p[0] = 1;
        for (int i = 1; i <= kMaxDigits; ++i)
            p[i] = p[i - 1] * 10;
    }
};

const Powers& powers() {
    static const Powers table;
    return table;
}

__int128 pow10i(int n) {
    return powers().p[n];
}

const __int128 kLimit = pow10i(kMaxDigits); // |mantissa| < 10^38, as decimal(38)

double pow10d(int n) {
    static const double table[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return table[n];
}

__int128 abs128(__int128 v) {
    return v < 0 ? -v : v;
}

} // namespace

std::optional<Decimal> Decimal::fromDouble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    if (d == 0) return Decimal{};
    // The fewest decimals whose value has this double as its nearest: the decimal it was written as.
    for (int k = 0; k <= 15; ++k) {
        const double m = d * pow10d(k);
        if (std::fabs(m) >= 9007199254740992.0) break;
        const double r = std::round(m);
        if (r / pow10d(k) == d) return Decimal{static_cast<__int128>(r), k};
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17e", d);
    // d.ddddddddddddddddde±x
    const char* p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    __int128 m = 0;
    int fracDigits = 0;
    bool afterPoint = false;
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        m = m * 10 + (*p - '0');
        if (afterPoint) ++fracDigits;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    int scale = fracDigits - exponent;
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    if (scale < 0) {
        if (-scale + 18 > kMaxDigits) return std::nullopt;
        m *= pow10i(-scale);
        scale = 0;
    }
    if (scale > kMaxDigits) return std::nullopt;
    return Decimal{negative ? -m : m, scale};
}

std::optional<Decimal> Decimal::fromDouble(double d, int scale) {
    // Well below 2^53 the rounding of d * 10^k lands on the decimal's own digits, so every k at
    // which d is the nearest double of a k-decimal value gives that same value.
    if (scale > 0 && scale <= 15 && std::isfinite(d)) {
        const double m = d * pow10d(scale);
        if (std::fabs(m) < 1125899906842624.0) { // 2^50
            const double r = std::round(m);
            if (r / pow10d(scale) == d) return Decimal{static_cast<__int128>(r), scale};
        }
    }
    return fromDouble(d);
}

std::optional<Decimal> Decimal::fromText(QStringView s) {
    s = s.trimmed();
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    __int128 m = 0;
    int digits = 0, scale = 0;
    bool any = false, point = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        any = true;
        if (m == 0 && c == u'0' && !point) continue; // leading zeros
        if (digits >= kMaxDigits) {
            if (!point) return std::nullopt;
            continue; // decimals past the precision are dropped
        }
        m = m * 10 + (c.unicode() - '0');
        if (m != 0) ++digits;
        if (point) ++scale;
    }
    if (!any) return std::nullopt;
    return Decimal{negative ? -m : m, scale};
}

double Decimal::toDouble() const {
    const __int128 a = abs128(mantissa);
    if (a < (__int128(1) << 53) && scale <= 22) {
        const double m = static_cast<double>(mantissa);
        return scale == 0 ? m : m / pow10d(scale);
    }
    return std::strtod(toText().toLatin1().constData(), nullptr);
}

QString Decimal::toText() const {
    __int128 a = abs128(mantissa);
    char buf[64];
    int p = 63;
    buf[p] = 0;
    int produced = 0;
    do {
        buf[--p] = char('0' + int(a % 10));
        a /= 10;
        ++produced;
        if (produced == scale) buf[--p] = '.';
    } while (a != 0 || produced < scale);
    if (produced == scale) buf[--p] = '0';
    if (buf[p] == '.') buf[--p] = '0';
    if (mantissa < 0) buf[--p] = '-';
    return QString::fromLatin1(buf + p);
}

int Decimal::digits() const {
    const __int128 a = abs128(mantissa);
    const Powers& t = powers();
    int d = 1;
    while (d <= kMaxDigits && a >= t.p[d])
        ++d;
    return d;
}

std::optional<Decimal> Decimal::rescaled(int places) const {
    if (places == scale) return *this;
    if (places > scale) {
        if (places - scale + digits() > kMaxDigits) return std::nullopt;
        return Decimal{mantissa * pow10i(places - scale), places};
    }
    if (scale - places > kMaxDigits) return Decimal{0, places};
    const __int128 f = pow10i(scale - places);
    __int128 q = mantissa / f;
    const __int128 r = abs128(mantissa % f);
    if (r * 2 >= f) q += mantissa < 0 ? -1 : 1;
    return Decimal{q, places};
}

__int128 Decimal::whole() const {
    return mantissa / pow10i(scale);
}

int Decimal::compare(const Decimal& o) const {
    const int s = std::max(scale, o.scale);
    const auto a = rescaled(s), b = o.rescaled(s);
    if (!a || !b) {
        const double x = toDouble(), y = o.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a->mantissa < b->mantissa ? -1 : (a->mantissa > b->mantissa ? 1 : 0);
}

std::optional<Decimal> add(const Decimal& a, const Decimal& b, bool subtract) {
    const int s = std::max(a.scale, b.scale);
    const auto x = a.rescaled(s), y = b.rescaled(s);
    if (!x || !y) return std::nullopt;
    // Two 38-digit mantissas can pass 128 bits: the wrapped sum would pass the range check.
    __int128 r;
    if (subtract ? __builtin_sub_overflow(x->mantissa, y->mantissa, &r)
                 : __builtin_add_overflow(x->mantissa, y->mantissa, &r))
        return std::nullopt;
    if (abs128(r) >= kLimit) return std::nullopt;
    return Decimal{r, s};
}

std::optional<Decimal> multiply(const Decimal& a, const Decimal& b) {
    if (a.digits() + b.digits() > kMaxDigits) {
        // Drop decimals past what the result can hold, as the server cuts the scale.
        int da = a.digits(), db = b.digits();
        Decimal x = a, y = b;
        while (da + db > kMaxDigits && (x.scale > 0 || y.scale > 0)) {
            if (x.scale >= y.scale && x.scale > 0) {
                x = *x.rescaled(x.scale - 1);
                da = x.digits();
            } else {
                y = *y.rescaled(y.scale - 1);
                db = y.digits();
            }
        }
        if (da + db > kMaxDigits) return std::nullopt;
        return multiply(x, y);
    }
    const int s = a.scale + b.scale;
    Decimal r{a.mantissa * b.mantissa, s};
    if (s > kMaxDigits) return r.rescaled(kMaxDigits);
    return r;
}

namespace {

// Magnitudes past 128 bits, for the products and quotients whose rounded result fits 38 digits
// while the exact one in between does not.
struct U256 {
    uint64_t l[4] = {0, 0, 0, 0}; // least significant first

    static U256 of(unsigned __int128 v) {
        U256 r;
        r.l[0] = uint64_t(v);
        r.l[1] = uint64_t(v >> 64);
        return r;
    }
    bool fits128() const { return l[2] == 0 && l[3] == 0; }
    unsigned __int128 low128() const { return (static_cast<unsigned __int128>(l[1]) << 64) | l[0]; }
    bool zero() const { return !(l[0] | l[1] | l[2] | l[3]); }

    // *= m; false when the product passes 256 bits
    bool mulSmall(uint64_t m) {
        unsigned __int128 carry = 0;
        for (uint64_t& limb : l) {
            const unsigned __int128 p = static_cast<unsigned __int128>(limb) * m + carry;
            limb = uint64_t(p);
            carry = p >> 64;
        }
        return carry == 0;
    }
    bool mulPow10(int k) {
        for (; k >= 19; k -= 19)
            if (!mulSmall(10000000000000000000ULL)) return false;
        return k == 0 || mulSmall(uint64_t(pow10i(k)));
    }
    // /= d, the remainder returned
    uint64_t divSmall(uint64_t d) {
        unsigned __int128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            const unsigned __int128 cur = (rem << 64) | l[i];
            l[i] = uint64_t(cur / d);
            rem = cur % d;
        }
        return uint64_t(rem);
    }
    void divPow10(int k) {
        for (; k >= 19; k -= 19)
            divSmall(10000000000000000000ULL);
        if (k > 0) divSmall(uint64_t(pow10i(k)));
    }
    // /= d for d below 2^127, truncated
    void divBig(unsigned __int128 d) {
        if (d >> 64 == 0) {
            divSmall(uint64_t(d));
            return;
        }
        U256 q;
        unsigned __int128 rem = 0;
        for (int bit = 255; bit >= 0; --bit) {
            rem = (rem << 1) | ((l[bit / 64] >> (bit % 64)) & 1);
            if (rem >= d) {
                rem -= d;
                q.l[bit / 64] |= uint64_t(1) << (bit % 64);
            }
        }
        *this = q;
    }
};

U256 mul128(unsigned __int128 a, unsigned __int128 b) {
    const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
    using u128 = unsigned __int128;
    const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
    U256 r;
    r.l[0] = uint64_t(p00);
    const u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    r.l[1] = uint64_t(mid);
    const u128 mid2 = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + uint64_t(p11);
    r.l[2] = uint64_t(mid2);
    r.l[3] = uint64_t((mid2 >> 64) + (p11 >> 64));
    return r;
}

// v / 10^drop rounded half away from zero (the first digit dropped decides), with `negative` its
// sign; empty past 38 digits.
std::optional<Decimal> roundedOf(U256 v, int drop, bool negative, int scale) {
    if (drop > 0) {
        v.divPow10(drop - 1);
        const uint64_t last = v.divSmall(10);
        if (last >= 5) {
            U256 one = U256::of(1);
            unsigned __int128 carry = 0;
            for (int i = 0; i < 4; ++i) {
                const unsigned __int128 s = static_cast<unsigned __int128>(v.l[i]) + one.l[i] + carry;
                v.l[i] = uint64_t(s);
                carry = s >> 64;
            }
        }
    }
    if (!v.fits128() || v.low128() >= static_cast<unsigned __int128>(kLimit)) return std::nullopt;
    const __int128 m = static_cast<__int128>(v.low128());
    return Decimal{negative ? -m : m, scale};
}

} // namespace

std::optional<Decimal> multiply(const Decimal& a, const Decimal& b, int places) {
    const int s = a.scale + b.scale;
    if (places > s) {
        const auto r = multiply(a, b, s);
        return r ? r->rescaled(places) : std::nullopt;
    }
    const bool negative = (a.mantissa < 0) != (b.mantissa < 0);
    return roundedOf(mul128(abs128(a.mantissa), abs128(b.mantissa)), s - places, negative, places);
}

std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places, bool cut) {
    if (b.mantissa == 0) return std::nullopt;
    // a/b = (ma * 10^(places + sb - sa + 1)) / mb, then one digit rounded away (none when cut); a
    // negative shift divides by its power of ten afterwards (floors compose).
    const int shift = places + b.scale - a.scale + (cut ? 0 : 1);
    U256 num = U256::of(abs128(a.mantissa));
    if (!num.mulPow10(std::max(shift, 0))) return std::nullopt;
    num.divBig(abs128(b.mantissa));
    if (shift < 0) num.divPow10(-shift);
    const bool negative = (a.mantissa < 0) != (b.mantissa < 0);
    return roundedOf(num, cut ? 0 : 1, negative, places);
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    if (d.mantissa == 0) return Decimal{};
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    return d;
}

bool Decimal::wide() const {
    const Decimal n = normalized();
    static const __int128 kDoubleDigits = pow10i(15);
    return n.scale > 15 || abs128(n.mantissa) >= kDoubleDigits;
}

std::optional<Decimal> wideOf(const void* bytes, int n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (!p || n < 1 || n > kMaxDigits + 3) return std::nullopt;
    int i = p[0] == '-' ? 1 : 0;
    __int128 m = 0;
    int scale = 0, digits = 0, significant = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (p[i] == '.' && !point && digits > 0) {
            point = true;
            continue;
        }
        if (p[i] < '0' || p[i] > '9') return std::nullopt;
        m = m * 10 + (p[i] - '0');
        ++digits;
        if (m != 0 && ++significant > kMaxDigits) return std::nullopt;
        if (point) ++scale;
    }
    if (digits == 0 || (point && scale == 0)) return std::nullopt;
    return Decimal{p[0] == '-' ? -m : m, scale};
}

std::optional<Decimal> wideOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return std::nullopt;
    return wideOf(sqlite3_value_blob(v), sqlite3_value_bytes(v));
}

QByteArray wideBytes(const Decimal& d) {
    return d.normalized().toText().toLatin1();
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
    if (!d.wide()) return sqlite3_result_double(ctx, d.toDouble());
    const QByteArray b = wideBytes(d);
    sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

QString tagged(int native, const QString& message) {
    return QStringLiteral("tsql#%1#").arg(native) + message;
}

bool untag(const QString& text, int& native, QString& message) {
    if (!text.startsWith(QLatin1String("tsql#"))) return false;
    const int end = int(text.indexOf(u'#', 5));
    if (end < 0) return false;
    bool ok = false;
    native = text.mid(5, end - 5).toInt(&ok);
    if (!ok) return false;
    message = text.mid(end + 1);
    return true;
}

void resultTagged(sqlite3_context* ctx, int native, const QString& message) {
    // SQLite hands the message on as a C string: a NUL of a value would cut it there.
    const QByteArray u = tagged(native, message).replace(QChar(0), QLatin1Char(' ')).toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

} // namespace db::tsql
