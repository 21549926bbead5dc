#pragma once
// Amounts as text: the regional number form with the configured decimals, and in Spanish words.
#include "platform/currency.h"

#include <QString>
#include <cstdint>

namespace ModGlobal {

// decimales: -3 the text unchanged, -2 none, -1 the configured ones, 0 the regional currency
// digits, else that many. A width above 0 right-aligns into that many characters (at most 25;
// the caller's variable then receives 25). A text that is not a number raises VbError(13).
QString FmtMoneda(const QString& importe, int decimales, bool separadores, int16_t& ancho);
QString FmtMoneda(const QString& importe, int decimales, bool separadores = true);
QString FmtMoneda(platform::Currency importe, int decimales, bool separadores = true);

// "1234,56" -> "un mil doscientos treinta y cuatro con 56/100". The cents are those of the
// amount rounded to two decimals, as the figures show them. `centavos` takes no part.
QString ConvierteImporteALetras(const QString& importe, int ancho = 0, const QString& moneda = {},
                                const QString& centavos = {});
// The whole part in words: "1500000" -> "un millon quinientos mil"; not a number -> "cero".
QString EnteroALetras(const QString& entero);

} // namespace ModGlobal
