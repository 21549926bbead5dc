/*
 * Turns the payment books left by the payment demo into books by letter, then adds the
 * configuration keys, the tax-account defaults and one more supplier. The first statements are
 * updates that look for books 1 and 2 of PG, so on a database without them they change nothing.
 * All statements are collected first and run as one list.
 */
#include "db/demo/numeracion_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"

#include <QStringList>

namespace db::demo {

bool fillNumberingDemo(db::Connection& connection, QString* error) {
    QStringList s;
    // Payments: the general book serves A, B and C at branch 1 from number 125; the second
    // unit's book (Talonario 3) at branch 2.
    auto letras = [](int sucursal, int ultimo) {
        // Yields the SET assignments of the three letters joined by commas, beginning for (1, 125)
        // with A_SUC_DEFAULT = 1, A_ULTIMO_NRO = 125. The X columns keep their values.
        QStringList c;
        for (const char* l : {"A", "B", "C"})
            c << QStringLiteral(
                     "%1_SUC_DEFAULT = %2, %1_ULTIMO_NRO = %3, %1_NRO_DESDE = 1, %1_NRO_HASTA = 99999999")
                     .arg(QLatin1String(l))
                     .arg(sucursal)
                     .arg(ultimo);
        return c.join(QStringLiteral(", "));
    };
    s << QStringLiteral("UPDATE V_TA_CPTE SET Letras = 'ABC', %1 WHERE CODIGO = 'PG' AND TALONARIO = 1")
             .arg(letras(1, 125));
    // Also changes the key it searches by: once book 2 has become book 3, a second run finds no
    // row here.
    s << QStringLiteral(
             "UPDATE V_TA_CPTE SET TALONARIO = 3, Letras = 'ABC', %1 WHERE CODIGO = 'PG' AND TALONARIO = 2")
             .arg(letras(2, 1));
    const struct {
        const char* key;
        const char* value;
    } config[] = {
        {"EQU_PG", "PG"},
        {"EQU_OPG", "OPG"},
        {"TIPOREGFACTURACION", "PAG"},
        {"CuentaDesCuentosRecibidos", "4.1.01.001"},
    };
    for (const auto& c : config)
        s << claveDatos(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    // Has no WHERE and so sets each row of the table; the payment demo must have inserted its row
    // before.
    s << QStringLiteral("UPDATE TA_CUENTASIVA SET CFI_RETPERC = '1.1.06.001', CFI_RETIGAN = '2.1.03.001', "
                        "CFI_RETIBTOS = '2.1.03.002'");
    // A supplier under the simplified regime (VAT condition 6): letter B.
    s << QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                        "VALUES ('2.1.01.104', NULL, 'Servicios Graficos Mendez', NULL)");
    // The same code goes into the accounts, the suppliers and the additional data, with the VAT
    // condition padded to four characters in both places that hold it.
    s << QStringLiteral(
        "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, CtaCodigo, "
        "Dada_De_Baja, iva) VALUES ('2.1.01.104', 'Servicios Graficos Mendez', '20-28765432-1', "
        "'Raul Mendez', '2.1.01.001', 0, '   6')");
    s << QStringLiteral(
        "INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, Calle, Numero, Localidad, CPostal, "
        "Provincia, Telefono, documento_tipo, NUMERO_DOCUMENTO, IVA) VALUES ('2.1.01.104', "
        "'Servicios Graficos Mendez', 'San Martin', '820', 'San Miguel de Tucuman', '4000', '  23', "
        "'381-4219876', '  86', '20-28765432-1', '   6')");
    return runDemoStatements(connection, s, QStringLiteral("la numeración de demostración"), error);
}

} // namespace db::demo
