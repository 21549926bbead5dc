#pragma once
// A share of an amount, a × b ÷ c, as money computes it: the product held wide and rounded once,
// half to even at the fourth decimal, as Currency's own product and quotient round. Two Currency
// steps would round twice and overflow on a product past the amounts' limit (two amounts of some
// tens of millions) although the share itself fits.
#include "platform/currency.h"

namespace platform {

// a × b ÷ c; the overflow error (6) when the share itself does not fit, a domain error for c = 0.
Currency Proporcion(Currency a, Currency b, Currency c);

} // namespace platform
