/*
 * Builds the vouchers through small helpers that append inserts to one list, draws the logo, and
 * only then runs the list in a single transaction. Header, lines, observations, tasks and diary
 * entries are joined by type, identifier and complement 0, so each identifier is kept in one
 * variable. Amounts are chosen to agree between header and detail. During the creation of a demo
 * database the logo is only queued, and reaches the disk once that database is complete.
 */
#include "db/demo/datos_impresion_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"
#include "platform/paths.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace db::demo {

namespace {

// The identifier must have thirteen characters, since branch, number and letter are cut from it:
// 000300000101B gives 0003, 00000101 and B. The extra columns and values are pasted in as they
// come, so both must start with a comma and hold the same number of items.
void cabecera(QStringList& s, const QString& fecha, const QString& tc, const QString& id,
              const QString& importe, const QString& moneda, const QString& extraCols = {},
              const QString& extraVals = {}) {
    // One arg call takes nine strings at most, so the tenth marker needs a second call. The amount
    // has no quotes and must be a valid SQL number; it fills both amount columns.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Nombre, "
             "DOCUMENTOTIPO, DOCUMENTONUMERO, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, "
             "Letra, unegocio, Moneda, Estado%1) VALUES (%2, %3, %4, 0, '1.1.04.201', "
             "'Almacen Don Jose', 'DNI', '20123456', '   5', %5, %5, %6, %7, %8, '   1', %9, '0'%10)")
             .arg(extraCols, q(fecha), q(tc), q(id), importe, q(id.left(4)), q(id.mid(4, 8)), q(id.right(1)),
                  q(moneda))
             .arg(extraVals);
}

// Quantity, price, rate and total arrive as text but are inserted as bare numbers. The quantity
// also fills CANTIDAD_ORIGEN, and the price both price columns.
void linea(QStringList& s, const QString& tc, const QString& id, const QString& art, const QString& desc,
           const QString& cant, const QString& precio, const QString& alic, const QString& total,
           const QString& lote, const QString& serie) {
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTEINSUMOS (TC, IdComprobante, IdComplemento, IdArticulo, Descripcion, "
             "IdUnidad, Cantidad, Importe, importe_s_iva, AlicIVA, Total, Nro_Lote, Nro_Serie, PorcDto, "
             "Impuestos, CANTIDAD_ORIGEN, EntregadoMOstrador) VALUES (%1, %2, 0, %3, %4, 'UN', %5, %6, "
             "%6, %7, %8, %9, %10, 0, 0, %5, 0)")
             .arg(q(tc), q(id), q(art), q(desc), cant, precio, alic, total, q(lote))
             .arg(q(serie));
}

// The amounts default to the bare word NULL, so a plain remark stores no amount rather than zero.
void observacion(QStringList& s, const QString& tc, const QString& id, const QString& tipo,
                 const QString& texto, const QString& importe = QStringLiteral("NULL"),
                 const QString& sinIva = QStringLiteral("NULL")) {
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE_Observ (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Tipo_Obs, Observacion, "
             "Importe, importe_s_iva) VALUES (%1, %2, 0, %3, %4, %5, %6)")
             .arg(q(tc), q(id), q(tipo), q(texto), importe, sinIva);
}

// A small company logo of our own in the data folder's image folder.
QString escribeLogo(QString* error) {
    const QString carpeta = carpetaDeDatos(QStringLiteral("imagenes"));
    QImage img(240, 90, QImage::Format_RGB32);
    img.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(15, 15, 60, 60));
    p.drawRect(QRect(90, 30, 130, 10));
    p.drawRect(QRect(90, 50, 100, 10));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray jpg;
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    // An empty result tells the caller of the failure, with the message already in error. A
    // logo.jpg that is already there is kept.
    if (!agregaArchivoDemo(carpeta + QStringLiteral("/logo.jpg"), jpg, error)) return {};
    return carpeta + u'/';
}

} // namespace

bool fillVoucherPrintDataDemo(db::Connection& connection, QString* error) {
    QStringList s;
    const QString hoy = QDate::currentDate().toString(Qt::ISODate);
    const QString fc = QStringLiteral("000300000101B"), fcDol = QStringLiteral("000300000102B");
    const QString ot = QStringLiteral("000100000050X"), np = QStringLiteral("000100000070X"),
                  rm = QStringLiteral("000100000071R");

    // Electronic invoice B with CAE.
    cabecera(s, hoy, QStringLiteral("FC"), fc, QStringLiteral("30250"), QStringLiteral("   1"),
             QStringLiteral(", CodCpteAfip"), QStringLiteral(", '6'"));
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha_CPTE, CAE) "
             "VALUES ('FC', %1, 0, %2, '74123456789012')")
             .arg(q(fc), q(hoy));
    // The batch number is the one on the drill line below, which is how that line finds its
    // dispatch.
    s << QStringLiteral("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES "
                        "('D24001IC04000123X', 'ANMAT', 'China')");
    // Inserted only when absent, because another demo may have added this article already.
    s << QStringLiteral(
        "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO, CodigoArtProveedor) SELECT "
        "'TOR-001', 'Tornillo autoperforante 10x1', 100, 'PRV-7788' WHERE NOT EXISTS (SELECT 1 FROM "
        "MA_ARTICULOS WHERE IDARTICULO = 'TOR-001')");
    // Batches and their quantities are parallel lists ended by bars: 60 of L0815 and 40 of L0816
    // make the 100 units. With the drills, the lines come to 10000 + 15000 = 25000, and 21 % VAT
    // gives the header's 30250.
    linea(s, QStringLiteral("FC"), fc, QStringLiteral("TOR-001"),
          QStringLiteral("Tornillo autoperforante 10x1"), QStringLiteral("100"), QStringLiteral("100"),
          QStringLiteral("21"), QStringLiteral("10000"), QStringLiteral("L0815|L0816|"),
          QStringLiteral("60|40|"));
    // Here the last field holds serial numbers instead, one for each of the two units.
    linea(s, QStringLiteral("FC"), fc, QStringLiteral("TAL-220"), QStringLiteral("Taladro percutor 220V"),
          QStringLiteral("2"), QStringLiteral("7500"), QStringLiteral("21"), QStringLiteral("15000"),
          QStringLiteral("D24001IC04000123X"), QStringLiteral("SN-A1|SN-A2|"));
    observacion(s, QStringLiteral("FC"), fc, QStringLiteral("EN"),
                QStringLiteral("Entrega en O'Higgins 1450"));
    observacion(s, QStringLiteral("FC"), fc, QStringLiteral("PP"), QStringLiteral("Gracias por su compra"));
    // This remark carries amounts, with VAT and without: 2000 x 1.21 = 2420. The header total does
    // not include it.
    observacion(s, QStringLiteral("FC"), fc, QStringLiteral("OC"), QStringLiteral("Flete a domicilio"),
                QStringLiteral("2420"), QStringLiteral("2000"));
    reemplazaClave(s, QStringLiteral("FormaDePago_UN_1"), QStringLiteral(""),
                   QStringLiteral("Contado contra entrega; transferencia al CBU 0000003100012345678901"));

    // Invoice in dollars on a day with two rates: the last entered (highest ID) counts.
    cabecera(s, QStringLiteral("2024-12-10"), QStringLiteral("FC"), fcDol, QStringLiteral("1250.50"),
             QStringLiteral("   2"));
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha_CPTE, CAE) "
             "VALUES ('FC', %1, 0, '2024-12-10', '74123456789013')")
             .arg(q(fcDol));
    // The afternoon rate goes in before the morning one on purpose: the highest ID then belongs to
    // 1010.5, while choosing by hour would give 1012.75. Swapping the two inserts would hide that
    // difference.
    s << QStringLiteral("INSERT INTO ta_Cotizacion (fecha_hora, Moneda1, Moneda2, moneda3) VALUES "
                        "('2024-12-10 15:00:00', 1, 1012.75, 1100)");
    s << QStringLiteral("INSERT INTO ta_Cotizacion (fecha_hora, Moneda1, Moneda2, moneda3) VALUES "
                        "('2024-12-10 09:00:00', 1, 1010.5, 1098)");
    linea(s, QStringLiteral("FC"), fcDol, QStringLiteral("SRV-01"),
          QStringLiteral("Servicio de soporte anual"), QStringLiteral("1"), QStringLiteral("1250.50"),
          QStringLiteral("0"), QStringLiteral("1250.50"), {}, {});

    // Work order with tasks (one with an RTF description) and diary entries.
    cabecera(s, hoy, QStringLiteral("OT"), ot, QStringLiteral("48000"), QStringLiteral("   1"));
    // Horas holds minutes: 135 / 60 x 12000 = 27000, and the second task gives 90 / 60 x 14000 =
    // 21000, together the header's 48000. The rate without VAT is 12000 / 1.21 = 9917.36. RTF
    // writes accented letters with an apostrophe, so the text has to go through q.
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, Horas, "
             "ValorHora, Total, valorHora_S_Iva, descripcionadicional) VALUES ('OT', %1, 0, 'T01', "
             "'Revision del tablero', 135, 12000, 27000, 9917.36, %2)")
             .arg(q(ot),
                  q(QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0 Revisi\\'f3n completa "
                                   "del tablero el\\'e9ctrico\\par Cambio de t\\'e9rmicas}")));
    s << QStringLiteral(
             "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, Horas, "
             "ValorHora, Total, valorHora_S_Iva, descripcionadicional) VALUES ('OT', %1, 0, 'T02', "
             "'Cableado de la oficina', 90, 14000, 21000, 11570.25, 'sin formato')")
             .arg(q(ot));
    // Apostrophes are doubled by hand here because the text is part of the SQL itself. Both diary
    // entries belong to T03, a task with no row of its own above.
    s << QStringLiteral("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, "
                        "Observaciones, Minutos) VALUES ('OT', %1, 0, 'T03', 'Relevamiento', 'Se midio el "
                        "consumo del local de O''Brien', 60)")
             .arg(q(ot));
    s << QStringLiteral("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, "
                        "Observaciones, Minutos) VALUES ('OT', %1, 0, 'T03', 'Presupuesto', 'Falta la firma "
                        "del cliente', 45)")
             .arg(q(ot));

    // Order and a delivery note made from it, with lines still pending.
    cabecera(s, hoy, QStringLiteral("NP"), np, QStringLiteral("0"), QStringLiteral("   1"));
    linea(s, QStringLiteral("NP"), np, QStringLiteral("TOR-001"),
          QStringLiteral("Tornillo autoperforante 10x1"), QStringLiteral("50"), QStringLiteral("100"),
          QStringLiteral("21"), QStringLiteral("5000"), {}, {});
    linea(s, QStringLiteral("NP"), np, QStringLiteral("TAL-220"), QStringLiteral("Taladro percutor 220V"),
          QStringLiteral("3"), QStringLiteral("7500"), QStringLiteral("21"), QStringLiteral("22500"), {}, {});
    // The two extra columns name the order this note comes from. It delivers 20 of the 50 screws
    // and no drills, which leaves 30 and 3 pending.
    cabecera(s, hoy, QStringLiteral("RM"), rm, QStringLiteral("0"), QStringLiteral("   1"),
             QStringLiteral(", TCOrigen, ComprobanteOrigen"), QStringLiteral(", 'NP', ") + q(np));
    linea(s, QStringLiteral("RM"), rm, QStringLiteral("TOR-001"),
          QStringLiteral("Tornillo autoperforante 10x1"), QStringLiteral("20"), QStringLiteral("100"),
          QStringLiteral("21"), QStringLiteral("2000"), {}, {});
    reemplazaClave(s, QStringLiteral("RETAIL"), QStringLiteral("SI"));
    reemplazaClave(s, QStringLiteral("PrintLogo_FC_NC_ND"), QStringLiteral("SI"));
    // The list has not been run yet, so a failure here returns with the database unchanged.
    const QString imagenes = escribeLogo(error);
    if (imagenes.isEmpty()) return false;
    // The stored path ends in a slash, ready for a file name to be added.
    reemplazaClave(s, QStringLiteral("RutaImagenes"), imagenes);
    return runDemoStatements(connection, s, QStringLiteral("los datos de impresión de comprobantes"), error);
}

} // namespace db::demo
