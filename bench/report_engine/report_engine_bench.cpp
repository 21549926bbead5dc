// A 200-page report of 10,000 detail rows rendered to PDF by the report engine, against bare
// QPdfWriter painting the same texts at the same places from the same rows read through the
// sqlite3 C API, each text drawn once as one line at its baseline, alternated. The engine reads its rows
// through the program's own data source (its connection and recordset); the texts of both PDFs are compared.
// Bounds: at most 1.5 times the bare painting, under 5 s.
#include "../alternado.h"
#include "printing/engine/ext_reportes.h"
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/tsql/tsql.h"
#include "printing/engine/db/connection_report_source.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using namespace printing::engine;

namespace {

const char* kDefinition = R"({
  "name": "Bench",
  "page": { "size": "A4", "margins": { "top": 10, "bottom": 10, "left": 10, "right": 10 } },
  "query": { "select": "SELECT r.ID, r.CUENTA, r.DESCRIPCION, r.IMPORTE, r.FECHA, r.GRUPO FROM RENGLONES r",
             "tables": [ { "name": "RENGLONES", "alias": "r" } ], "orderBy": "r.ID" },
  "pageHeader": { "height": 13, "elements": [
    { "type": "formula", "formula": "NombreEmpresa", "x": 0, "y": 0, "w": 100, "h": 6, "font": { "size": 11, "bold": true } },
    { "type": "text", "text": "Listado de movimientos", "x": 100, "y": 0, "w": 90, "h": 6, "align": "right" },
    { "type": "line", "x": 0, "y": 10, "w": 190, "h": 0 } ] },
  "detail": { "height": 5, "elements": [
    { "type": "field", "field": "ID", "x": 0, "y": 0, "w": 15, "h": 5, "align": "right" },
    { "type": "field", "field": "CUENTA", "x": 18, "y": 0, "w": 25, "h": 5 },
    { "type": "field", "field": "DESCRIPCION", "x": 45, "y": 0, "w": 80, "h": 5 },
    { "type": "field", "field": "FECHA", "format": "dd/MM/yyyy", "x": 128, "y": 0, "w": 25, "h": 5 },
    { "type": "field", "field": "IMPORTE", "format": "#,##0.00", "x": 155, "y": 0, "w": 35, "h": 5, "align": "right" } ] },
  "pageFooter": { "height": 10, "elements": [
    { "type": "pageNumber", "x": 130, "y": 2, "w": 60, "h": 6, "align": "right" } ] },
  "reportFooter": { "height": 4, "elements": [
    { "type": "sum", "field": "IMPORTE", "x": 155, "y": 0, "w": 35, "h": 4, "align": "right" } ] }
})";

constexpr int kFilas = 10000;

// The same page by hand, as the library draws it at its best: A4, 10 mm margins, a 13 mm header,
// 5 mm rows, a 10 mm footer; each text drawn once as one line at its baseline (the font's ascent
// below the box's top; a right-aligned one its advance left of the box's right edge), no layout
// or wrapping; the dates come from SQLite already turned (strftime), the amounts formatted once.
void pintaBare(const QString& base, const QString& salida) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(base.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The text columns the program's connection created compare with its collation.
    db::tsql::registerOn(db, {});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT r.ID, r.CUENTA, r.DESCRIPCION, r.IMPORTE, strftime('%d/%m/%Y', r.FECHA), r.GRUPO "
        "FROM RENGLONES r WHERE r.ID > 0 ORDER BY r.ID",
        -1, &st, nullptr);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter w(&buffer);
    w.setResolution(300);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    const double k = w.logicalDpiX() / 25.4;
    QFont normal = p.font(), titulo = p.font();
    titulo.setPointSize(11);
    titulo.setBold(true);
    const QFontMetricsF mNormal(normal, &w), mTitulo(titulo, &w);
    const QFontMetricsF* metricas = &mNormal;
    // One line at the top of the box (x, y, ancho in mm), to its left or right edge.
    auto linea = [&](double x, double y, double ancho, const QString& texto, bool derecha = false) {
        const double izquierda = (10 + x) * k;
        p.drawText(QPointF(derecha ? izquierda + ancho * k - metricas->horizontalAdvance(texto) : izquierda,
                           y * k + metricas->ascent()),
                   texto);
    };
    const QLocale local(QLocale::Spanish, QLocale::Argentina);
    const int porPagina = int((297 - 20 - 13 - 10) / 5);
    const int paginas = (kFilas + porPagina - 1) / porPagina;
    double suma = 0;
    int fila = 0, pagina = 0;
    double y = 0;
    auto cabecera = [&] {
        ++pagina;
        if (pagina > 1) w.newPage();
        p.setFont(titulo);
        metricas = &mTitulo;
        linea(0, 10, 100, QStringLiteral("O'Hara SA"));
        p.setFont(normal);
        metricas = &mNormal;
        linea(100, 10, 90, QStringLiteral("Listado de movimientos"), true);
        p.drawLine(QPointF(10 * k, 20 * k), QPointF(200 * k, 20 * k));
        y = 23;
    };
    auto pie = [&] {
        linea(130, 297 - 10 - 10 + 2, 60, QStringLiteral("P\u00e1gina %1 de %2").arg(pagina).arg(paginas),
              true);
    };
    auto texto = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    };
    cabecera();
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (fila > 0 && fila % porPagina == 0) {
            pie();
            cabecera();
        }
        const double importe = sqlite3_column_double(st, 3);
        suma += importe;
        linea(0, y, 15, QString::number(sqlite3_column_int(st, 0)), true);
        linea(18, y, 25, texto(1));
        linea(45, y, 80, texto(2));
        linea(128, y, 25, texto(4));
        linea(155, y, 35, local.toString(importe, 'f', 2), true);
        y += 5;
        ++fila;
    }
    linea(155, y, 35, local.toString(suma, 'f', 2), true);
    pie();
    p.end();
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile f(salida);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
}

// The texts of both files as pdftotext reads them, line by line in order of place, and then each
// word with its box on the page (same texts at the same places in the same fonts): "equal", or
// what differs.
QString comparaTextos(const QString& a, const QString& b) {
    auto salida = [](const QString& pdf, const QStringList& opciones) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), opciones + QStringList{pdf, QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringList();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    };
    auto texto = [&](const QString& pdf) {
        QStringList lineas;
        for (const QString& l : salida(pdf, {}))
            if (!l.trimmed().isEmpty()) lineas << l.simplified();
        return lineas;
    };
    auto palabras = [&](const QString& pdf) {
        QStringList out;
        for (const QString& l : salida(pdf, {QStringLiteral("-bbox")}))
            if (l.trimmed().startsWith(QStringLiteral("<word"))) out << l.trimmed();
        return out;
    };
    const QStringList ta = texto(a), tb = texto(b);
    if (ta.isEmpty() || tb.isEmpty()) return QStringLiteral("not compared (pdftotext gave nothing)");
    if (ta == tb) {
        const QStringList pa = palabras(a), pb = palabras(b);
        if (pa == pb) return QStringLiteral("equal (%1 lines, %2 words each at the same place)").arg(ta.size()).arg(pa.size());
        for (qsizetype i = 0; i < std::min(pa.size(), pb.size()); ++i)
            if (pa[i] != pb[i])
                return QStringLiteral("MOVED at word %1: %2 / %3").arg(i + 1).arg(pa[i], pb[i]);
        return QStringLiteral("DIFFERENT: %1 / %2 words").arg(pa.size()).arg(pb.size());
    }
    for (qsizetype i = 0; i < std::min(ta.size(), tb.size()); ++i)
        if (ta[i] != tb[i])
            return QStringLiteral("DIFFERENT at line %1: \"%2\" / \"%3\"").arg(i + 1).arg(ta[i], tb[i]);
    return QStringLiteral("DIFFERENT: %1 / %2 lines").arg(ta.size()).arg(tb.size());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("PAGOS_HOME", tmp.path().toUtf8());
    const QString base = tmp.filePath(QStringLiteral("b.db"));
    // The rows come through the program's own data source: its connection and recordset.
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(base));
    cnn.Execute(QStringLiteral("CREATE TABLE RENGLONES (ID INTEGER PRIMARY KEY, CUENTA TEXT, DESCRIPCION TEXT,"
                               " IMPORTE NUMERIC, FECHA TEXT, GRUPO INTEGER)"));
    {
        sqlite3* h = cnn.sqliteHandle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO RENGLONES VALUES (?,?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 1; i <= kFilas; ++i) {
            const QByteArray cuenta = QStringLiteral("P%1").arg(i % 500, 5, 10, QChar(u'0')).toUtf8();
            const QByteArray desc = QStringLiteral("Comprobante de prueba numero %1").arg(i).toUtf8();
            const QByteArray fecha = QStringLiteral("2024-%1-15").arg(i % 12 + 1, 2, 10, QChar(u'0')).toUtf8();
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, cuenta.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, desc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, (i % 997) * 12.25);
            sqlite3_bind_text(st, 5, fecha.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 6, i % 7);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    auto db = std::make_shared<ConnectionReportSource>(cnn);
    QFile def(tmp.filePath(QStringLiteral("BENCH.json")));
    def.open(QIODevice::WriteOnly);
    def.write(kDefinition);
    def.close();

    ExtReportes reportes;
    reportes.AsignarOrigenDatos(db);
    reportes.CarpetaSistema(tmp.path());
    reportes.AsignarFormulas({QStringLiteral("NombreEmpresa = 'O'Hara SA'")});
    reportes.AsignarDestino(reportes.DestinoArchivo());
    const QString out = tmp.filePath(QStringLiteral("bench.pdf"));
    const QString bare = tmp.filePath(QStringLiteral("bare.pdf"));
    reportes.AsignarPropiedad(QStringLiteral("PrintFileName"), out);
    reportes.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    const int paginas = reportes.Renderizar(QStringLiteral("Bench.rpt"), {}, {}, {}, {}).pageCount();

    const int rondas = argc > 1 ? std::atoi(argv[1]) : 5;
    std::printf("report of %d rows on %d pages to PDF, rows read through the program's connection\n", kFilas,
                paginas);
    const auto z = bench::alterna(
        rondas, [&] { reportes.Imprimir(QStringLiteral("Bench.rpt"), {}, QStringLiteral("{RENGLONES.ID} > 0")); },
        [&] { pintaBare(base, bare); });
    std::printf("  texts of both PDFs: %s\n", qPrintable(comparaTextos(out, bare)));
    bench::imprime("  to PDF", "report engine", "bare QPdfWriter", z, rondas, 1.5);
    std::printf("  one report %.0f ms (bound 5000 ms)%s, PDF %lld KiB, bare PDF %lld KiB\n", z.medianaA,
                z.medianaA < 5000 ? "" : "  ** OVER THE BOUND **", QFileInfo(out).size() / 1024,
                QFileInfo(bare).size() / 1024);
    return 0;
}
