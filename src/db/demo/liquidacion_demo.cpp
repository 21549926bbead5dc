/*
 * Puts together the SQL of one open payment order with the vouchers it settles, and of one
 * received cheque, and runs it as a single list. The small builders return statement text and
 * touch no database; fillSettlementDemo joins their lists and passes them on. Dates are counted
 * back from today, so the rows stay recent whenever the demo is filled. The amounts of the headers
 * and of the application rows depend on each other and must be changed together.
 */
#include "db/demo/liquidacion_demo.h"
#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"

#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

namespace {

// The supplier that the payment demo sets up under the same code; its account and address rows
// come from there.
const char* kCuenta = "2.1.01.101";
const char* kNombre = "Ferreteria Industrial del Norte S.A.";

// One voucher header of the supplier (no entry lines: only its balance is read).
QString cabecera(const char* tc, const char* suc, const char* nro, const char* letra, const QDate& fecha,
                 const char* importe) {
    // The texts are set between quotes that stand in the template, so none of them may contain an
    // apostrophe; only the dates arrive as finished literals. Branch, number and letter joined
    // make IdComprobante: "0001", "00001260" and "A" give 000100001260A. The amount fills both
    // Importe and IMPORTE_S_IVA.
    return QStringLiteral(
               "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
               "CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, "
               "Usuario, "
               "Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %2, '%3', '%4%5%6', 0, '%7', '%8', '   1', "
               "%9, %9, "
               "'%4', '%5', '%6', '   1', '   1', 'admin', '1', '0', 0, 0)")
        .arg(iso(fecha), iso(fecha.addDays(30)), QLatin1String(tc), QLatin1String(suc), QLatin1String(nro),
             QLatin1String(letra), QLatin1String(kCuenta), QLatin1String(kNombre), QLatin1String(importe));
}

// One application row of the order: voucher `tc` applied to the invoice.
QString aplicacion(const char* tc, const char* suc, const char* nro, const char* letra, const char* factura,
                   const char* importe, const QDate& fecha) {
    // The origin is fixed to an FCC of branch 0001 with letter A, so only its number is passed.
    // TC_PRINT and IdComprobante_PRINT name the order on each row, the credit note's included,
    // which ties that row to the order although its own TC is NCC.
    return QStringLiteral(
               "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, "
               "numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, IdComprobante_PRINT, "
               "Fecha) "
               "VALUES ('%1', '%2', '%3', '%4', '%5', 'FCC', '0001', '%6', 'A', '0001%6A', %7, 'OPG', "
               "'000200000001X', %8)")
        .arg(QLatin1String(kCuenta), QLatin1String(tc), QLatin1String(suc), QLatin1String(nro),
             QLatin1String(letra), QLatin1String(factura), QLatin1String(importe), iso(fecha));
}

// The order's total is what the three vouchers leave to pay: 36300 + 24200 - 6050 = 54450.
QStringList orden() {
    QStringList s;
    const QDate hoy = QDate::currentDate();
    const QDate fecha = hoy.addDays(-6);
    // Two invoices and a credit note that the order settles whole.
    s << cabecera("FCC", "0001", "00001260", "A", hoy.addDays(-50), "36300");
    s << cabecera("FCC", "0001", "00001270", "A", hoy.addDays(-45), "24200");
    s << cabecera("NCC", "0001", "00000330", "A", hoy.addDays(-40), "6050");
    // Written out because the order needs the retention and origin columns that cabecera leaves
    // out. The second retention, 1361.25, is 2.5 percent of 54450, the rate the payment demo gives
    // to retention 2.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, "
             "Usuario, "
             "Moneda, Estado, ANULADA, Finalizada, TCOrigen, ComprobanteOrigen, RETGAN_IdRetencion, "
             "RETGAN_Importe, RETIBR_IdRetencion, RETIBR_Importe, RETIVA_IdRetencion, RETIVA_Importe, "
             "ImpDescuento1, COMENTARIOS) VALUES (%1, %2, 'OPG', '000200000001X', 0, '%3', '%4', '   1', "
             "54450, "
             "54450, '0002', '00000001', 'X', '   1', '   1', 'admin', '1', '0', 0, 0, NULL, NULL, '   1', "
             "1200, "
             "'   2', 1361.25, '   4', 0, 0, 'O. de Pago: %4')")
             .arg(iso(fecha), iso(fecha.addDays(15)), QLatin1String(kCuenta), QLatin1String(kNombre));
    // Invoice 1260 is covered by 20000 + 10250 from the order and 6050 from the credit note, 36300
    // in all. The order's own rows add up to its total: 20000 + 10250 + 24200 = 54450.
    s << aplicacion("OPG", "0002", "00000001", "X", "00001260", "20000", fecha);
    s << aplicacion("OPG", "0002", "00000001", "X", "00001260", "10250", fecha);
    s << aplicacion("OPG", "0002", "00000001", "X", "00001270", "24200", fecha);
    s << aplicacion("NCC", "0001", "00000330", "A", "00001260", "6050", fecha);
    return s;
}

// A client's cheque received by the second unit: the portfolio holds cheques of two units.
QStringList chequeSegundaUnidad() {
    const QDate hoy = QDate::currentDate();
    const QString fecha = iso(hoy.addDays(-2));
    // The sixteen columns shared by both entry lines; the values below must keep the same order.
    const QString comunes = QStringLiteral("Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero "
                                           "asiento], Periodo, TC, Sucursal, Numero, Letra, "
                                           "Tipo_Reg, Detalle, Moneda, Cotizacion, IDCAJAS, USUARIO_LOGEADO");
    const QString valores =
        QStringLiteral("%1, %1, '   2', %2, 101, '2', 'REC', '0002', '00000789', 'X', 'CB', "
                       "'Cobranza Constructora del Valle', '   1', 1, '   2', 'admin'")
            .arg(fecha)
            .arg(hoy.addDays(-2).month());
    // Debit of the portfolio and credit of the client for the same 22000, so the entry balances.
    // Its number, 101, differs from the 100 of the payment demo's receipt.
    return {
        QStringLiteral("INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, IdBanco, "
                       "NroComprobanteBancario, Clearing, ChPropio, Vencimiento, CuentaOrigen) VALUES (%2, "
                       "'1.1.03.001', 1, 'D', 22000, '   3', '0003-00077777', 24, 0, %3, '1.1.04.101')")
            .arg(comunes, valores, iso(hoy.addDays(30))),
        QStringLiteral("INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                       "'1.1.04.101', 2, 'H', 22000)")
            .arg(comunes, valores)};
}

} // namespace

bool fillSettlementDemo(db::Connection& connection, QString* error) {
    QStringList s;
    s << claveDatos(QStringLiteral("UsaConsultaLIKE"), QStringLiteral("SI"));
    s << orden() << chequeSegundaUnidad();
    return runDemoStatements(connection, s, QStringLiteral("la orden de pago a liquidar de demostración"),
                             error);
}

} // namespace db::demo
