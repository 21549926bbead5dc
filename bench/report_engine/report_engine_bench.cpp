// Renders a 200-page report of 10,000 detail rows to PDF; the target is under 5 seconds.
#include "printing/engine/ext_reportes.h"
#include "sqlite_report_source.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_Render200PagesToPdf(benchmark::State& state) {
    QTemporaryDir tmp;
    auto db = std::make_shared<testsupport::SqliteReportSource>(tmp.filePath(QStringLiteral("b.db")));
    db->exec(QStringLiteral("CREATE TABLE RENGLONES (ID INTEGER PRIMARY KEY, CUENTA TEXT, DESCRIPCION TEXT,"
                            " IMPORTE NUMERIC, FECHA TEXT, GRUPO INTEGER); BEGIN;"));
    for (int i = 1; i <= 10000; ++i)
        db->run(QStringLiteral("INSERT INTO RENGLONES VALUES (?,?,?,?,?,?)"),
                {i, QStringLiteral("P%1").arg(i % 500, 5, 10, QChar(u'0')),
                 QStringLiteral("Comprobante de prueba numero %1").arg(i), (i % 997) * 12.25,
                 QStringLiteral("2024-%1-15").arg(i % 12 + 1, 2, 10, QChar(u'0')), i % 7});
    db->exec(QStringLiteral("COMMIT;"));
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
    reportes.AsignarPropiedad(QStringLiteral("PrintFileName"), out);
    reportes.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    int pages = 0;
    for (auto _ : state) {
        reportes.Imprimir(QStringLiteral("Bench.rpt"), {}, QStringLiteral("{RENGLONES.ID} > 0"));
        state.PauseTiming();
        pages = reportes.Renderizar(QStringLiteral("Bench.rpt"), {}, {}, {}, {}).pageCount();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = 10000;
    state.counters["pdf_kb"] = static_cast<double>(QFileInfo(out).size()) / 1024.0;
}
BENCHMARK(BM_Render200PagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
