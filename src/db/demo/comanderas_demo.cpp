/*
 * Queues one table order with what it refers to, then the print settings for its two kinds of
 * ticket, and runs everything in one transaction. The header and its lines are tied by type PE,
 * the shared identifier and complement 0. Articles and lines repeat the same codes and
 * descriptions in two local tables, so a change to one must be made in the other.
 */
#include "db/demo/comanderas_demo.h"

#include "db/demo/demo.h"
#include "db/engine/connection.h"

#include <QStringList>

namespace db::demo {

bool fillTicketDemo(db::Connection& connection, QString* error) {
    QStringList s;
    s << QStringLiteral("INSERT INTO V_TA_VENDEDORES (idvendedor, NOMBRE) VALUES ('M01', "
                        "'Roberto Fernandez Alvarado')");
    // The last field holds C, B or both letters: one article for each station and one that belongs
    // to the two.
    const struct {
        const char* id;
        const char* descripcion;
        const char* talle;
    } articulos[] = {
        {"R-0001", "Milanesa napolitana con papas fritas", "C"},
        {"R-0002", "Cerveza tirada 500 cc", "B"},
        {"R-0003", "Flan casero con dulce de leche", "CB"},
    };
    for (const auto& a : articulos)
        s << QStringLiteral(
                 "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, PuntoPedido, SUSPENDIDO, "
                 "Pesable, TalleDefault) VALUES (%1, %2, 0, 0, 0, 0, %3)")
                 .arg(sqlLiteral(QString::fromUtf8(a.id)), sqlLiteral(QString::fromUtf8(a.descripcion)),
                      sqlLiteral(QString::fromUtf8(a.talle)));
    const QString id = sqlLiteral(QString::fromLatin1(kPedidoMesaDemo));
    // The total is the sum of quantity by unit price in the lines below: 2 x 6500 + 3 x 1500 + 1 x
    // 1000 = 18500. Changing a line means changing it here too.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Nombre, Importe, "
             "IMPORTE_S_IVA, transporte, IdVendedor) VALUES ('2024-12-14', 'PE', %1, 0, '', "
             "'Consumidor Final', 18500, 18500, '12', 'M01')")
             .arg(id);
    // One of the two R-0001 is already prepared, which leaves 1, 3 and 1 units to prepare. Nothing
    // has been invoiced.
    const struct {
        const char* articulo;
        const char* descripcion;
        double cantidad, preparada, facturada, importe;
    } lineas[] = {
        {"R-0001", "Milanesa napolitana con papas fritas", 2, 1, 0, 6500},
        {"R-0002", "Cerveza tirada 500 cc", 3, 0, 0, 1500},
        {"R-0003", "Flan casero con dulce de leche", 1, 0, 0, 1000},
    };
    // The first arg call fills markers 1 to 3, and each later one takes the lowest left. Marker 7
    // appears twice, so both amounts get the same unit price.
    for (const auto& l : lineas)
        s << QStringLiteral(
                 "INSERT INTO V_MV_CpteInsumos (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, "
                 "CANTIDAD, Cantidadpreparada, CANTIDADAFACTURAR, IMPORTE_S_IVA, IMPORTE) VALUES ('PE', %1, "
                 "0, %2, %3, %4, %5, %6, %7, %7)")
                 .arg(id, sqlLiteral(QString::fromUtf8(l.articulo)),
                      sqlLiteral(QString::fromUtf8(l.descripcion)))
                 .arg(l.cantidad)
                 .arg(l.preparada)
                 .arg(l.facturada)
                 .arg(l.importe);
    s << QStringLiteral(
        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
        "DestinoDefault) VALUES ('PECO', 'B', NULL, '', '1', '0', 'Comandera : COCINA')");
    s << QStringLiteral(
        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
        "DestinoDefault) VALUES ('PEBA', 'B', NULL, '', '1', '0', 'Comandera : BARRA')");
    return runDemoStatements(connection, s, QStringLiteral("el pedido de mesa de demostración"), error);
}

} // namespace db::demo
