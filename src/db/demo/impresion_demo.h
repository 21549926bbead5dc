#pragma once
// Demo rows of voucher printing: IVA conditions, the address keys of the voucher headers and
// the print settings of payment orders (no printer, one copy, shown on screen).
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection whose schema is applied; false with a Spanish message in `error`.
// Voucher types already in V_TA_CPTE give the letters of the payment-order settings.
bool fillPrintingDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
