/*
 * Builds the statements for one complete payment order and the two invoices it pays, and runs them
 * together at the end. The invoices come first, each with a two-line entry, followed by the
 * order's header, withholding rates, entry lines and applications to those invoices. Account,
 * amounts and voucher numbers are repeated across these tables as literals, so changing one figure
 * means changing its counterparts too. Contacts and print settings for the order complete the set.
 */
#include "db/demo/recibos_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

bool fillReceiptPrintDemo(db::Connection& connection, QString* error) {
    const QString cuenta = QStringLiteral("2.1.01.102");
    const QString nombre = QStringLiteral("Distribuidora O'Higgins SRL");
    const QString suss = QStringLiteral("2.1.03.004");
    const QDate hoy = QDate::currentDate();
    const QString unidad = q(QStringLiteral("   1"));
    const QString moneda = q(QStringLiteral("   1"));
    QStringList s;

    // The SUSS withholdings go to an "other withholding" account marked "SU".
    s << QStringLiteral(
             "INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) SELECT %1, "
             "NULL, 'Retenciones SUSS a depositar', 'RO' WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS "
             "WHERE CODIGO = %1)")
             .arg(q(suss));
    // The insert above does nothing when the account already exists, so this line makes sure that
    // such an account also ends up with 'RO'.
    s << QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = 'RO' WHERE CODIGO = %1").arg(q(suss));
    reemplazaClave(s, QStringLiteral("CTA_RET_OTRA_") + suss, QStringLiteral("SU"));
    reemplazaClave(s, QStringLiteral("IncluirCuitLibrador"), QStringLiteral("SI"));

    // The two invoices the order pays.
    const struct {
        const char* numero;
        const char* importe;
        const char* neto;
        int dias;
    } facturas[] = {{"00000345", "121000", "100000", 30}, {"00000346", "60500", "50000", 25}};
    // Incremented before use, so the invoices get entries 201 and 202; the order's own entry is
    // fixed at 210 and must stay clear of them.
    int asiento = 200;
    // These names are shared by the invoice and the order entries. Both value lists called comun,
    // in the loop and further down, have to supply 19 values in this order.
    const QString columnas = QStringLiteral(
        "Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, [numero asiento], Periodo, TC, Sucursal, Numero, "
        "Letra, "
        "Tipo_Reg, Detalle, Moneda, Cotizacion, IDCAJAS, USUARIO_LOGEADO, cabcuenta, CabNombre, CABImporte");
    for (const auto& f : facturas) {
        // Each invoice falls due 30 days after its date: the one from 30 days ago is due today,
        // the one from 25 days ago in five days. Both are older than the order, which is dated two
        // days ago.
        const QDate fecha = hoy.addDays(-f.dias);
        const QString numero = QString::fromUtf8(f.numero);
        const QString importe = QString::fromUtf8(f.importe);
        // Here the net amount is kept apart from the total: 100000 plus 21% gives 121000, and
        // 50000 gives 60500. The first call fills nine markers, so the currency needs a second
        // call for %10.
        s << QStringLiteral(
                 "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                 "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                 "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %2, "
                 "'FCC', %3, 0, %4, %5, '   5', %6, %7, '0001', %8, 'A', %9, %9, 'admin', %10, '0', 0, "
                 "0)")
                 .arg(iso(fecha), iso(fecha.addDays(30)), q(QStringLiteral("0001") + numero + u'A'),
                      q(cuenta), q(nombre), importe, QString::fromUtf8(f.neto), q(numero), unidad)
                 .arg(moneda);
        // Markers are filled from the lowest up: date and unit, month, entry number, then %5 to
        // %9. The supplier's name, %6, serves both as the detail and as the header name, and the
        // unit, %2, also fills IDCAJAS.
        const QString comun =
            QStringLiteral("%1, %1, %2, %3, %4, '2', 'FCC', '0001', %5, 'A', 'CO', %6, %7, 1, "
                           "%2, 'admin', %8, %6, %9")
                .arg(iso(fecha), unidad)
                .arg(fecha.month())
                .arg(++asiento)
                .arg(q(numero), q(nombre), moneda, q(cuenta), importe);
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                 "%3, 1, 'H', %4)")
                 .arg(columnas, comun, q(cuenta), importe);
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                 "'4.1.01.001', 2, 'D', %3)")
                 .arg(columnas, comun, importe);
    }

    // The order as the save writes it: header with the withholdings and their certificates,
    // its entry and its two applications.
    const QDate fecha = hoy.addDays(-2);
    // Branch 0001, number 00000124 and letter A run together. The header, rates and applications
    // are linked by this value, while the entry lines carry the three parts separately.
    const QString orden = QStringLiteral("000100000124A");
    // The total of 151000 includes the withholdings, 6000, 3000, 2000 and 1000, with certificates
    // 45 to 48. The SUSS group has no IdRetencion column, so it takes three values where the
    // others take four. The apostrophe in the address is doubled because it is written straight
    // into the SQL literal.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
             "Nombre, CondicionIva, Importe, sucursal, Numero, Letra, unegocio, UNEGOCIO_DESTINO, "
             "Usuario, Moneda, Estado, ANULADA, Finalizada, COMENTARIOS, RETGAN_IdRetencion, "
             "RETGAN_BaseImponible, RETGAN_Importe, RETGAN_NRO, RETIBR_IdRetencion, "
             "RETIBR_BaseImponible, RETIBR_Importe, RETIBR_NRO, RETIVA_IdRetencion, "
             "RETIVA_BaseImponible, RETIVA_Importe, RETIVA_NRO, RETSUSS_BaseImponible, "
             "RETSUSS_Importe, RETSUSS_NRO, DOCUMENTOTIPO, DOCUMENTONUMERO, DOMICILIO, Localidad, "
             "CodigoPostal, RETGAN_Alicuota, RETIBR_Alicuota, RETIVA_Alicuota, RETSUSS_Alicuota) VALUES "
             "(%1, %1, 'PG', %2, 0, %3, %4, '   5', 151000, "
             "'0001', '00000124', 'A', %5, %5, 'admin', %6, '0', 0, 1, 'Pago facturas 345 y 346', "
             "'   1', 150000, 6000, 45, '   2', 150000, 3000, 46, '   4', 20000, 2000, 47, 150000, "
             "1000, 48, '  80', '30-70987654-3', 'O''Higgins 77', 'Yerba Buena', '4107', 6, 2, 10, 2)")
             .arg(iso(fecha), q(orden), q(cuenta), q(nombre), unidad, moneda);
    // The rate of each withholding where the certificates read it.
    for (const char* r : {"'RETGAN', 6", "'RETIBR', 2", "'RETIVA', 10", "'RETSUSS', 2"})
        s << QStringLiteral("INSERT INTO MV_CPTE_RETENCIONES (TC, IdComprobante, Impuesto, Alicuota) VALUES "
                            "('PG', %1, %2)")
                 .arg(q(orden), QLatin1String(r));
    // Filled in the same way as for the invoices, but the number, detail, total and entry 210 are
    // literals here. They have to agree with the header above.
    const QString comun = QStringLiteral("%1, %1, %2, %3, 210, '2', 'PG', '0001', '00000124', 'A', 'PG', "
                                         "'Pago facturas 345 y 346', %4, 1, %2, 'admin', %5, %6, 151000")
                              .arg(iso(fecha), unidad)
                              .arg(fecha.month())
                              .arg(moneda, q(cuenta), q(nombre));
    // One debit against six credits. Cash of 20000, a cheque for 119000 and withholdings of 12000
    // add up to the 151000 debited to the supplier, so a change to one amount must be balanced by
    // another.
    const struct {
        const char* cuenta;
        const char* lado;
        const char* importe;
    } lineas[] = {
        {"2.1.01.102", "D", "151000"}, {"1.1.01.001", "H", "20000"}, {"1.1.02.001", "H", "119000"},
        {"2.1.03.001", "H", "6000"},   {"2.1.03.002", "H", "3000"},  {"2.1.03.003", "H", "2000"},
        {"2.1.03.004", "H", "1000"},
    };
    int secuencia = 0;
    for (const auto& l : lineas) {
        // Wrapping the text in QByteArray compares characters; two plain char pointers would
        // compare addresses.
        const bool cheque = QByteArray(l.cuenta) == "1.1.02.001";
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, IdBanco, "
                 "NroComprobanteBancario, ChPropio, Vencimiento, Tj_Observaciones) VALUES (%2, %3, %4, "
                 "%5, %6, %7)")
                 .arg(columnas, comun, q(QString::fromUtf8(l.cuenta)))
                 .arg(++secuencia)
                 .arg(q(QString::fromUtf8(l.lado)), QString::fromUtf8(l.importe),
                      cheque ? QStringLiteral("'   1', '00012345', 1, %1, '30-70000000-7'")
                                   .arg(iso(fecha.addDays(30)))
                             : QStringLiteral("NULL, NULL, NULL, NULL, NULL"));
    }
    // The order settles the first invoice in full and takes 30000 of the second's 60500, leaving
    // 30500 unpaid. The two amounts have to add up to the order's 151000.
    const struct {
        const char* numero;
        const char* importe;
    } aplicadas[] = {{"00000345", "121000"}, {"00000346", "30000"}};
    for (const auto& a : aplicadas)
        s << QStringLiteral(
                 "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, IdComprobante, "
                 "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, "
                 "Importe, TC_PRINT, IdComprobante_PRINT, Fecha) VALUES (%1, 'PG', '0001', '00000124', "
                 "'A', %2, 'FCC', '0001', %3, 'A', %4, %5, 'PG', %2, %6)")
                 .arg(q(cuenta), q(orden), q(QString::fromUtf8(a.numero)),
                      q(QStringLiteral("0001") + QString::fromUtf8(a.numero) + u'A'),
                      QString::fromUtf8(a.importe), iso(fecha));

    // Who receives the supplier's payment orders by e-mail; the other supplier has only its own
    // address.
    for (const char* c : {"Ana Ruiz|pagos@ohiggins.example", "Luis Gomez|tesoreria@ohiggins.example"}) {
        // Each literal holds a name and an address separated by a bar, so neither part may contain
        // one.
        const QStringList p = QString::fromUtf8(c).split(u'|');
        s << QStringLiteral("INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, CuentaRel, EMail, MAILPGCB) VALUES "
                            "(%1, %2, %3, 1)")
                 .arg(q(p[0]), q(cuenta), q(p[1]));
    }
    // This changes an existing row only; if the account has none in this table, nothing is stored.
    s << QStringLiteral("UPDATE MA_CUENTASADIC SET mail = 'pagos@ferreterianorte.example;' WHERE CODIGO = "
                        "'2.1.01.101'");

    // The order's letter prints like the others: on screen, one copy.
    s << QStringLiteral(
        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
        "DestinoDefault) SELECT 'PG', 'A', NULL, '', '1', '0', 'Pantalla' WHERE NOT EXISTS "
        "(SELECT 1 FROM TA_CONFIG_IMP_CPTE WHERE TC = 'PG' AND LETRA = 'A' AND USUARIO IS NULL)");
    // Up to this point the statements have only been collected, so their order in the list is the
    // order in which the rows depend on each other.
    return runDemoStatements(connection, s, QStringLiteral("la orden de pago de demostración impresa"),
                             error);
}

} // namespace db::demo
