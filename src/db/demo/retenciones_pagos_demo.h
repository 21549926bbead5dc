#pragma once
// The demo's withholdings of payments: the codes the supplier 2.1.01.101 is withheld under
// (Ganancias 2 % over 67.170,00, IIBB 3 %, IVA 10,5 %, SUSS 2 %), an earlier payment of this
// month already withheld, and the supplier 2.1.01.102 exempt until the 10th of this month.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection with the payment demo in; false with a Spanish message in `error`.
bool fillDemoRetencionesPagos(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
