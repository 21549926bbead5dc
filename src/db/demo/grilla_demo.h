#pragma once
// Demo suppliers for the paged grid: 120 more, with registration dates and credit limits, so
// that the suppliers' sheet has three pages of 50.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection whose schema is applied; false with a Spanish message in `error`.
bool fillDemoGrilla(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
