/*
 * Gathers INSERT statements for one supplier, its unpaid invoices, recorded payments and vouchers
 * awaiting review, runs them as one list, and then writes the document files that the vouchers
 * name. The rows are tied together by the account code and name in kCuenta and kNombre, and by
 * voucher numbers repeated between the helpers. Dates are worked out from the current day, so the
 * sheet has something to show whenever the demo is filled. The inserts have no existence check, so
 * they expect tables that do not hold these rows yet.
 */
#include "db/demo/planilla_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"
#include "platform/paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace db::demo {

namespace {

// Joins the ISO date and a time such as 09:15:00 with one space, so both travel as a single SQL
// value.
QString isoHora(const QDate& d, const char* hora) {
    return q(d.toString(Qt::ISODate) + u' ' + QLatin1String(hora));
}

const char* const kCuenta = "2.1.01.105";
const char* const kNombre = "Maderera del Litoral S.R.L.";

// The account and the supplier record share one code, and the supplier's CtaCodigo points to a
// different account, 2.1.01.001.
QStringList proveedor() {
    QStringList s;
    s << QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                        "VALUES (%1, NULL, %2, NULL)")
             .arg(q(kCuenta), q(kNombre));
    s << QStringLiteral(
             "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, CtaCodigo, "
             "Dada_De_Baja, iva) VALUES (%1, %2, '30-71555123-4', 'Marta Sosa', '2.1.01.001', 0, '   1')")
             .arg(q(kCuenta), q(kNombre));
    return s;
}

// Invoices due on days of this month and the next, a week or more apart.
QStringList impagos() {
    QStringList s;
    // Offsets count from the first of the month, so addDays(2) is the 3rd. This month's invoices
    // fall due on the 3rd, 10th, 11th and 18th, and next month's on the 4th and 12th; these days
    // exist in any month. Depending on today's date, some are already overdue.
    const QDate hoy = QDate::currentDate();
    const QDate mes(hoy.year(), hoy.month(), 1);
    const QDate siguiente = mes.addMonths(1);
    const struct {
        QDate vence;
        const char* sucursal;
        const char* numero;
        const char* importe;
    } deudas[] = {
        {mes.addDays(2), "0003", "00000123", "18150"},
        {mes.addDays(9), "0003", "00000131", "7260"},
        {mes.addDays(10), "0003", "00000135", "12100"},
        {mes.addDays(17), "0003", "00000140", "30250"},
        {siguiente.addDays(3), "0003", "00000152", "9680"},
        {siguiente.addDays(11), "0003", "00000160", "4840"},
    };
    for (const auto& d : deudas) {
        // Branch, number and letter without separators: "0003", "00000123" and A give
        // 000300000123A. The pending vouchers quote identifiers in this same form, so a change
        // here must be matched there.
        const QString id = QLatin1String(d.sucursal) + QLatin1String(d.numero) + u'A';
        // The issue date is always 30 days before the due date. Marker %6 appears twice, so the
        // amount and the amount without tax are equal in these rows.
        s << QStringLiteral(
                 "INSERT INTO V_MV_CPTE (Fecha, Vencimiento, TC, IdComprobante, IdComplemento, Cuenta, "
                 "Nombre, CondicionIva, Importe, IMPORTE_S_IVA, sucursal, Numero, Letra, unegocio, "
                 "UNEGOCIO_DESTINO, Usuario, Moneda, Estado, ANULADA, Finalizada) VALUES (%1, %2, 'FCC', "
                 "%3, 0, %4, %5, '   1', %6, %6, %7, %8, 'A', '   1', '   1', 'admin', '1', '0', 0, 0)")
                 .arg(iso(d.vence.addDays(-30)), iso(d.vence), q(id), q(kCuenta), q(kNombre),
                      QLatin1String(d.importe), q(d.sucursal), q(d.numero));
    }
    return s;
}

// Payment orders of this month by admin and cajero, and one of last month: the entry's first
// line is the order, the second its counterpart.
QStringList pagosRealizados() {
    QStringList s;
    const QDate hoy = QDate::currentDate();
    const QDate mes(hoy.year(), hoy.month(), 1);
    // The first row falls on the first of this month, two on today, and the last in the previous
    // month, since three days are taken from the first. That last one lets a filter by month be
    // seen to leave something out.
    const struct {
        QDate grabado;
        const char* hora;
        const char* numero;
        const char* importe;
        const char* usuario;
    } pagos[] = {
        {mes, "09:15:00", "00000901", "18150", "admin"},
        {hoy, "11:40:00", "00000902", "7260", "cajero"},
        {hoy, "12:05:00", "00000903", "2500.50", "cajero"},
        {mes.addDays(-3), "17:30:00", "00000900", "4000", "cajero"},
    };
    // Incremented before use, so the entries are numbered 901 to 904 in array order. Entry and
    // order numbers are separate: order 00000900, the last row, gets entry 904.
    int asiento = 900;
    for (const auto& p : pagos) {
        // Values shared by both lines of an entry, in exactly the order of the names in columnas;
        // adding or moving a column means changing both. The chained calls fill the lowest marker
        // left, so the date takes %1, the entry number %2, and the last call %3 to %6.
        const QString comunes =
            QStringLiteral("%1, '   1', %2, 'PG', '0009', %3, 'X', 'PG', %4, '   1', 1, %5, %6")
                .arg(iso(p.grabado))
                .arg(++asiento)
                .arg(q(p.numero), q(QStringLiteral("Pago a %1").arg(kNombre)), q(p.usuario),
                     isoHora(p.grabado, p.hora));
        const QString columnas = QStringLiteral("Fecha, UNegocio, [numero asiento], TC, Sucursal, Numero, "
                                                "Letra, Tipo_Reg, Detalle, Moneda, Cotizacion, "
                                                "USUARIO_LOGEADO, Fechahora_Grabacion");
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe, cabcuenta, "
                 "CabNombre) VALUES (%2, %3, 1, 'D', %4, %3, %5)")
                 .arg(columnas, comunes, q(kCuenta), QLatin1String(p.importe), q(kNombre));
        s << QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (%1, Cuenta, Secuencia, [DEBE-HABER], Importe) VALUES (%2, "
                 "'1.1.01.001', 2, 'H', %3)")
                 .arg(columnas, comunes, QLatin1String(p.importe));
    }
    return s;
}

// What the AI reader left waiting: one voucher already entered as a purchase, one without a
// letter, one with two documents written as an array, one already processed.
QStringList pendientesIA() {
    QStringList s;
    const QDate hoy = QDate::currentDate();
    // The first row matches unpaid invoice 0003-00000123, with its branch and number stored
    // without leading zeros. The third says it is already entered under a number that is not among
    // the unpaid invoices, while the processed one quotes 000300000131A, which is. File names are
    // held either as plain text or as a JSON-style array.
    const struct {
        const char* estado;
        const char* observaciones;
        const char* archivo;
        const char* tipo;
        const char* pv;
        const char* numero;
        const char* letra;
        const char* hora;
    } filas[] = {
        {"PENDIENTE", "Lectura completa", "Factura.pdf (1)", "Factura A", "3", "123", "A", "08:00:00"},
        {"PENDIENTE", "No se leyó la letra ('A' o 'B')", "Remito 0003-00000044.txt", "Factura", "4", "55", "",
         "08:10:00"},
        {"PENDIENTE", "Revisar importe | YA CARGADO EN COMPRAS: 000300000999A",
         "[\"Factura.pdf (1)\", \"Remito 0003-00000044.txt\"]", "Nota de Crédito A", "3", "77", "A",
         "08:20:00"},
        {"PROCESADO", "YA CARGADO EN COMPRAS: 000300000131A", "Factura 131.pdf",
         "FACTURA DE CREDITO ELECTRONICA", "3", "131", "A", "08:30:00"},
    };
    // The nine-argument call fills %1 to %9 and leaves %10 for the time. UTF-8 decoding is needed
    // for the accented texts, which would be garbled as Latin-1.
    for (const auto& f : filas)
        s << QStringLiteral(
                 "INSERT INTO IA_Compras_CAB (Estado, Lector_Observaciones, Archivo_NombreRenombrado, "
                 "Proveedor_Nombre, Cuenta_Contable, TipoComprobante, PuntoVenta, Numero, Letra, "
                 "FechaHora_Proceso) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                 .arg(q(QString::fromUtf8(f.estado)), q(QString::fromUtf8(f.observaciones)),
                      q(QString::fromUtf8(f.archivo)), q(kNombre), q(kCuenta), q(QString::fromUtf8(f.tipo)),
                      q(f.pv), q(f.numero), q(f.letra))
                 .arg(isoHora(hoy, f.hora));
    // The site's folder as it is named there, in whatever letter case.
    s << claveDatos(QStringLiteral("RutaDocumentosCompras"),
                    QFileInfo(carpetaDeDatos(QString::fromUtf8(kCarpetaDocumentosDemo))).fileName());
    // The chooser's list: every voucher not yet approved or deleted, newest first.
    const QString crlf = QStringLiteral("\r\n");
    // The view is stored as text of lines that start with @ and a letter and end in CR LF.
    QString texto = QStringLiteral("@AIA_Compras_CAB") + crlf;
    const char* columnas[] = {"ID",
                              "Estado",
                              "Proveedor_Nombre",
                              "Cuenta_Contable",
                              "TipoComprobante",
                              "PuntoVenta",
                              "Numero",
                              "Letra",
                              "Lector_Observaciones",
                              "Archivo_NombreRenombrado",
                              "FechaHora_Proceso"};
    QStringList lista;
    // One array feeds both the @C lines and the SELECT list, which keeps the two in the same
    // columns and order.
    for (const char* c : columnas) {
        texto += QStringLiteral("@C") + QLatin1String(c) + crlf;
        lista << QLatin1String(c);
    }
    // ISNULL matters because a null Estado would otherwise fail NOT IN and drop out of the list.
    // All four demo rows pass, PROCESADO included, and the latest, at 08:30, comes first.
    texto += QStringLiteral("@DNO") + crlf + QStringLiteral("@XAvanzado") + crlf +
             QStringLiteral("@YComprobantes de compra leidos pendientes de revision") + crlf +
             QStringLiteral("@ZSELECT ") + lista.join(QStringLiteral(", ")) +
             QStringLiteral(" FROM IA_Compras_CAB WHERE ISNULL(Estado,'') NOT IN ('APROBADO','ELIMINADO') "
                            "ORDER BY FechaHora_Proceso DESC") +
             crlf;
    // Marker %1 is used twice, so the process name goes into both GRUPO and VALOR; the view's text
    // goes into VALORAUX.
    s << QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                        "VALUES ('CC_Pendientes IA', %1, %1, %2, 0)")
             .arg(q(kProcesoPlanillaDemo), q(texto));
    return s;
}

// The file names have to equal those in the Archivo_NombreRenombrado values of pendientesIA, or
// the vouchers would point to nothing. The first failure ends the loop, and files handled before
// it stay.
bool escribeDocumentos(QString* error) {
    const QString carpeta = carpetaDeDatos(QLatin1String(kCarpetaDocumentosDemo));
    const struct {
        const char* nombre;
        const char* contenido;
    } archivos[] = {
        {"Factura.pdf (1)", "%PDF-1.4\n% Factura A 0003-00000123 de demostracion\n%%EOF\n"},
        {"Remito 0003-00000044.txt", "Remito 0003-00000044\nMaderera del Litoral S.R.L.\n"},
    };
    for (const auto& a : archivos)
        if (!agregaArchivoDemo(carpeta + u'/' + QLatin1String(a.nombre), QByteArray(a.contenido), error))
            return false;
    return true;
}

} // namespace

// The supplier goes first because the later rows refer to its account. Documents are attempted
// only once the statements have succeeded; if a file then fails, the result is false although the
// statements have already run.
bool fillPlanillaDemo(db::Connection& connection, QString* error) {
    QStringList s;
    s << proveedor() << impagos() << pagosRealizados() << pendientesIA();
    return runDemoStatements(connection, s, QStringLiteral("los datos de la planilla de demostración"),
                             error) &&
           escribeDocumentos(error);
}

} // namespace db::demo
