#pragma once
// The real lookup windows for the lookup request, and the maintenance programs that the list
// window's "Nuevo" starts.
#include <QString>

namespace lookup::ui {

// Registers the list and tree windows as the request's window factories (start-up calls it).
void registrarVentanas();

// Programs of the suite started by "Nuevo", by the table being looked up. Settings, so a site
// whose programs carry other names can change them.
struct ProgramasMantenimiento {
    QString clientesProveedores = QStringLiteral("abm_clientes");
    QString tecnicos = QStringLiteral("abm_tecnicos");
    QString vendedores = QStringLiteral("abm_vendedores");
    QString articulos = QStringLiteral("abm_articulos");
    QString tablas = QStringLiteral("abm_tablas");
};
ProgramasMantenimiento& programasMantenimiento();

} // namespace lookup::ui
