/*
 * Queues SQL text in one list and runs it at the end, so the database is untouched until the last
 * call. Two supplier invoices and a client's receipt are built, with two balancing ledger rows for
 * each. The rows of an entry share a column list and a matching list of values, and add their own
 * account, side and amount. runDemoStatements executes the list in order inside one transaction,
 * so a statement that fails undoes the whole group.
 */
#include "db/demo/camino_pago_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"
#include "platform/dates.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

namespace {

// Sixteen columns shared by the ledger inserts here. Both value lists named comunes must give
// sixteen values in this same order; a column added here has to be added to both.
const char* const kColumnasAsiento =
    "Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], Periodo, TC, Sucursal, Numero, "
    "Letra, Tipo_Reg, Detalle, Moneda, Cotizacion, IDCAJAS, USUARIO_LOGEADO";

// An invoice of the supplier: header, its line with the VAT book (21 %) and the purchase line.
// Entry numbers from 900 stay clear of the other demo rows.
void factura(QStringList& s, const QDate& fecha, const char* numero, const char* total, const char* neto,
             int asiento) {
    const QString cuenta = QStringLiteral("2.1.01.101");
    const QString nombre = QStringLiteral("Ferreteria Industrial del Norte S.A.");
    const QString nro = QString::fromLatin1(numero);
    // The identifier joins branch, number and letter: 0001, 00001301 and A give 000100001301A. The
    // parts are stored in their own columns as well, so they must agree with it. The markers stand
    // without quotes in the text, so dates and strings have to arrive already quoted from iso and
    // q.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "DOCUMENTONUMERO, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
             "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %2, 'FCC', %3, 0, "
             "%4, %5, '30-71234567-8', '   1', %6, %7, '0001', %8, 'A', '   1', '   1', 'admin', '1', "
             "'0', 0, 0)")
             .arg(iso(fecha), iso(fecha.addDays(30)), q(QStringLiteral("0001") + nro + u'A'), q(cuenta),
                  q(nombre), QLatin1String(total), QLatin1String(neto), q(nro));
    // Single arg calls fill the lowest marker still left, so their order matters: date, month,
    // entry number, then number and name. Period '2' is the current year, as fillDemoCompany
    // numbers last year 1.
    const QString comunes =
        QStringLiteral("%1, %1, '   1', %2, %3, '2', 'FCC', '0001', %4, 'A', 'CO', %5, '   1', 1, '   1', "
                       "'admin'")
            .arg(iso(fecha))
            .arg(fecha.month())
            .arg(asiento)
            .arg(q(nro), q(nombre));
    // The supplier is credited with the total, and the same row carries the VAT figures: 200000
    // net at 21 % gives 242000. The values go in through one arg call, so text already inserted is
    // not searched again for markers.
    s << QStringLiteral(
             "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, "
             "CabNombre, CabCondIVA, liva_impnetograv, Liva_Exento, LIVA_ImpNetoNGrav, LIVA_TOTAL, "
             "liva_aliciva) VALUES (%2, %3, 1, 'H', %4, %3, %5, '   1', %6, 0, 0, %4, 21)")
             .arg(QLatin1String(kColumnasAsiento), comunes, q(cuenta), QLatin1String(total), q(nombre),
                  QLatin1String(neto));
    // One debit of the full total, VAT included, balances the credit above under the same entry
    // number.
    s << QStringLiteral("INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                        "'4.1.01.001', 2, 'D', %3)")
             .arg(QLatin1String(kColumnasAsiento), comunes, QLatin1String(total));
}

} // namespace

bool fillPaymentRoadDemo(db::Connection& connection, QString* error) {
    QStringList s;
    const QDate hoy = platform::Now().date();
    // The first of the month is never later than today and always falls in the current year, which
    // period '2' relies on.
    const QDate primero(hoy.year(), hoy.month(), 1);
    factura(s, primero, "00001301", "242000", "200000", 900);
    factura(s, primero, "00001302", "121000", "100000", 901);

    // A client's receipt brought a cheque of Banco Santander, series C, into the portfolio.
    const QDate recibido = hoy.addDays(-2);
    const QString comunes =
        QStringLiteral("%1, %1, '   1', %2, 902, '2', 'REC', '0001', '00000457', 'X', 'CB', "
                       "'Cobranza Constructora del Valle', '   1', 1, '   1', 'admin'")
            .arg(iso(recibido))
            .arg(recibido.month());
    // The cheque enters as a debit of 42500 and falls due fifteen days from today. Its origin
    // account is the client credited in the next row, and its number is stored as series, hyphen
    // and number.
    s << QStringLiteral("INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, IdBanco, "
                        "NroComprobanteBancario, Clearing, ChPropio, Vencimiento, CuentaOrigen) VALUES (%2, "
                        "'1.1.03.001', 1, 'D', 42500, '   3', 'C-778899', 48, 0, %3, '1.1.04.101')")
             .arg(QLatin1String(kColumnasAsiento), comunes, iso(hoy.addDays(15)));
    s << QStringLiteral("INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                        "'1.1.04.101', 2, 'H', 42500)")
             .arg(QLatin1String(kColumnasAsiento), comunes);
    return runDemoStatements(connection, s, QStringLiteral("el camino de pago de demostración"), error);
}

} // namespace db::demo
