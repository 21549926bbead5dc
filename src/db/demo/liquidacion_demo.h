#pragma once
// Demo rows of the settlement of payment orders: an open order (OPG 0002-00000001-X, numbered by
// hand at a point of sale no book serves; no entry lines, no origin) of supplier 2.1.01.101 paying
// two invoices, one of them in two application rows, with a credit note applied; the lookup switch
// "UsaConsultaLIKE"; a cheque of the second business unit in the portfolio, beside the first unit's.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection whose schema and payment rows are in; false with a Spanish message.
bool fillSettlementDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
