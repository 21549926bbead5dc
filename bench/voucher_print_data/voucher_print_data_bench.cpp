// The print data of an invoice of 1,000 supply lines, each with two batches and their serial
// numbers, one of them a customs dispatch. Target: one build under 2 s on SQLite.
#include "../demo_bench.h"
#include "db/dbdll.h"
#include "printing/data/generador_comprobantes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kId = QStringLiteral("000900000001B");

void prepara(const QString& path) {
    abreDemoBench(path);
    QString sql = QStringLiteral("BEGIN TRANSACTION;");
    sql +=
        QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Importe, Moneda, unegocio) "
                       "VALUES ('2024-12-05', 'FC', '%1', '1.1.04.201', 121000, '   1', '   1');")
            .arg(kId);
    sql += QStringLiteral(
        "INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES ('DSP-1', 'ANMAT', "
        "'Brasil');");
    for (int i = 1; i <= 1000; ++i)
        sql += QStringLiteral(
                   "INSERT INTO V_MV_CPTEINSUMOS (TC, IdComprobante, IdArticulo, Descripcion, IdUnidad, "
                   "Cantidad, Importe, importe_s_iva, AlicIVA, Total, Nro_Lote, Nro_Serie) VALUES ('FC', "
                   "'%1', 'ART%2', 'Articulo %2', 'UN', 2, 100, 100, 21, 200, '%3', '%4');")
                   .arg(kId)
                   .arg(i)
                   .arg(i % 10 == 0 ? QStringLiteral("DSP-1") : QStringLiteral("L%1A|L%1B|").arg(i),
                        i % 10 == 0 ? QString() : QStringLiteral("1|1|"));
    sql += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(sql);
}

void BM_VoucherPrintData(benchmark::State& state) {
    for (auto _ : state) {
        QString tc = QStringLiteral("FC");
        const QStringList f =
            ModGlobal::GeneraAuxiliarComprobantes(tc, kId.left(4), kId.mid(4, 8), kId.right(1),
                                                  QStringLiteral("0"), 3, {}, {}, {}, {}, {}, {}, {}, false);
        if (!f.isEmpty()) state.SkipWithError(qPrintable(f.join(u'\n')));
        benchmark::DoNotOptimize(f);
    }
}

BENCHMARK(BM_VoucherPrintData)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    prepara(dir.filePath(QStringLiteral("bench.db")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
