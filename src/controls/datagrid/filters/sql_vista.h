#pragma once
// The configuration rows of saved views and the SQL a saved view runs.
#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/filtro_sql.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace datagrid::filtros {

// --- configuration rows (every value through the literal function)
// One statement: the row is updated when it exists, else inserted; an empty `valorAux` leaves
// VALORAUX as it is.
QString SentenciaGrabaCfg(const QString& tabla, const QString& clave, const QString& proceso,
                          const QString& valorAux);
QString SentenciaBorraCfg(const QString& tabla, const QString& clave, const QString& proceso);
// VALOR and VALORAUX of the row found by key and VALOR (and GRUPO when `grupo` is not empty).
QString SentenciaLeeCfg(const QString& tabla, const QString& clave, bool conValor, const QString& valor,
                        const QString& grupo);
// The saved-view keys of a process ("CC_" and one more character, then the name).
QString SentenciaListaVistas(const QString& proceso);

struct ListaVistas {
    QStringList nombres; // without "General"
    QString favorito;    // the last mark read
};
ListaVistas ListarVistas(const QStringList& claves);

// --- the SQL of a view
// What VTP_Sql reads from the text itself.
struct EstadoTexto {
    bool pide = false;     // "@D" (the last one wins)
    bool avanzada = false; // "@X" Avanzado
    QString consulta;      // "@Z"
    bool editable = false; // holds EDITABLE
};
EstadoTexto LeerEstadoTexto(const QString& texto);
// The query an EDITABLE view opens in the SQL editor.
QString TextoEditable(const QString& texto);

struct SqlVista {
    QString sql, orderBy, where, etiqueta;
};
// `def` is the dialog after the view was loaded (or answered); `base` the host's query.
SqlVista ArmarSqlVista(bool general, const EstadoTexto& estado, const DefinicionVista& def,
                       const std::function<const TiposColumnas&()>& tipos, const ExpresionOrdenFn& expresion,
                       const QString& base);

} // namespace datagrid::filtros
