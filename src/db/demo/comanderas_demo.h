#pragma once
// Demo of the kitchen and bar tickets: a table order (type "PE") with kitchen, bar and shared
// items, one half prepared, and the print settings that send "PECO" and "PEBA" to the ticket
// printers COCINA and BARRA.
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// The demo table order's identifier.
inline constexpr const char* kPedidoMesaDemo = "000100000001B";

bool fillTicketDemo(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
