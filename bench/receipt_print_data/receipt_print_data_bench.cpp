// The print data of a payment order of 200 applications and 200 entry lines, against the same
// statements as SQLite ran them, replayed through the sqlite3 C API in one committed transaction,
// each statement shape prepared once (kept over the rounds) and its values bound, alternated; each
// round prints another order (new literals, as a real print has); the files both sides leave are
// compared. Bound: the routine at most 2 times the bare statements.
#include "../alternado.h"
#include "../demo_bench.h"
#include "../replay.h"
#include "db/dbdll.h"
#include "printing/auxiliar_recibo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The order of variant v (one per round).
QString orden(int v) {
    return QStringLiteral("0008%1X").arg(v + 1, 8, 10, QLatin1Char('0'));
}
const QString kProv = QStringLiteral("2.1.01.101");
QString g_ruta;

QString q(const QString& v) {
    return db::sqlLiteral(v);
}

void prepara(const QString& path, int ordenes) {
    abreDemoBench(path);

    // Each order: 200 invoices applied; 200 lines: the supplier's, cash, own cheques and
    // withholdings.
    QString sql = QStringLiteral("BEGIN TRANSACTION;");
    for (int v = 0; v < ordenes; ++v) {
        const QString kOrden = orden(v);
        const QString numero = kOrden.mid(4, 8);
        for (int i = 1; i <= 200; ++i) {
            const QString id = QStringLiteral("0007%1A").arg(v * 200 + i, 8, 10, QLatin1Char('0'));
            sql += QStringLiteral("INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Importe) VALUES "
                                  "('2024-03-15', 'FCC', %1, %2, 1000);")
                       .arg(q(id), q(kProv));
            sql += QStringLiteral(
                       "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, IdComprobante, "
                       "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, "
                       "Importe, TC_PRINT, IdComprobante_PRINT) VALUES (%1, 'PG', '0008', %5, 'X', "
                       "%2, 'FCC', '0007', %3, 'A', %4, 600, 'PG', %2);")
                       .arg(q(kProv), q(kOrden), q(id.mid(4, 8)), q(id), q(numero));
        }
        const char* cuentas[] = {"1.1.01.001", "1.1.02.001", "2.1.03.001", "2.1.03.003"};
        for (int i = 1; i <= 200; ++i) {
            const QString cuenta = i == 1 ? kProv : QString::fromLatin1(cuentas[i % 4]);
            sql +=
                QStringLiteral("INSERT INTO MV_ASIENTOS (TC, Sucursal, Numero, Letra, Cuenta, Importe, "
                               "[DEBE-HABER], Moneda, Cotizacion, Detalle, IdBanco, NroComprobanteBancario, "
                               "ChPropio, Vencimiento) VALUES ('PG', '0008', %5, 'X', %1, %2, %3, '   1', "
                               "1, 'Pago de facturas', '   1', %4, 1, '2024-04-15');")
                    .arg(q(cuenta), i == 1 ? QStringLiteral("120000") : QStringLiteral("600"),
                         i == 1 ? QStringLiteral("'D'") : QStringLiteral("'H'"),
                         q(QString::number(10000 + i)), q(numero));
        }
    }
    sql += QStringLiteral("COMMIT TRANSACTION;");
    gDB().gCnn.Execute(sql);
}

void rutina(int v) {
    QStringList f{QString()};
    const QString o = orden(v);
    IMP_Recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), o.left(4), o.mid(4, 8), o.right(1),
                                                   kProv, f, 1, -1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("PAGOS_HOME", dir.path().toUtf8());
    g_ruta = dir.filePath(QStringLiteral("bench.db"));
    const int rondas = std::max(argc > 1 ? std::atoi(argv[1]) : 9, 5);
    prepara(g_ruta, rondas + 1);
    // A first run writes the defaults of configuration keys it reads; the recorded runs find them.
    rutina(0);
    if (!bench::comparaConRepeticion(g_ruta, gDB().gCnn.sqliteHandle(), rutina, rondas,
                                     "print data of a payment order, 200 applications and 200 entry lines",
                                     "  print data", 2.0))
        return 1;
    gDB().gCnn.Close();
    return 0;
}
