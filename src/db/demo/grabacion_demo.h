#pragma once
// Demo rows of saving payments: a closed bank reconciliation of Banco Nacion for last month, so
// a cheque line dated inside it is refused.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// After the payment demo; false with a Spanish message.
bool fillSavingDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
