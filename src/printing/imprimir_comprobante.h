#pragma once
// The routine through which every voucher is printed, shown or exported: company formulas,
// selection and report file by type, the workstation's printer, copies and destination, one
// report call per copy. Accounting kinds show their entry instead.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ModGlobal {

// Destino -1 asks for the type's configured destination (the code used comes back); CamposOrden
// and FormulaSeleccion may be changed; EsAsiento becomes true for accounting kinds. Errors go to
// the central error treatment under "ImprimirComprobante".
void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                         const QString& Reporte, QStringList& CamposOrden, QString& FormulaSeleccion,
                         const QStringList& Formulas, int16_t& Destino, bool SeleccionDada,
                         const QString& Fecha, const QString& Formulario, bool& EsAsiento, bool UnaCopia);

} // namespace ModGlobal
