#pragma once
// The text of an amount in a grid cell, one rule for the validation that writes a cell and the
// totals that write it again.
#include "platform/currency.h"

#include <QString>

namespace validacion {

// An amount as a grid cell shows it: the configured decimals, no thousands separators; more
// decimals only where the amount has them, so the cell reads back as the same amount.
QString TextoCelda(platform::Currency importe);

// The same with thousands separators, as a box or a message shows an amount that must be read
// whole (a remainder to pay, a balance): 0,0022 is never shown as 0,00.
QString TextoExacto(platform::Currency importe, bool separadores = true);

} // namespace validacion
