/*
 * Shows a voucher as the accounting entries it produced. ImprimeAsientoComprobante splits the
 * voucher's identifier, queries its distinct entries and calls ImprimeAsiento for each one.
 * ImprimeAsiento writes the report's selection formula, sets the destination and prints. The query
 * and the report filter separately: the rows read here supply only the keys, and the report
 * selects its own data from them.
 */
#include "printing/asiento_comprobante.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/errors.h"
#include "printing/engine/ext_reportes.h"
#include "printing/salida_reportes.h"

namespace ModGlobal {
namespace {

// The voucher's date as the text CONVERT(DATETIME, ?, 120) reads; a text that is no date is error 13.
QString textoFecha(const QString& fecha) {
    // The time is fixed at midnight, and the query compares FECHA for equality, so only rows
    // stored with that same time match.
    const QDateTime f(platform::FechaGuardadaOError(QVariant(fecha)), QTime(0, 0));
    return f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

void ImprimeAsientoComprobante(const QString& tc, const QString& idComprobante, const QString& fecha,
                               bool centroCosto) {
    // The identifier is read by position, 4 characters of branch, 8 of number and 1 of letter:
    // "000100001234A" gives "0001", "00001234" and "A". A shorter text leaves the later parts
    // short or empty.
    const QString sucursal = idComprobante.left(4);
    const QString numero = idComprobante.mid(4, 8);
    const QString letra = idComprobante.mid(12, 1);
    // Every caller passes no date: then every entry of the voucher counts.
    db::Parametros valores{tc, sucursal, numero, letra};
    QString condicionFecha;
    if (!fecha.trimmed().isEmpty()) {
        // The condition and its value are added together, and the date goes last, because the
        // values match the question marks by position.
        condicionFecha = QStringLiteral(" AND FECHA=CONVERT(DATETIME, ?, 120)");
        valores.push_back(textoFecha(fecha));
    }
    db::Recordset rs;
    // An entry has several lines in the table; the GROUP BY folds them into one row per entry
    // number, month and period, so each entry is shown once.
    gDB().AbrirRecordset(
        QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO FROM "
                       "@ADMIN_MV_ASIENTOS with(nolock) WHERE TC=? AND SUCURSAL=? AND NUMERO=? AND LETRA=?") +
            condicionFecha +
            QStringLiteral(" GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO"),
        valores, rs);
    // Without this check a query that failed to open could pass for a voucher without entries.
    if (rs.State() == db::adStateClosed)
        throw platform::VbError(3704, QStringLiteral("La operación no se permite si el objeto está cerrado"),
                                QStringLiteral("ImprimeAsientoComprobante"));
    auto& f = gFunciones();
    // No rows means no report and no error. The last two arguments send each entry to the screen
    // in the normal width.
    for (; !rs.Eof(); rs.MoveNext())
        ModMediosDePago::ImprimeAsiento(
            tc, sucursal, numero, letra, f.CampoATexto(rs[QStringLiteral("Mes_Operativo")].Value()),
            f.CampoATexto(rs[QStringLiteral("numero asiento")].Value()),
            f.CampoATexto(rs[QStringLiteral("Periodo")].Value()), centroCosto, true, false);
    gDB().CierraRecordset(rs);
}

} // namespace ModGlobal

namespace ModMediosDePago {

void ImprimeAsiento(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                    const QString& mesOperativo, const QString& numeroAsiento, const QString& periodo,
                    bool centroCosto, bool enPantalla, bool angosto) {
    auto q = [](const QString& x) { return gDB().SQLValue(x, QStringLiteral("'")).toString(); };
    const QString porComprobante = QStringLiteral("{MV_ASIENTOS.TC} = ") + q(tc.trimmed()) +
                                   QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ") + q(sucursal.trimmed()) +
                                   QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ") + q(numero.trimmed()) +
                                   QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ") + q(letra.trimmed());
    QString seleccion;
    // The comparison is with the exact text "0"; the operating month and entry number are then
    // left out of the selection. Any other period narrows it to one entry of the voucher.
    if (periodo == u"0")
        seleccion = porComprobante;
    else
        seleccion = QStringLiteral("{MV_ASIENTOS.PERIODO} = ") + q(periodo) + QStringLiteral(" AND ") +
                    porComprobante + QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = ") + mesOperativo +
                    QStringLiteral(" AND {MV_ASIENTOS.NUMERO ASIENTO} = ") + numeroAsiento.trimmed();

    auto& reportes = printing::engine::gReportes();
    // The destination is set on the report object and not in llamada, so it has to be chosen
    // before ImprimirReporte runs.
    reportes.AsignarDestino(enPantalla ? reportes.DestinoPantalla() : reportes.DestinoImpresora());
    reportes.ActivarOpcion(true);

    printing::LlamadaReporte llamada;
    // The cost centre layout wins over angosto, which only chooses between the two plain layouts.
    // It is also the one that names a subreport.
    if (centroCosto) {
        llamada.reporte = QStringLiteral("AsientoCCosto");
        llamada.subreporte1 = QStringLiteral("AsientoSueldosCC");
    } else {
        llamada.reporte = angosto ? QStringLiteral("Asientos_80mm") : QStringLiteral("Asientos");
    }
    llamada.camposOrden = QStringList{QString()};
    llamada.seleccion = seleccion;
    llamada.conexion = ModGlobal::gConexionReporte;
    llamada.formulas[0] = QStringLiteral("EMPRESA = '") + ModGlobal::Cfg(QStringLiteral("NOMBRE")) + u'\'';
    llamada.formulas[1] = QStringLiteral("ENQUEMONEDA = '1'");
    printing::ImprimirReporte(llamada);
    printing::FinImpresion(10);
}

} // namespace ModMediosDePago
