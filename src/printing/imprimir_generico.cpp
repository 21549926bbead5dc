/*
 * Reprints a stored voucher in two stages: prepare the print data its kind needs, then make a
 * single call to the print routine. The dispatcher splits the voucher id, picks the receipt
 * builder, an account selection or the general builder, and leaves a report name, a selection and
 * a formula list for the final call. Builder and services live in two process-wide slots that the
 * Establece functions swap, so the general builder has to be installed before the first print that
 * needs it. Commands enter through a wrapper that repeats the whole job while the error treatment
 * answers Retry.
 */
#include "printing/imprimir_generico.h"

#include "core/config_store.h"
#include "core/modglobal_errors.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "printing/auxiliar_recibo.h"
#include "printing/imprimir_comprobante.h"

#include <utility>

namespace printing {
namespace {

// Built on first use, so installing a builder works even during the start-up of another unit's
// statics.
GeneraAuxiliarComprobantesFn& generador() {
    static GeneraAuxiliarComprobantesFn fn;
    return fn;
}

ServiciosReimpresion& servicios() {
    static ServiciosReimpresion s;
    return s;
}

} // namespace

// Hands back the previous builder, so a caller can put it back later.
GeneraAuxiliarComprobantesFn EstableceGeneradorComprobantes(GeneraAuxiliarComprobantesFn fn) {
    return std::exchange(generador(), std::move(fn));
}

// With no builder installed the list is empty, which callers read as no failures, and TC stays as
// it came.
QList<FallaComprobantes> GeneraAuxiliarComprobantes(QString& TC, const ArgumentosComprobantes& argumentos) {
    if (!generador()) return {};
    return generador()(TC, argumentos);
}

const ServiciosReimpresion& serviciosReimpresion() {
    return servicios();
}

ServiciosReimpresion EstableceServiciosReimpresion(ServiciosReimpresion nuevos) {
    return std::exchange(servicios(), std::move(nuevos));
}

} // namespace printing

namespace ModImprimirGenerico {

namespace {

bool esUno(const QString& tc, std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
        if (tc.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// Works on the caller's TC: it is trimmed and upper-cased here and the general builder may rewrite
// it. A caller that needs the typed value must pass a copy.
void ImprimeComprobanteSegunTipo(QString& TC, QString& IdComprobante, QString& Cuenta,
                                 QString& FechaDelAsiento) {
    // A reference to the shared slot, not a copy: the services must not be replaced while a print
    // is running.
    const printing::ServiciosReimpresion& s = printing::serviciosReimpresion();

    // Types are stored in upper case: a type typed "fc" prints and selects as "FC".
    TC = platform::Trim(TC).toUpper();
    // Fixed positions: "000100001234A" gives "0001", "00001234" and "A". A shorter id gives empty
    // parts, not an error.
    const QString Sucursal = IdComprobante.mid(0, 4);
    const QString Numero = IdComprobante.mid(4, 8);
    const QString Letra = IdComprobante.mid(12, 1);

    // Each list starts with one empty entry, so it is never handed over with zero elements.
    QStringList CamposOrden{QString()};
    QStringList Formulas{QString()};
    QStringList FormulasRecibo{QString()};
    QString Seleccion;
    QString Reporte;
    QString Fecha;
    bool recibo = false;

    if (esUno(TC, {"CB", "CBCT", "CBFP"}) || esUno(TC, {"PG", "PGFP", "OPG"})) {
        recibo = true;
        // Read at every call: a change takes effect at the next print.
        const int32_t lineas = int32_t(platform::Val(ModGlobal::Cfg(QStringLiteral("CobranzasItems"))));
        if (s.generaRecibo)
            s.generaRecibo(TC, Sucursal, Numero, Letra, Cuenta, FormulasRecibo, 1, lineas);
        else
            IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(TC, Sucursal, Numero, Letra, Cuenta,
                                                           FormulasRecibo, 1, lineas);
        // Payment orders share one report name whatever their kind; NombreReporte compares it
        // without regard to case. Collections use their own type as the name.
        Reporte = esUno(TC, {"PG", "PGFP", "OPG"}) ? QStringLiteral("LiqOPG") : TC;
    } else if (esUno(TC, {"FCC"})) {
        // A formula text: an apostrophe in the account is doubled, or the formula is invalid.
        Seleccion = QStringLiteral("{C_MV_CPTE.CUENTA}= '") +
                    QString(platform::Trim(Cuenta)).replace(u'\'', QStringLiteral("''")) + u'\'';
        Reporte = TC;
        Fecha = FechaDelAsiento;
    } else {
        // The upper bounds and the id lists stay empty: only the starting voucher is named.
        printing::ArgumentosComprobantes a;
        a.SucursalDesde = Sucursal;
        a.NumeroDesde = Numero;
        a.LetraDesde = Letra;
        a.IdComplementoDesde = QStringLiteral("0");
        a.LineasSeccion = 3;
        a.ConservarFilas = false;
        const QList<printing::FallaComprobantes> fallas = printing::GeneraAuxiliarComprobantes(TC, a);
        // A part of the printout that could not be prepared is told, not printed as if whole.
        if (!fallas.isEmpty())
            platform::MsgBox(QStringLiteral("No se pudieron preparar todos los datos del comprobante: ") +
                                 fallas.first().descripcion,
                             platform::mb::Exclamation, QStringLiteral("Aviso al operador!!!"));
        // Must follow the builder call, which can change TC: the report is named after the changed
        // type.
        Reporte = platform::Trim(TC);
    }

    // Variables because the print routine takes them by reference; what it writes back is dropped
    // here. Starting at 0 and not -1 means the type's configured destination is not asked for.
    int16_t Destino = 0;
    bool EsAsiento = false;
    const QStringList& lista = recibo ? FormulasRecibo : Formulas;
    if (s.imprimir)
        s.imprimir(TC, IdComprobante, QStringLiteral("0"), Reporte, CamposOrden, Seleccion, lista, Destino,
                   false, Fecha, QString(), EsAsiento, false);
    else
        ModGlobal::ImprimirComprobante(TC, IdComprobante, QStringLiteral("0"), Reporte, CamposOrden,
                                       Seleccion, lista, Destino, false, Fecha, QString(), EsAsiento, false);
}

void ImprimeComprobanteDesdeComando(const QString& TC, const QString& IdComprobante, const QString& Cuenta,
                                    const QString& rutina) {
    // Retry prints again; any other answer leaves the handler.
    for (;;) {
        // Fresh copies on each turn, since the dispatcher changes its arguments: a retry starts
        // from the same values as the first try. The date is empty here, also for FCC.
        QString tc = TC;
        QString id = IdComprobante;
        QString cuenta = Cuenta;
        QString fecha;
        int respuesta = 0;
        try {
            ImprimeComprobanteSegunTipo(tc, id, cuenta, fecha);
            return;
        } catch (const platform::VbError& e) {
            // The error goes on with its own number; other standard exceptions are wrapped below
            // as a user-defined error carrying their text.
            respuesta = ModGlobal::TrataErrorGeneral(e, std::nullopt, rutina);
        } catch (const std::exception& e) {
            respuesta = ModGlobal::TrataErrorGeneral(
                platform::VbError(platform::err::UserDefined, QString::fromUtf8(e.what())), std::nullopt,
                rutina);
        }
        if (respuesta != platform::mb::Retry) return;
    }
}

} // namespace ModImprimirGenerico
