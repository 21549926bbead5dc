#pragma once
// How an invoice was paid: the means-of-payment lines of the receipt that settled it, totalled
// by kind (cash, card, other, cheque) with a label each, for the invoice's footer.
#include "platform/currency.h"

#include <QString>

namespace ModGlobal {

// No trap of its own: errors reach the caller. Every output is set, empty and zero when no
// receipt or line is found; the totals are handed back only at the end.
void ObtieneMediosDePagoRecibo(const QString& tc, const QString& idComprobante, platform::Currency& efectivo,
                               platform::Currency& tarjeta, QString& etiquetaEfectivo,
                               QString& etiquetaTarjeta, QString& etiquetaOtros, platform::Currency& otros,
                               QString& etiquetaCheque, platform::Currency& cheque);

} // namespace ModGlobal
