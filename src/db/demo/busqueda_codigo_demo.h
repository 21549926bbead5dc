#pragma once
// Demo rows of the small lookup tables the code search reads and adds to, the tasks that let
// the administrator add entries, and a few suppliers and clients with their vendor.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

bool fillCodeSearchDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
