#pragma once
// The open balance of one voucher of a supplier, as the save applies it.
#include "platform/currency.h"

#include <QHash>
#include <QString>

namespace ast {

// The balance from the supplier's pending credits (types of side "D"), unpaid vouchers (side "H")
// or, for any other type, the credits first and the unpaid vouchers when that gives 0. A voucher
// in neither view has 0. Database errors reach the caller.
platform::Currency ObtieneSaldoComprobante(const QString& cuenta, const QString& tipo,
                                           const QString& sucursal, const QString& numero,
                                           const QString& letra);
// The same, each type's side read once into `lados` (by type code) for a caller that reads many
// balances in one step, as the save does.
platform::Currency ObtieneSaldoComprobante(const QString& cuenta, const QString& tipo,
                                           const QString& sucursal, const QString& numero,
                                           const QString& letra, QHash<QString, QString>& lados);

} // namespace ast
