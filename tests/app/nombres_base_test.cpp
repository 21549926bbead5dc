// One database file, one name: a file with a second name (hard link) is refused by every command
// that opens a local database, a database of another program under the demo's name is left as it
// is, and a relative data folder names the same folder for every command.
#include "app/base_local.h"

#include "herramientas.h"
#include "proceso.h"
#include "schema_db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

// Named: the test files of this folder are built as one.
namespace nombresbase {
namespace {

using testsupport::Salida;

const QString kPagos = QStringLiteral(PAGOS_EXE);
const QString kPagosSql = QStringLiteral(PAGOS_SQL_EXE);
const QString kRentas = QStringLiteral(RENTAS_CONSULTA_EXE);
const QString kPreparaDemo = QStringLiteral(PAGOS_FUENTES "/scripts/prepara-demo.sh");

Salida corre(const QString& programa, const QStringList& args, const QString& datos,
             const QByteArray& entrada = {}, const QString& carpeta = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_HOME"), datos);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    if (!carpeta.isEmpty()) p.setWorkingDirectory(carpeta);
    return testsupport::correHastaElFin(p, programa, args, entrada, 120000);
}

std::string huella(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return "<ninguno>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

bool sinLaterales(const QString& ruta) {
    return !QFileInfo::exists(ruta + QStringLiteral("-wal")) &&
           !QFileInfo::exists(ruta + QStringLiteral("-shm"));
}

// The pid of a process that has ended.
QString pidMuerto() {
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// How each command opens the local file `nombre` of the data folder `datos`.
using Camino = std::function<Salida(const QString& datos, const QString& nombre)>;

Salida porPrograma(const QString& datos, const QString& nombre) {
    return corre(kPagos,
                 {QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=admin;").arg(nombre)},
                 datos);
}
// The sign-in form checks the file it was given with this before connecting.
Salida porAcceso(const QString& datos, const QString& nombre) {
    QString mensaje;
    const bool ok = app::PreparaBaseLocal(QDir(datos).filePath(nombre), &mensaje);
    return Salida{ok ? 0 : 1, {}, mensaje};
}
Salida porCrearDemo(const QString& datos, const QString& nombre) {
    return corre(kPagos, {QStringLiteral("--crear-demo"), nombre}, datos);
}
Salida porClave(const QString& datos, const QString& nombre) {
    return corre(kPagos,
                 {QStringLiteral("--clave"), QStringLiteral("admin"),
                  QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(nombre)},
                 datos, "Nueva-22\n");
}
Salida porPagosSql(const QString& datos, const QString& nombre) {
    return corre(kPagosSql, {QStringLiteral("--db"), nombre}, datos,
                 "SELECT MAX(Version) AS V FROM SchemaVersion");
}
Salida porRentas(const QString& datos, const QString& nombre) {
    return corre(kRentas, {nombre, QStringLiteral("1301")}, datos);
}

// Every command refuses a file with a second name, with the remedy, writing nothing to it or beside
// either name. The one such name the program makes, the work file of a demo creation that was
// killed once it had linked it, goes away and the file opens.
TEST(NombresBase, AFileWithASecondNameIsRefusedOnEveryRoad) {
    struct Caso {
        const char* camino;
        Camino corre;
    } caminos[] = {
        {"pagos", porPrograma}, {"acceso", porAcceso},      {"--crear-demo", porCrearDemo},
        {"--clave", porClave},  {"pagos-sql", porPagosSql}, {"rentas-consulta", porRentas},
    };
    for (const Caso& c : caminos) {
        SCOPED_TRACE(c.camino);
        QTemporaryDir datos;
        ASSERT_TRUE(datos.isValid());
        const QString base = datos.filePath(QStringLiteral("base.db"));
        const QString otro = datos.filePath(QStringLiteral("otro.db"));
        ASSERT_TRUE(QFile::copy(testsupport::plantillaEsquema(), base));
        ASSERT_EQ(::link(QFile::encodeName(base).constData(), QFile::encodeName(otro).constData()), 0);
        const std::string antes = huella(base);
        const Salida s = c.corre(datos.path(), QStringLiteral("otro.db"));
        EXPECT_NE(s.codigo, 0) << s.out.toStdString() << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("tiene 2 nombres en el disco"))) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(otro)) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("enlace simbólico"))) << s.err.toStdString();
        EXPECT_EQ(huella(base), antes);
        EXPECT_TRUE(sinLaterales(base));
        EXPECT_TRUE(sinLaterales(otro));
    }
    for (const Caso& c : {caminos[1], caminos[4]}) {
        SCOPED_TRACE(std::string("creación muerta, ") + c.camino);
        QTemporaryDir datos;
        ASSERT_TRUE(datos.isValid());
        const QString base = datos.filePath(QStringLiteral("demo.db"));
        ASSERT_TRUE(QFile::copy(testsupport::plantillaEsquema(), base));
        const QString pid = pidMuerto();
        ASSERT_FALSE(pid.isEmpty());
        const QString trabajo = datos.filePath(QStringLiteral(".demo.db.creando-") + pid);
        ASSERT_EQ(::link(QFile::encodeName(base).constData(), QFile::encodeName(trabajo).constData()), 0);
        const Salida s = c.corre(datos.path(), QStringLiteral("demo.db"));
        EXPECT_EQ(s.codigo, 0) << s.out.toStdString() << s.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(trabajo));
        EXPECT_TRUE(QFileInfo(base).isFile());
    }
}

// A database left in WAL mode (its last commit only in the -wal, the -wal and -shm beside it) under
// the demo's name, another program's or one of a newer version of ours: the start script,
// --crear-demo and the program's own start (and end) refuse it and leave the file and its -wal
// byte for byte, both side files still there.
TEST(NombresBase, ARefusedWalDemoIsLeftAsItIsByEveryRoadItsEndIncluded) {
    const struct {
        const char* caso;
        bool nuestra; // a demo of ours, then a newer version's row added
        const char* sql;
        const char* dice;
    } casos[] = {{"another program's", false,
                  "c.execute('CREATE TABLE mis_clientes (id int, nombre text)'); c.commit()\n"
                  "c.execute(\"INSERT INTO mis_clientes VALUES (1, 'Ana')\"); c.commit()\n",
                  "sin la tabla SchemaVersion"},
                 {"a newer version's", true,
                  "c.execute(\"INSERT INTO SchemaVersion VALUES (999, '999_x.sql', '2030-01-01')\"); c.commit()\n",
                  "más nueva"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir raiz;
        ASSERT_TRUE(raiz.isValid());
        const QString datos = raiz.filePath(QStringLiteral("datos"));
        ASSERT_TRUE(QDir().mkpath(datos));
        const QString base = datos + QStringLiteral("/demo.db");
        if (c.nuestra) {
            const Salida creada = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos);
            ASSERT_EQ(creada.codigo, 0) << creada.err.toStdString();
        }
        // Ended without closing, as a killed program does: nothing folds its -wal in.
        QProcess ajeno;
        ajeno.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import os,sqlite3,sys\n"
                                    "c = sqlite3.connect(sys.argv[1])\n"
                                    "c.execute('PRAGMA journal_mode=wal')\n"
                                    "c.execute('PRAGMA wal_autocheckpoint=0')\n") +
                         QString::fromUtf8(c.sql) + QStringLiteral("os._exit(0)\n"),
                     base});
        ASSERT_TRUE(ajeno.waitForFinished(30000));
        ASSERT_EQ(ajeno.exitCode(), 0) << ajeno.readAllStandardError().toStdString();
        ASSERT_TRUE(QFileInfo::exists(base + QStringLiteral("-wal")));
        ASSERT_TRUE(QFileInfo::exists(base + QStringLiteral("-shm")));
        const std::string archivo = huella(base);
        const std::string wal = huella(base + QStringLiteral("-wal"));
        struct Paso {
            const char* nombre;
            QString programa;
            QStringList args;
            QString parametros;
        } pasos[] = {
            {"prepara-demo.sh", QStringLiteral("bash"), {kPreparaDemo, kPagos}, {}},
            {"--crear-demo", kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, {}},
            {"pagos", kPagos, {}, QStringLiteral("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=admin;")},
        };
        for (const Paso& p : pasos) {
            SCOPED_TRACE(p.nombre);
            QProcess proceso;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PAGOS_HOME"), datos);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            if (!p.parametros.isEmpty()) env.insert(QStringLiteral("PAGOS_PARAMS"), p.parametros);
            proceso.setProcessEnvironment(env);
            const Salida s = testsupport::correHastaElFin(proceso, p.programa, p.args, {}, 120000);
            EXPECT_EQ(s.codigo, 1) << s.out.toStdString() << s.err.toStdString();
            EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.dice))) << s.err.toStdString();
            EXPECT_EQ(huella(base), archivo);
            EXPECT_EQ(huella(base + QStringLiteral("-wal")), wal);
            EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("-shm")));
        }
    }
}

// A relative PAGOS_HOME names one folder, taken from where the command starts: the demo created
// there stores absolute folders, and pagos-sql finds the demo by its bare name.
TEST(NombresBase, ARelativeDataFolderIsReadBackByPagosSql) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString rel = QStringLiteral("reldatos");
    const Salida creada =
        corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, rel, {}, raiz.path());
    ASSERT_EQ(creada.codigo, 0) << creada.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(raiz.filePath(QStringLiteral("reldatos/demo.db"))));
    const Salida s =
        corre(kPagosSql, {QStringLiteral("--db"), QStringLiteral("demo.db")}, rel,
              "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'RUTA_PADRON_IIBB_PCIA_BSAS'", raiz.path());
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.contains(raiz.filePath(QStringLiteral("reldatos/padron/")))) << s.out.toStdString();
}

// Without HOME (nor PAGOS_HOME) the program says how to name a data folder instead of making one
// at the root.
TEST(NombresBase, WithoutHomeTheProgramSaysWhatToSet) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"HOME", "PAGOS_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(v));
    p.setProcessEnvironment(env);
    QTemporaryDir carpeta;
    p.setWorkingDirectory(carpeta.path());
    const Salida s = testsupport::correHastaElFin(
        p, kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, {}, 60000);
    EXPECT_EQ(s.codigo, 1) << s.out.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("la variable HOME no está definida"))) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("PAGOS_HOME"))) << s.err.toStdString();
    EXPECT_TRUE(QDir(carpeta.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace nombresbase
