#pragma once
// What the parameter prompt decides without a window: the criterion it opens on, its caption
// and where the value editor sits over a criterion's cell.
#include "controls/datagrid/filters/definicion_vista.h"

#include <QRect>
#include <QString>
#include <vector>

namespace datagrid::filtros {

// The first criterion still waiting for a value (not RELATIVO, blank value); else the first
// that is not RELATIVO; else the first; -1 without criteria.
int PrimerParametro(const std::vector<Criterio>& criterios);

// "Parametros de consulta - <name trimmed>", or without the dash for a blank name.
QString TituloParametros(const QString& vista);

// The editor's place over a cell: the cell's left, top and width with the editor's own height;
// a taller cell gets the editor centred (the offset truncated). An empty cell gives no place.
QRect LugarEditorValor(const QRect& celda, int altoEditor);

} // namespace datagrid::filtros
