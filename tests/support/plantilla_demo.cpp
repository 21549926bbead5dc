// Builds the demo database once for a whole ctest run (the test "plantilla_demo", which every
// test requires): plantilla_demo <demo.db>. The demo writes its files (logo, tax rolls, documents)
// into a data folder of its own next to the database, and keeps their paths in some cells; those
// cells are listed, with the folder and the day, in <demo.db>.rutas, so that each test process
// copies the files into its own data folder and points the cells there (tests/support/demo_db.h).
#include "carpetas_propias.h"
#include "db/demo/demo.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

int falla(const QString& texto) {
    std::fprintf(stderr, "plantilla_demo: %s\n", qPrintable(texto));
    return 1;
}

// "table\tcolumn" of every cell of a table that holds `texto`.
bool celdasCon(const QString& base, const QString& texto, QStringList* celdas) {
    sqlite3* db = nullptr;
    bool bien = sqlite3_open_v2(QFile::encodeName(base).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                SQLITE_OK;
    QStringList tablas;
    sqlite3_stmt* st = nullptr;
    if (bien && sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st,
                                   nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            tablas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    } else {
        bien = false;
    }
    sqlite3_finalize(st);
    const QByteArray buscado = texto.toUtf8();
    for (const QString& t : tablas) {
        QStringList columnas;
        const QByteArray info = "PRAGMA table_info(\"" + t.toUtf8().replace('"', "\"\"") + "\")";
        if (sqlite3_prepare_v2(db, info.constData(), -1, &st, nullptr) != SQLITE_OK) {
            bien = false;
            break;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            columnas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        for (const QString& c : columnas) {
            const QByteArray sql = "SELECT 1 FROM \"" + t.toUtf8().replace('"', "\"\"") +
                                   "\" WHERE instr(CAST(\"" + c.toUtf8().replace('"', "\"\"") +
                                   "\" AS TEXT), ?1) > 0 LIMIT 1";
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
                bien = false;
                break;
            }
            sqlite3_bind_text(st, 1, buscado.constData(), int(buscado.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) *celdas << t + u'\t' + c;
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return bien;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return falla(QStringLiteral("uso: plantilla_demo <demo.db>"));
    const QString destino = QFile::decodeName(argv[1]);
    const QString datos = destino + QStringLiteral(".datos");
    const QString rutas = destino + QStringLiteral(".rutas");
    // The list goes first and comes back last: a reader never takes a half-built pair.
    QFile::remove(rutas);
    QFile::remove(destino);
    QDir(datos).removeRecursively();
    if (!QDir().mkpath(datos)) return falla(QStringLiteral("no se pudo crear %1").arg(datos));
    const QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/pagos-prueba-XXXXXX"));
    if (!testsupport::carpetasPropias(raiz)) return 1;
    // The demo's files are shared by the run's test processes, which copy them.
    qputenv("PAGOS_HOME", QFile::encodeName(datos));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QDate dia = QDate::currentDate();
    QString error;
    if (!db::demo::createDemoDatabase(destino, &error)) return falla(error);
    const QString carpeta = platform::paths::dataFolder() + u'/';
    QStringList celdas;
    if (!celdasCon(destino, carpeta, &celdas))
        return falla(QStringLiteral("no se pudo leer %1").arg(destino));
    QSaveFile lista(rutas);
    if (!lista.open(QIODevice::WriteOnly)) return falla(QStringLiteral("no se pudo escribir %1").arg(rutas));
    lista.write((dia.toString(Qt::ISODate) + u'\n' + carpeta + u'\n' + celdas.join(u'\n') + u'\n').toUtf8());
    if (!lista.commit()) return falla(QStringLiteral("no se pudo escribir %1").arg(rutas));
    return 0;
}
