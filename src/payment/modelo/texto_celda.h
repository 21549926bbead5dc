#pragma once
// The text of an amount in a grid cell, one rule for the validation that writes a cell and the
// totals that write it again.
#include "platform/currency.h"

#include <QString>

namespace validacion {

// An amount as a grid cell shows it: the configured decimals, no thousands separators; more
// decimals only where the amount has them, so the cell reads back as the same amount.
QString TextoCelda(platform::Currency importe);

} // namespace validacion
