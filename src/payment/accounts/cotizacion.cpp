#include "payment/accounts/cotizacion.h"

#include "core/decimales.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/currency.h"
#include "platform/errors.h"
#include "platform/importe_tecleado.h"
#include "platform/numbers.h"

#include <vector>

namespace ModMediosDePago {

namespace {

FabricaVentanaCotiz& fabrica() {
    static FabricaVentanaCotiz f;
    return f;
}

} // namespace

void setFabricaVentanaCotiz(FabricaVentanaCotiz nueva) {
    fabrica() = std::move(nueva);
}

std::unique_ptr<VentanaCotiz> crearVentanaCotiz() {
    return fabrica() ? fabrica()() : nullptr;
}

QString ImporteCotizado(const QString& cantidad, const QString& cotizacion) {
    const ExtFunciones& f = gFunciones();
    // One rounding from the exact product to the decimals shown: by way of four decimals a product
    // just below a half would round up.
    return ModGlobal::FmtMoneda(platform::Proporcion(f.TextoANumero(cantidad), f.TextoANumero(cotizacion),
                                                     platform::Currency::fromInt(1),
                                                     ModGlobal::DecimalesConfigurados()),
                                -1, false);
}

QString RechazoCotizacion(const QString& cotizacion) {
    // The entry keeps it as decimal(18,4): four decimals, fourteen figures before them.
    if (platform::DecimalesTecleados(cotizacion).value_or(0) > 4)
        return QStringLiteral("La cotización admite hasta 4 decimales");
    const std::optional<platform::Currency> valor = platform::LeeImporte(cotizacion);
    constexpr int64_t kTope = 1000000000000000000; // 10^14 in ten-thousandths
    if (!valor || valor->raw() >= kTope || valor->raw() <= -kTope)
        return QStringLiteral("La cotización no puede superar 99.999.999.999.999,9999");
    return {};
}

QString RechazoCantidad(const QString& cantidad) {
    // The amount is made from the quantity read at four decimals: a fifth would be shown and not used.
    if (platform::DecimalesTecleados(cantidad.trimmed()).value_or(0) > 4)
        return QStringLiteral("La cantidad admite hasta 4 decimales");
    return {};
}

QString TextoCotizacion(platform::Currency cotizacion) {
    return platform::Format(cotizacion, QString());
}

void PideCotizacionMoneda(QString& moneda, QString& cotizacion, QString& cantidad, QString& importe,
                          const QString& fecha) {
    std::unique_ptr<VentanaCotiz> ventana;
    const QString rutina = QStringLiteral("PideCotizacionMoneda");
    std::vector<platform::StepRunner::Step> pasos = {
        [&] {
            ventana = crearVentanaCotiz();
            if (!ventana) return;
            ventana->setCantidad(cantidad);
            ventana->setImporte(importe);
        },
        [&] {
            if (!ventana) return;
            const int indice = int(platform::Val(moneda)) - 1;
            // A currency the list does not hold is refused as the list refused it.
            if (indice < 0 || indice >= ventana->ListCount())
                throw platform::VbError(380, QStringLiteral("El valor de la propiedad no es válido"), rutina);
            ventana->setListIndex(indice);
            ventana->setMonedaHabilitada(false);
        },
        [&] {
            if (!ventana) return;
            QString m = moneda;
            QString f = fecha;
            // No rate at all reads 0, which Aceptar refuses until the clerk types one.
            ventana->setCotizacion(
                TextoCotizacion(ModGlobal::ObtieneCotizacion(m, f).value_or(platform::Currency())));
        },
        [&] {
            if (ventana) ventana->mostrarModal();
        },
        [&] {
            if (!ventana) return;
            cantidad = ventana->Cantidad();
            cotizacion = ventana->Cotizacion();
            importe = ventana->Importe();
            moneda = QString::number(ventana->ListIndex() + 1);
        },
        [&] { ventana.reset(); },
    };
    platform::StepRunner runner(
        [&](const platform::VbError& e) { return gDB().TratamientoErrores(e, std::nullopt, rutina); });
    runner.run(pasos);
}

} // namespace ModMediosDePago
