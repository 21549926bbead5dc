#pragma once
// How the totals and the withholdings tell a means of payment from an applied credit on a line
// of the means grid: the five account-kind tests on the typed code (cash and withholding
// accounts, cheques, bank cheques, the two bank means) and the search of an account by its
// optional code. Each code is read once per order.
#include <QString>

struct EstadoRetenciones;

namespace retenciones {

// The code passes at least one of the five tests: found by CodigoOpcional, its MedioDePago is
// EF, RI, RG, RB, RO or CH (trimmed) or DB, DC (as stored); else found by Codigo, its
// MedioDePago is EF, RI, RG, RB or RO. A blank code reads nothing and answers false.
bool EsCuentaDeMedio(EstadoRetenciones& estado, const QString& codigo);

// Some account of the chart has this optional code (its Codigo is not blank).
bool EsCodigoOpcional(EstadoRetenciones& estado, const QString& codigo);

} // namespace retenciones
