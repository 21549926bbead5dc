// The connection layer against the bare sqlite3 C API on the same file: 1,000 INSERTs as one
// batch in one transaction, and a 100,000-row SELECT read to the end. Target: the layer costs
// at most 1.3 times the bare API. Prints both figures and the ratio. The layer writes to a table
// created through it (with the write checks every such table carries); the bare API to a twin
// created with plain SQL.
#include "db/engine/connection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

QTemporaryDir* g_dir = nullptr;
QString g_path;

QString insertBatch(bool tsqlStatements) {
    QString sql = tsqlStatements ? QStringLiteral("BEGIN TRANSACTION;\n") : QStringLiteral("BEGIN;\n");
    const QString table = tsqlStatements ? QStringLiteral("Ins") : QStringLiteral("InsBare");
    for (int i = 0; i < 1000; ++i)
        sql += QStringLiteral("INSERT INTO %3 (id, nombre, importe) VALUES (%1, 'Proveedor %1', %2.25);\n")
                   .arg(i)
                   .arg(i * 3)
                   .arg(table);
    sql += tsqlStatements ? QStringLiteral("COMMIT TRANSACTION;\n") : QStringLiteral("COMMIT;\n");
    return sql;
}

db::Connection openLayer() {
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;").arg(g_path));
    return cnn;
}

sqlite3* openBare() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void prepareFile() {
    db::Connection cnn = openLayer();
    cnn.Execute(QStringLiteral(
        "CREATE TABLE Ins (id int, nombre varchar(40), importe decimal(18,2));"
        "CREATE TABLE Big (id int PRIMARY KEY, nombre varchar(40), importe decimal(18,2), alta datetime)"));
    sqlite3_exec(cnn.sqliteHandle(),
                 "CREATE TABLE InsBare (id int, nombre varchar(40), importe decimal(18,2))", nullptr, nullptr,
                 nullptr);
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < 100000; ++i)
        sql +=
            QStringLiteral("INSERT INTO Big VALUES (%1, 'Cuenta numero %1', %2.50, '2025-01-%3 10:00:00');")
                .arg(i)
                .arg(i % 9973)
                .arg(10 + i % 18);
    sql += QStringLiteral("COMMIT;");
    sqlite3_exec(cnn.sqliteHandle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

void BM_Insert1000_Layer(benchmark::State& state) {
    db::Connection cnn = openLayer();
    const QString batch = insertBatch(true);
    for (auto _ : state) {
        long affected = 0;
        cnn.Execute(batch, &affected);
        if (affected != 1000) state.SkipWithError("rows affected");
        state.PauseTiming();
        cnn.Execute(QStringLiteral("DELETE FROM Ins"));
        state.ResumeTiming();
    }
}

void BM_Insert1000_Bare(benchmark::State& state) {
    sqlite3* db = openBare();
    const QByteArray batch = insertBatch(false).toUtf8();
    for (auto _ : state) {
        if (sqlite3_exec(db, batch.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM InsBare", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(db);
}

void BM_Select100k_Layer(benchmark::State& state) {
    db::Connection cnn = openLayer();
    for (auto _ : state) {
        auto rs = cnn.Execute(QStringLiteral("SELECT id, nombre, importe, alta FROM Big"));
        long long sum = 0;
        const db::Field id = rs.Fields(0), nombre = rs.Fields(1), importe = rs.Fields(2), alta = rs.Fields(3);
        for (; !rs.Eof(); rs.MoveNext()) {
            sum += id.toInt() + nombre.toString().size() + importe.toCurrency().raw() +
                   alta.toDateTime().date().day();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The bare API reads the same values into the same kinds of values.
void BM_Select100k_Bare(benchmark::State& state) {
    sqlite3* db = openBare();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, nombre, importe, alta FROM Big", -1, &st, nullptr);
        long long sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString nombre = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
            const auto importe = platform::Currency::fromDouble(sqlite3_column_double(st, 2));
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
            std::sscanf(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), "%d-%d-%d %d:%d:%d", &y,
                        &mo, &d, &h, &mi, &se);
            const QDateTime when(QDate(y, mo, d), QTime(h, mi, se));
            sum += sqlite3_column_int(st, 0) + nombre.size() + importe.raw() + when.date().day();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

BENCHMARK(BM_Insert1000_Layer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Insert1000_Bare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Select100k_Layer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Select100k_Bare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times; // ms
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred && r.aggregate_name == "median")
                times[r.run_name.function_name + "_median"] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_path = dir.filePath(QStringLiteral("bench.db"));
    prepareFile();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-22s %12s %12s %8s  (target <= 1.30, T-SQL adapter %s)\n", "case", "layer ms", "bare ms",
                "ratio", db::hasTsqlAdapter() ? "linked" : "not linked");
    for (const char* name : {"Insert1000", "Select100k"}) {
        // Medians of the repetitions: the machine's noise moves single runs a lot.
        const std::string layer = std::string("BM_") + name + "_Layer_median",
                          bare = std::string("BM_") + name + "_Bare_median";
        if (!reporter.times.count(layer) || !reporter.times.count(bare)) continue;
        const double l = reporter.times[layer], b = reporter.times[bare];
        std::printf("%-22s %12.3f %12.3f %8.2f\n", name, l, b, b > 0 ? l / b : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
