#pragma once
// Demo rows of the sending form: a sending rule for payment orders, the admin's mail account on a
// local SMTP sink (127.0.0.1:8025, plain: allow it with [Correo] PermitirSinCifrado=SI) and two
// rows of the send log.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

bool fillSendingDemo(db::Connection& connection, QString* error = nullptr);
// Mobile numbers and positions of the payment-order supplier's contacts (2.1.01.102; the other
// supplier keeps none), their account links for the WhatsApp contact lookup, and a client's fax.
// Runs after the order's contacts exist.
bool fillSendingContactsDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
