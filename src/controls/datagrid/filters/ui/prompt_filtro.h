#pragma once
// The filter dialog as the grid's parameter prompt: it opens the dialog cut down to the view's
// criteria and leaves it open; "&Consultar" then applies the view with the answers.
#include "controls/datagrid/filters/prompt_parametros.h"

#include <QPointer>
#include <memory>

class BxDbGridCFiltros;
class frmFiltro;

class PromptFiltro : public datagrid::filtros::PromptParametros {
public:
    explicit PromptFiltro(frmFiltro* dialogo) : m_dialogo(dialogo) {}
    bool PedirParametros(const QString& vista, datagrid::filtros::DefinicionVista& definicion) override;
    // The prompt of a grid whose frame is the filter dialog; none otherwise.
    static std::shared_ptr<datagrid::filtros::PromptParametros> Crear(BxDbGridCFiltros& grilla);
    // Installs it for every grid.
    static void Registrar();

private:
    QPointer<frmFiltro> m_dialogo;
};
