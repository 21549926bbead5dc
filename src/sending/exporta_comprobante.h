#pragma once
// The documents of a voucher for sending: the voucher and, for payment orders, its withholding
// certificates, exported into a new folder of the temporary area in the attachment format.
// Printing goes through the voucher-printing services, reached through the hooks below.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ExportaEnvio {

// One call of the voucher print routine.
struct PedidoImpresion {
    QString tc, idComprobante, complemento = QStringLiteral("0"), reporte;
    QString formulaSeleccion;
    QStringList formulas;
    int16_t destino = 0;
    QString texto11; // "Todos" for kinds other than receipts and payment orders
};

struct Servicios {
    // Prints (here: exports) one voucher; the file goes to the report object's "PrintFileName".
    std::function<void(const PedidoImpresion&)> ImprimirComprobante;
    // Print data of a receipt or payment order; returns its report formula list.
    std::function<QStringList(const QString& tc, const QString& sucursal, const QString& numero,
                              const QString& letra, const QString& cuenta, int32_t copias, int32_t items)>
        GeneraAuxiliarRecibo;
    // Print data of any other voucher.
    std::function<void(const QString& tc, const QString& sucursal, const QString& numero,
                       const QString& letra)>
        GeneraAuxiliarComprobantes;
};
// Returns the services installed before. Empty members: the report is printed straight
// through the report engine and no print data are built.
Servicios InstalaServicios(Servicios s);

// Base of the export folders: the module's temporary folder + "E-MAILS/ENVIOS/".
QString CarpetaEnvios();

// The attachment list (paths joined by ";"), "" when nothing was exported. A blank `Cuenta`
// takes the identifier's text; `TC` holds its entry value again on return. Errors are raised
// (platform::VbError) to the caller's error treatment.
// What an export could not write: given to the caller, which tells the clerk.
struct NoGenerados {
    bool comprobante = false; // the voucher's own document
    QStringList archivos;     // every document not written
};
// `noGenerados` given: the files not written are left there for the caller to tell, not in the
// export's own notice.
QString ExportaComprobante(QString& Cuenta, QString& TC, const QString& IdComprobante, bool PorPantalla,
                           NoGenerados* noGenerados = nullptr);

} // namespace ExportaEnvio
