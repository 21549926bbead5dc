/*
 * Builds one ordered list of SQL statements and passes it to runDemoStatements at the end, so
 * nothing reaches the database while the text is being put together. The list first creates the
 * withholding codes, then assigns them to two suppliers, and last writes an invoice, the payment
 * that settled it and the row linking both. The dates are worked out from today, which keeps the
 * payment inside the current month whenever the demo is filled.
 */
#include "db/demo/retenciones_pagos_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

// The suppliers must already be there: they are reached by UPDATE, which changes no row when the
// CODIGO is missing. The INSERTs don't test for existing rows, so this data is expected to be
// absent beforehand.
bool fillDemoRetencionesPagos(db::Connection& connection, QString* error) {
    QStringList s;
    // The amounts and rates are kept as text because they go unquoted into the SQL. They need a
    // decimal point, as in 10.5; a comma would split one value into two.
    const struct {
        const char* id;
        const char* nombre;
        const char* tipo;
        const char* minimo;
        const char* porcentaje;
        const char* excluido;
        const char* cuenta;
    } codigos[] = {
        {"  11", "GANANCIAS - LOCACIONES Y SERVICIOS", "GAN", "67170", "2", "240", "2.1.03.001"},
        {"  13", "INGRESOS BRUTOS - AGENTE", "IB", "0", "3", "0", "2.1.03.002"},
        {"  14", "IVA - RETENCION 10,5", "IVA", "0", "10.5", "0", "2.1.03.003"},
        {"  15", "SUSS - CONTRIBUCIONES", "SUSS", "0", "2", "0", "2.1.03.004"},
        {"GA01", "GANANCIAS - TASA POR ARCHIVO", "GAN", "67170", "2", "240", "2.1.03.001"},
    };
    // Codes are four characters wide, padded on the left with spaces. The UPDATEs below and the
    // payment repeat the same padding, so a change of width has to be made in all of them.
    for (const auto& c : codigos)
        s << QStringLiteral(
                 "INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Tipo, MINIMONOIMPONIBLE, "
                 "Porcentaje, MinimoExcluido, Cuenta) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(q(QString::fromLatin1(c.id)), q(QString::fromLatin1(c.nombre)),
                      q(QString::fromLatin1(c.tipo)), QLatin1String(c.minimo), QLatin1String(c.porcentaje),
                      QLatin1String(c.excluido), q(QString::fromLatin1(c.cuenta)));
    // Both tables hold the supplier's codes and get the same four, so that they agree.
    for (const char* tabla : {"MA_PROVEEDORES", "MA_CUENTASADIC"})
        s << QStringLiteral(
                 "UPDATE %1 SET RETGAN_IdRetencion = '  11', RETIBR_IdRetencion = '  13', "
                 "RETIVA_IdRetencion = '  14', RETSUSS_IdRetencion = '  15' WHERE CODIGO = '2.1.01.101'")
                 .arg(QLatin1String(tabla));

    // 2.1.01.102 (VAT condition 5) is exempt until the 10th; the scale code withholds it after.
    const QDate hoy = QDate::currentDate();
    // Day 10 exists in every month, so this date is valid whatever today is.
    const QDate diez(hoy.year(), hoy.month(), 10);
    for (const char* tabla : {"MA_PROVEEDORES", "MA_CUENTASADIC"})
        s << QStringLiteral(
                 "UPDATE %1 SET RETGAN_IdRetencion = '   3', RETIBR_IdRetencion = '  13' WHERE CODIGO "
                 "= '2.1.01.102'")
                 .arg(QLatin1String(tabla));
    // The expiry date goes to MA_CUENTASADIC alone, unlike the codes above.
    s << QStringLiteral("UPDATE MA_CUENTASADIC SET FHVTOEXENTO = %1 WHERE CODIGO = '2.1.01.102'")
             .arg(q(diez.toString(Qt::ISODate)));

    // An earlier payment of this month, withheld, wholly applied to an invoice it settled: it
    // leaves no balance and counts in the month's figures by the supplier's CUIT.
    const QString dia = q(QDate(hoy.year(), hoy.month(), 1).toString(Qt::ISODate));
    // Carries its own quotes, because %2 stands bare in both INSERTs.
    const QString cuit = QStringLiteral("'30-71234567-8'");
    // IdComprobante joins sucursal, Numero and Letra: 0099, 00000001 and A give 009900000001A. The
    // total of 96800 is the net 80000 plus 21 %.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "DOCUMENTONUMERO, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
             "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %1, 'FCC', "
             "'009900000001A', 0, '2.1.01.101', 'Ferreteria Industrial del Norte S.A.', %2, '   1', 96800, "
             "80000, '0099', '00000001', 'A', '   1', '   1', 'admin', '1', '0', 0, 0)")
             .arg(dia, cuit);
    // The withheld amounts follow from the codes above: (80000 - 67170) x 2 % = 256.60 for code
    // 11, and 80000 x 3 % = 2400 for code 13. Changing a rate or minimum there means recalculating
    // them here.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "DOCUMENTONUMERO, CondicionIva, RETGAN_IdRetencion, RETGAN_BaseImponible, RETGAN_Importe, "
             "RETIBR_IdRetencion, RETIBR_BaseImponible, RETIBR_Importe, TCOrigen, Importe, IMPORTE_S_IVA, "
             "sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, "
             "Finalizada) VALUES (%1, %1, 'PG', '009900000001X', 0, '2.1.01.101', "
             "'Ferreteria Industrial del Norte S.A.', %2, '   1', '  11', 80000, 256.60, '  13', 80000, "
             "2400, "
             "'FCC', 96800, 80000, '0099', '00000001', 'X', '   1', '   1', 'admin', '1', '0', 0, 1)")
             .arg(dia, cuit);
    // Identifies payment and invoice by the same keys as the two rows above, and applies the full
    // 96800 so that nothing is left owing.
    s << QStringLiteral(
             "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, "
             "numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, IdComprobante_PRINT, "
             "Fecha) "
             "VALUES ('2.1.01.101', 'PG', '0099', '00000001', 'X', 'FCC', '0099', '00000001', 'A', "
             "'009900000001A', 96800, 'PG', '009900000001X', %1)")
             .arg(dia);
    return runDemoStatements(connection, s, QStringLiteral("las retenciones de pagos de demostración"),
                             error);
}

} // namespace db::demo
