#pragma once
// Demo rows of the tables the lookups search: suppliers, clients, articles with stock,
// contacts and postal codes.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// On an open connection whose schema is applied; false with a Spanish message in `error`.
bool fillDemoConsultas(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
