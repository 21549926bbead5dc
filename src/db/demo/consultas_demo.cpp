#include "db/demo/consultas_demo.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"

#include <QStringList>

namespace db::demo {

bool fillDemoConsultas(db::Connection& connection, QString* error) {
    // The rows cover cases a search has to tell apart. Two suppliers begin with "Ferreteria", but
    // one is marked as withdrawn. T-0008 has 250 units in warehouse 3 and T-0010 has 40 in
    // warehouse 1, while C-0003 gets no stock row. Doubled apostrophes are SQL quoting: O''Higgins
    // is stored as O'Higgins, and 3'' as 3'.
    const QStringList sentencias = {
        QStringLiteral("INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, "
                       "CtaCodigo, Dada_De_Baja) "
                       "VALUES ('2.1.01.101', 'Ferreteria Industrial del Norte S.A.', '30-71234567-8', "
                       "'Jorge Paz', '2.1.01.001', 0)"),
        QStringLiteral("INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, "
                       "CtaCodigo, Dada_De_Baja) "
                       "VALUES ('2.1.01.102', 'Distribuidora O''Higgins SRL', '30-70987654-3', 'Ana Ruiz', "
                       "'2.1.01.001', 0)"),
        QStringLiteral(
            "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, CtaCodigo, "
            "Dada_De_Baja) "
            "VALUES ('2.1.01.103', 'Ferreteria La Vieja (baja)', '20-11111111-2', '', '2.1.01.001', 1)"),
        QStringLiteral("INSERT INTO MA_CLIENTES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, "
                       "CtaCodigo, Dada_De_Baja) "
                       "VALUES ('1.1.04.101', 'Constructora del Valle S.A.', '30-65432109-7', 'Luis Gomez', "
                       "'1.1.04.001', 0)"),
        QStringLiteral("INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, PuntoPedido, SUSPENDIDO) "
                       "VALUES ('T-0008', 'Tornillo 8 mm', 12.5, 100, 0)"),
        QStringLiteral("INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, PuntoPedido, SUSPENDIDO) "
                       "VALUES ('T-0010', 'Tornillo 10 mm', 15, 100, 0)"),
        QStringLiteral("INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, PuntoPedido, SUSPENDIDO) "
                       "VALUES ('C-0003', 'Tubo 3'' galvanizado', 980, 10, 0)"),
        QStringLiteral(
            "INSERT INTO Stk_Stock_UDKG (IDArticulo, IdDeposito, CantidadUD) VALUES ('T-0008', 3, 250)"),
        QStringLiteral(
            "INSERT INTO Stk_Stock_UDKG (IDArticulo, IdDeposito, CantidadUD) VALUES ('T-0010', 1, 40)"),
        QStringLiteral("INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Domicilio, Localidad, Telefono) "
                       "VALUES ('Marta Sosa', 'Belgrano 120', 'San Miguel de Tucuman', '381-4200000')"),
        QStringLiteral("INSERT INTO ta_codigospostales (cp, LOCALIDAD, PARTIDO, DESCRIPCION) "
                       "VALUES ('4000', 'San Miguel de Tucuman', 'Capital', 'San Miguel de Tucuman')"),
        QStringLiteral("INSERT INTO ta_codigospostales (cp, LOCALIDAD, PARTIDO, DESCRIPCION) "
                       "VALUES ('4107', 'Yerba Buena', 'Yerba Buena', 'Yerba Buena')"),
    };
    return runDemoStatements(connection, sentencias, QStringLiteral("los datos de consulta de demostración"),
                             error);
}

} // namespace db::demo
