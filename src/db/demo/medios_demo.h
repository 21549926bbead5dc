#pragma once
// Demo rows of the means of payment: the digit structure of the chart of accounts, the bank
// headings, more cheque books of Banco Nacion, an issued own cheque and the means accounts
// of every kind (transfers, other withholdings, a card, cash in dollars, one without optional code).
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// After fillPaymentDemo; false with a Spanish message.
bool fillMeansDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
