#pragma once
// What the loading of a payment order for its settlement decides without a form: which items of
// the order combo choose an order, the identifier an item names and the three reads of the order.
#include <QString>

namespace liquidacion {

// "Seleccione..." and "Sin O. de Pago": an item whose first three characters are "sel" or "sin".
bool EsMarcador(const QString& textoCombo);
// The order an item names: the text from its 11th character on, trimmed; "" for a placeholder.
QString IdDeItem(const QString& textoCombo);

// The order's header.
QString SentenciaCabecera(const QString& idOrden);
// The vouchers the order pays, one row per voucher with the sum applied to it.
QString SentenciaComprobantes(const QString& idOrden);
// The credits and advances applied in the order (its own rows left out), amount as "saldo".
QString SentenciaCreditos(const QString& idOrden);

} // namespace liquidacion
