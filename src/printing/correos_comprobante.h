#pragma once
// Who receives a voucher sent by e-mail: the account's contacts flagged for the voucher's kind,
// else the account's own address.
#include <QString>

namespace ModGlobal {

// Addresses separated by ";", without a trailing one; "" when there is none. Database errors are
// raised to the caller.
QString ObtieneEmailsComprobante(const QString& tipo, const QString& cuenta);

} // namespace ModGlobal
