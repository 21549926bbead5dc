// The print data of an invoice of 1,000 supply lines, each with two batches and their serial
// numbers, one of them a customs dispatch, against the same statements as SQLite ran them,
// replayed through the sqlite3 C API in one committed transaction, each statement shape prepared
// once (kept over the rounds) and its values bound, alternated; each round builds another invoice
// (new literals, as a real print has); the files both sides leave are compared. Bounds: one build
// under 2 s, at most 2 times the bare statements.
#include "../alternado.h"
#include "../demo_bench.h"
#include "../replay.h"
#include "db/dbdll.h"
#include "printing/data/generador_comprobantes.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The invoice of variant v (one per round).
QString factura(int v) {
    return QStringLiteral("0009%1B").arg(v + 1, 8, 10, QLatin1Char('0'));
}

void prepara(const QString& path, int facturas) {
    abreDemoBench(path);
    QString sql = QStringLiteral("BEGIN TRANSACTION;");
    sql += QStringLiteral(
        "INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES ('DSP-1', 'ANMAT', "
        "'Brasil');");
    for (int v = 0; v < facturas; ++v) {
        const QString kId = factura(v);
        sql += QStringLiteral(
                   "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Importe, Moneda, unegocio) "
                   "VALUES ('2024-12-05', 'FC', '%1', '1.1.04.201', 121000, '   1', '   1');")
                   .arg(kId);
        for (int i = 1; i <= 1000; ++i)
            sql += QStringLiteral(
                       "INSERT INTO V_MV_CPTEINSUMOS (TC, IdComprobante, IdArticulo, Descripcion, IdUnidad, "
                       "Cantidad, Importe, importe_s_iva, AlicIVA, Total, Nro_Lote, Nro_Serie) VALUES ('FC', "
                       "'%1', 'ART%2', 'Articulo %2', 'UN', 2, 100, 100, 21, 200, '%3', '%4');")
                       .arg(kId)
                       .arg(i)
                       .arg(i % 10 == 0 ? QStringLiteral("DSP-1") : QStringLiteral("L%1A|L%1B|").arg(i),
                            i % 10 == 0 ? QString() : QStringLiteral("1|1|"));
    }
    sql += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(sql);
}

bool rutina(int v) {
    QString tc = QStringLiteral("FC");
    const QString id = factura(v);
    const QStringList f = ModGlobal::GeneraAuxiliarComprobantes(
        tc, id.left(4), id.mid(4, 8), id.right(1), QStringLiteral("0"), 3, {}, {}, {}, {}, {}, {}, {}, false);
    if (!f.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(f.join(u'\n')));
    return f.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    const QString ruta = dir.filePath(QStringLiteral("bench.db"));
    const int rondas = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 5);
    prepara(ruta, rondas + 1);
    // A first run writes the defaults of configuration keys it reads; the recorded runs find them.
    if (!rutina(0)) return 1;
    bool bien = true;
    const auto z = bench::comparaConRepeticion(
        ruta, gDB().gCnn.sqliteHandle(), [&](int v) { bien = rutina(v) && bien; }, rondas,
        "print data of an invoice of 1,000 supply lines with batches", "  print data", 2.0);
    if (!z || !bien) return 1;
    std::printf("  one build %.1f ms (bound 2000 ms)%s\n", z->medianaA,
                z->medianaA < 2000 ? "" : "  ** OVER THE BOUND **");
    gDB().gCnn.Close();
    return 0;
}
