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

} // namespace db::demo
