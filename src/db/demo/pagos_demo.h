#pragma once
// Demo rows of the payments: voucher types and number books, currencies, withholding codes,
// the supplier 2.1.01.101 with unpaid invoices and pending credits (and their entry lines),
// 2.1.01.102, a cheque book of Banco Nacion and two cheques in the portfolio, the units of
// the cash boxes and the user's unit and cash box.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection whose schema and company rows are in; false with a Spanish message.
bool fillPaymentDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
