/*
 * Picks the selected columns that also carry a total.
 */
#include "controls/datagrid/filters/aplicar_vista.h"

namespace datagrid::filtros {

QStringList CamposTotalizar(const DefinicionVista& def) {
    QStringList r;
    for (const QString& c : def.Columnas) {
        const QString campo = c.trimmed();
        for (const TotalVista& t : def.Totales)
            if (t.Campo.trimmed().compare(campo, Qt::CaseInsensitive) == 0) {
                r << campo;
                // One match is enough: a column with both SUMA and AVG is listed once.
                break;
            }
    }
    return r;
}

} // namespace datagrid::filtros
