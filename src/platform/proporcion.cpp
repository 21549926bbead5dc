/*
 * Multiplies and divides in 128 bits on magnitudes, with the sign put back last, so ties round
 * alike on both sides of zero.
 */
#include "platform/proporcion.h"

#include "platform/errors.h"

#include <limits>
#include <stdexcept>

namespace platform {

Currency Proporcion(Currency a, Currency b, Currency c) {
    if (c.isZero()) throw std::domain_error("division by zero");
    // Ten-thousandths times ten-thousandths over ten-thousandths: ten-thousandths.
    __int128 n = static_cast<__int128>(a.raw()) * b.raw();
    __int128 d = c.raw();
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool negativo = n < 0;
    if (negativo) n = -n;
    __int128 q = n / d;
    const __int128 r = n % d;
    // A tie moves up only an odd quotient: raw 5 × 1 ÷ 2 gives 2 remainder 1 and stays 2, raw 7 ×
    // 1 ÷ 2 goes from 3 to 4.
    if (r * 2 > d || (r * 2 == d && (q & 1))) ++q;
    if (negativo) q = -q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("Currency"));
    return Currency::fromRaw(static_cast<int64_t>(q));
}

} // namespace platform
