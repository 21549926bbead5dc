#pragma once
// The program's services of the payment form (the interface is ServiciosFormulario,
// payment/modelo/servicios_formulario.h). The form holds one instance; tests put a fake derived
// from this class in its place. The defaults here are the real services: validation, saving,
// numbering and printing call their libraries; withholdings, the voucher's sending and the
// data sheet go through hooks the program installs at start-up (without them the company withholds nothing, nothing is sent and the sheet's button shows a
// notice). The defaults of each group live in their own file (servicios_validacion.cpp,
// servicios_totales.cpp, servicios_grabacion.cpp, servicios_pago.cpp).
#include "payment/modelo/servicios_formulario.h"
#include "payment/validation/validacion_pago.h"

#include "platform/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace db {
class Recordset;
}

class ServiciosPago : public ServiciosFormulario {
public:
    ~ServiciosPago() override = default;

    // Validation and loading.
    // Validates one header field or grid cell (its editor box bound to the column); on refusal
    // shows the message and sets mErrorValidacion. False when refused.
    bool CampoValida(FormularioPago& f, CajaTexto& caja) override;
    // Before saving: every header field and grid cell through CampoValida.
    bool DatosValidos(FormularioPago& f) override;
    // The lookup of the field in mTextoActual.
    void CmdConsultar(FormularioPago& f) override;
    // Liquidation: loads the order chosen in CmbOrden.
    void AsiganarDatosOPG(FormularioPago& f) override;

    // Totals and withholdings.
    void ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago) override;
    void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc,
                                      const QString& nro, const QString& letra, int enFila,
                                      platform::Currency pagosACuenta) override;
    void CalculaRetencionAnterior(FormularioPago& f) override;
    void CalculaRetenciones(FormularioPago& f) override;
    bool EsAgenteRetencion() override;
    bool EsAgenteRetencionGanancias() override;

    // Saving and numbering.
    // Saves the order; on failure sets mErrorValidacion (and mNumeracionDuplicada for 2627).
    void ActualizarDatos(FormularioPago& f) override;
    void AsignarNumeroComprobante(FormularioPago& f) override;
    // "PGFP" for a proforma outside the mode without means, "OPG" in the order modes, else "PG".
    QString FNTC(const FormularioPago& f) override;
    // Next free number of the type; branch, number and letter replaced in place.
    void Obtener_Nro_Comprobante(const QString& tc, QString& sucursal, QString& numero,
                                         QString& letra, bool f1, bool f2, const QString& fecha,
                                         const QString& unegocio, bool f3) override;

    // Printing, data sheet, other programs.
    void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                             const QString& ultimo) override;
    void MostrarPlanilla() override;
    void MenuExes(const QString& comando, const QString& parametroAdicional) override;

    // Login context and database.
    bool EsAdminCentral(const QString& usuario) override;
    bool UnidadNegocioDelUsuario(const QString& usuario, QString& codigo, QString& descripcion) override;
    void UnidadesDeNegocio(ListaCodigos& lista) override;
    bool CajaDelUsuario(const QString& usuario, QString& idCaja, QString& descripcion) override;
    void CajasDeLaUnidad(const QString& unidad, ListaCodigos& lista) override;
    void ConfirmaTransacciones(bool cierreFormulario) override;
    // The form's table (mTabla) read for its columns' sizes: its first row, with its fields.
    void AbreTablaFormulario(const QString& tabla, db::Recordset& rs);

    // --- Saving (payment/saving) ---
    // After a save: the payment's print data (the report formulas come back), one report of the
    // saved voucher at its configured destination, and the voucher handed to the send form.
    QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& sucursal,
                                                          const QString& numero, const QString& letra,
                                                          const QString& cuenta, int32_t copias,
                                                          int32_t lineasMinimas) override;
    void ImprimirComprobante(const QString& tc, const QString& idComprobante, const QString& reporte,
                                     const QStringList& formulas) override;
    void VerificaeMail(const QString& cuenta, const QString& tc, const QString& idComprobante) override;

    // --- Data sheet (PLANILLA) ---
    // Shows the data sheet for the payment window `f` through what the program installed with
    // instalaPlanillaDatos (the sheet lives in the grid's library); without it, MostrarPlanilla.
    void MostrarPlanillaDatos(FormularioPago& f) override;
};

// The service the forms use; the default one unless another was installed.
ServiciosPago& gServiciosPago();
// Installs `s` (null puts the default back); returns the one it replaces.
std::shared_ptr<ServiciosPago> instalaServiciosPago(std::shared_ptr<ServiciosPago> s);

// The send form's entry for a saved voucher (account, type, identifier); start-up installs it,
// since the form lives with the widgets. Null removes it.
using EnvioComprobante = std::function<void(const QString& cuenta, const QString& tc, const QString& id)>;
void instalaEnvioComprobante(EnvioComprobante envio);

// How the program shows the data sheet for a payment window; returns the one it replaces.
using MostradorPlanilla = std::function<void(FormularioPago& f)>;
MostradorPlanilla instalaPlanillaDatos(MostradorPlanilla mostrador);
