#pragma once
// An amount while the clerk types it, as platform::LeeImporte will read it.
#include "platform/currency.h"

#include <QString>
#include <optional>

namespace platform {

// The decimal digits an amount was typed with, as LeeImporte reads it ("1,50" and "1.50" have 2,
// "1.500" none); nullopt when the text is no amount.
std::optional<int> DecimalesTecleados(const QString& texto);
// Whether a text being typed is an amount of at most `decimales` decimals, or can still become one
// by typing on at its end ("-", "1,", "60." pass; "1,2,", "5-0", "60,000." and a decimal too many
// do not).
bool PuedeSerImporte(const QString& texto, int decimales);
// Whether a text being typed reads as `importe` cut at the decimals typed so far, so typing on at
// its end can make exactly that amount ("970,004" and "970,0049" for 970,0049; not "970,005").
bool PuedeSerElImporte(const QString& texto, Currency importe);

} // namespace platform
