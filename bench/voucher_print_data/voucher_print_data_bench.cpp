// The print data of an invoice of 1,000 supply lines, each with two batches and their serial
// numbers, one of them a customs dispatch, against the same statements as SQLite ran them,
// replayed through the sqlite3 C API in one committed transaction, each statement shape prepared
// once and its values bound, alternated; the files both sides leave are compared. Bounds: one build
// under 2 s, at most 2 times the bare statements.
#include "../alternado.h"
#include "../demo_bench.h"
#include "../replay.h"
#include "db/dbdll.h"
#include "printing/data/generador_comprobantes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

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

bool rutina() {
    QString tc = QStringLiteral("FC");
    const QStringList f =
        ModGlobal::GeneraAuxiliarComprobantes(tc, kId.left(4), kId.mid(4, 8), kId.right(1), QStringLiteral("0"), 3,
                                              {}, {}, {}, {}, {}, {}, {}, false);
    if (!f.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(f.join(u'\n')));
    return f.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    const QString ruta = dir.filePath(QStringLiteral("bench.db"));
    prepara(ruta);
    // A first run writes the defaults of configuration keys it reads; the timed runs find them,
    // so the one recorded must too.
    if (!rutina()) return 1;
    std::vector<std::string> sentencias;
    {
        bench::Grabadora g(gDB().gCnn.sqliteHandle());
        if (!rutina()) return 1;
        sentencias = g.termina();
    }
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 7;
    const auto z = bench::comparaConRepeticion(ruta, sentencias, [] { rutina(); }, rondas,
                                               "print data of an invoice of 1,000 supply lines with batches",
                                               "  print data", 2.0);
    if (!z) return 1;
    std::printf("  one build %.1f ms (bound 2000 ms)%s\n", z->medianaA,
                z->medianaA < 2000 ? "" : "  ** OVER THE BOUND **");
    gDB().gCnn.Close();
    return 0;
}
