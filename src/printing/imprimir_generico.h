#pragma once
// Printing any stored voucher again by its kind: receipts and payment orders from their own print
// data, purchase invoices as stored, every other kind from the general voucher print data; then
// the common print routine. No widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace printing {

// The arguments of the general voucher print-data builder beyond the type.
struct ArgumentosComprobantes {
    QString SucursalDesde, NumeroDesde, LetraDesde, IdComplementoDesde;
    int16_t LineasSeccion = 0;
    QString SucursalHasta, NumeroHasta, LetraHasta, IdComplementoHasta;
    QString ListaId, ListaIdComprobante, IdTarea;
    bool ConservarFilas = false;
};

// A step of the builder that could not be done.
struct FallaComprobantes {
    QString paso;
    QString descripcion;
};

// The general voucher print-data builder: writes the workstation's rows and turns TC into its code
// form. The program installs the real one; without one nothing is prepared.
using GeneraAuxiliarComprobantesFn =
    std::function<QList<FallaComprobantes>(QString& TC, const ArgumentosComprobantes& argumentos)>;
GeneraAuxiliarComprobantesFn EstableceGeneradorComprobantes(GeneraAuxiliarComprobantesFn fn);
QList<FallaComprobantes> GeneraAuxiliarComprobantes(QString& TC, const ArgumentosComprobantes& argumentos);

// What the dispatcher calls; tests put recorders here. Empty members use the program's routines.
struct ServiciosReimpresion {
    std::function<void(const QString& TC, const QString& Sucursal, const QString& Numero,
                       const QString& Letra, const QString& Cuenta, QStringList& Formulas, int32_t Copias,
                       int32_t LineasMinimas)>
        generaRecibo;
    std::function<void(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                       const QString& Reporte, QStringList& CamposOrden, QString& FormulaSeleccion,
                       const QStringList& Formulas, int16_t& Destino, bool SeleccionDada,
                       const QString& Fecha, const QString& Formulario, bool& EsAsiento, bool UnaCopia)>
        imprimir;
};
ServiciosReimpresion EstableceServiciosReimpresion(ServiciosReimpresion servicios);
const ServiciosReimpresion& serviciosReimpresion();

} // namespace printing

namespace ModImprimirGenerico {

// TC is trimmed in place; for the kinds of the general builder it comes back in its code form.
// Errors pass to the caller.
void ImprimeComprobanteSegunTipo(QString& TC, QString& IdComprobante, QString& Cuenta,
                                 QString& FechaDelAsiento);

// For the commands that reprint (a click handler): errors go to the central error treatment under
// the command's name and never leave.
void ImprimeComprobanteDesdeComando(const QString& TC, const QString& IdComprobante, const QString& Cuenta,
                                    const QString& rutina);

} // namespace ModImprimirGenerico
