#pragma once
// The prompt of a saved view that asks for its filter values before it runs. The filter dialog
// implements it; the grid control only opens it and, when answered, applies the view.
#include "controls/datagrid/filters/definicion_vista.h"

#include <QString>

namespace datagrid::filtros {

class PromptParametros {
public:
    virtual ~PromptParametros() = default;
    // Opens the prompt of `vista`, whose stored definition is already loaded in `definicion`;
    // the answers go into `definicion.Criterios`. True: answered now, the grid applies the view
    // with those answers. False: dismissed, or left open for the dialog's own run command.
    virtual bool PedirParametros(const QString& vista, DefinicionVista& definicion) = 0;
};

} // namespace datagrid::filtros
