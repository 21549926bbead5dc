#pragma once
// What a clerk needs to walk a whole payment order on the demo: two invoices of this month from
// the supplier withheld under all four taxes (2.1.01.101), one of them to be paid in part, and a
// received cheque in portfolio whose number is typed as series and number ("C" and 778899).
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection with the payment and withholding demos in; false with a Spanish message.
bool fillPaymentRoadDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
