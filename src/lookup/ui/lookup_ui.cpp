/*
 * Hands the lookup module the factories that build a new list or tree window per call, and holds
 * the one shared set of maintenance program names.
 */
#include "lookup/ui/lookup_ui.h"

#include "lookup/lookup_window.h"
#include "lookup/ui/lib_frmcons3.h"
#include "lookup/ui/lib_frmcons3tree.h"

namespace lookup::ui {

void registrarVentanas() {
    lookup::setFabricaVentanaLista([] { return std::make_unique<Lib_FrmCons3>(); });
    lookup::setFabricaVentanaArbol([] { return std::make_unique<Lib_FrmCons3Tree>(); });
}

ProgramasMantenimiento& programasMantenimiento() {
    static ProgramasMantenimiento programas;
    return programas;
}

} // namespace lookup::ui
