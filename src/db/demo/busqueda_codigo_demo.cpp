/*
 * Fills the lookup tables, the accounts for each VAT condition, a few task rights and some
 * suppliers and customers with demonstration rows. All the SQL is first built as one ordered list
 * of texts, and fillCodeSearchDemo then hands the list to runDemoStatements with the caller's
 * connection and error text. The rows refer to each other by codes that come from their position
 * in the lists, so the order of the descriptions is part of the data.
 */
#include "db/demo/busqueda_codigo_demo.h"
#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"

#include "db/engine/connection.h"

#include "platform/errors.h"

#include <QStringList>

namespace db::demo {

namespace {

// Codes are padded with blanks on the left: code(1) is "   1", and with a width of 25 it has 24
// blanks before the digit. Aligned like this, numbers sort as text in numeric order. A number
// longer than the width is not cut.
QString code(int n, int width = 4) {
    return QString::number(n).rightJustified(width, QLatin1Char(' '));
}

// The table and column names are pasted into the statement as they are, so they must be fixed
// names from this source; only the code and the description go through q().
struct Rows {
    const char* table;
    const char* codeColumn;
    const char* descriptionColumn;
    std::initializer_list<const char*> descriptions;
};

QStringList statements() {
    QStringList s;
    const Rows lists[] = {
        {"V_TA_Bancos",
         "IDBanco",
         "DESCRIPCION",
         {"BANCO DE LA NACION ARGENTINA", "BANCO DE GALICIA Y BUENOS AIRES", "BANCO SANTANDER ARGENTINA",
          "BANCO MACRO", "BANCO DE LA PROVINCIA DE BUENOS AIRES"}},
        {"V_TA_VENDEDORES", "idvendedor", "NOMBRE", {"JUAN PEREZ", "MARIA GOMEZ"}},
        {"V_TA_Categoria", "IDCategoria", "DESCRIPCION", {"MAYORISTA", "MINORISTA"}},
        {"V_TA_DEPOSITO", "IDDeposito", "DESCRIPCION", {"DEPOSITO CENTRAL", "DEPOSITO NORTE"}},
        {"V_TA_DESTINO", "IDDestino", "DESCRIPCION", {"MERCADO INTERNO", "EXPORTACION"}},
        {"V_TA_Origen", "IDOrigen", "DESCRIPCION", {"NACIONAL", "IMPORTADO"}},
        {"V_TA_Rubros", "IDRubro", "DESCRIPCION", {"ALMACEN", "LIMPIEZA", "BEBIDAS"}},
        {"V_TA_Unidad", "IDUnidad", "DESCRIPCION", {"UNIDAD", "KILOGRAMO", "LITRO"}},
        {"V_TA_TipoArticulo", "IDTIPO", "DESCRIPCION", {"PRODUCTO", "SERVICIO"}},
        {"V_TA_Tecnicos", "IDTecnico", "NOMBRE", {"CARLOS LOPEZ", "ANA FERNANDEZ"}},
        {"V_TA_MotivoStock", "IDMotivoStock", "DESCRIPCION", {"AJUSTE DE INVENTARIO", "ROTURA"}},
        {"V_TA_MotivoCpra", "IDMotivoCpra", "DESCRIPCION", {"COMPRA DE MERCADERIA", "GASTOS GENERALES"}},
        {"V_TA_MotivoVta", "IDMotivoVta", "DESCRIPCION", {"VENTA DE MERCADERIA", "VENTA DE SERVICIOS"}},
        {"V_TA_MOTIVOS", "CODIGO", "DESCRIPCION", {"RECLAMO", "DEVOLUCION"}},
        {"V_TA_FAMILIAS", "IDFAMILIA", "DESCRIPCION", {"ALIMENTOS", "FERRETERIA"}},
        {"MA_MODELOS", "CODIGO", "NOMBRE", {"SEDAN", "UTILITARIO"}},
        {"TA_ESTADOS", "CODIGO", "DESCRIPCION", {"PENDIENTE", "CUMPLIDO"}},
        {"TA_CLASIFICACIONES", "CODIGO", "DESCRIPCION", {"CLASE A", "CLASE B"}},
        {"TA_TIPOVEHICULO", "CODIGO", "DESCRIPCION", {"CAMION", "AUTOMOVIL"}},
        {"TA_MARCAVEHICULO", "CODIGO", "DESCRIPCION", {"FORD", "FIAT"}},
        {"TA_PAISES", "CODIGO", "DESCRIPCION", {"ARGENTINA", "URUGUAY", "CHILE"}},
        {"TA_TIPICOS", "CODIGO", "DESCRIPCION", {"GENERAL", "ESPECIAL"}},
        {"TA_TIPODOCUMENTO", "CODIGO", "DESCRIPCION", {"CUIT", "DNI"}},
    };
    for (const Rows& r : lists) {
        // Numbering restarts for each table and follows the order of the list. A description
        // inserted in the middle shifts the codes after it, and with them the meaning of the fixed
        // code(1) and code(2) used below. New ones belong at the end.
        int n = 0;
        for (const char* d : r.descriptions)
            s << QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                     .arg(QLatin1String(r.table), QLatin1String(r.codeColumn),
                          QLatin1String(r.descriptionColumn), q(code(++n)), q(QString::fromUtf8(d)));
    }
    s << QStringLiteral(
             "INSERT INTO V_TA_Cpra_Vta (IDCOND_CPRA_VTA, DESCRIPCION, CantidadDias, HabilitadoPara, "
             "DtoMaximo) VALUES (%1, 'CONTADO', 0, 'VC', 100)")
             .arg(q(code(1)));
    s << QStringLiteral(
             "INSERT INTO V_TA_Cpra_Vta (IDCOND_CPRA_VTA, DESCRIPCION, CantidadDias, HabilitadoPara, "
             "DtoMaximo) VALUES (%1, 'CUENTA CORRIENTE 30 DIAS', 30, 'VC', 10)")
             .arg(q(code(2)));
    // This table's code is written 25 characters wide, not the default four.
    s << QStringLiteral(
             "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, DESCRIPCION, CUENTA) VALUES (%1, 'SERVICE ANUAL', '')")
             .arg(q(code(1, 25)));

    // The reasons' accounts for each VAT condition.
    for (int c = 1; c <= 8; ++c) {
        // Only the first purchase reason, "COMPRA DE MERCADERIA", gets accounts, one row for each
        // condition from 1 to 8. "GASTOS GENERALES" has none.
        s << QStringLiteral(
                 "INSERT INTO V_TA_Input_Compras (IdMotivoCpra, CondIva, C_CFI_CTACPRA, CFI_IVARI, "
                 "PG_RETGAN, PG_RETIB, PG_RETIVA) VALUES (%1, %2, '5.1.01.001', '1.1.04.001', '2.1.03.001', "
                 "'2.1.03.002', '2.1.03.003')")
                 .arg(q(code(1)), q(code(c)));
        // The same for sales: the first reason, "VENTA DE MERCADERIA", gets its eight rows here,
        // so the loop adds sixteen in all.
        s << QStringLiteral(
                 "INSERT INTO V_TA_Input_Ventas (IdMotivoVta, CondIva, V_DFI_CTAVTA, DFI_IVARI) VALUES "
                 "(%1, %2, '4.1.01.001', '2.1.04.001')")
                 .arg(q(code(1)), q(code(c)));
    }

    // The administrator may add entries; the cashier sells for the first vendor.
    for (const char* task : {"D010301", "D010180", "D010160"})
        s << QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('admin', '%1')")
                 .arg(QLatin1String(task));
    // Only changes a user that is already there. If "cajero" has not been loaded before, the
    // statement touches no row and raises no error. Code 1 is "JUAN PEREZ" in the vendor list
    // above.
    s << QStringLiteral("UPDATE TA_USUARIOS SET IdVendedor = %1 WHERE NOMBRE = 'cajero'").arg(q(code(1)));

    // vendor is the position in the V_TA_VENDEDORES list, so 1 and 2 are the values that have a
    // vendor row.
    const struct {
        const char* table;
        const char* code;
        const char* name;
        int vendor;
    } accounts[] = {
        {"MA_PROVEEDORES", "P0001", "DISTRIBUIDORA DEL SUR S.A.", 1},
        {"MA_PROVEEDORES", "P0002", "PAPELERA CENTRAL S.R.L.", 2},
        {"MA_PROVEEDORES", "P0003", "TRANSPORTES DEL NORTE S.A.", 1},
        {"MA_CLIENTES", "C0001", "SUPERMERCADO LA ESQUINA", 1},
        {"MA_CLIENTES", "C0002", "FERRETERIA EL TORNILLO", 2},
    };
    // Unlike the plain inserts above, these skip a code that already exists, so an account loaded
    // earlier keeps its own name and vendor. %1 and %2 each appear twice, and arg fills both
    // places from one value.
    for (const auto& a : accounts)
        s << QStringLiteral(
                 "INSERT INTO %1 (CODIGO, RAZON_SOCIAL, IDVENDEDOR) SELECT %2, %3, %4 WHERE NOT EXISTS "
                 "(SELECT 1 FROM %1 WHERE CODIGO = %2)")
                 .arg(QLatin1String(a.table), q(QLatin1String(a.code)), q(QString::fromUtf8(a.name)),
                      q(code(a.vendor)));
    return s;
}

} // namespace

// The result and the error text come from runDemoStatements; the Spanish phrase tells it which set
// of tables is being loaded.
bool fillCodeSearchDemo(db::Connection& connection, QString* error) {
    return runDemoStatements(connection, statements(),
                             QStringLiteral("las tablas de búsqueda de demostración"), error);
}

} // namespace db::demo
