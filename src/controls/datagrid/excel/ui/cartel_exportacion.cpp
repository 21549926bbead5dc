/*
 * Hands the start, update and close calls on to the banner behind gDisplay(), with mostrar
 * returning its cancel flag; the objects that the registered factory makes hold no state of their
 * own.
 */
#include "controls/datagrid/excel/ui/cartel_exportacion.h"

#include "formkit/dll_display.h"

namespace ModExportarExcel {

void CartelExportacion::inicio(const QString& titulo) {
    gDisplay().CartelInicio(titulo, true);
}

bool CartelExportacion::mostrar(const QString& linea1, const QString& linea2, const QString& linea3) {
    bool cancelado = false;
    gDisplay().CartelMostrar(cancelado, linea1, linea2, linea3);
    return cancelado;
}

void CartelExportacion::cerrar() {
    gDisplay().CartelCerrar();
}

void RegistraCartelExportacion() {
    setFabricaProgreso([] { return std::make_unique<CartelExportacion>(); });
}

} // namespace ModExportarExcel
