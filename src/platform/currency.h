#pragma once
// Money as the old runtime kept it: a 64-bit count of ten-thousandths.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace platform {

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency fromInt(int64_t units) { return fromRaw(units * kScale); }
    // Half-to-even at the fourth decimal, as a Double became a Currency. Only for a double by nature
    // (a computed rate, a chart's value): an amount read from a database or a file never goes
    // through one; see fromStoredReal.
    static Currency fromDouble(double value);
    // An amount a database keeps as a REAL: the decimal of the shortest text that reads back as that
    // REAL (9454603651631.1 stays so at any size), half-to-even at the fourth decimal. Past the
    // range, the overflow error.
    static Currency fromStoredReal(double stored);
    // Parses with the regional settings ("1.234,56"); nullopt when it is not a number.
    static std::optional<Currency> parse(const QString& text);
    // Parses with "." as decimal separator and no grouping ("1234.56"), as stored in SQL.
    static std::optional<Currency> parseInvariant(const QString& text);

    constexpr int64_t raw() const { return m_raw; }
    // The double nearest to the exact decimal, as strtod reads its text: for a chart, a sheet's
    // number cell, a caller that asks for a double by nature.
    double toDouble() const;
    // Rounded half-to-even to the given number of decimals (0..4).
    Currency rounded(int decimals) const;
    // "1234.5600"-like text without grouping, "." decimal: what goes into SQL.
    QString toSqlString() const;
    // Regional text with the given decimals and optional thousands grouping.
    QString toString(int decimals = 2, bool grouping = true) const;

    // A result past the 64 bits raises the runtime's overflow error (6), as the old runtime did,
    // never a wrapped figure.
    Currency operator-() const {
        if (m_raw == kMinimo) desborde();
        return fromRaw(-m_raw);
    }
    Currency& operator+=(Currency o) {
        int64_t r;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r)) desborde();
        m_raw = r;
        return *this;
    }
    Currency& operator-=(Currency o) {
        int64_t r;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) desborde();
        m_raw = r;
        return *this;
    }
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // Products and quotients are rounded half-to-even back to four decimals.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, int64_t n) {
        int64_t r;
        if (__builtin_mul_overflow(a.m_raw, n, &r)) desborde();
        return fromRaw(r);
    }
    friend Currency operator/(Currency a, Currency b);
    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;
    bool isZero() const { return m_raw == 0; }

private:
    static constexpr int64_t kMinimo = INT64_MIN;
    [[noreturn]] static void desborde();
    int64_t m_raw = 0;
};

// A share of an amount, a × b ÷ c, as money computes it: the product held wide and rounded once,
// half to even at the fourth decimal. Two Currency steps would round twice and overflow on a
// product past the amounts' limit although the share itself fits. The overflow error (6) when the
// share does not fit, a domain error for c = 0.
Currency Proporcion(Currency a, Currency b, Currency c);
// The same share rounded once, half to even, straight to `decimales` (0..4): rounding first to the
// fourth decimal and then to fewer would round twice (108.820,155 4965 is 108.820,155 at three
// decimals, not 108.820,156 by way of 108.820,1555).
Currency Proporcion(Currency a, Currency b, Currency c, int decimales);

// Several shares over one divisor and whole amounts, summed exactly and rounded once: a
// withholding's rate, its scale's rows and the earlier withholdings make one figure.
class SumaProporciones {
public:
    // A domain error for a divisor of 0.
    explicit SumaProporciones(Currency divisor);
    // + a × b ÷ divisor.
    SumaProporciones& suma(Currency a, Currency b);
    // + importe.
    SumaProporciones& suma(Currency importe);
    // Half to even to `decimales` (0..4); the overflow error (6) when it does not fit.
    Currency redondeada(int decimales) const;

private:
    __int128 m_numerador = 0;
    __int128 m_divisor = 1;
};

} // namespace platform
