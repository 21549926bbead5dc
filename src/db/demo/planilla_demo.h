#pragma once
// Demo rows of the data sheet: a supplier with unpaid vouchers due over several weeks of this
// month and the next, payment orders recorded this month by admin and cajero, pending purchase
// vouchers read by the AI reader with their documents folder, and the saved view that lists them.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// The sheet's saved views belong to this process (the program's name and "_PLAN_PAGOS").
inline const char* const kProcesoPlanillaDemo = "pagos_PLAN_PAGOS";
// The documents folder, relative to the data folder.
inline const char* const kCarpetaDocumentosDemo = "DocumentosCompras";

// On an open connection whose schema is applied; also writes the demo documents into the data
// folder when they are missing. False with a Spanish message in `error`.
bool fillPlanillaDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
