#pragma once
// The progress banner as the Excel export's progress display.
#include "controls/datagrid/excel/modexportarexcel.h"

namespace ModExportarExcel {

class CartelExportacion : public Progreso {
public:
    void inicio(const QString& titulo) override;
    bool mostrar(const QString& linea1, const QString& linea2, const QString& linea3) override;
    void cerrar() override;
};

// Makes the export show the program-wide banner.
void RegistraCartelExportacion();

} // namespace ModExportarExcel
