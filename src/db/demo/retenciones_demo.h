#pragma once
// The demo's rate sources: the revenue agency's stand-in address (switched off), the padron files
// of this month and the next and a per-code rate file for one Ganancias code, in the data folder.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// The Ganancias code whose rates come from a file in the demo.
inline constexpr char kCodigoGananciasArchivo[] = "GA01";

// On an open connection whose schema is applied; false with a Spanish message in `error`.
bool fillDemoRetenciones(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
