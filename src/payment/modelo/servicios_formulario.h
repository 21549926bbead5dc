#pragma once
// What the payment form asks of the subsystems around it: validation and loading, totals and
// withholdings, saving and numbering, printing, the data sheet and the suite's programs. The
// libraries below the form call these through the form (FormularioPago::serviciosPago); the
// program's own services are ServiciosPago (payment/form/servicios_pago.h), whose defaults call
// those libraries, and tests put a fake derived from it in their place.
#include "payment/modelo/formulario_pago.h"

#include "platform/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// (code, description) pairs, as the lists of the login's business units and cash boxes.
using ListaCodigos = std::vector<std::pair<QString, QString>>;

class ServiciosFormulario {
public:
    virtual ~ServiciosFormulario() = default;

    // Validation and loading.
    // Validates one header field or grid cell (its editor box bound to the column); on refusal
    // shows the message and sets mErrorValidacion. False when refused.
    virtual bool CampoValida(FormularioPago& f, CajaTexto& caja) = 0;
    // Before saving: every header field and grid cell through CampoValida.
    virtual bool DatosValidos(FormularioPago& f) = 0;
    // The lookup of the field in mTextoActual.
    virtual void CmdConsultar(FormularioPago& f) = 0;
    // Liquidation: loads the order chosen in CmbOrden.
    virtual void AsiganarDatosOPG(FormularioPago& f) = 0;

    // Totals and withholdings.
    virtual void ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago) = 0;
    virtual void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc,
                                      const QString& nro, const QString& letra, int enFila,
                                      platform::Currency pagosACuenta) = 0;
    virtual void CalculaRetencionAnterior(FormularioPago& f) = 0;
    virtual void CalculaRetenciones(FormularioPago& f) = 0;
    virtual bool EsAgenteRetencion() = 0;
    virtual bool EsAgenteRetencionGanancias() = 0;

    // Saving and numbering.
    // Saves the order; on failure sets mErrorValidacion (and mNumeracionDuplicada for 2627).
    virtual void ActualizarDatos(FormularioPago& f) = 0;
    virtual void AsignarNumeroComprobante(FormularioPago& f) = 0;
    // "PGFP" for a proforma outside the mode without means, "OPG" in the order modes, else "PG".
    virtual QString FNTC(const FormularioPago& f) = 0;
    // Next free number of the type; branch, number and letter replaced in place.
    virtual void Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                         QString& letra, bool f1, bool f2, const QString& fecha,
                                         const QString& unegocio, bool f3) = 0;

    // Printing, data sheet, other programs.
    virtual void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                             const QString& ultimo) = 0;
    virtual void MostrarPlanilla() = 0;
    virtual void MenuExes(const QString& comando, const QString& parametroAdicional) = 0;

    // Login context and database.
    virtual bool EsAdminCentral(const QString& usuario) = 0;
    // The business unit and cash box a login may work in. The user's own one comes back in
    // `codigo` and `descripcion` (true when found); the lists append (code, description) pairs in
    // the database's order as they are read, so after an error the pairs read so far remain.
    virtual bool UnidadNegocioDelUsuario(const QString& usuario, QString& codigo, QString& descripcion) = 0;
    virtual void UnidadesDeNegocio(ListaCodigos& lista) = 0;
    virtual bool CajaDelUsuario(const QString& usuario, QString& idCaja, QString& descripcion) = 0;
    // The cash boxes of `unidad` and those of no unit.
    virtual void CajasDeLaUnidad(const QString& unidad, ListaCodigos& lista) = 0;
    virtual void ConfirmaTransacciones(bool cierreFormulario) = 0;

    // --- Saving (payment/saving) ---
    // After a save: the payment's print data (the report formulas come back), one report of the
    // saved voucher at its configured destination, and the voucher handed to the send form.
    virtual QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& sucursal,
                                                          const QString& numero, const QString& letra,
                                                          const QString& cuenta, int32_t copias,
                                                          int32_t lineasMinimas) = 0;
    virtual void ImprimirComprobante(const QString& tc, const QString& idComprobante, const QString& reporte,
                                     const QStringList& formulas) = 0;
    virtual void VerificaeMail(const QString& cuenta, const QString& tc, const QString& idComprobante) = 0;

    // --- Data sheet (PLANILLA) ---
    // Shows the data sheet for the payment window `f`.
    virtual void MostrarPlanillaDatos(FormularioPago& f) = 0;
};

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
