#pragma once
// The grid's filter dialog as the grid sees it. The dialog lives in a library above the grid;
// the program registers its factory, and without one the frame stays an empty QFrame.
#include <QFrame>
#include <functional>

class BxDbGridCFiltros;

namespace datagrid {

class DialogoFiltro {
public:
    virtual ~DialogoFiltro() = default;
    // The grid has built its own controls of the frame (totals, function, group, close image).
    virtual void Preparar() = 0;
    virtual void InicializaFiltro() = 0;
    // Shown for configuration: reset, lists and view names reloaded.
    virtual void AbrirConfiguracion() = 0;
    // Loads the view named in the dialog's view combo.
    virtual void AsignarDatos() = 0;
    // The grid's working definition into the controls, and back.
    virtual void MostrarDefinicion() = 0;
    virtual void VolcarEnFiltro() = 0;
};

// Builds the frame (a QFrame that is also a DialogoFiltro) as a child of the grid.
using FabricaDialogoFiltro = std::function<QFrame*(BxDbGridCFiltros* grilla)>;

} // namespace datagrid
