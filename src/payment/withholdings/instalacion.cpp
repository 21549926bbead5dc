/*
 * Adapts the free functions of the retenciones namespace, plus two agent tests from ModGlobal, to
 * the CalculoRetenciones interface and registers one shared adapter object. The adapter holds no
 * data, so a call works on the form it is given and the order of calls is left to the caller.
 */
#include "payment/withholdings/instalacion.h"

#include "payment/modelo/servicios_formulario.h"
#include "payment/withholdings/agente_retencion.h"
#include "payment/withholdings/base_imponible.h"
#include "payment/withholdings/calculo_retenciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "payment/withholdings/retencion_anterior.h"
#include "payment/withholdings/totales.h"

namespace retenciones {

namespace {

class Calculo : public CalculoRetenciones {
public:
    // The namespace is spelled out because a bare ObtieneTotales(f) would find this method first
    // and call itself without end.
    platform::Currency ObtieneTotales(FormularioPago& f) override { return retenciones::ObtieneTotales(f); }
    void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc, const QString& nro,
                              const QString& letra, int enFila, platform::Currency pagosACuenta) override {
        retenciones::CalculaBaseImponible(f, tco, suc, nro, letra, enFila, pagosACuenta);
    }
    void CalculaRetencionAnterior(FormularioPago& f) override { retenciones::CalculaRetencionAnterior(f); }
    void CalculaRetenciones(FormularioPago& f) override { retenciones::CalculaRetenciones(f); }
    bool EsAgenteRetencion() override { return ModGlobal::EsAgenteRetencion(); }
    bool EsAgenteRetencionGanancias() override { return ModGlobal::EsAgenteRetencionGanancias(); }
    void NuevoProveedor(FormularioPago& f) override { retenciones::NuevoProveedor(f); }
};

} // namespace

// Differs in its first letter's case from the function it calls, which receives the object.
void InstalaCalculoRetenciones() {
    instalaCalculoRetenciones(std::make_shared<Calculo>());
}

} // namespace retenciones
