#pragma once
// What the payment form asks of the subsystems around it: validation and loading, totals and
// withholdings, saving and numbering, printing, the data sheet and the suite's programs. The
// form holds one instance; tests put a fake in its place. The defaults here are the real
// services: validation, saving, numbering and printing call their libraries; withholdings, the
// voucher's sending and the data sheet go through hooks the program installs at start-up
// (without them the company withholds nothing, nothing is sent and the sheet's button shows a
// notice). The defaults of each group live in their own file (servicios_validacion.cpp,
// servicios_totales.cpp, servicios_grabacion.cpp, servicios_pago.cpp).
#include "payment/form/formulario_pago.h"

#include "platform/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class ServiciosPago {
public:
    virtual ~ServiciosPago() = default;

    // Validation and loading.
    // Validates one header field or grid cell (its editor box bound to the column); on refusal
    // shows the message and sets mErrorValidacion. False when refused.
    virtual bool CampoValida(FormularioPago& f, CajaTexto& caja);
    // Before saving: every header field and grid cell through CampoValida.
    virtual bool DatosValidos(FormularioPago& f);
    // The lookup of the field in mTextoActual.
    virtual void CmdConsultar(FormularioPago& f);
    // Liquidation: loads the order chosen in CmbOrden.
    virtual void AsiganarDatosOPG(FormularioPago& f);

    // Totals and withholdings.
    virtual void ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago);
    virtual void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc,
                                      const QString& nro, const QString& letra, int enFila,
                                      platform::Currency pagosACuenta);
    virtual void CalculaRetencionAnterior(FormularioPago& f);
    virtual void CalculaRetenciones(FormularioPago& f);
    virtual bool EsAgenteRetencion();
    virtual bool EsAgenteRetencionGanancias();

    // Saving and numbering.
    // Saves the order; on failure sets mErrorValidacion (and mNumeracionDuplicada for 2627).
    virtual void ActualizarDatos(FormularioPago& f);
    virtual void AsignarNumeroComprobante(FormularioPago& f);
    // "PGFP" for a proforma outside the mode without means, "OPG" in the order modes, else "PG".
    virtual QString FNTC(const FormularioPago& f);
    // Next free number of the type; branch, number and letter replaced in place.
    virtual void Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                         QString& letra, bool f1, bool f2, const QString& fecha,
                                         const QString& unegocio, bool f3);

    // Printing, data sheet, other programs.
    virtual void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                             const QString& ultimo);
    virtual void MostrarPlanilla();
    virtual void MenuExes(const QString& comando, const QString& parametroAdicional);

    // Login context and database.
    virtual bool EsAdminCentral(const QString& usuario);
    virtual void ConfirmaTransacciones(bool cierreFormulario);

    // --- Saving (payment/saving) ---
    // After a save: the payment's print data (the report formulas come back), one report of the
    // saved voucher at its configured destination, and the voucher handed to the send form.
    virtual QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& sucursal,
                                                          const QString& numero, const QString& letra,
                                                          const QString& cuenta, int32_t copias,
                                                          int32_t lineasMinimas);
    virtual void ImprimirComprobante(const QString& tc, const QString& idComprobante, const QString& reporte,
                                     const QStringList& formulas);
    virtual void VerificaeMail(const QString& cuenta, const QString& tc, const QString& idComprobante);

    // --- Data sheet (PLANILLA) ---
    // Shows the data sheet for the payment window `f` through what the program installed with
    // instalaPlanillaDatos (the sheet lives in the grid's library); without it, MostrarPlanilla.
    virtual void MostrarPlanillaDatos(FormularioPago& f);
};

// The service the forms use; the default one unless another was installed.
ServiciosPago& gServiciosPago();
// Installs `s` (null puts the default back); returns the one it replaces.
std::shared_ptr<ServiciosPago> instalaServiciosPago(std::shared_ptr<ServiciosPago> s);

// The send form's entry for a saved voucher (account, type, identifier); start-up installs it,
// since the form lives with the widgets. Null removes it.
using EnvioComprobante = std::function<void(const QString& cuenta, const QString& tc, const QString& id)>;
void instalaEnvioComprobante(EnvioComprobante envio);

// The refusal of an account that is no supplier.
QString MensajeCuentaNoValida();

// How the program shows the data sheet for a payment window; returns the one it replaces.
using MostradorPlanilla = std::function<void(FormularioPago& f)>;
MostradorPlanilla instalaPlanillaDatos(MostradorPlanilla mostrador);

// --- Totals and withholdings (payment/withholdings) ---
// The computation of the order's totals, taxable bases, month figures, withholdings and agent
// tests. Its library installs it at start-up; once installed, the defaults of ServiciosPago
// hand those calls to it.
class CalculoRetenciones {
public:
    virtual ~CalculoRetenciones() = default;
    // Returns the means total.
    virtual platform::Currency ObtieneTotales(FormularioPago& f) = 0;
    virtual void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc,
                                      const QString& nro, const QString& letra, int enFila,
                                      platform::Currency pagosACuenta) = 0;
    virtual void CalculaRetencionAnterior(FormularioPago& f) = 0;
    virtual void CalculaRetenciones(FormularioPago& f) = 0;
    virtual bool EsAgenteRetencion() = 0;
    virtual bool EsAgenteRetencionGanancias() = 0;
    // A supplier was accepted: what the computation read for the order and the rate caches go.
    virtual void NuevoProveedor(FormularioPago& f) = 0;
};
// Installs `c` (null removes it); returns the one it replaces.
std::shared_ptr<CalculoRetenciones> instalaCalculoRetenciones(std::shared_ptr<CalculoRetenciones> c);
CalculoRetenciones* calculoRetenciones();
