#pragma once
// SQL from a view's definition: relative periods, WHERE, ORDER BY and the whole SELECT. Every
// name must be a column of the source and goes in brackets; every value becomes a literal of
// its column's type or is refused (ErrorVista).
#include "controls/datagrid/filters/definicion_vista.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace datagrid::filtros {

// The columns of the source with their ADO types (one probe per build).
struct TiposColumnas {
    QString tabla;
    std::vector<std::pair<QString, int>> columnas;
    // -1 when the source has no such column.
    int tipo(const QString& nombre) const;
    // The column's own spelling, or throws "El campo <c> no existe en <Tabla>.".
    QString nombre(const QString& nombre) const;
};
// "SELECT TOP 1 * FROM " + the source, read from its columns even when it has no row.
// Throws ErrorVista when the source cannot be read.
TiposColumnas SondearColumnas(const QString& tabla);

bool EsTipoNumerico(int tipo);
bool EsTipoFecha(int tipo);
QString EntreCorchetes(const QString& nombre);

QString ResolverFechaRelativa(const QString& Campo, const QString& token);
QString QuitarConectorFinal(const QString& texto);

// The value of one criterion as SQL text; throws when it does not fit its column.
QString LiteralCriterio(const QString& campo, const QString& operador, const QString& valor, int tipo);

QString ObtieneWhere(const DefinicionVista& def, const TiposColumnas& tipos, bool IncluyeWhere = true);

// Order expression of a bracketed column (the grid's rule); empty falls back to the name.
using ExpresionOrdenFn = std::function<QString(const QString& nombre, bool usarCampoBase)>;
QString ObtieneOrderBy(const DefinicionVista& def, const TiposColumnas& tipos,
                       const ExpresionOrdenFn& expresion, bool UsarCampoBase = false);

QString CreaSQL(const DefinicionVista& def, const TiposColumnas& tipos, bool IncluyeWhere = true,
                bool IncluyeOrderBy = true);

// What the dialog's lists mark for the loaded order and group: indexes (-1 none) and direction.
struct Seleccion {
    int orden = -1;
    int grupo = -1;
    bool descendente = false;
};
Seleccion VerSeleccionados(const DefinicionVista& def, const QStringList& listaOrden,
                           const QStringList& listaGrupo);
// Adds the required columns missing from def.Columnas; returns the added names.
QStringList VerObligatorios(DefinicionVista& def, const QString& CamposObligatorios);

} // namespace datagrid::filtros
