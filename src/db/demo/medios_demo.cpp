#include "db/demo/medios_demo.h"
#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"

#include "db/engine/connection.h"

#include <QDate>
#include <QStringList>

namespace db::demo {

namespace {

QStringList statements() {
    QStringList s;
    // Characters per level, dots included, so that "1.1.02." ends level 3 and its accounts
    // take three more characters: bank 3 is "1.1.02.003".
    const struct {
        const char* key;
        const char* value;
    } config[] = {
        {"Digitos_Capitulo", "2"},           {"Digitos_SubCapitulo", "2"}, {"Digitos_Rubro", "3"},
        {"Digitos_SubRubro", "3"},           {"Digitos_Cuenta", "0"},      {"Digitos_SubCuenta", "0"},
        {"TITULOBANCOSDIFERIDO", "2.1.02."},
    };
    for (const auto& c : config)
        s << claveDatos(c.key, c.value);

    const struct {
        const char* code;
        const char* optional;
        const char* name;
        const char* means;
        int currency;
    } accounts[] = {
        {"1.1.01.002", "USD", "Caja en dolares", "EF", 2},
        {"1.1.01.003", "", "Caja chica", "EF", 1},
        {"1.1.02.003", "SANT", "Banco Santander transferencias", "DC", 1},
        {"2.1.02.001", "", "Cheques diferidos Banco Nacion", "", 1},
        {"2.1.03.004", "ROTR", "Otras retenciones a depositar", "RO", 1},
        {"2.1.04.001", "VISA", "Tarjeta corporativa Visa", "TJ", 1},
    };
    for (const auto& a : accounts)
        s << QStringLiteral(
                 "INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago, Moneda) "
                 "VALUES (%1, %2, %3, %4, %5)")
                 .arg(q(a.code), q(a.optional), q(a.name), q(a.means))
                 .arg(a.currency);

    // Banco Nacion draws deferred cheques on its own account; two more books of its own.
    s << QStringLiteral("UPDATE V_TA_CTRL_CHEQUERAS SET CuentaBancoDiferido = '2.1.02.001' "
                        "WHERE IDBANCO = '   1'");
    const struct {
        const char* serie;
        int desde, hasta;
    } books[] = {{"A", 501, 1000}, {"B", 1, 250}};
    for (const auto& b : books)
        s << QStringLiteral("INSERT INTO V_TA_CTRL_CHEQUERAS (IDBANCO, SERIE, Numero_Desde, Numero_Hasta, "
                            "CuentaBanco, CuentaBancoDiferido) VALUES ('   1', %1, %2, %3, '1.1.02.001', "
                            "'2.1.02.001')")
                 .arg(q(b.serie))
                 .arg(b.desde)
                 .arg(b.hasta);

    // Cheque 12 of series A went out deferred with an earlier payment to another supplier,
    // credited like every own cheque to the means account it was drawn on; the deferred account
    // only names the book. Its entry balances: the supplier's debit is there too.
    const QDate fecha = QDate::currentDate().addDays(-33);
    s << QStringLiteral(
             "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, "
             "[numero asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Detalle, Moneda, "
             "Cotizacion, IDCAJAS, USUARIO_LOGEADO, Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta) "
             "VALUES (%1, %1, '   1', %2, 200, '2', 'PG', '0001', '00000009', 'X', 'CO', 'Pago con cheque "
             "diferido A-12', '   1', 1, "
             "'   1', 'admin', '2.1.01.102', 1, 'D', 2500, '2.1.01.102')")
             .arg(db::sqlLiteral(fecha.toString(Qt::ISODate)))
             .arg(fecha.month());
    s << QStringLiteral(
             "INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, "
             "[numero asiento], Periodo, TC, Sucursal, Numero, Letra, Tipo_Reg, Detalle, Moneda, "
             "Cotizacion, IDCAJAS, USUARIO_LOGEADO, Cuenta, Secuencia, [DEBE-HABER], Importe, "
             "IdBanco, NroComprobanteBancario, ChPropio, Vencimiento) VALUES (%1, %1, '   1', %2, "
             "200, '2', 'PG', '0001', '00000009', 'X', 'CO', 'Cheque diferido A-12', '   1', 1, '   1', "
             "'admin', '1.1.02.001', 3, 'H', 2500, '   1', 'A-12', 1, %3)")
             .arg(db::sqlLiteral(fecha.toString(Qt::ISODate)))
             .arg(fecha.month())
             .arg(db::sqlLiteral(fecha.addDays(30).toString(Qt::ISODate)));
    return s;
}

} // namespace

bool fillMeansDemo(db::Connection& connection, QString* error) {
    return runDemoStatements(connection, statements(), QStringLiteral("los medios de pago de demostración"),
                             error);
}

} // namespace db::demo
