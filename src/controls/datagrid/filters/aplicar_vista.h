#pragma once
// What applying a saved view hands to the grid besides its SQL.
#include "controls/datagrid/filters/definicion_vista.h"

#include <QStringList>

namespace datagrid::filtros {

// The ticked entries of the totals list, in its order: the selected columns that carry a total.
QStringList CamposTotalizar(const DefinicionVista& def);

} // namespace datagrid::filtros
