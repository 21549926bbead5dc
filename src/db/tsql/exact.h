#pragma once
// Exact decimals for the embedded engine. decimal/numeric/money values live in SQLite as the
// nearest double of the exact value at the column's scale; every operation recovers the exact
// decimal of its operands, computes exactly and hands back the nearest double of the result, so
// equal decimals are always equal doubles and sums carry no residue. A value a double cannot give
// back (more than 15 significant digits or decimals) is "wide": it travels and is stored as a BLOB
// of its digits ("-123.45", trailing zeros dropped), which no column affinity turns into a REAL,
// which SQLite's own arithmetic still reads as a number and which every adapter function reads
// exactly.
#include <QString>
#include <optional>

struct sqlite3_context;
struct sqlite3_value;

namespace db::tsql {

struct Decimal {
    __int128 mantissa = 0;
    int scale = 0; // value = mantissa / 10^scale

    static std::optional<Decimal> fromDouble(double value);
    // The same decimal, trying `scale` decimals first (a value that has no more than that many
    // is found in one try).
    static std::optional<Decimal> fromDouble(double value, int scale);
    // "-123.45", "+.5", " 7 " (no exponent); empty when not such a text.
    static std::optional<Decimal> fromText(QStringView text);
    static Decimal fromInt(long long value) { return {value, 0}; }

    double toDouble() const;
    QString toText() const; // plain, every digit of the scale kept
    bool isZero() const { return mantissa == 0; }
    int digits() const; // digits of the mantissa, at least 1
    // Rounded half away from zero to `places` (a larger scale only adds zeros). Empty on overflow.
    std::optional<Decimal> rescaled(int places) const;
    // The integer part (truncated toward zero, as a conversion to int does).
    __int128 whole() const;
    int compare(const Decimal& other) const;
    Decimal normalized() const; // trailing decimal zeros dropped
    // More digits than a double gives back (see above).
    bool wide() const;
};

std::optional<Decimal> add(const Decimal& a, const Decimal& b, bool subtract = false);
std::optional<Decimal> multiply(const Decimal& a, const Decimal& b);
// a / b at `places` decimals, rounded half away from zero (or cut, as the server's quotients
// are, with `cut`); b must not be zero.
std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places, bool cut = false);
// a * b at `places` decimals, rounded half away from zero; empty past 38 digits.
std::optional<Decimal> multiply(const Decimal& a, const Decimal& b, int places);

// The digits of a wide value: a BLOB of "-123.45" (nothing else).
std::optional<Decimal> wideOf(const void* bytes, int n);
std::optional<Decimal> wideOf(sqlite3_value* v);
// The BLOB a wide value travels as.
QByteArray wideBytes(const Decimal& d);
// The value as a function's result: the nearest double, or the BLOB of a wide value.
void resultDecimal(sqlite3_context* ctx, const Decimal& d);

// Errors raised by registered functions carry the server's native number in their text, so the
// engine can report it: tagged(245, "Conversion failed ...").
QString tagged(int native, const QString& message);
// Splits such a text; false when it holds no number.
bool untag(const QString& text, int& native, QString& message);
void resultTagged(sqlite3_context* ctx, int native, const QString& message);

} // namespace db::tsql
