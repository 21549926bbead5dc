// `pagos --crear-demo` and the script `./run.sh` prepares the demo with, run as a user runs them:
// the data folder's own files are never replaced, and a name already in use or a folder that
// cannot be written is said in the program's words and left as it was.
#include "startup_fixture.h"

#include "clases_archivo.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "db/schema/schema.h"
#include "herramientas.h"
#include "proceso.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

// Named: the test files of this folder are built as one.
namespace creardemo {
namespace {

const QString kPagos = QStringLiteral(PAGOS_EXE);
const QString kPreparaDemo = QStringLiteral(PAGOS_FUENTES "/scripts/prepara-demo.sh");

using testsupport::Salida;

Salida corre(const QString& programa, const QStringList& args, const QString& datos, const QString& carpeta = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_HOME"), datos);
    p.setProcessEnvironment(env);
    if (!carpeta.isEmpty()) p.setWorkingDirectory(carpeta);
    return testsupport::correHastaElFin(p, programa, args, {}, 120000);
}

QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

void escribir(const QString& ruta, const QByteArray& datos) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Every file under the folder but the demo databases, by relative name, with its bytes.
std::map<QString, QByteArray> archivosDe(const QString& carpeta) {
    std::map<QString, QByteArray> todo;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString nombre = QDir(carpeta).relativeFilePath(ruta);
        if (!nombre.startsWith(QStringLiteral("demo"))) todo[nombre] = leer(ruta);
    }
    return todo;
}

QStringList nombres(const std::map<QString, QByteArray>& archivos) {
    QStringList n;
    for (const auto& [nombre, datos] : archivos)
        n << nombre;
    return n;
}

int versionDe(const QString& base) {
    sqlite3* db = nullptr;
    int version = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(base).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT MAX(Version) FROM SchemaVersion", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return version;
}

// The program's columns' collation, byte for byte: enough for exact values.
void colacion(sqlite3* db) {
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, [](void*, int na, const void* a, int nb, const void* b) {
        const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
        return c != 0 ? c : na - nb;
    });
}

void sqlite(const QString& base, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(base).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The side files a demo of this month reads from the data folder.
QStringList archivosDeLaDemo() {
    const QDate hoy = QDate::currentDate();
    QStringList n{QStringLiteral("Comanderas.cfg"),
                  QStringLiteral("DocumentosCompras/Factura.pdf (1)"),
                  QStringLiteral("DocumentosCompras/Remito 0003-00000044.txt"),
                  QStringLiteral("imagenes/logo.jpg"),
                  QStringLiteral("retenciones/ganancias_GA01.txt")};
    for (const QDate& mes : {hoy, hoy.addMonths(1)})
        n << QStringLiteral("padron/PadronRGSRet%1.txt").arg(mes.toString(QStringLiteral("MMyyyy")));
    n.sort();
    return n;
}

// A data folder holding the site's own padron, rate file, ticket printers (named in capitals, as
// the program finds it in any case), logo and documents: the demo created to that folder, to
// another one, and built again by the start script over an old demo leaves every byte as it was.
TEST(CrearDemo, TheDataFoldersOwnFilesAreKeptByteForByte) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString vacia = raiz.filePath(QStringLiteral("vacia"));
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    const QString otra = raiz.filePath(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(otra));

    // What the demo writes into an empty data folder: the list the README gives.
    const Salida primera = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, vacia);
    ASSERT_EQ(primera.codigo, 0) << primera.err.toStdString();
    const std::map<QString, QByteArray> suyos = archivosDe(vacia);
    ASSERT_EQ(nombres(suyos), archivosDeLaDemo());
    EXPECT_TRUE(primera.out.contains(QStringLiteral("Archivos de demostración creados: ")));
    EXPECT_FALSE(primera.out.contains(QStringLiteral("se conservan")));

    std::map<QString, QByteArray> propios;
    for (const auto& [nombre, datosDemo] : suyos) {
        const QString propio = nombre == QLatin1String("Comanderas.cfg") ? QStringLiteral("COMANDERAS.CFG") : nombre;
        const QByteArray contenido = "propio de la empresa: " + propio.toUtf8() + "\r\n";
        ASSERT_NE(contenido, datosDemo);
        propios[propio] = contenido;
        escribir(QDir(datos).filePath(propio), contenido);
    }
    ASSERT_EQ(archivosDe(datos), propios);
    const auto siguenIguales = [&](const Salida& s) {
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(archivosDe(datos), propios) << s.out.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("Archivos de demostración creados"))) << s.out.toStdString();
        for (const auto& [nombre, contenido] : propios)
            EXPECT_TRUE(s.out.contains(nombre)) << nombre.toStdString() << ": " << s.out.toStdString();
    };
    {
        SCOPED_TRACE("to another folder");
        const Salida s =
            corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("./demo5.db")}, datos, otra);
        siguenIguales(s);
        EXPECT_EQ(versionDe(QDir(otra).filePath(QStringLiteral("demo5.db"))), db::schema::latestVersion());
    }
    const QString demo = QDir(datos).filePath(QStringLiteral("demo.db"));
    {
        SCOPED_TRACE("to the data folder");
        siguenIguales(corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos, otra));
        ASSERT_EQ(versionDe(demo), db::schema::latestVersion());
    }
    {
        SCOPED_TRACE("the start script over an old demo");
        sqlite(demo, "DELETE FROM SchemaVersion WHERE Version = (SELECT MAX(Version) FROM SchemaVersion)");
        ASSERT_LT(versionDe(demo), db::schema::latestVersion());
        const Salida s = corre(QStringLiteral("bash"), {kPreparaDemo, kPagos}, datos, otra);
        EXPECT_TRUE(s.out.contains(QStringLiteral("anterior al esquema"))) << s.out.toStdString();
        siguenIguales(s);
        EXPECT_EQ(versionDe(demo), db::schema::latestVersion());
        // The old one is kept beside it, under its date.
        EXPECT_EQ(QDir(datos).entryList({QStringLiteral("demo.db.2*")}, QDir::Files).size(), 1);
    }
}

// A name in use is named for what it is, in the words the program says it of a database file,
// and nothing is replaced or written; a folder this user may not write is named with the remedy.
TEST(CrearDemo, ANameInUseOrAFolderThatCannotBeWrittenIsNamedAndLeftAsItWas) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(datos));
    const QByteArray plantilla = leer(startuptest::plantillaDemo());
    const auto enlace = [](const QString& destino, const QString& r) {
        ASSERT_EQ(::symlink(QFile::encodeName(destino).constData(), QFile::encodeName(r).constData()), 0);
    };
    struct Caso {
        const char* nombre;
        std::function<void(const QString&)> prepara;
        const char* dice;
    };
    const Caso casos[] = {
        {"carpeta", [](const QString& r) { ASSERT_TRUE(QDir().mkdir(r)); }, "no es un archivo común: es una carpeta"},
        {"tuberia", [](const QString& r) { ASSERT_EQ(::mkfifo(QFile::encodeName(r).constData(), 0600), 0); },
         "no es un archivo común: es una tubería"},
        {"dispositivo", [&](const QString& r) { enlace(QStringLiteral("/dev/null"), r); },
         "no es un archivo común: es un dispositivo"},
        {"ciclo de enlaces", [&](const QString& r) { enlace(r, r); }, "un ciclo de enlaces"},
        {"enlace roto", [&](const QString& r) { enlace(r + QStringLiteral(".falta"), r); },
         "es un enlace simbólico a un archivo que no existe"},
        {"texto", [](const QString& r) { escribir(r, QByteArray(4096, 'x')); }, "no es un archivo SQLite"},
        {"vacio", [](const QString& r) { escribir(r, QByteArray()); }, "está vacío"},
        {"ajena", [](const QString& r) { sqlite(r, "CREATE TABLE Clientes (Id int)"); },
         "sin la tabla SchemaVersion"},
        {"danada", [&](const QString& r) { escribir(r, plantilla.left(4096)); },
         "está dañado o no es una base de datos. Restaure la última copia de seguridad."},
        {"nuestra",
         [&](const QString& r) {
             escribir(r, plantilla);
             db::Connection cnn;
             cnn.Open(db::sqliteConnectionText(r));
             cnn.Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'Empresa del sitio' WHERE CLAVE = 'NOMBRE'"));
             cnn.Close();
         },
         "ya es una base de datos de este programa"},
        {"ruta por un archivo",
         [&](const QString& r) { escribir(QFileInfo(r).absolutePath(), "x"); },
         "no es una carpeta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString carpeta = raiz.filePath(QString::fromUtf8(c.nombre));
        ASSERT_TRUE(QDir().mkpath(carpeta));
        const bool porArchivo = std::string(c.nombre) == "ruta por un archivo";
        const QString ruta = porArchivo ? carpeta + QStringLiteral("/es-archivo/demo.db") : carpeta + QStringLiteral("/demo.db");
        c.prepara(ruta);
        const QStringList antes = QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        struct stat st0 {};
        ::lstat(QFile::encodeName(ruta).constData(), &st0);
        const QByteArray bytes = QFileInfo(ruta).isFile() ? leer(ruta) : QByteArray();
        const Salida s = corre(kPagos, {QStringLiteral("--crear-demo"), ruta}, datos);
        EXPECT_EQ(s.codigo, 1) << s.out.toStdString();
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.dice))) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(porArchivo ? QFileInfo(ruta).absolutePath() : ruta)) << s.err.toStdString();
        EXPECT_FALSE(s.err.contains(QStringLiteral(".creando-"))) << s.err.toStdString();
        EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), antes);
        struct stat st1 {};
        ::lstat(QFile::encodeName(ruta).constData(), &st1);
        EXPECT_EQ(st1.st_mode, st0.st_mode);
        EXPECT_EQ(st1.st_ino, st0.st_ino);
        if (QFileInfo(ruta).isFile()) {
            EXPECT_EQ(leer(ruta), bytes);
        }
        EXPECT_TRUE(archivosDe(datos).empty()) << "side files written: " << nombres(archivosDe(datos)).join(u' ').toStdString();
    }

    // A folder this user may not write: as another user when the tests run as root (root writes
    // anywhere). It must be reachable by that user: /tmp, not the process's own folder.
    QTemporaryDir otraRaiz(QStringLiteral("/tmp/pagos-demo-XXXXXX"));
    ASSERT_TRUE(otraRaiz.isValid());
    const QString cerrada = otraRaiz.filePath(QStringLiteral("cerrada"));
    const QString susDatos = otraRaiz.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(cerrada));
    ASSERT_TRUE(QDir().mkpath(susDatos));
    ::chmod(QFile::encodeName(otraRaiz.path()).constData(), 0755);
    ::chmod(QFile::encodeName(cerrada).constData(), 0555);
    Salida s;
    const QString ruta = QDir(cerrada).filePath(QStringLiteral("demo.db"));
    if (::geteuid() == 0) {
        const QString setpriv = testsupport::herramienta(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) return;
        ASSERT_EQ(::chown(QFile::encodeName(susDatos).constData(), 65534, 65534), 0);
        s = corre(setpriv,
                  {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                   QStringLiteral("env"), QStringLiteral("HOME=") + susDatos, QStringLiteral("TMP=") + susDatos,
                   QStringLiteral("TEMP=") + susDatos, kPagos, QStringLiteral("--crear-demo"), ruta},
                  susDatos);
    } else {
        s = corre(kPagos, {QStringLiteral("--crear-demo"), ruta}, susDatos);
    }
    EXPECT_EQ(s.codigo, 1) << s.out.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("la carpeta %1 es de solo lectura para este usuario").arg(cerrada)))
        << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("permiso de escritura"))) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains(QStringLiteral(".creando-"))) << s.err.toStdString();
    EXPECT_TRUE(QDir(cerrada).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    ::chmod(QFile::encodeName(cerrada).constData(), 0700);
}

// Whatever is under a side file's name is kept, and what is not a plain file is named for what it
// is (a pipe, a folder, a link and where it leads), so the site sees why it will not be read.
TEST(CrearDemo, WhatIsUnderASideFilesNameIsNamedForWhatItIs) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString ajeno = raiz.filePath(QStringLiteral("ajeno.cfg"));
    escribir(ajeno, "del sitio\r\n");
    int n = 0;
    for (const testsupport::ClaseArchivo& clase : testsupport::clasesDeArchivo(ajeno)) {
        SCOPED_TRACE(clase.nombre);
        const QString datos = raiz.filePath(QStringLiteral("datos%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(datos));
        const QString comanderas = QDir(datos).filePath(QStringLiteral("Comanderas.cfg"));
        clase.prepara(comanderas);
        struct stat antes {};
        ::lstat(QFile::encodeName(comanderas).constData(), &antes);
        const Salida s = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos);
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        // On the line that names it.
        const qsizetype en = s.out.indexOf(comanderas + QStringLiteral(" ("));
        ASSERT_GE(en, 0) << s.out.toStdString();
        EXPECT_TRUE(s.out.mid(en).section(QLatin1Char('\n'), 0, 0).contains(QString::fromUtf8(clase.dice)))
            << s.out.toStdString();
        EXPECT_FALSE(s.out.contains(QStringLiteral("se conservan"))) << s.out.toStdString();
        struct stat despues {};
        ::lstat(QFile::encodeName(comanderas).constData(), &despues);
        EXPECT_EQ(despues.st_ino, antes.st_ino);
        EXPECT_EQ(despues.st_mode, antes.st_mode);
    }
    EXPECT_EQ(leer(ajeno), QByteArray("del sitio\r\n"));
    // Where a link leads is said even when nothing is there.
    const QString datos = raiz.filePath(QStringLiteral("roto"));
    ASSERT_TRUE(QDir().mkpath(datos));
    testsupport::enlaceSimbolico(QStringLiteral("/no/esta/impresoras.cfg"), QDir(datos).filePath(QStringLiteral("Comanderas.cfg")));
    const Salida s = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos);
    EXPECT_TRUE(s.out.contains(QStringLiteral("(lleva a /no/esta/impresoras.cfg)"))) << s.out.toStdString();
}

// The value of a setting of the DATOS group in a database, read-only.
QString clave(const QString& base, const char* nombre) {
    sqlite3* db = nullptr;
    QString valor;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(base).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        (colacion(db), true) &&
        sqlite3_prepare_v2(db, "SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, nombre, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            valor = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return valor;
}

// The site's "Padron/" and "DOCUMENTOSCOMPRAS/" get the demo's files, no second folder in the
// demo's case appears, and the settings name the site's folders; a linked documents folder is
// left as it is, nothing written through it.
TEST(CrearDemo, TheSitesFoldersInAnyCaseGetTheDemosFilesAndALinkedFolderIsLeftAlone) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    const QString mes = QDate::currentDate().toString(QStringLiteral("MMyyyy"));
    const QString propio = datos + QStringLiteral("/Padron/PadronRGSRet") + mes + QStringLiteral(".txt");
    escribir(propio, "padron del sitio\r\n");
    ASSERT_TRUE(QDir().mkpath(datos + QStringLiteral("/DOCUMENTOSCOMPRAS")));
    const Salida s = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos);
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const QStringList carpetas = QDir(datos).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(carpetas.contains(QStringLiteral("padron"))) << carpetas.join(u' ').toStdString();
    EXPECT_FALSE(carpetas.contains(QStringLiteral("DocumentosCompras"))) << carpetas.join(u' ').toStdString();
    EXPECT_EQ(leer(propio), QByteArray("padron del sitio\r\n"));
    EXPECT_EQ(QDir(datos + QStringLiteral("/Padron")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(datos + QStringLiteral("/DOCUMENTOSCOMPRAS")).entryList(QDir::Files).size(), 2);
    const QString base = datos + QStringLiteral("/demo.db");
    EXPECT_EQ(clave(base, "RUTA_PADRON_IIBB_PCIA_BSAS"), datos + QStringLiteral("/Padron/"));
    EXPECT_EQ(clave(base, "RutaDocumentosCompras"), QStringLiteral("DOCUMENTOSCOMPRAS"));

    const QString otros = raiz.filePath(QStringLiteral("otros"));
    const QString datos2 = raiz.filePath(QStringLiteral("datos2"));
    ASSERT_TRUE(QDir().mkpath(otros));
    ASSERT_TRUE(QDir().mkpath(datos2));
    const QString enlace = datos2 + QStringLiteral("/DocumentosCompras");
    ASSERT_TRUE(QFile::link(otros, enlace));
    const Salida s2 = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos2);
    EXPECT_EQ(s2.codigo, 0) << s2.err.toStdString();
    EXPECT_TRUE(QDir(otros).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(QFileInfo(enlace).symLinkTarget(), otros);
    EXPECT_TRUE(s2.out.contains(QStringLiteral("No se escriben"))) << s2.out.toStdString();
    EXPECT_TRUE(s2.out.contains(enlace)) << s2.out.toStdString();
}

// A demo whose side files are missing (a creation that stopped after its database) is finished by
// the next --crear-demo: the missing files are written, the database is not touched, and the work
// files of a creation that was killed are removed though the database exists.
TEST(CrearDemo, AHalfMadeDemoIsFinishedAndADeadCreationsWorkFilesGo) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    const Salida primera = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos);
    ASSERT_EQ(primera.codigo, 0) << primera.err.toStdString();
    const std::map<QString, QByteArray> completos = archivosDe(datos);
    const QString base = datos + QStringLiteral("/demo.db");
    const QByteArray bytes = leer(base);
    const QString comanderas = datos + QStringLiteral("/Comanderas.cfg");
    const QString logo = datos + QStringLiteral("/imagenes/logo.jpg");
    ASSERT_TRUE(QFile::remove(comanderas));
    ASSERT_TRUE(QFile::remove(logo));
    // A process that is gone.
    QProcess muerto;
    muerto.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(muerto.waitForFinished(10000));
    const QString pid = QString::fromLatin1(muerto.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    const QString trabajo = datos + QStringLiteral("/.demo.db.creando-") + pid;
    for (const char* lado : {"", "-wal", "-shm"})
        escribir(trabajo + QLatin1String(lado), "x");
    const Salida s = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, datos);
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(leer(base), bytes);
    for (const char* lado : {"", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(trabajo + QLatin1String(lado))) << lado;
    // Looked at, not opened for work: nothing left beside it.
    for (const char* lado : {"-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(base + QLatin1String(lado))) << lado;
    EXPECT_EQ(archivosDe(datos), completos);
    EXPECT_TRUE(s.out.contains(QStringLiteral("Comanderas.cfg"))) << s.out.toStdString();
}

// The start script leaves a demo.db that is not one of ours as it is, named in the program's own
// words, and ends with status 1 (./run.sh then opens no window).
TEST(CrearDemo, TheStartScriptLeavesAForeignDemoAloneAndFails) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(datos));
    const QString base = datos + QStringLiteral("/demo.db");
    sqlite(base, "CREATE TABLE mis_clientes (id int, nombre text)");
    const QByteArray bytes = leer(base);
    const Salida s = corre(QStringLiteral("bash"), {kPreparaDemo, kPagos}, datos);
    EXPECT_EQ(s.codigo, 1) << s.out.toStdString() << s.err.toStdString();
    EXPECT_FALSE(s.out.contains(QStringLiteral("anterior al esquema"))) << s.out.toStdString();
    EXPECT_TRUE(s.err.contains(QStringLiteral("sin la tabla SchemaVersion"))) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(base)) << s.err.toStdString();
    EXPECT_EQ(leer(base), bytes);
    EXPECT_EQ(QDir(datos).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("demo.db")});
}

} // namespace
} // namespace creardemo
