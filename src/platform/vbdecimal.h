#pragma once
// Decimal digits of a number as the old runtime saw it (15 significant digits for a Double,
// exact for a Currency), rounded on the decimal text rather than on the binary value.
#include "platform/currency.h"

#include <QString>

namespace platform::detail {

struct DecimalText {
    bool negative = false;
    QString digits; // significant digits, no leading or trailing zeros; empty for zero
    int point = 0;  // value = 0.<digits> * 10^point
    bool isZero() const { return digits.isEmpty(); }
};

enum class HalfRule { ToEven, AwayFromZero };

// 15 significant digits is how the runtime showed a Double; 17 tell every Double apart.
DecimalText decimalOf(double value, int significantDigits = 15);
DecimalText decimalOf(const Currency& value);
// Integer digits (no leading zeros, empty for zero) and exactly `decimals` fraction digits.
struct RoundedParts {
    QString integer;
    QString fraction;
    bool isZero() const;
};
RoundedParts roundDecimal(const DecimalText& d, int decimals, HalfRule rule);
DecimalText shifted(DecimalText d, int powerOfTen);
double toDouble(const DecimalText& d);
// The old runtime's text of a Double: up to 15 significant digits, scientific below 1e-4 and from 1e15.
QString doubleText(double value, QChar decimalSeparator);

} // namespace platform::detail
