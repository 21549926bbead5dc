#pragma once
// The supplier's vouchers a line of the means grid applies as a credit, told by the line's type
// (column 0). One rule for the form, the totals, the withholding base, the validation and the save:
// every other line with a code is a means. A kind missing from one of them is a credit the window
// shows and the save lets through, or a card the totals pay with and the base takes off.
#include <QString>

namespace ast {

// The credit's sub-kind: advances (PG, PGFP, OPG), credit notes (NCC, NCCP) and the supplier's
// debit notes (ND); none for any other type. Trimmed, any case.
enum class ClaseCredito { Ninguna, Anticipo, NotaCredito, DebitoProveedor };
ClaseCredito ClaseDeCredito(const QString& tipo);

// Where a credit line's description is written: the credits list or the type cell's check.
enum class OrigenDescripcion { ListaCreditos, CeldaTipo };
// The words before the supplier's account name in a credit note's or debit note's description
// ("Nota de Credito de ", "Debito proveedor " from the list, "Debito Proveedor de " from the cell);
// empty for an advance, described by its account alone.
QString PalabrasCredito(ClaseCredito clase, OrigenDescripcion origen);

// What the credits list puts on the grid: a type with a sub-kind.
bool EsTipoCredito(const QString& tipo);

// The credits that settle the order's own open balance once it is saved: the above but ND, since a
// debit note is applied to the supplier's vouchers only, never to a payment.
bool EsCreditoDelSaldoPropio(const QString& tipo);

} // namespace ast
