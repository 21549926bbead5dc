// The database file while the built program has it open, as a user and the programs beside it
// meet it: the program's locks last after the sign-in, another program may read and write
// meanwhile, and every end (a refused start, a signal at any moment, a normal close) leaves the
// file alone holding every commit, with no side file.
#include "startup_fixture.h"

#include "candados.h"
#include "pantalla_x.h"

#include "app/base_local.h"
#include "app/consola.h"
#include "db/tsql/tsql.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <algorithm>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using startuptest::BaseDemo;

const QString kPagos = QStringLiteral(PAGOS_EXE);
const QString kPagosSql = QStringLiteral(PAGOS_SQL_EXE);

// The file under `ruta`, as the program takes it when it opens it.
std::pair<quint64, quint64> archivoDe(const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

bool sinArchivosLaterales(const QString& ruta) {
    return !QFileInfo::exists(ruta + QStringLiteral("-wal")) &&
           !QFileInfo::exists(ruta + QStringLiteral("-shm"));
}

// What another program reads or writes, as pagos-sql runs it: its first cell, or its error.
std::string otroPrograma(const QString& ruta, const QString& sql) {
    QProcess p;
    p.start(kPagosSql, {QStringLiteral("--db"), ruta});
    if (!p.waitForStarted(10000)) return "<no arranco>";
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return "<no termino>";
    }
    const QStringList lineas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (p.exitCode() != 0) return "<error> " + p.readAllStandardError().toStdString();
    return lineas.size() > 1 ? lineas[1].trimmed().toStdString() : std::string();
}

// The file's integrity as a fresh process sees it, and only the .db: a copy of it alone.
std::string integridad(const QString& ruta) {
    const QString copia = ruta + QStringLiteral(".solo");
    QFile::remove(copia);
    if (!QFile::copy(ruta, copia)) return "<sin copia>";
    const std::string r = otroPrograma(copia, QStringLiteral("PRAGMA integrity_check"));
    QFile::remove(copia);
    return r;
}

// The program started as ./run.sh starts it: the parameter text without a password, in its own
// data folder holding the database as demo.db.
struct Programa {
    QProcess p;
    bool arranca(const QProcessEnvironment& env, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.start(kPagos, args);
        return p.waitForStarted(10000);
    }
    bool termina(int senal = SIGTERM) {
        if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), senal);
        if (p.state() == QProcess::NotRunning || p.waitForFinished(30000)) return true;
        p.kill();
        p.waitForFinished();
        return false;
    }
    ~Programa() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
};

class BaseAbierta : public BaseDemo {
protected:
    void SetUp() override {
        BaseDemo::SetUp();
        datos = platform::paths::dataFile(QStringLiteral("estacion_%1").arg(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        QDir(datos).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(datos));
        demo = QDir(datos).filePath(QStringLiteral("demo.db"));
        ASSERT_TRUE(QFile::copy(plantillaDemo(), demo));
        QFile(demo).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    void TearDown() override {
        QDir(datos).removeRecursively();
        BaseDemo::TearDown();
    }
    static QString plantillaDemo() { return startuptest::plantillaDemo(); }
    QProcessEnvironment entorno() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), datos);
        env.remove(QStringLiteral("PAGOS_PARAMS"));
        return env;
    }
    long sesiones() { return std::atol(otroPrograma(demo, QStringLiteral("SELECT COUNT(*) AS N FROM Control_Acceso")).c_str()); }
    QString datos, demo;
};

// The road of issue: the login form's sign-in used to read the file's header with a descriptor of
// its own, and closing it dropped the program's locks; the next program to close the file then
// folded and deleted the -wal the program kept writing into.
TEST_F(BaseAbierta, AfterTheLoginFormTheProgramKeepsItsLocksAndAnotherProgramLeavesItsWalAlone) {
    testsupport::PantallaX pantalla;
    ASSERT_TRUE(pantalla.inicia()) << "Xvfb";
    Programa programa;
    ASSERT_FALSE(QFileInfo::exists(QDir(datos).filePath(QStringLiteral("BASES.TXT"))));
    ASSERT_TRUE(programa.arranca(pantalla.entorno(entorno()),
                                 {QStringLiteral("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=;")}));
    // The user is given, so the form opens on the password: typed at once, then Enter up to Conectar.
    ASSERT_TRUE(pantalla.teclea(QStringLiteral("^Control de Acceso$"),
                                {QStringLiteral("admin"), QStringLiteral("Return"),
                                 QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")}))
        << programa.p.readAllStandardError().toStdString();
    QDeadlineTimer plazo(60000);
    while (sesiones() == 0 && !plazo.hasExpired() && programa.p.state() == QProcess::Running)
        QTest::qWait(200);
    ASSERT_EQ(programa.p.state(), QProcess::Running) << programa.p.readAllStandardError().toStdString();
    ASSERT_EQ(sesiones(), 1);
    // Signed in: the reviewer's lslocks lists the program's lock on the file.
    QTest::qWait(500);
    EXPECT_TRUE(testsupport::tieneCandado(programa.p.processId(), demo));

    // Another program reads and closes; a second station writes and closes. The program still
    // holds the file: its -wal stays, and what each wrote is read by the other.
    EXPECT_EQ(otroPrograma(demo, QStringLiteral("SELECT COUNT(*) AS N FROM TA_USUARIOS")), "2");
    EXPECT_FALSE(sinArchivosLaterales(demo));
    EXPECT_TRUE(testsupport::tieneCandado(programa.p.processId(), demo));
    EXPECT_EQ(otroPrograma(demo, QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'Estacion 2' WHERE CLAVE = "
                                                "'NOMBRE' AND GRUPO = 'DATOS'\nSELECT @@ROWCOUNT AS N")),
              "1");
    EXPECT_TRUE(testsupport::tieneCandado(programa.p.processId(), demo));

    ASSERT_TRUE(programa.termina());
    EXPECT_EQ(programa.p.exitCode(), 0) << programa.p.readAllStandardError().toStdString();
    EXPECT_TRUE(sinArchivosLaterales(demo));
    EXPECT_EQ(integridad(demo), "ok");
    EXPECT_EQ(otroPrograma(demo, QStringLiteral("SELECT VALOR AS V FROM TA_CONFIGURACION WHERE CLAVE = 'NOMBRE' "
                                                "AND GRUPO = 'DATOS'")),
              "Estacion 2");
}

// Each refused start, answered as a user does (Enter on its message) or by a signal while the
// message is up and no main window exists yet: the program ends having created no side file, and
// the file stays as it was. The password in the text starts the early check on its own thread.
TEST_F(BaseAbierta, ARefusedStartLeavesNoSideFileWhateverEndsIt) {
    auto sqlite = [](const QString& ruta, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    };
    const struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        const char* dice; // in the message, as the program's log keeps it
    } casos[] = {
        {"newer schema",
         [&] { sqlite(demo, "INSERT INTO SchemaVersion VALUES (999, '999_x.sql', '2030-01-01')"); },
         "más nueva"},
        {"key file others may read",
         [&] {
             const QString clave = QDir(datos).filePath(QStringLiteral("credenciales.key"));
             QFile f(clave);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(32, 'k'));
             f.close();
             ::chmod(QFile::encodeName(clave).constData(), 0644);
             platform::files::writeAtomic(QDir(datos).filePath(QStringLiteral("pagos.ini")),
                                          "[Inicio]\r\nPasswordBase=PGC2:" + QByteArray(60, 'A') + "\r\n");
         },
         "clave de cifrado"},
        {"damaged file",
         [&] {
             // The first page whole, the rest overwritten.
             QFile f(demo);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const qint64 largo = f.size();
             f.seek(4096);
             f.write(QByteArray(int(largo - 4096), '\x5a'));
         },
         ""},
    };
    testsupport::PantallaX pantalla;
    ASSERT_TRUE(pantalla.inicia()) << "Xvfb";
    for (const Caso& c : casos) {
        for (const bool conSenal : {false, true}) {
            SCOPED_TRACE(std::string(c.nombre) + (conSenal ? " / signal" : " / Enter"));
            QFile::remove(demo);
            for (const char* n : {"credenciales.key", "pagos.ini", "BXERR.LOG"})
                QFile::remove(QDir(datos).filePath(QString::fromLatin1(n)));
            ASSERT_TRUE(QFile::copy(plantillaDemo(), demo));
            QFile(demo).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            c.prepara();
            QFile antes(demo);
            ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
            const QByteArray bytes = antes.readAll();
            antes.close();
            QProcessEnvironment env = pantalla.entorno(entorno());
            env.insert(QStringLiteral("PAGOS_PARAMS"),
                       QStringLiteral("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=admin;"));
            env.insert(QStringLiteral("TEMP"), datos);
            env.insert(QStringLiteral("TMP"), datos);
            Programa programa;
            ASSERT_TRUE(programa.arranca(env, {}));
            if (conSenal) {
                ASSERT_TRUE(pantalla.teclea(QStringLiteral("Atencion"), {}));
                ASSERT_TRUE(programa.termina(SIGTERM));
                EXPECT_EQ(programa.p.exitCode(), 0);
            } else {
                ASSERT_TRUE(pantalla.teclea(QStringLiteral("Atencion"), {QStringLiteral("Return")}));
                ASSERT_TRUE(programa.p.state() == QProcess::NotRunning || programa.p.waitForFinished(30000));
                EXPECT_EQ(programa.p.exitCode(), 1);
            }
            EXPECT_EQ(programa.p.exitStatus(), QProcess::NormalExit);
            EXPECT_TRUE(sinArchivosLaterales(demo));
            QFile despues(demo);
            ASSERT_TRUE(despues.open(QIODevice::ReadOnly));
            EXPECT_TRUE(despues.readAll() == bytes) << "the refused file changed";
            if (!conSenal) {
                QFile log(QDir(datos).filePath(QStringLiteral("BXERR.LOG")));
                if (*c.dice && log.open(QIODevice::ReadOnly)) {
                    EXPECT_TRUE(platform::fromCp1252(log.readAll()).contains(QString::fromUtf8(c.dice)));
                }
            }
        }
    }
}

// Another program that commits a row, holds the file as it does while folding its -wal in on
// closing, and then closes: the program's look at the file meanwhile waits for it rather than
// refusing the file, and, as a mere reader, never keeps it from folding and removing its side
// files (else its commit would live only in the -wal).
const char* kCierraDespacio = R"(
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('CREATE TABLE Otro (N INTEGER)')
c.execute('PRAGMA locking_mode=EXCLUSIVE')
c.execute('INSERT INTO Otro VALUES (7)')
print('listo', flush=True)
time.sleep(1.5)
c.close()
)";

TEST_F(BaseAbierta, ALookAtTheFileWhileAnotherProgramClosesItWaitsAndLeavesNoSideFile) {
    QProcess otro;
    otro.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kCierraDespacio), demo});
    ASSERT_TRUE(otro.waitForReadyRead(30000)) << otro.readAllStandardError().toStdString();
    ASSERT_FALSE(sinArchivosLaterales(demo));
    const app::RevisionBaseLocal r = app::RevisaBaseLocal(demo);
    EXPECT_EQ(r.estado, app::EstadoBaseLocal::Valida) << r.mensaje.toStdString();
    ASSERT_TRUE(otro.waitForFinished(30000));
    EXPECT_EQ(otro.exitCode(), 0) << otro.readAllStandardError().toStdString();
    EXPECT_TRUE(sinArchivosLaterales(demo));
    EXPECT_EQ(otroPrograma(demo, QStringLiteral("SELECT N FROM Otro")), "7");
}

// The early password check reads the stored hash on the look's own connection: only on a file of
// ours (the look done), and through a connection that sees the schema it just read.
TEST_F(BaseAbierta, TheLookLendsItsConnectionOnlyForAFileOfOurs) {
    int llamadas = 0;
    std::string usuario;
    const auto lee = [&](sqlite3* db) {
        ++llamadas;
        sqlite3_stmt* st = nullptr;
        if (db::tsql::registerCollations(db) &&
            sqlite3_prepare_v2(db, "SELECT NOMBRE FROM TA_USUARIOS WHERE NOMBRE = 'admin'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            usuario = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    };
    const app::RevisionBaseLocal r = app::RevisaBaseLocal(demo, lee);
    EXPECT_EQ(r.estado, app::EstadoBaseLocal::Valida) << r.mensaje.toStdString();
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(usuario, "admin");
    EXPECT_TRUE(sinArchivosLaterales(demo));

    // A SQLite file of another program: refused, nothing read on it.
    const QString ajena = QDir(datos).filePath(QStringLiteral("ajena.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ajena.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE TA_USUARIOS (NOMBRE TEXT); INSERT INTO TA_USUARIOS VALUES ('admin')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(app::RevisaBaseLocal(ajena, lee).estado, app::EstadoBaseLocal::Ajena);
    EXPECT_EQ(llamadas, 1);
}

// A table of the test's own, so another program commits into the file without the program's
// functions.
QString plantillaConfirmadas() {
    static QTemporaryDir carpeta;
    static QString ruta;
    if (ruta.isEmpty()) {
        const QString r = carpeta.filePath(QStringLiteral("demo.db"));
        QFile::copy(startuptest::plantillaDemo(), r);
        sqlite3* db = nullptr;
        if (sqlite3_open(r.toUtf8().constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "CREATE TABLE Confirmadas (N INTEGER)", nullptr, nullptr, nullptr) == SQLITE_OK)
            ruta = r;
        sqlite3_close(db);
    }
    return ruta;
}

// Says it is ready once connected, then commits one row at a time into Confirmadas for
// `segundos`, then prints how many it committed.
const char* kConfirmador = R"(
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)
print('listo', flush=True)
n = 0
fin = time.monotonic() + float(sys.argv[2])
while time.monotonic() < fin:
    c.execute('INSERT INTO Confirmadas VALUES (?)', (n + 1,))
    n += 1
    time.sleep(0.005)
c.close()
print(n)
)";

// Fifty starts, each ended by a signal at a random moment from its first instant to a while after
// its window shows, while another program commits into the same file. After every process has
// ended: no side file, every commit in the .db alone, the file whole.
TEST_F(BaseAbierta, ASignalAtAnyMomentLeavesEveryCommitInTheFileAlone) {
    const QString plantilla = plantillaConfirmadas();
    ASSERT_FALSE(plantilla.isEmpty());
    constexpr int kVueltas = 50, kALaVez = 10;
    QRandomGenerator azar(uint(QDateTime::currentMSecsSinceEpoch()));
    struct Vuelta {
        QString carpeta, base;
        int senal = SIGTERM, espera = 0;
        std::unique_ptr<Programa> programa;
        std::unique_ptr<QProcess> confirmador;
        QElapsedTimer desde;
    };
    auto acaba = [](QProcess& p) {
        QDeadlineTimer plazo(90000);
        while (p.state() != QProcess::NotRunning && !plazo.hasExpired())
            QTest::qWait(20);
        return p.state() == QProcess::NotRunning;
    };
    QStringList fallas;
    for (int inicio = 0; inicio < kVueltas; inicio += kALaVez) {
        std::vector<Vuelta> vueltas(kALaVez);
        for (int i = 0; i < kALaVez; ++i) {
            Vuelta& v = vueltas[size_t(i)];
            v.carpeta = QDir(datos).filePath(QStringLiteral("vuelta_%1").arg(inicio + i));
            QDir().mkpath(v.carpeta);
            v.base = QDir(v.carpeta).filePath(QStringLiteral("demo.db"));
            QFile::copy(plantilla, v.base);
            QFile(v.base).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const int senales[] = {SIGTERM, SIGINT, SIGHUP};
            v.senal = senales[azar.bounded(3)];
            v.espera = 20 + azar.bounded(2500);
            v.confirmador = std::make_unique<QProcess>();
            v.confirmador->start(QStringLiteral("python3"),
                                 {QStringLiteral("-c"), QString::fromLatin1(kConfirmador), v.base,
                                  QString::number((v.espera + azar.bounded(-300, 1500)) / 1000.0)});
        }
        // Each program starts once its committer is connected; its moment counts from its start.
        for (Vuelta& v : vueltas) {
            QDeadlineTimer plazo(90000);
            while (!v.confirmador->canReadLine() && v.confirmador->state() != QProcess::NotRunning &&
                   !plazo.hasExpired())
                QTest::qWait(10);
            QProcessEnvironment env = entorno();
            env.insert(QStringLiteral("PAGOS_HOME"), v.carpeta);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("PAGOS_PARAMS"),
                       QStringLiteral("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=admin;"));
            v.programa = std::make_unique<Programa>();
            v.programa->arranca(env, {});
            v.desde.start();
        }
        for (bool quedan = true; quedan;) {
            quedan = false;
            for (Vuelta& v : vueltas) {
                if (v.espera < 0) continue;
                if (v.desde.elapsed() < v.espera) {
                    quedan = true;
                    continue;
                }
                if (v.programa->p.state() == QProcess::Running) ::kill(pid_t(v.programa->p.processId()), v.senal);
                v.espera = -v.espera;
            }
            if (quedan) QTest::qWait(5);
        }
        for (size_t i = 0; i < vueltas.size(); ++i) {
            Vuelta& v = vueltas[i];
            const QString quien =
                QStringLiteral("run %1 (signal %2 at %3 ms)").arg(inicio + int(i)).arg(v.senal).arg(-v.espera);
            if (!acaba(v.programa->p) || !acaba(*v.confirmador)) {
                fallas << quien + QStringLiteral(": did not end");
                continue;
            }
            // Ended by its handler (status 0), or killed before its first line ran.
            if (v.programa->p.exitStatus() == QProcess::NormalExit && v.programa->p.exitCode() != 0)
                fallas << quien + QStringLiteral(": status %1 %2")
                                      .arg(v.programa->p.exitCode())
                                      .arg(QString::fromUtf8(v.programa->p.readAllStandardError()).left(300));
            if (!sinArchivosLaterales(v.base))
                fallas << quien + QStringLiteral(": side files left (ended %1, status %2) %3")
                                      .arg(v.programa->p.exitStatus() == QProcess::NormalExit ? "normally" : "by the signal")
                                      .arg(v.programa->p.exitCode())
                                      .arg(QString::fromUtf8(v.programa->p.readAllStandardError()).right(400));
            const QStringList salida =
                QString::fromUtf8(v.confirmador->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            const QString confirmadas = salida.value(1).trimmed();
            // The .db alone, copied aside, read with the program's functions.
            const QString solo = v.base + QStringLiteral(".solo");
            QFile::copy(v.base, solo);
            QString enArchivo, integro;
            {
                db::Connection cnn;
                try {
                    cnn.Open(db::sqliteConnectionText(solo));
                    db::Recordset rs;
                    rs.Open(QStringLiteral("SELECT COUNT(*) FROM Confirmadas"), cnn);
                    enArchivo = rs.Fields(0).Value().toString();
                    rs.Close();
                    rs.Open(QStringLiteral("PRAGMA integrity_check"), cnn);
                    integro = rs.Fields(0).Value().toString();
                    rs.Close();
                    cnn.Close();
                } catch (const platform::VbError& e) {
                    integro = e.description();
                }
            }
            if (enArchivo != confirmadas)
                fallas << quien + QStringLiteral(": %1 commits, %2 in the file alone").arg(confirmadas, enArchivo);
            if (integro != QLatin1String("ok")) fallas << quien + QStringLiteral(": check ") + integro;
            QDir(v.carpeta).removeRecursively();
        }
    }
    EXPECT_TRUE(fallas.isEmpty()) << fallas.join(u'\n').toStdString();
}

// A file in WAL mode whose one commit (7) lives in its -wal only: a writer and then a reader, which
// cannot fold the -wal in, close it last.
void soloEnLaWal(const QByteArray& r) {
    sqlite3* escritor = nullptr;
    sqlite3* lector = nullptr;
    ASSERT_EQ(sqlite3_open(r.constData(), &escritor), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(escritor, "PRAGMA journal_mode=WAL; CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(r.constData(), &lector, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lector, "SELECT COUNT(*) FROM T", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(escritor);
    sqlite3_close(lector);
}

} // namespace

// Two programs closing at the same instant both leave the side files, each seeing the other: the
// state is made here with a reader that cannot fold them in closing last. Once the program's own
// connections are closed it looks again and, being last, leaves the file alone holding every commit;
// while another program really has the file open it leaves its files and does not wait long.
TEST(FinDelPrograma, SideFilesLeftByTwoClosingAtOnceAreFoldedIntoTheFile) {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("base.db"));
    const QByteArray r = QFile::encodeName(ruta);
    soloEnLaWal(r);
    if (HasFatalFailure()) return;
    sqlite3* escritor = nullptr;
    sqlite3* lector = nullptr;
    ASSERT_FALSE(sinArchivosLaterales(ruta)); // the commit lives in the -wal only

    // Another program holding the file: its files stay, and the look is short.
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(r.constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "SELECT COUNT(*) FROM T", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer reloj;
    reloj.start();
    app::DejaSoloElArchivo(ruta, archivoDe(ruta));
    EXPECT_LT(reloj.elapsed(), 2000);
    EXPECT_FALSE(sinArchivosLaterales(ruta));
    sqlite3_close(otro); // last, it folds them in itself
    EXPECT_TRUE(sinArchivosLaterales(ruta));

    // Again with nobody left: the program's look folds them in.
    ASSERT_EQ(sqlite3_open(r.constData(), &escritor), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(escritor, "INSERT INTO T VALUES (8)", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(r.constData(), &lector, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lector, "SELECT COUNT(*) FROM T", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(escritor);
    sqlite3_close(lector);
    ASSERT_FALSE(sinArchivosLaterales(ruta));
    app::DejaSoloElArchivo(ruta, archivoDe(ruta));
    EXPECT_TRUE(sinArchivosLaterales(ruta));
    // The .db alone, copied aside, holds both commits.
    const QString copia = carpeta.filePath(QStringLiteral("copia.db"));
    ASSERT_TRUE(QFile::copy(ruta, copia));
    sqlite3* solo = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copia).constData(), &solo), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(solo, "SELECT COUNT(*), SUM(N) FROM T", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    EXPECT_EQ(sqlite3_column_int(st, 1), 15);
    sqlite3_finalize(st);
    sqlite3_close(solo);
}

// Another program still in its own close (here a reader, which cannot fold them in) keeps its
// locks a while: the program waits for it to go, only looking, and then folds the side files in.
TEST(FinDelPrograma, SideFilesAreFoldedOnceAnotherStillClosingIsGone) {
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("base.db"));
    const QByteArray r = QFile::encodeName(ruta);
    soloEnLaWal(r);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(sinArchivosLaterales(ruta));

    QProcess otro;
    otro.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sqlite3, sys, time\n"
                               "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                               "c.execute('SELECT COUNT(*) FROM T').fetchall()\n"
                               "print('listo', flush=True)\n"
                               "time.sleep(0.4)\n"
                               "c.close()\n"),
                ruta});
    ASSERT_TRUE(otro.waitForReadyRead(30000));
    ASSERT_EQ(otro.readLine().trimmed(), "listo");
    QElapsedTimer reloj;
    reloj.start();
    app::DejaSoloElArchivo(ruta, archivoDe(ruta));
    EXPECT_LT(reloj.elapsed(), 2000);
    ASSERT_TRUE(otro.waitForFinished(30000));
    EXPECT_EQ(otro.exitCode(), 0) << otro.readAllStandardError().toStdString();
    EXPECT_TRUE(sinArchivosLaterales(ruta));
    sqlite3* solo = nullptr;
    ASSERT_EQ(sqlite3_open(r.constData(), &solo), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(solo, "SELECT SUM(N) FROM T", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 7);
    sqlite3_finalize(st);
    sqlite3_close(solo);
}
