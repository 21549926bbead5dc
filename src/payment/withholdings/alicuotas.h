#pragma once
// The rate of each withholding: IIBB from the revenue agency's on-line answer or the provincial
// padron, the others from their per-code rate file; the code's own Porcentaje otherwise. A rate
// once chosen serves the rest of the order (per code for Ganancias, IVA and SUSS).
#include "payment/withholdings/estado_retenciones.h"

#include <QDate>
#include <functional>
#include <memory>

namespace retenciones {

// Where the rates come from; tests put fakes in place of the files and the web service.
class FuentesAlicuota {
public:
    virtual ~FuentesAlicuota() = default;
    // The supplier's rate in the file of "ARCH_RET_" + code; 0 when there is none.
    virtual platform::Currency AlicuotaArchivo(const QString& codigo, const QString& cuenta,
                                               const std::function<void(const QString&)>& mensaje);
    // The on-line request: leaves the answer's rate in `alicuota` when one came back.
    virtual void PideAlicuotaIIBB(std::optional<platform::Currency>& alicuota, const QString& codigo,
                                  const QDate& fecha, const QString& cuenta);
    // The padron search (CUIT or "ELPRIMERO"); the record found or 0.
    virtual int32_t BuscaPadron(QString& carpeta, QString& cuit, QString& emision, QString& desde,
                                QString& hasta, platform::Currency& percepcion, platform::Currency& retencion,
                                const QDate& fecha);
};
FuentesAlicuota& gFuentesAlicuota();
// Installs `f` (null puts the real sources back); returns the one it replaces.
std::shared_ptr<FuentesAlicuota> instalaFuentesAlicuota(std::shared_ptr<FuentesAlicuota> f);

// The rate of one tax for the order's code and its row; nullopt when IIBB must not be computed
// (the padron is out of date for the payment's date, or unreadable: its message was shown once).
// `callado` (amounts typed by hand): nothing is asked, requested or shown; IIBB takes the order's
// rate, else the padron when it serves the payment, else the code's own; the others their file,
// else the code's own.
struct Alicuota {
    platform::Currency valor;
    FuenteAlicuota fuente = FuenteAlicuota::Porcentaje;
};
std::optional<Alicuota> EligeAlicuota(FormularioPago& f, Impuesto impuesto, const CodigoRetencion& codigo,
                                      bool callado = false);

// "Atencion el archivo padron ... vuelva a intentarlo!!!"
QString MensajePadronDesactualizado(const QString& emision, const QString& desde, const QString& hasta);

} // namespace retenciones
