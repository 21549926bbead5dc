#pragma once
// The five account-kind tests the withholdings run on a means line's code (cash and withholding
// accounts, cheques, bank cheques, the two bank means). Each code is read once per order.
#include <QString>

struct EstadoRetenciones;

namespace retenciones {

// The code passes at least one of the five tests: found by CodigoOpcional, its MedioDePago is
// EF, RI, RG, RB, RO or CH (trimmed) or DB, DC (as stored); else found by Codigo, its
// MedioDePago is EF, RI, RG, RB or RO. A blank code reads nothing and answers false.
bool EsCuentaDeMedio(EstadoRetenciones& estado, const QString& codigo);

} // namespace retenciones
