/*
 * Returns a fixed list of statements and runs it in one transaction. The rows give three accounts
 * different ways of splitting an amount over centres: percentages of their own, a shared
 * distribution table, and a split for one business unit beside a general one. The accounts
 * themselves are not created here, only updated.
 */
#include "db/demo/ccosto_demo.h"
#include "db/demo/demo.h"

#include "db/engine/connection.h"

#include <QStringList>

namespace db::demo {

namespace {

QStringList statements() {
    return {
        QStringLiteral(
            "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES ('1', 'Administracion', 1), "
            "('101', 'Gerencia', 0), ('102', 'Contaduria', 0), ('2', 'Comercial', 1), "
            "('201', 'Ventas', 0), ('202', 'Compras', 0)"),
        // Discounts: the flag is set, but 33 + 33 + 33 (rounded at each step) is not 100.
        QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, Pideconfirmacion) VALUES "
                       "('4.1.01.001', '101', 33.33, 1), ('4.1.01.001', '102', 33.33, 1), "
                       "('4.1.01.001', '201', 33.34, 1)"),
        QStringLiteral("INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE, "
                       "PIDECONFIRMACION) VALUES ('   1', 'Retenciones', 'Impuestos', '101', 50, 1), "
                       "('   1', 'Retenciones', 'Impuestos', '201', 50, 1)"),
        QStringLiteral("UPDATE MA_CUENTAS SET CC_DIST = '   1', USACCOSTOS = 1 WHERE CODIGO = '2.1.03.002'"),
        QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, VARIABLEPORUD) VALUES "
                       "('2.1.03.001', '101', 100, 1)"),
        QStringLiteral("INSERT INTO MA_CUENTASCCOSTO_UNEG (CODIGO, UNEGOCIO, CCOSTO, PORCENTAJE) VALUES "
                       "('2.1.03.001', '   2', '201', 60), ('2.1.03.001', '   2', '202', 40)"),
        QStringLiteral("UPDATE MA_CUENTAS SET USACCOSTOS = 1 WHERE CODIGO IN ('4.1.01.001', '2.1.03.001')"),
        QStringLiteral("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, SUBDIARIO) VALUES ('OPG', 'OPG')"),
    };
}

} // namespace

bool fillCostCentreDemo(db::Connection& connection, QString* error) {
    return runDemoStatements(connection, statements(), QStringLiteral("los centros de costo de demostración"),
                             error);
}

} // namespace db::demo
