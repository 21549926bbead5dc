#pragma once
// Demo rows of the print data of payment orders: a saved order of Distribuidora O'Higgins SRL
// paying two of its invoices with cash, an own cheque and four withholdings.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection holding the payment demo; false with a Spanish message in `error`.
bool fillReceiptPrintDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
