#pragma once
// The supplier's vouchers a line of the means grid applies as a credit, told by the line's type
// (column 0). One rule for the form, the totals, the withholding base, the validation and the save:
// every other line with a code is a means. A kind missing from one of them is a credit the window
// shows and the save lets through, or a card the totals pay with and the base takes off.
#include <QString>

namespace ast {

// Advances (PG, PGFP, OPG), credit notes (NCC, NCCP) and the supplier's debit notes (ND): what the
// credits list puts on the grid. Trimmed, any case.
bool EsTipoCredito(const QString& tipo);

// The credits that settle the order's own open balance once it is saved: the above but ND, since a
// debit note is applied to the supplier's vouchers only, never to a payment.
bool EsCreditoDelSaldoPropio(const QString& tipo);

} // namespace ast
