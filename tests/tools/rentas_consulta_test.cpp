// Where rentas-consulta looks for the database it is given, as the README's other commands do.
#include "demo_db.h"
#include "http_stub.h"
#include "pantalla_x.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sqlite3.h>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct RentasCaso {
    const char* caso;
    const char* nombre;   // as typed
    const char* buscada;  // where the message says it looked, under the case's folders
};

// ctest names each case by this.
void PrintTo(const RentasCaso& c, std::ostream* os) {
    *os << c.caso;
}

class RentasConsultaBase : public ::testing::TestWithParam<RentasCaso> {};

// A name that is not there: the tool says where it looked and leaves no empty database behind
// (neither in the data folder nor in the current one).
TEST_P(RentasConsultaBase, SaysWhereItLookedAndCreatesNothing) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    const QString actual = raiz.filePath(QStringLiteral("actual"));
    ASSERT_TRUE(QDir().mkpath(datos));
    ASSERT_TRUE(QDir().mkpath(actual));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_HOME"), datos);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(actual);
    p.start(QStringLiteral(RENTAS_CONSULTA_PATH), {QString::fromUtf8(GetParam().nombre), QStringLiteral("P001")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    const QString buscada = QString::fromUtf8(GetParam().buscada)
                                .replace(QStringLiteral("{datos}"), datos)
                                .replace(QStringLiteral("{actual}"), actual);
    EXPECT_TRUE(err.contains(QStringLiteral("No existe la base %1 (se buscó en %2)")
                                 .arg(QString::fromUtf8(GetParam().nombre), buscada)))
        << err.toStdString();
    EXPECT_TRUE(err.contains(datos)) << "the message names the data folder: " << err.toStdString();
    EXPECT_TRUE(QDir(datos).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(actual).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
}

INSTANTIATE_TEST_SUITE_P(Nombres, RentasConsultaBase,
                         ::testing::Values(RentasCaso{"NombreSolo", "demo.db", "{datos}/demo.db"},
                                           RentasCaso{"CarpetaActual", "./demo.db", "{actual}/demo.db"},
                                           RentasCaso{"ConCarpeta", "sub/../demo.db", "{actual}/demo.db"}));

bool quedaSolo(const QString& ruta) {
    return !QFile::exists(ruta + QStringLiteral("-wal")) && !QFile::exists(ruta + QStringLiteral("-shm"));
}

// The demo in `datos`, asking the agency at `url` for supplier PROVX.
void preparaBase(const QString& base, const QString& url) {
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), base));
    QFile(base).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString ajustes =
        QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('UsaIIBBRetPercOnLine', 'UserRentas', "
                       "'PasswordRentas', 'URLRentas')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'UsaIIBBRetPercOnLine', 'si')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'UserRentas', 'usr')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PasswordRentas', 'pwd')\n"
                       "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'URLRentas', '%1/servicio')\n"
                       "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO) VALUES ('PROVX', "
                       "'Proveedor', '20-12345678-6')\n")
            .arg(url);
    QProcess sql;
    sql.start(QStringLiteral(PAGOS_SQL_PATH), {QStringLiteral("--db"), base});
    ASSERT_TRUE(sql.waitForStarted(10000));
    sql.write(ajustes.toUtf8());
    sql.closeWriteChannel();
    ASSERT_TRUE(sql.waitForFinished(30000));
    ASSERT_EQ(sql.exitCode(), 0) << sql.readAllStandardOutput().toStdString();
}

void preparaBase(const QString& base, const testsupport::HttpStub& agencia) {
    preparaBase(base, agencia.base());
}

// A console command: with no display, or one that does not answer, it asks the agency's stand-in
// and answers exactly as with a display (never Qt's abort); the file is left alone, whole.
// A date it cannot read is refused in Spanish before anything is opened or asked, never taken as
// no date at all.
TEST(RentasConsulta, ADateItCannotReadIsRefused) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    // A year the date routines cannot take (a negative one, one past 9999) is refused as well.
    for (const char* fecha : {"31/02/2026", "hoy", "2026-03-15", "15/3/26x", "15/03/-2026", "00/00/0000", "31/12/10000",
                              "15/03/0099"}) {
        SCOPED_TRACE(fecha);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH),
                {QStringLiteral("demo.db"), QStringLiteral("P001"), QString::fromLatin1(fecha)});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        EXPECT_EQ(err, QStringLiteral("La fecha \"%1\" no es válida: escríbala como dd/mm/aaaa (por ejemplo "
                                      "15/03/2026).\n")
                           .arg(QString::fromLatin1(fecha)));
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

TEST(RentasConsulta, AnswersWithoutADisplayAsWithOne) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString datos = raiz.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(datos));
    const QString base = QDir(datos).filePath(QStringLiteral("demo.db"));
    testsupport::HttpStub agencia;
    preparaBase(base, agencia);
    struct Respuesta {
        int codigo = -1;
        QByteArray out, err;
    };
    // The peer answers from this thread's loop while the tool runs.
    auto pide = [&](const std::function<void(QProcessEnvironment&)>& entorno) {
        agencia.answers.push_back(
            {200, "<?xml version=\"1.0\"?><DFEServicioConsulta><numeroComprobante>1</numeroComprobante>"
                  "<contribuyentes><contribuyente><cuitContribuyente>20123456786</cuitContribuyente>"
                  "<alicuotaRetencion>3.00</alicuotaRetencion></contribuyente></contribuyentes>"
                  "</DFEServicioConsulta>"});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), datos);
        entorno(env);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH),
                {QStringLiteral("demo.db"), QStringLiteral("PROVX"), QStringLiteral("15/02/2024")});
        Respuesta r;
        if (!p.waitForStarted(10000)) return r;
        QDeadlineTimer plazo(60000);
        while (p.state() != QProcess::NotRunning && !plazo.hasExpired())
            QTest::qWait(20);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        if (p.exitStatus() == QProcess::NormalExit) r.codigo = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    };
    const Respuesta conPantalla = pide([](QProcessEnvironment& env) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    });
    ASSERT_EQ(conPantalla.codigo, 0) << conPantalla.err.toStdString();
    EXPECT_EQ(conPantalla.out, QByteArray("3.00\n"));
    EXPECT_TRUE(quedaSolo(base));
    for (const char* pantalla : {"", ":4242"}) {
        SCOPED_TRACE(pantalla);
        const Respuesta r = pide([&](QProcessEnvironment& env) {
            for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QString::fromLatin1(v));
            if (*pantalla) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(pantalla));
        });
        EXPECT_EQ(r.codigo, conPantalla.codigo) << r.err.toStdString();
        EXPECT_EQ(r.out, conPantalla.out);
        EXPECT_FALSE(r.err.contains("display")) << r.err.toStdString();
    }
    EXPECT_EQ(agencia.requests.size(), 3u);
}

// Without a rate the command says why, in Spanish: the service switched off (the demo as created),
// an account that is no supplier's or a supplier without CUIT (nothing is asked then), or what
// the agency answered.
TEST(RentasConsulta, SaysWhyThereIsNoRate) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString apagada = raiz.filePath(QStringLiteral("apagada.db"));
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), apagada));
    QFile(apagada).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString base = raiz.filePath(QStringLiteral("demo.db"));
    testsupport::HttpStub agencia;
    preparaBase(base, agencia);
    {
        QProcess sql;
        sql.start(QStringLiteral(PAGOS_SQL_PATH), {QStringLiteral("--db"), base});
        ASSERT_TRUE(sql.waitForStarted(10000));
        sql.write("INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO) VALUES ('SINCUIT', 'Sin CUIT', '')\n");
        sql.closeWriteChannel();
        ASSERT_TRUE(sql.waitForFinished(30000));
        ASSERT_EQ(sql.exitCode(), 0) << sql.readAllStandardOutput().toStdString();
    }
    const struct {
        QString base;
        const char* cuenta;
        QByteArray respuesta; // empty: nothing is asked
        const char* dice;
    } casos[] = {
        {apagada, "2.1.01.101", {},
         "Sin alícuota: la consulta en línea está apagada: UsaIIBBRetPercOnLine vale \"NO\" en TA_CONFIGURACION "
         "(debe ser SI).\n"},
        {base, "9.9.99", {}, "Sin alícuota: la cuenta 9.9.99 no es de un proveedor (no figura en vt_proveedores).\n"},
        {base, "SINCUIT", {}, "Sin alícuota: el proveedor SINCUIT no tiene CUIT (NUMERO_DOCUMENTO vacío).\n"},
        {base, "PROVX",
         "<respuesta><tipoError>ERROR_VALIDACION</tipoError><mensajeError>CUIT no inscripto</mensajeError></respuesta>",
         "Sin alícuota: Rentas respondió: ERROR_VALIDACION: CUIT no inscripto.\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cuenta);
        const size_t pedidos = agencia.requests.size();
        if (!c.respuesta.isEmpty()) agencia.answers.push_back({200, c.respuesta});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH),
                {c.base, QString::fromLatin1(c.cuenta), QStringLiteral("15/02/2024")});
        ASSERT_TRUE(p.waitForStarted(10000));
        // The agency answers from this thread's loop.
        QDeadlineTimer plazo(60000);
        while (p.state() != QProcess::NotRunning && !plazo.hasExpired())
            QTest::qWait(20);
        ASSERT_EQ(p.state(), QProcess::NotRunning);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray("sin alicuota\n"));
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.dice))) << err.toStdString();
        EXPECT_EQ(agencia.requests.size(), pedidos + (c.respuesta.isEmpty() ? 0 : 1));
        EXPECT_TRUE(quedaSolo(c.base));
    }
}

// A year of three digits (typed 15/02/0100) is a date the tool accepts: the agency is asked for
// its month in the request's own form, eight digits year first, never the day/month/year text.
TEST(RentasConsulta, AThreeDigitYearIsSentAsEightDigits) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString base = raiz.filePath(QStringLiteral("demo.db"));
    testsupport::HttpStub agencia;
    preparaBase(base, agencia);
    const struct {
        const char* fecha;
        const char* periodo;
    } casos[] = {{"15/02/0100", "<fechaDesde>01000201</fechaDesde><fechaHasta>01000228</fechaHasta>"},
                 {"03/12/0999", "<fechaDesde>09991201</fechaDesde><fechaHasta>09991231</fechaHasta>"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fecha);
        agencia.answers.push_back(
            {200, "<x><numeroComprobante>1</numeroComprobante><alicuotaRetencion>3.00</alicuotaRetencion></x>"});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH), {base, QStringLiteral("PROVX"), QString::fromLatin1(c.fecha)});
        ASSERT_TRUE(p.waitForStarted(10000));
        QDeadlineTimer plazo(60000);
        while (p.state() != QProcess::NotRunning && !plazo.hasExpired())
            QTest::qWait(20);
        ASSERT_EQ(p.state(), QProcess::NotRunning);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray("3.00\n"));
        ASSERT_FALSE(agencia.requests.empty());
        EXPECT_TRUE(agencia.requests.back().body.contains(c.periodo)) << agencia.requests.back().body.toStdString();
    }
}

// An option the tool does not know is no database's name: the usage, status 2. Without HOME (nor
// PAGOS_HOME, nor XDG_DATA_HOME) it refuses as the program does, before anything is looked at.
TEST(RentasConsulta, AnUnknownOptionShowsTheUsageAndNoHomeIsRefused) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    ::chmod(QFile::encodeName(raiz.path()).constData(), 0777);
    const auto corre = [&](const QStringList& args, bool sinCasa) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        if (sinCasa)
            for (const char* v : {"HOME", "PAGOS_HOME", "XDG_DATA_HOME"})
                env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(raiz.path());
        // Not as root: a refusal must be the tool's own, never the root folder's permission.
        if (sinCasa && ::geteuid() == 0)
            p.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(120);
            });
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    for (const QStringList& args : {QStringList{QStringLiteral("--bogus")},
                                    QStringList{QStringLiteral("demo.db"), QStringLiteral("P001"), QStringLiteral("-x")}}) {
        const auto [codigo, err] = corre(args, false);
        EXPECT_EQ(codigo, 2);
        EXPECT_EQ(err, QStringLiteral("uso: rentas-consulta <base SQLite> <cuenta del proveedor> [dd/mm/aaaa]\n"));
    }
    const auto [codigo, err] = corre({QStringLiteral("demo.db"), QStringLiteral("P001")}, true);
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("No se sabe dónde está la carpeta de datos"))) << err.toStdString();
    EXPECT_TRUE(QDir(raiz.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// What is not one of the program's databases is refused as the program refuses it, untouched:
// no byte changed, no side file, no empty file turned into a database.
TEST(RentasConsulta, AFileThatIsNotOneOfOursIsRefusedUntouched) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString ajena = raiz.filePath(QStringLiteral("ajena.db"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ajena).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE TA_OTRA (a int)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QString nueva = raiz.filePath(QStringLiteral("nueva.db"));
    ASSERT_TRUE(QFile::copy(testsupport::plantillaDemo(), nueva));
    QFile(nueva).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(nueva).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO SchemaVersion (Version, Archivo, Aplicado) VALUES (9999, "
                               "'9999_futuro.sql', '2030-01-01')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QString danada = raiz.filePath(QStringLiteral("danada.db"));
    {
        QFile demo(testsupport::plantillaDemo());
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        QFile f(danada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(demo.read(demo.size() / 2));
    }
    const QString vacia = raiz.filePath(QStringLiteral("vacia.db"));
    QFile(vacia).open(QIODevice::WriteOnly);
    const struct {
        QString ruta;
        const char* dice;
    } casos[] = {
        {vacia, "no es una base de datos de este programa: está vacío."},
        {ajena, "no es una base de datos de este programa: es una base SQLite sin la tabla SchemaVersion."},
        {nueva, "es de una versión más nueva del programa (esquema 9999"},
        {danada, "está dañado o no es una base de datos. Restaure la última copia de seguridad."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        QFile antes(c.ruta);
        ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
        const QByteArray bytes = antes.readAll();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH), {c.ruta, QStringLiteral("PROVX")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.dice))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("Invalid object name"))) << err.toStdString();
        QFile despues(c.ruta);
        ASSERT_TRUE(despues.open(QIODevice::ReadOnly));
        EXPECT_EQ(despues.readAll(), bytes);
        EXPECT_TRUE(quedaSolo(c.ruta));
    }
}

// TERM, INT or HUP while the agency is asked: the query ends, the database is closed whole and
// alone, and the command ends with 128 + the signal.
TEST(RentasConsulta, ASignalLetsTheQueryEndAndLeavesTheFileAlone) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString base = raiz.filePath(QStringLiteral("demo.db"));
    testsupport::HttpStub agencia;
    preparaBase(base, agencia);
    agencia.neverAnswer = true;
    for (int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(senal);
        const size_t pedidos = agencia.requests.size();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        // Without a display: the failed query's message goes to the error output, no box waits.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH),
                {base, QStringLiteral("PROVX"), QStringLiteral("15/02/2024")});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Asked, with the database open: the signal comes while the query waits for its answer.
        QDeadlineTimer plazo(30000);
        while (agencia.requests.size() == pedidos && !plazo.hasExpired())
            QTest::qWait(20);
        ASSERT_GT(agencia.requests.size(), pedidos);
        ::kill(pid_t(p.processId()), senal);
        QTest::qWait(200);
        // The agency hangs up, also on the client's own retries: the query ends.
        while (p.state() != QProcess::NotRunning && !plazo.hasExpired()) {
            for (QTcpSocket* s : agencia.server.findChildren<QTcpSocket*>())
                s->abort();
            QTest::qWait(20);
        }
        ASSERT_EQ(p.state(), QProcess::NotRunning);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + senal) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(quedaSolo(base));
    }
}

// An agency that refuses every connection: the query fails at once and its failure box opens. With
// offscreen asked for, nobody could answer that box: it goes to the error output and the command
// ends. On a real display the box waits, and a signal ends the command all the same, with the file
// closed whole and alone.
TEST(RentasConsulta, AFailureBoxNeverHoldsTheCommand) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString base = raiz.filePath(QStringLiteral("demo.db"));
    quint16 puerto = 0;
    {
        QTcpServer cerrado;
        ASSERT_TRUE(cerrado.listen(QHostAddress::LocalHost));
        puerto = cerrado.serverPort();
    }
    preparaBase(base, QStringLiteral("http://127.0.0.1:%1").arg(puerto));
    const auto corre = [&](QProcess& p, const QProcessEnvironment& env) {
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("PAGOS_HOME"), raiz.path());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(RENTAS_CONSULTA_PATH), {base, QStringLiteral("PROVX"), QStringLiteral("15/02/2024")});
        return p.waitForStarted(10000);
    };
    const auto termina = [](QProcess& p) {
        if (p.waitForFinished(30000)) return true;
        p.kill();
        p.waitForFinished();
        return false;
    };
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ASSERT_TRUE(corre(p, env));
        ASSERT_TRUE(termina(p)) << "a box nobody sees waits for an answer";
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray("sin alicuota\n"));
        EXPECT_TRUE(err.contains(QStringLiteral("Atencion - Rentas: "))) << err.toStdString();
        EXPECT_TRUE(quedaSolo(base));
    }
    testsupport::PantallaX pantalla;
    ASSERT_TRUE(pantalla.inicia()) << "Xvfb";
    for (int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(senal);
        QProcess p;
        ASSERT_TRUE(corre(p, pantalla.entorno(QProcessEnvironment::systemEnvironment())));
        // The box is up on the screen.
        QDeadlineTimer plazo(30000);
        bool abierto = false;
        while (!abierto && !plazo.hasExpired() && p.state() == QProcess::Running) {
            abierto = pantalla.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Atencion - Rentas$")});
            if (!abierto) QTest::qWait(100);
        }
        ASSERT_TRUE(abierto) << p.readAllStandardError().toStdString();
        ::kill(pid_t(p.processId()), senal);
        ASSERT_TRUE(termina(p)) << "the box held the command after the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + senal) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(quedaSolo(base));
    }
}

} // namespace
