// The print data of a payment order of 200 applications and 200 entry lines, against the same
// statements run bare through db::Connection (selects read to the end). Target: the routine costs
// at most 1.5 times the bare statements. Prints both figures and the ratio.
#include "../demo_bench.h"
#include "db/dbdll.h"
#include "printing/auxiliar_recibo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QString kOrden = QStringLiteral("000800000001X");
const QString kProv = QStringLiteral("2.1.01.101");
QStringList g_sentencias;
std::map<std::string, double> g_ms;

QString q(const QString& v) {
    return db::sqlLiteral(v);
}

void prepara(const QString& path) {
    abreDemoBench(path);

    // 200 invoices applied; 200 lines: the supplier's, cash, own cheques and withholdings.
    QString sql = QStringLiteral("BEGIN TRANSACTION;");
    for (int i = 1; i <= 200; ++i) {
        const QString id = QStringLiteral("0007%1A").arg(i, 8, 10, QLatin1Char('0'));
        sql += QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Importe) VALUES "
                              "('2024-03-15', 'FCC', %1, %2, 1000);")
                   .arg(q(id), q(kProv));
        sql += QStringLiteral(
                   "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, IdComprobante, "
                   "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, "
                   "Importe, TC_PRINT, IdComprobante_PRINT) VALUES (%1, 'PG', '0008', '00000001', 'X', "
                   "%2, 'FCC', '0007', %3, 'A', %4, 600, 'PG', %2);")
                   .arg(q(kProv), q(kOrden), q(id.mid(4, 8)), q(id));
    }
    const char* cuentas[] = {"1.1.01.001", "1.1.02.001", "2.1.03.001", "2.1.03.003"};
    for (int i = 1; i <= 200; ++i) {
        const QString cuenta = i == 1 ? kProv : QString::fromLatin1(cuentas[i % 4]);
        sql +=
            QStringLiteral(
                "INSERT INTO MV_ASIENTOS (TC, Sucursal, Numero, Letra, Cuenta, Importe, "
                "[DEBE-HABER], Moneda, Cotizacion, Detalle, IdBanco, NroComprobanteBancario, "
                "ChPropio, Vencimiento) VALUES ('PG', '0008', '00000001', 'X', %1, %2, %3, '   1', "
                "1, 'Pago de facturas', '   1', %4, 1, '2024-04-15');")
                .arg(q(cuenta), i == 1 ? QStringLiteral("120000") : QStringLiteral("600"),
                     i == 1 ? QStringLiteral("'D'") : QStringLiteral("'H'"), q(QString::number(10000 + i)));
    }
    sql += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(sql);

    printing::AuxiliarRecibo::EstableceRegistroSentencias([](const QString& s) { g_sentencias << s; });
    QStringList f{QString()};
    IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), kOrden.left(4), kOrden.mid(4, 8),
                                                   kOrden.right(1), kProv, f, 1, -1);
    printing::AuxiliarRecibo::EstableceRegistroSentencias({});
}

void BM_PrintData_Routine(benchmark::State& state) {
    for (auto _ : state) {
        QStringList f{QString()};
        IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), kOrden.left(4), kOrden.mid(4, 8),
                                                       kOrden.right(1), kProv, f, 1, -1);
        benchmark::DoNotOptimize(f);
    }
    state.counters["statements"] = g_sentencias.size();
}

void BM_PrintData_BareStatements(benchmark::State& state) {
    db::Connection& cnn = gDB().gCnn;
    for (auto _ : state) {
        for (const QString& s : g_sentencias) {
            db::Recordset rs = cnn.Execute(s);
            if (rs.State() == db::adStateOpen)
                for (; !rs.Eof(); rs.MoveNext())
                    benchmark::DoNotOptimize(rs.Fields(0).Value());
        }
    }
    state.counters["statements"] = g_sentencias.size();
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            g_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_PrintData_Routine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PrintData_BareStatements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    prepara(dir.filePath(QStringLiteral("bench.db")));
    benchmark::Initialize(&argc, argv);
    Recorder rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    double routine = 0, bare = 0;
    for (const auto& [name, ms] : g_ms) {
        if (name.rfind("BM_PrintData_Routine", 0) == 0) routine = ms;
        if (name.rfind("BM_PrintData_BareStatements", 0) == 0) bare = ms;
    }
    if (routine > 0 && bare > 0)
        std::printf("routine %.2f ms, bare statements %.2f ms, ratio %.2f (target <= 1.5)\n", routine, bare,
                    routine / bare);
    gDB().gCnn.Close();
    return 0;
}
