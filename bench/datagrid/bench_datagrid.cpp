// The paged grid on 1,000,000 rows of SQLite: its first and last page of
// "SELECT * FROM t WHERE Activo = 1 ORDER BY Nombre" (50 per page)
// against the bare "... ORDER BY Nombre LIMIT 50 OFFSET k" through db::Connection, and its
// COUNT(*) beside the bare one. Target: each page query within 1.5 times the bare read; the whole
// load of the control (grid filled and painted) is printed beside them.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "widgets/flexgrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

QString g_path;
BxDbGridCFiltros* g_grilla = nullptr;
long g_ultima = 0;
const QString kConsulta = QStringLiteral("SELECT * FROM t WHERE Activo = 1 ORDER BY Nombre");

QString textoConexion() {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;").arg(g_path);
}

void prepararArchivo() {
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(textoConexion());
    cnn.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, Codigo varchar(10) COLLATE TSQL, "
                               "Nombre varchar(40) COLLATE TSQL, "
                               "Fecha datetime, Importe decimal(18,2), Activo bit)"));
    const char* carga =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
        "INSERT INTO t SELECT x, printf('C%07d', x), printf('Nombre %07d', (x * 7919) % 1000003), "
        "date('2020-01-01', '+' || (x % 1500) || ' days'), (x % 100000) / 100.0, "
        "CASE WHEN x % 6 = 0 THEN 0 ELSE 1 END FROM c";
    sqlite3_exec(cnn.sqliteHandle(), carga, nullptr, nullptr, nullptr);
    sqlite3_exec(cnn.sqliteHandle(), "CREATE INDEX t_nombre ON t (Nombre)", nullptr, nullptr, nullptr);
    cnn.Close();
}

// The page query the grid composes, run and read as the bare one is.
void consultaGrilla(benchmark::State& state, int pagina) {
    datagrid::ConsultaGrilla q = g_grilla->consulta();
    for (auto _ : state) {
        const QString texto = q.ArmarConsultaPagina(datagrid::Dialecto::Sqlite, pagina);
        auto rs = gDB().gCnn.Execute(texto);
        long n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            n += rs.Fields(2).toString().size();
        benchmark::DoNotOptimize(n);
    }
}

// The whole load of the control: query, grid filled, painted and formatted (for information).
void cargarPagina(benchmark::State& state, int pagina) {
    for (auto _ : state) {
        g_grilla->consulta().PaginaActual = pagina;
        g_grilla->CargarGrid();
        if (g_grilla->MSFlexGrid1->Rows() < 2) state.SkipWithError("sin filas");
    }
}

void leerDesnudo(benchmark::State& state, long desplazamiento) {
    db::Connection cnn;
    cnn.Open(textoConexion());
    const QString sql = kConsulta + QStringLiteral(" LIMIT 50 OFFSET %1").arg(desplazamiento);
    for (auto _ : state) {
        auto rs = cnn.Execute(sql);
        long n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            n += rs.Fields(2).toString().size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_Primera_Grilla(benchmark::State& s) {
    consultaGrilla(s, 1);
}
void BM_Primera_Control(benchmark::State& s) {
    cargarPagina(s, 1);
}
// The bare read with the grid's own select list (its date and amount conversions).
void BM_Primera_DesnudaLista(benchmark::State& state) {
    db::Connection cnn;
    cnn.Open(textoConexion());
    datagrid::ConsultaGrilla q = g_grilla->consulta();
    const QString sql = QStringLiteral("SELECT ") + q.ListaSelect() +
                        QStringLiteral(" FROM t WHERE Activo = 1 ORDER BY Nombre LIMIT 50 OFFSET 0");
    for (auto _ : state) {
        auto rs = cnn.Execute(sql);
        long n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            n += rs.Fields(2).toString().size();
        benchmark::DoNotOptimize(n);
    }
}
void BM_Primera_Desnuda(benchmark::State& s) {
    leerDesnudo(s, 0);
}
void BM_Ultima_Grilla(benchmark::State& s) {
    consultaGrilla(s, int(g_ultima));
}
void BM_Ultima_Control(benchmark::State& s) {
    cargarPagina(s, int(g_ultima));
}
void BM_Ultima_Desnuda(benchmark::State& s) {
    leerDesnudo(s, (g_ultima - 1) * 50);
}
void BM_Conteo_Grilla(benchmark::State& state) {
    const QString texto = datagrid::ConsultaGrilla::TextoCuenta(g_grilla->consulta().TextoConteo());
    for (auto _ : state) {
        db::Recordset rs;
        gDB().gCnn.tryExecute(texto, &rs);
        benchmark::DoNotOptimize(rs.Fields(0).toLongLong());
    }
}
void BM_Conteo_Desnuda(benchmark::State& state) {
    db::Connection cnn;
    cnn.Open(textoConexion());
    for (auto _ : state) {
        auto rs = cnn.Execute(QStringLiteral("SELECT COUNT(*) FROM t WHERE Activo = 1"));
        benchmark::DoNotOptimize(rs.Fields(0).toLongLong());
    }
}

BENCHMARK(BM_Primera_Grilla)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Primera_Control)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Primera_DesnudaLista)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Primera_Desnuda)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ultima_Grilla)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ultima_Control)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ultima_Desnuda)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Conteo_Grilla)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Conteo_Desnuda)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class Cocientes : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> tiempos;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred && r.aggregate_name == "median")
                // CPU time: on a shared machine the wall clock carries the others' load.
                tiempos[r.run_name.function_name + "_median"] = r.GetAdjustedCPUTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The page trace and logs go to this run's own data folder.
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    g_path = dir.filePath(QStringLiteral("grilla.db"));
    prepararArchivo();
    gDB().gServidor = QStringLiteral("SQLITE");
    gDB().gDBName = g_path;
    gDB().gEsAdmin = true;
    gDB().OpenServerADODB(false, db::adUseClient, textoConexion(), false, false);
    BxDbGridCFiltros grilla;
    grilla.resize(1200, 600);
    g_grilla = &grilla;
    grilla.InitProperties();
    grilla.setPageSize(50);
    grilla.setSql(kConsulta);
    grilla.ProcesaFiltros();
    g_ultima = grilla.UltimaPagina();
    std::printf("%s\n",
                grilla.consulta().ArmarConsultaPagina(datagrid::Dialecto::Sqlite, 1).toUtf8().constData());
    std::printf("registros %ld, paginas %ld\n", grilla.TotalRegistros(), g_ultima);

    benchmark::Initialize(&argc, argv);
    Cocientes informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    std::printf("\n%-10s %12s %12s %8s  (medianas de tiempo de CPU; objetivo <= 1.50 en las paginas)\n",
                "caso", "grilla ms", "desnuda ms", "cociente");
    for (const char* caso : {"Primera", "Ultima", "Conteo"}) {
        const std::string gr = std::string("BM_") + caso + "_Grilla_median",
                          de = std::string("BM_") + caso + "_Desnuda_median";
        if (!informe.tiempos.count(gr) || !informe.tiempos.count(de)) continue;
        const double a = informe.tiempos[gr], b = informe.tiempos[de];
        std::printf("%-10s %12.3f %12.3f %8.2f\n", caso, a, b, b > 0 ? a / b : 0.0);
    }
    if (informe.tiempos.count("BM_Primera_DesnudaLista_median") &&
        informe.tiempos.count("BM_Primera_Grilla_median"))
        std::printf(
            "Primera    contra la lectura desnuda con la misma lista: %.3f / %.3f ms = %.2f\n",
            informe.tiempos["BM_Primera_Grilla_median"], informe.tiempos["BM_Primera_DesnudaLista_median"],
            informe.tiempos["BM_Primera_Grilla_median"] / informe.tiempos["BM_Primera_DesnudaLista_median"]);
    for (const char* caso : {"Primera", "Ultima"}) {
        const std::string c = std::string("BM_") + caso + "_Control_median";
        if (informe.tiempos.count(c))
            std::printf("%-10s control entero (consulta, grilla, pintado): %.3f ms\n", caso,
                        informe.tiempos[c]);
    }
    benchmark::Shutdown();
    return 0;
}
