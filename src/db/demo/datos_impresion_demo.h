#pragma once
// Demo rows of the print data of sales vouchers: an electronic invoice B with CAE, lines with
// batches, serials and a customs dispatch and its observations; an invoice in dollars on a day
// with two rates; a work order with tasks and diary entries; a delivery note from an order with
// pending lines; the company logo.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection holding the demo company; false with a Spanish message in `error`.
bool fillVoucherPrintDataDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
