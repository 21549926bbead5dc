/*
 * Gives window tests a payment form wired to scripted services. A test sets the answers in
 * servicios, opens the form with abre, drives it, then reads the counters and lists where the fake
 * kept the form's requests. Callbacks can step in during a validation or a save. SetUp resets the
 * global settings before each test, and TearDown deletes the form before the base fixture's own
 * TearDown runs.
 */
#pragma once
// The payment window on a copy of the demo database, with services that record what the
// form asks and answer as each test says, and the exit hook replaced.
#include "base_demo_pagos.h"

#include "payment/form/servicios_pago.h"
#include "payment/form/ui/frm_mvpagos.h"

#include "controls/toolbar/utilbrix.h"
#include "core/config_preload.h"
#include "ext/ext_ini.h"

#include <QLineEdit>
#include <functional>

namespace pagostest {

class ServiciosFalsos : public ServiciosPago {
public:
    bool DatosValidos(FormularioPago&) override {
        ++validaciones;
        // Runs before the answer is read, so the callback can still change datosValidos for this
        // same call.
        if (alValidar) alValidar();
        return datosValidos;
    }
    // Each save: the answer in `grabaciones` (0 accepted, 2627 duplicate, other refused); when
    // the list runs out, accepted.
    void ActualizarDatos(FormularioPago& f) override {
        // Read before the erase below drops it from the list. With grabaciones {2627, 0} the first
        // save raises both error flags and the second raises neither; flags are only raised here,
        // not cleared.
        const int r = grabaciones.empty() ? 0 : grabaciones.front();
        if (!grabaciones.empty()) grabaciones.erase(grabaciones.begin());
        ++guardados;
        // The callback sees this save already counted but its error flags not yet raised.
        if (accionAlGrabar) accionAlGrabar();
        if (r != 0) f.estado().mErrorValidacion = true;
        if (r == 2627) f.estado().mNumeracionDuplicada = true;
    }
    void Obtener_Nro_Comprobante(const QString& tc, QString& suc, QString& num, QString& let, bool, bool,
                                 const QString&, const QString&, bool) override {
        tipos << tc;
        suc = QStringLiteral("0001");
        // Counts up before formatting, so from the initial 100 the first voucher gets "00000101"
        // and the next "00000102".
        num = QString::number(++ultimoNumero).rightJustified(8, QLatin1Char('0'));
        let = QStringLiteral("X");
    }
    void MenuExes(const QString& comando, const QString& parametro) override {
        lanzados << comando + QLatin1Char('|') + parametro;
    }
    void ImprimeComprobanteSegunTipo(const QString& tc, const QString& id, const QString& cuenta,
                                     const QString&) override {
        impresos << tc + QLatin1Char('|') + id + QLatin1Char('|') + cuenta;
    }
    void CmdConsultar(FormularioPago&) override { ++consultas; }
    void MostrarPlanilla() override { ++planillas; }
    bool EsAdminCentral(const QString&) override { return adminCentral; }
    bool EsAgenteRetencion() override {
        // One counter serves both agent questions, so it tells how often either was asked, not
        // which.
        ++preguntasAgente;
        return agente;
    }
    bool EsAgenteRetencionGanancias() override {
        ++preguntasAgente;
        return agenteGanancias;
    }
    void ConfirmaTransacciones(bool cierre) override { confirmaciones << cierre; }
    void CalculaRetencionAnterior(FormularioPago&) override {
        orden << QStringLiteral("CalculaRetencionAnterior");
    }
    void ObtieneTotales(FormularioPago& f, platform::Currency& importe) override {
        // Logged before the real calculation runs, so orden shows whether CalculaRetencionAnterior
        // was called ahead of it.
        orden << QStringLiteral("ObtieneTotales");
        ServiciosPago::ObtieneTotales(f, importe);
    }

    bool datosValidos = true;
    std::vector<int> grabaciones;
    std::function<void()> accionAlGrabar;
    std::function<void()> alValidar;
    int validaciones = 0, guardados = 0, consultas = 0, planillas = 0, ultimoNumero = 100,
        preguntasAgente = 0;
    bool adminCentral = true, agente = false, agenteGanancias = false;
    QStringList tipos, lanzados, impresos, orden;
    QList<bool> confirmaciones;
};

class VentanaPagos : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        ModGlobal::gParametroAdicional.clear();
        ModGlobal::gPuestoTrabajo = QStringLiteral("PC1|USUARIO");
        ModGlobal::gUsaFacturaProforma = false;
    }
    void TearDown() override {
        // Deleting null does nothing, so a test that opened no window passes through here too.
        delete frm;
        frm = nullptr;
        BaseDemoPagos::TearDown();
    }

    // Creates and loads the window with the given additional parameter and command line.
    FrmMvPagos& abre(const QString& parametro = {}, const QString& linea = {}) {
        // Set before the constructor and Form_Load, so both run with the parameter in place.
        ModGlobal::gParametroAdicional = parametro;
        frm = new FrmMvPagos(&servicios);
        frm->setLineaComando(linea);
        frm->resize(1000, 700);
        frm->Form_Load();
        return *frm;
    }

    QString ini(const QString& clave) {
        // Keys are stored per workstation: with the value from SetUp, a clave "X" is looked up as
        // "PC1|USUARIOX".
        return gIni().LeerClave(FrmMvPagos::ArchivoIni(), FrmMvPagos::SeccionIni(),
                                ModGlobal::gPuestoTrabajo + clave, QStringLiteral("?"));
    }

    std::vector<QString> titulos() {
        std::vector<QString> t;
        for (const auto& c : dialogos->calls())
            t.push_back(c.title);
        return t;
    }

    ServiciosFalsos servicios;
    FrmMvPagos* frm = nullptr;
    testsupport::ScopedExitHook salida;
};

} // namespace pagostest
