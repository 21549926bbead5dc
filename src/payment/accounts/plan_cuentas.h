#pragma once
// The digit structure of the chart of accounts: six levels, each adding a configured number of
// characters to the code of the level above it.
#include <QString>
#include <array>
#include <cstdint>

namespace ast {

// Levels 1 (Capitulo) to 6 (SubCuenta); element 0 is not used. Values of the last reading.
extern std::array<int16_t, 7> DigitosNivel;
extern std::array<int16_t, 7> FinNivel;

// Reads the six counts ("Digitos_Capitulo" ...) into DigitosNivel.
void LeeDigitosPlanCuentas();
// Reads the six end positions (sums of "DIGITOS_CAPITULO" ...) into FinNivel.
void LeePosicionesPlanCuentas();

// The number of characters of the level below a heading account, by the length of the heading
// text as given: both readings are refreshed first. A length that ends no level gives 0 after
// the critical message "Incoherencia en la configuracion ...".
int16_t DigitosNivelInferior(const QString& titulo);

} // namespace ast
