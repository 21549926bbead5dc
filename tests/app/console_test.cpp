// The built program and tool run as a user runs them: exit status, what they print, and the
// files they leave behind.
#include "startup_fixture.h"

#include "app/argumentos.h"
#include "app/frm_acceso.h"
#include "app/lbm_common.h"
#include "app/user_check.h"
#include "ext/clave_usuario.h"
#include "herramientas.h"
#include "pantalla_x.h"
#include "proceso.h"
#include "platform/encoding.h"
#include "vb_error.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include <QThread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <poll.h>
#include <sched.h>
#include <termios.h>
#include <pty.h>
#include <sys/wait.h>

namespace {

using startuptest::BaseDemo;

using testsupport::Salida;

Salida corre(const QString& programa, const QStringList& args, const QByteArray& entrada = {},
             const std::function<void(QProcessEnvironment&)>& ajusta = {}, const QString& carpeta = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (ajusta) ajusta(env);
    p.setProcessEnvironment(env);
    if (!carpeta.isEmpty()) p.setWorkingDirectory(carpeta);
    return testsupport::correHastaElFin(p, programa, args, entrada, 60000);
}

void sinPantalla(QProcessEnvironment& env) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(v));
}

bool sinArchivosLaterales(const QString& ruta) {
    return !QFileInfo::exists(ruta + QStringLiteral("-wal")) &&
           !QFileInfo::exists(ruta + QStringLiteral("-shm"));
}

const QString kPagos = QStringLiteral(PAGOS_EXE);
const QString kPagosSql = QStringLiteral(PAGOS_SQL_EXE);

// The program started with its window, offscreen, on a parameter text.
bool abreVentana(QProcess& p, const QString& texto) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(kPagos, {texto});
    return p.waitForStarted(10000);
}

TEST(Consola, WithoutADisplayHelpAndVersionWorkAndAnythingElseSaysWhatIsMissing) {
    struct Caso {
        QStringList args;
        std::function<void(QProcessEnvironment&)> entorno;
        int codigo;
        const char* dice;
        bool enSalida; // in standard output, else in standard error
    } casos[] = {
        {{QStringLiteral("--help")}, sinPantalla, 0, "Uso: pagos", true},
        {{QStringLiteral("--version")}, sinPantalla, 0, "pagos 1.", true},
        {{}, sinPantalla, 2, "Xvnc :5 -localhost", false},
        {{QStringLiteral("@Server=SQLITE;@DbName=demo.db;")}, sinPantalla, 2, "Xvnc :5 -localhost", false},
        // A display that does not answer is no display either (never Qt's abort).
        {{},
         [](QProcessEnvironment& env) {
             sinPantalla(env);
             env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
         },
         2,
         "necesita una pantalla",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Salida s = corre(kPagos, c.args, {}, c.entorno);
        EXPECT_EQ(s.codigo, c.codigo) << s.err.toStdString();
        const QString& texto = c.enSalida ? s.out : s.err;
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.dice))) << texto.toStdString();
        if (!c.enSalida) {
            EXPECT_EQ(texto.count(QLatin1Char('\n')), 1) << texto.toStdString();
        }
    }
}

// An output that cannot be written (a full device) is never taken for success: each command says so
// in Spanish and ends with 1, and pagos-sql runs no batch after it. Asked for, every tool's usage
// is on the standard output with 0.
TEST(Consola, AnOutputThatCannotBeWrittenIsToldAndHelpGoesToTheOutput) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString kRentas = QStringLiteral(RENTAS_CONSULTA_EXE);
    const QString base = raiz.filePath(QStringLiteral("sql.db"));
    QFile vacia(base);
    ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
    vacia.close();
    const auto datos = [&](QProcessEnvironment& env) {
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.filePath(QStringLiteral("datos")));
    };
    const struct {
        QString programa;
        QStringList args;
        QByteArray entrada;
        const char* ayuda; // for --help: how the usage begins
    } casos[] = {
        {kPagos, {QStringLiteral("--version")}, {}, nullptr},
        {kPagos, {QStringLiteral("--help")}, {}, "Uso: pagos"},
        {kPagos, {QStringLiteral("--crear-demo"), raiz.filePath(QStringLiteral("demo.db"))}, {}, nullptr},
        {kPagosSql, {QStringLiteral("--help")}, {}, "uso: pagos-sql"},
        {kRentas, {QStringLiteral("--help")}, {}, "uso: rentas-consulta"},
        {kPagosSql, {QStringLiteral("--db"), base}, "SELECT 1 AS a\nGO\nCREATE TABLE T (Id int)\nGO\n", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((QFileInfo(c.programa).fileName() + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        datos(env);
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        const Salida s = testsupport::correHastaElFin(p, c.programa, c.args, c.entrada, 120000);
        EXPECT_EQ(s.codigo, 1) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("No se pudo escribir la salida: el disco está lleno")))
            << s.err.toStdString();
        if (c.ayuda) {
            const Salida ayuda = corre(c.programa, c.args, {}, datos);
            EXPECT_EQ(ayuda.codigo, 0) << ayuda.err.toStdString();
            EXPECT_TRUE(ayuda.out.startsWith(QString::fromUtf8(c.ayuda))) << ayuda.out.toStdString();
            EXPECT_TRUE(ayuda.err.isEmpty()) << ayuda.err.toStdString();
        }
    }
    // The batch after the one whose rows were lost did not run.
    EXPECT_EQ(corre(kPagosSql, {QStringLiteral("--db"), base}, "SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'T'").out,
              QStringLiteral("n\n0\n"));
}

// A closed standard output is no success either: every tool says so and ends with 1, and
// pagos-sql runs nothing whose results would reach nowhere.
TEST(Consola, AClosedOutputIsToldAndEndsWithOneInEveryTool) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString kRentas = QStringLiteral(RENTAS_CONSULTA_EXE);
    const QString base = raiz.filePath(QStringLiteral("sql.db"));
    {
        QFile vacia(base);
        ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
    }
    const struct {
        QString programa;
        QStringList args;
        QByteArray entrada;
    } casos[] = {
        {kPagosSql, {QStringLiteral("--db"), base}, "CREATE TABLE T (Id int)\nGO\n"},
        {kPagosSql, {QStringLiteral("--help")}, {}},
        {kPagos, {QStringLiteral("--help")}, {}},
        {kPagos, {QStringLiteral("--version")}, {}},
        {kRentas, {QStringLiteral("--help")}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((QFileInfo(c.programa).fileName() + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.filePath(QStringLiteral("datos")));
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        const Salida s = testsupport::correHastaElFin(p, c.programa, c.args, c.entrada, 60000);
        EXPECT_EQ(s.codigo, 1) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("salida")) && s.err.contains(QStringLiteral("cerrada")))
            << s.err.toStdString();
        EXPECT_FALSE(s.err.contains(QStringLiteral("del sistema"))) << s.err.toStdString();
    }
    EXPECT_EQ(QFileInfo(base).size(), 0) << "pagos-sql ran a batch for nobody";
}

// Under a file-size limit the demo's creation stops with the reason in Spanish and its remedy,
// never the engine's English ("disk I/O error"), and leaves no file behind.
TEST(Consola, ADemoCreationUnderAFileSizeLimitSaysItInSpanish) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    for (const rlim_t tope : {rlim_t(200 * 1024), rlim_t(16 * 1024)}) {
        SCOPED_TRACE(tope);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PAGOS_HOME"), raiz.filePath(QStringLiteral("datos")));
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([tope] {
            const rlimit limite{tope, tope};
            ::setrlimit(RLIMIT_FSIZE, &limite);
        });
        const QString demo = raiz.filePath(QStringLiteral("demo%1.db").arg(tope));
        const Salida s = testsupport::correHastaElFin(p, kPagos, {QStringLiteral("--crear-demo"), demo}, {}, 120000);
        EXPECT_EQ(s.codigo, 1) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("No se pudo crear la base de datos ") + demo)) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("tamaño máximo de archivo permitido"))) << s.err.toStdString();
        EXPECT_FALSE(s.err.contains(QStringLiteral("disk"))) << s.err.toStdString();
        EXPECT_FALSE(s.err.contains(QStringLiteral("Error al actualizar"))) << s.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(demo));
    }
}

// The arguments laid out as the kernel keeps them: one block, each ended by a NUL.
TEST(Consola, ThePasswordLeavesTheArgumentsAndTheRestStays) {
    const struct {
        std::vector<std::string> args, quedan;
        const char* secreto; // nowhere in the block afterwards
    } casos[] = {
        {{"@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=clave1;@Caja=1;"},
         {"@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=;@Caja=1;"},
         "clave1"},
        {{"--solo-inicio", "@password =s3cr;@Usuario=x;", "@PASSWORD=otra"},
         {"--solo-inicio", "@password =;@Usuario=x;", "@PASSWORD="},
         "s3cr"},
        // Joined with a blank the value runs on into the next argument, up to its ";".
        {{"@Usuario=a;@Password=dos", "partes;@Caja=2;"}, {"@Usuario=a;@Password=", ";@Caja=2;"}, "partes"},
        {{"@Server=x;@Password=;"}, {"@Server=x;@Password=;"}, nullptr},
        {{"@PasswordRentas"}, {"@PasswordRentas"}, nullptr},
    };
    for (const auto& c : casos) {
        std::string bloque = "pagos";
        bloque += '\0';
        for (const std::string& a : c.args)
            bloque += a + '\0';
        const size_t largo = bloque.size();
        std::vector<char*> argv{bloque.data()};
        for (size_t i = 0, pos = 6; i < c.args.size(); pos += c.args[i].size() + 1, ++i)
            argv.push_back(bloque.data() + pos);
        app::BorraClaveDeArgumentos(int(argv.size()), argv.data());
        for (size_t i = 0; i < c.quedan.size(); ++i)
            EXPECT_EQ(argv[i + 1], c.quedan[i]) << c.args[0];
        EXPECT_EQ(bloque.size(), largo);
        if (c.secreto) {
            EXPECT_EQ(bloque.find(c.secreto), std::string::npos) << c.args[0];
        }
    }
}

TEST_F(BaseDemo, ARunningProgramShowsNoPasswordInItsCommandLineAndTakesItsTextFromTheEnvironment) {
    QProcess p;
    ASSERT_TRUE(abreVentana(p, parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    const QString proc = QStringLiteral("/proc/%1/cmdline").arg(p.processId());
    QByteArray linea;
    for (int i = 0; i < 300; ++i) {
        QFile f(proc);
        if (!f.open(QIODevice::ReadOnly)) break;
        linea = f.readAll();
        // A process just started (or being set up by a slow start) may show no arguments yet.
        if (!linea.isEmpty() && !linea.contains("@Password=admin")) break;
        p.waitForFinished(100);
    }
    p.kill();
    p.waitForFinished();
    // A killed session's side files must not meet the next copy of this test's file.
    for (const char* lado : {"-wal", "-shm"})
        QFile::remove(ruta + QLatin1String(lado));
    EXPECT_FALSE(linea.contains("@Password=admin")) << linea.constData();
    EXPECT_TRUE(linea.contains("@Usuario=admin;@Password=;")) << linea.constData();

    // The same text in PAGOS_PARAMS and nothing on the command line signs in.
    const long ingresos = cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso"));
    const Salida s = corre(kPagos, {QStringLiteral("--solo-inicio")}, {}, [&](QProcessEnvironment& e) {
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("PAGOS_PARAMS"), parametros(QStringLiteral("admin"), QStringLiteral("admin")));
    });
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), ingresos + 1);
}

// Offscreen nobody can answer the sign-in form: a start that would show it (no password, or the
// text alone on the command line with an empty one) says in one line where the text goes and ends.
TEST_F(BaseDemo, OffscreenAStartThatWouldShowTheSignInFormSaysWhereTheTextGoesAndEnds) {
    const struct {
        const char* caso;
        QStringList args;
        QString entorno;
    } casos[] = {
        {"sin clave en PAGOS_PARAMS", {QStringLiteral("--solo-inicio")}, parametros(QStringLiteral("admin"), {})},
        {"clave vacía en la línea", {QStringLiteral("--solo-inicio"), parametros(QStringLiteral("admin"), {})}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Salida s = corre(kPagos, c.args, {}, [&](QProcessEnvironment& e) {
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            e.remove(QStringLiteral("PAGOS_PARAMS"));
            if (!c.entorno.isEmpty()) e.insert(QStringLiteral("PAGOS_PARAMS"), c.entorno);
        });
        EXPECT_EQ(s.codigo, 1) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("sin pantalla"), Qt::CaseInsensitive)) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("PAGOS_PARAMS"))) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("clave"))) << s.err.toStdString();
    }
}

// True once the process has the file open (its fd folder links to it), within 30 s.
bool esperaAbierta(qint64 pid, const QString& ruta) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QString real = QFileInfo(ruta).canonicalFilePath();
    for (QDeadlineTimer plazo(30000); !plazo.hasExpired(); QTest::qWait(20))
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == real) return true;
    return false;
}

// "Max core file size" of a running process: soft and hard limits.
QByteArray limiteCore(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray todo = f.readAll();
    return todo.mid(todo.indexOf("Max core file size")).split('\n').value(0).simplified();
}

// The program holds passwords: it writes no core file whatever limit it was started with, and the
// parameter text taken from PAGOS_PARAMS leaves its environment block (which a core or
// /proc/<pid>/environ would show). --clave, which reads a new password, writes no core either.
TEST_F(BaseDemo, NoCoreFileAndNoPasswordLeftInTheEnvironmentBlock) {
    const auto sinLimite = [] {
        const rlimit r{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &r);
    };
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PAGOS_PARAMS"), parametros(QStringLiteral("admin"), QStringLiteral("Secreto-91")));
        p.setProcessEnvironment(env);
        p.setChildProcessModifier(sinLimite);
        p.start(kPagos, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(esperaAbierta(p.processId(), ruta));
        QFile e(QStringLiteral("/proc/%1/environ").arg(p.processId()));
        ASSERT_TRUE(e.open(QIODevice::ReadOnly));
        const QByteArray entorno = e.readAll();
        const QByteArray core = limiteCore(p.processId());
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_FALSE(entorno.isEmpty());
        EXPECT_FALSE(entorno.contains("Secreto-91"));
        EXPECT_FALSE(entorno.contains("PAGOS_PARAMS"));
        EXPECT_EQ(core, QByteArray("Max core file size 0 0 bytes"));
    }
    {
        QProcess p;
        p.setChildProcessModifier(sinLimite);
        p.start(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"),
                         QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(ruta)});
        ASSERT_TRUE(p.waitForStarted(10000));
        // At the prompt, waiting for the password (read until the program's own start lowered it).
        const QByteArray cero("Max core file size 0 0 bytes");
        QByteArray core;
        for (QDeadlineTimer plazo(10000); core != cero && !plazo.hasExpired(); QTest::qWait(20))
            core = limiteCore(p.processId());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(core, QByteArray("Max core file size 0 0 bytes"));
    }
}

// SIGTERM, SIGINT or SIGHUP (Ctrl+C) while the demo is being built: its work files go with it, and
// no file is left under the final name unless it was already whole.
TEST(Consola, ADemoCreationStoppedBySignalLeavesNoWorkFile) {
    QTemporaryDir raiz;
    const QString datos = QDir(raiz.path()).filePath(QStringLiteral("datos"));
    const QString demo = QDir(datos).filePath(QStringLiteral("demo.db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_HOME"), datos);
    for (int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(senal);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Under way: its work file is there.
        bool enCurso = false;
        for (QDeadlineTimer plazo(20000); !enCurso && !plazo.hasExpired() && p.state() == QProcess::Running;
             QThread::msleep(5))
            enCurso = !QDir(datos).entryList({QStringLiteral(".demo.db.creando-*")}, QDir::Files | QDir::Hidden).isEmpty();
        ASSERT_TRUE(enCurso);
        QThread::msleep(100);
        ::kill(pid_t(p.processId()), senal);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QStringList ocultos = QDir(datos).entryList({QStringLiteral(".demo.db*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(ocultos.isEmpty()) << ocultos.join(u' ').toStdString();
        if (p.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(p.exitCode(), 0);
        }
        // Ended on its own just before the signal, or stopped once the file was put in place: whole.
        if (QFileInfo::exists(demo)) {
            const Salida sql = corre(kPagosSql, {QStringLiteral("--db"), demo}, "SELECT COUNT(*) AS N FROM TA_USUARIOS");
            EXPECT_EQ(sql.out, QStringLiteral("N\n2\n")) << sql.err.toStdString();
        }
        for (const char* lado : {"", "-wal", "-shm"})
            QFile::remove(demo + QLatin1String(lado));
    }
}

TEST_F(BaseDemo, AChangedPasswordLivesInTheDatabaseFileAlone) {
    const QString texto = QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(ruta);
    Salida s = corre(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto}, "Nueva-2\n");
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(sinArchivosLaterales(ruta));

    // Only the .db travels.
    const QString copia = platform::paths::dataFile(QStringLiteral("copia_clave.db"));
    QFile::remove(copia);
    ASSERT_TRUE(QFile::copy(ruta, copia));
    QFile(copia).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(
        inicia(QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=cajero;@Password=Nueva-2;").arg(copia)));
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_FALSE(ModGlobal::UsuarioValido(QStringLiteral("cajero"), QStringLiteral("cajero")));
    startuptest::cierra(gDB());

    // Passwords the parameter text cannot carry are refused, saying why, and nothing changes.
    const std::pair<QByteArray, const char*> rechazos[] = {
        {"   \n", "espacios"},
        {" x\n", "espacios"},
        {"a;b\n", "\";\""},
        {"a=b\n", "\"=\""},
        {QByteArray(ModGlobal::kLargoMaximoClave + 1, 'a') + "\n", "128"}};
    for (const auto& [entrada, dice] : rechazos) {
        s = corre(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto}, entrada);
        EXPECT_EQ(s.codigo, 1) << entrada.constData();
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(dice))) << s.err.toStdString();
    }
    EXPECT_TRUE(sinArchivosLaterales(ruta));
    ASSERT_TRUE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("Nueva-2"))));
    QFile::remove(copia);
}

// A password changed with its output on a full device: the change is said first, on the error
// output, then that the output failed; the new password signs in.
TEST_F(BaseDemo, APasswordChangedToAFullOutputIsSaidChangedBeforeTheFailure) {
    const QString texto = QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(ruta);
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    const Salida s = testsupport::correHastaElFin(p, kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto},
                                                  "Nueva-3\n", 60000);
    EXPECT_EQ(s.codigo, 1);
    const qsizetype cambiada = s.err.indexOf(QStringLiteral("Clave de cajero actualizada."));
    const qsizetype fallo = s.err.indexOf(QStringLiteral("No se pudo escribir la salida: el disco está lleno"));
    EXPECT_GE(cambiada, 0) << s.err.toStdString();
    EXPECT_GT(fallo, cambiada) << s.err.toStdString();
    ASSERT_TRUE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("Nueva-3"))));
}

TEST_F(BaseDemo, ACleanEndLeavesEveryChangeInTheFileAndNoSideFile) {
    const Salida s =
        corre(kPagos,
              {QStringLiteral("--solo-inicio"), parametros(QStringLiteral("admin"), QStringLiteral("admin"))},
              {}, [](QProcessEnvironment& env) {
                  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
              });
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(sinArchivosLaterales(ruta));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 1);
    EXPECT_TRUE(sinArchivosLaterales(ruta));
}

// Offscreen nobody sees the notice of an order saved without its cost centres: the answer the box
// gets is no clerk's, and its note stays for the next start, which tells it again.
TEST_F(BaseDemo, AnOffscreenStartLeavesTheCostCentreNoticeForTheNextStart) {
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    const QByteArray nota =
        QFile::encodeName(QFileInfo(ruta).canonicalFilePath()) + "\tPG 0001-00000125 A\t\n";
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(nota);
    }
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const Salida s = corre(kPagos, {QStringLiteral("--hasta-pintar")}, {}, [&](QProcessEnvironment& e) {
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            e.insert(QStringLiteral("PAGOS_PARAMS"), parametros(QStringLiteral("admin"), QStringLiteral("admin")));
        });
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_TRUE(s.err.contains(QStringLiteral("La orden PG 0001-00000125 A se grabó sin distribución de centros "
                                                  "de costo.")))
            << s.err.toStdString();
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), nota);
    }
    QFile::remove(lista);
}

TEST_F(BaseDemo, TheReadmeSqlExampleWorksFromTheDataFolderAndSaysWhereItLooked) {
    const QString datos = platform::paths::dataFolder();
    const QString demo = platform::paths::dataFile(QStringLiteral("demo.db"));
    QFile::remove(demo);
    ASSERT_TRUE(QFile::copy(ruta, demo));
    QFile(demo).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTemporaryDir otra;
    const std::pair<QString, QString> casos[] = {{QStringLiteral("demo.db"), datos},
                                                 {QStringLiteral("demo.db"), otra.path()},
                                                 {QStringLiteral("./demo.db"), datos},
                                                 {demo, otra.path()}};
    for (const auto& [nombre, carpeta] : casos) {
        SCOPED_TRACE((nombre + QStringLiteral(" in ") + carpeta).toStdString());
        const Salida s = corre(kPagosSql, {QStringLiteral("--db"), nombre},
                               "SELECT COUNT(*) AS N FROM TA_USUARIOS", {}, carpeta);
        EXPECT_EQ(s.codigo, 0) << s.out.toStdString() << s.err.toStdString();
        EXPECT_EQ(s.out, QStringLiteral("N\n2\n"));
    }
    // From elsewhere, "./demo.db" is that folder's file, and the message says where it looked.
    const Salida s =
        corre(kPagosSql, {QStringLiteral("--db"), QStringLiteral("./demo.db")}, "SELECT 1", {}, otra.path());
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(QDir(otra.path()).canonicalPath()) || s.err.contains(otra.path()))
        << s.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(otra.path()).filePath(QStringLiteral("demo.db"))));
    EXPECT_TRUE(sinArchivosLaterales(demo));
    QFile::remove(demo);
}

TEST_F(BaseDemo, PagosSqlOpensAFileWhoseNameHoldsASemicolon) {
    QTemporaryDir carpeta;
    const QString nombre = QStringLiteral("a;Server=SQLSERVER.db");
    ASSERT_TRUE(QFile::copy(ruta, QDir(carpeta.path()).filePath(nombre)));
    QFile(QDir(carpeta.path()).filePath(nombre)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const Salida s = corre(kPagosSql, {QStringLiteral("--db"), QStringLiteral("./") + nombre},
                           "SELECT COUNT(*) AS N FROM TA_USUARIOS", {}, carpeta.path());
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, QStringLiteral("N\n2\n"));
}

int modoDe(const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

TEST(Consola, ADemoCreationKilledLeavesNoFileAndTheNextOneIsWholeAndPrivate) {
    QTemporaryDir raiz;
    const QString datos = QDir(raiz.path()).filePath(QStringLiteral("datos"));
    const QString demo = QDir(datos).filePath(QStringLiteral("demo.db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGOS_HOME"), datos);
    for (int espera : {300, 900, 1600}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")});
        ASSERT_TRUE(p.waitForStarted(10000));
        if (!p.waitForFinished(espera)) {
            p.kill();
            p.waitForFinished();
        }
        // It may have ended on its own just as the kill went: judged by how it ended.
        const bool termino = p.exitStatus() == QProcess::NormalExit;
        if (termino) {
            EXPECT_EQ(p.exitCode(), 0);
        }
        // A kill lands anywhere: before the file is put in place (none under the final name) or
        // after it, before the process ends (whole and private). Never a half file.
        if (QFileInfo::exists(demo)) {
            EXPECT_EQ(modoDe(demo), 0600) << espera;
            const Salida sql = corre(kPagosSql, {QStringLiteral("--db"), demo},
                                     "SELECT COUNT(*) AS N FROM TA_USUARIOS", {}, {});
            EXPECT_EQ(sql.out, QStringLiteral("N\n2\n")) << espera << ' ' << sql.err.toStdString();
            QFile::remove(demo);
            QFile::remove(demo + QStringLiteral("-wal"));
            QFile::remove(demo + QStringLiteral("-shm"));
        } else {
            EXPECT_FALSE(termino) << espera;
        }
    }
    const Salida s = corre(kPagos, {QStringLiteral("--crear-demo"), QStringLiteral("demo.db")}, {},
                           [&](QProcessEnvironment& e) { e.insert(QStringLiteral("PAGOS_HOME"), datos); });
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const Salida sql = corre(kPagosSql, {QStringLiteral("--db"), demo}, "SELECT COUNT(*) AS N FROM TA_USUARIOS", {},
                             {});
    EXPECT_EQ(sql.out, QStringLiteral("N\n2\n")) << sql.err.toStdString();
    // Work files of the killed runs are gone; the folder and its files are the user's alone.
    const QStringList ocultos = QDir(datos).entryList({QStringLiteral(".demo.db*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(ocultos.isEmpty()) << ocultos.join(u' ').toStdString();
    EXPECT_EQ(modoDe(datos), 0700);
    EXPECT_EQ(modoDe(demo), 0600);
    for (const QString& f : QDir(datos).entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(modoDe(QDir(datos).filePath(f)) & 077, 0) << f.toStdString();
}

TEST_F(BaseDemo, ASignalEndsTheProgramAsCerrarDoesAndTheFileAloneHoldsTheSession) {
    for (int senal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(senal);
        QFile::remove(ruta);
        ASSERT_TRUE(QFile::copy(startuptest::plantillaDemo(), ruta));
        QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess p;
        ASSERT_TRUE(abreVentana(p, parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
        // Signed in (its row written) and the window loading: then the signal.
        QDeadlineTimer plazo(60000);
        while (cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")) == 0 && !plazo.hasExpired() &&
               p.state() == QProcess::Running)
            QTest::qWait(100);
        ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
        // A signal before the sign-in proves nothing about the session row.
        ASSERT_GT(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 0)
            << "no sign-in within 60 s; the program said: " << p.readAllStandardError().toStdString()
            << p.readAllStandardOutput().toStdString();
        QTest::qWait(1500);
        ::kill(pid_t(p.processId()), senal);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(sinArchivosLaterales(ruta));
        // Only the .db travels, and it holds the session.
        const QString copia = platform::paths::dataFile(QStringLiteral("copia_senal.db"));
        QFile::remove(copia);
        ASSERT_TRUE(QFile::copy(ruta, copia));
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(copia));
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso"), cnn);
        EXPECT_EQ(rs.Fields(0).Value().toLongLong(), 1);
        rs.Close();
        cnn.Close();
        QFile::remove(copia);
    }
}

// The hash stored for a user, read straight from the file (no connection of the program's). A
// writer's connection: closing it removes the side files a read-only one would leave behind.
QString hashDe(const QString& ruta, const char* usuario) {
    sqlite3* db = nullptr;
    QString hash;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Password FROM TA_USUARIOS WHERE upper(NOMBRE) = upper(?)", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, usuario, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                hash = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return hash;
}

// TERM, INT or HUP at seeded moments of a password change: the change is done whole or not at
// all, the connection closed, and the .db alone holds it.
TEST_F(BaseDemo, APasswordChangeEndedByASignalLeavesTheFileWholeAndAlone) {
    const QString texto = QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(ruta);
    std::mt19937 azar(75);
    std::uniform_int_distribution<int> momento(0, 300);
    const int senales[] = {SIGTERM, SIGINT, SIGHUP};
    QString vigente = QStringLiteral("cajero");
    for (int vez = 0; vez < 20; ++vez) {
        const int espera = momento(azar);
        const int senal = senales[vez % 3];
        const QString nueva = QStringLiteral("Nueva-%1").arg(vez);
        SCOPED_TRACE(testing::Message() << "vez " << vez << ", senal " << senal << " a los " << espera << " ms");
        QProcess p;
        p.start(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto});
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write((nueva + QLatin1Char('\n')).toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(espera)) {
            ::kill(pid_t(p.processId()), senal);
            p.waitForFinished(30000);
        }
        ASSERT_EQ(p.state(), QProcess::NotRunning);
        const bool dijo = p.readAllStandardOutput().contains("Clave de cajero actualizada.");
        EXPECT_TRUE(sinArchivosLaterales(ruta));
        const QString hash = hashDe(ruta, "cajero");
        ASSERT_FALSE(hash.isEmpty());
        // What it said is what the file holds; a change it did not report may have been done or not.
        if (ext::claves::verifyPassword(nueva, hash))
            vigente = nueva;
        else
            EXPECT_FALSE(dijo);
        EXPECT_TRUE(ext::claves::verifyPassword(vigente, hash));
        if (p.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_TRUE(dijo);
        }
    }
}

// Runs a command as a user who cannot write a file mode 0400 (root writes through it): through
// setpriv when the tests run as root, directly otherwise.
Salida comoOtroUsuario(const QString& carpeta, const QString& programa, const QStringList& args,
                       const QByteArray& entrada) {
    if (::geteuid() != 0)
        return corre(programa, args, entrada, [&](QProcessEnvironment& e) {
            e.insert(QStringLiteral("PAGOS_HOME"), carpeta);
        });
    const QString setpriv = testsupport::herramienta(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) return {};
    QStringList todo{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), QStringLiteral("env"),
                     QStringLiteral("HOME=") + carpeta, QStringLiteral("PAGOS_HOME=") + carpeta,
                     QStringLiteral("TEMP=") + carpeta, QStringLiteral("TMP=") + carpeta, programa};
    return corre(setpriv, todo + args, entrada);
}

// A command run on a pseudo-terminal, each prompt answered as it appears.
struct EnTerminal {
    int codigo = -1; // -1: crashed, or killed at the deadline
    QByteArray salida;
    int conEco = 0; // prompts that showed while the terminal still echoed
};
// With `unProcesador` the command shares this test's processor at the lowest priority: the answer
// goes as soon as the prompt is written, before the command does anything more.
EnTerminal enTerminal(const QString& programa, const QStringList& args,
                      const std::vector<std::pair<QByteArray, QByteArray>>& respuestas, bool unProcesador = false) {
    std::vector<QByteArray> textos{QFile::encodeName(programa)};
    for (const QString& a : args)
        textos.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    cpu_set_t antes;
    const bool fijado = unProcesador && ::sched_getaffinity(0, sizeof antes, &antes) == 0 && [] {
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(::sched_getcpu(), &uno);
        return ::sched_setaffinity(0, sizeof uno, &uno) == 0;
    }();
    int maestro = -1;
    const pid_t pid = ::forkpty(&maestro, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (unProcesador) ::setpriority(PRIO_PROCESS, 0, 19);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    EnTerminal t;
    if (pid >= 0) {
        size_t siguiente = 0;
        qsizetype desde = 0;
        // The deadline only catches a hang: each wait ends as soon as the command writes or ends.
        QDeadlineTimer plazo(60000);
        while (!plazo.hasExpired()) {
            pollfd f{maestro, POLLIN, 0};
            if (::poll(&f, 1, int(std::max<qint64>(1, plazo.remainingTime()))) <= 0) continue;
            char trozo[4096];
            const ssize_t n = ::read(maestro, trozo, sizeof trozo);
            if (n <= 0) break; // the program closed its terminal
            t.salida.append(trozo, n);
            if (siguiente < respuestas.size() && t.salida.indexOf(respuestas[siguiente].first, desde) >= 0) {
                termios modo{};
                if (::tcgetattr(maestro, &modo) == 0 && (modo.c_lflag & ECHO)) ++t.conEco;
                const QByteArray& r = respuestas[siguiente++].second;
                EXPECT_EQ(::write(maestro, r.constData(), size_t(r.size())), r.size());
                desde = t.salida.size();
            }
        }
        if (plazo.hasExpired()) ::kill(pid, SIGKILL);
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        ::close(maestro);
        if (WIFEXITED(estado) && !plazo.hasExpired()) t.codigo = WEXITSTATUS(estado);
    }
    if (fijado) ::sched_setaffinity(0, sizeof antes, &antes);
    return t;
}

// On a terminal the new password is typed twice, unseen: two that differ change nothing, two that
// agree change it (a pipe gives it once, as the other tests do).
TEST_F(BaseDemo, OnATerminalThePasswordIsAskedTwiceAndAMismatchIsRefused) {
    const QString texto = QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(ruta);
    auto hash = [&] {
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        const QString h = cnn.Execute(QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'cajero'"))
                              .Fields(0)
                              .toString();
        cnn.Close();
        return h;
    };
    const QString antes = hash();
    const EnTerminal distinta = enTerminal(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto},
                                           {{"Clave nueva: ", "Nueva-31\n"}, {"Repita la clave nueva: ", "Nueva-13\n"}});
    EXPECT_EQ(distinta.codigo, 1) << distinta.salida.constData();
    EXPECT_TRUE(distinta.salida.contains("Las dos claves no coinciden; la clave no se cambi"))
        << distinta.salida.constData();
    EXPECT_FALSE(distinta.salida.contains("Nueva-")) << distinta.salida.constData();
    EXPECT_EQ(hash(), antes);
    EXPECT_TRUE(sinArchivosLaterales(ruta));

    const EnTerminal igual = enTerminal(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto},
                                        {{"Clave nueva: ", "Nueva-31\n"}, {"Repita la clave nueva: ", "Nueva-31\n"}});
    EXPECT_EQ(igual.codigo, 0) << igual.salida.constData();
    EXPECT_TRUE(igual.salida.contains("Clave de cajero actualizada.")) << igual.salida.constData();
    EXPECT_TRUE(ext::claves::verifyPassword(QStringLiteral("Nueva-31"), hash()));
}

// Each answer sent the instant its prompt shows, fifty times over: the terminal echoes neither, and
// no prompt shows while it still echoes.
TEST_F(BaseDemo, AnAnswerSentTheInstantThePromptShowsIsNeverEchoed) {
    const QString texto = QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(ruta);
    for (int vez = 1; vez <= 50; ++vez) {
        SCOPED_TRACE(vez);
        const EnTerminal t = enTerminal(kPagos, {QStringLiteral("--clave"), QStringLiteral("cajero"), texto},
                                        {{"Clave nueva: ", "Nueva-31\n"}, {"Repita la clave nueva: ", "Nueva-13\n"}},
                                        true);
        EXPECT_EQ(t.codigo, 1) << t.salida.constData();
        EXPECT_FALSE(t.salida.contains("Nueva-")) << t.salida.constData();
        EXPECT_EQ(t.conEco, 0) << t.salida.constData();
        if (HasFailure()) break;
    }
}

// A database file its user may only read is refused before anything opens it, in Spanish, and
// no side file is left beside it; a folder that cannot take the side files likewise.
TEST_F(BaseDemo, AReadOnlyDatabaseIsRefusedInSpanishAndLeftAlone) {
    // The other user must reach the folder: the process's own temporary folder is closed to others,
    // so this one is made in /tmp, which every user may enter.
    QTemporaryDir raiz(QStringLiteral("/tmp/pagos-otro-XXXXXX"));
    ASSERT_TRUE(raiz.isValid());
    const QString carpeta = QDir(raiz.path()).filePath(QStringLiteral("solo"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString base = QDir(carpeta).filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(QFile::copy(ruta, base));
    auto deOtro = [&](const char* comando) {
        if (::geteuid() == 0) {
            const QByteArray c = QByteArray(comando) + ' ' + QFile::encodeName(raiz.path());
            ASSERT_EQ(std::system(c.constData()), 0) << c.constData();
        }
    };
    deOtro("chmod 0755");
    deOtro("chown -R nobody:nogroup");
    const QString texto = QStringLiteral("@Server=SQLITE;@DbName=%1;").arg(base);
    for (const char* caso : {"archivo", "carpeta"}) {
        SCOPED_TRACE(caso);
        const bool archivo = std::strcmp(caso, "archivo") == 0;
        ::chmod(QFile::encodeName(base).constData(), archivo ? 0400 : 0600);
        ::chmod(QFile::encodeName(carpeta).constData(), archivo ? 0700 : 0500);
        const QByteArray antes = [&] {
            QFile f(base);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const Salida clave =
            comoOtroUsuario(carpeta, kPagos, {QStringLiteral("--clave"), QStringLiteral("admin"), texto}, "Otra-1\n");
        if (testing::Test::IsSkipped()) return;
        EXPECT_EQ(clave.codigo, 1) << clave.err.toStdString();
        EXPECT_TRUE(clave.err.contains(QStringLiteral("es de solo lectura para este usuario"))) << clave.err.toStdString();
        EXPECT_TRUE(clave.err.contains(archivo ? QStringLiteral("el archivo es") : QStringLiteral("su carpeta")))
            << clave.err.toStdString();
        const Salida sql = comoOtroUsuario(carpeta, kPagosSql, {QStringLiteral("--db"), base},
                                           "UPDATE TA_USUARIOS SET Administrador = 0\n");
        EXPECT_EQ(sql.codigo, 1) << sql.err.toStdString();
        EXPECT_FALSE(sql.out.contains(QStringLiteral("readonly")) || sql.out.contains(QStringLiteral("attempt")))
            << sql.out.toStdString();
        // The tool says it as the program does.
        EXPECT_TRUE(sql.err.contains(QStringLiteral("es de solo lectura para este usuario")))
            << sql.out.toStdString() << sql.err.toStdString();
        // The window, offscreen: the same words on the error output, and status 1 at once
        // instead of a box nobody sees.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const Salida ventana =
            comoOtroUsuario(carpeta, kPagos, {texto + QStringLiteral("@Usuario=admin;@Password=admin;")}, {});
        EXPECT_EQ(ventana.codigo, 1) << ventana.err.toStdString();
        EXPECT_TRUE(ventana.err.contains(QStringLiteral("es de solo lectura para este usuario")))
            << ventana.err.toStdString();
        EXPECT_TRUE(sinArchivosLaterales(base));
        QFile f(base);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == antes);
    }
    ::chmod(QFile::encodeName(carpeta).constData(), 0700);
}

// A data folder its user may not write is named, with why it must be writable and the remedy,
// before the program writes anything there (it used to fail on the query-mask file).
TEST_F(BaseDemo, AReadOnlyDataFolderIsNamedWithItsRemedy) {
    QTemporaryDir raiz(QStringLiteral("/tmp/pagos-otro-XXXXXX"));
    ASSERT_TRUE(raiz.isValid());
    const QString carpeta = QDir(raiz.path()).filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    if (::geteuid() == 0) {
        const QByteArray c = "chmod 0755 " + QFile::encodeName(raiz.path()) + " && chown -R nobody:nogroup " +
                             QFile::encodeName(raiz.path());
        ASSERT_EQ(std::system(c.constData()), 0);
    }
    ::chmod(QFile::encodeName(carpeta).constData(), 0500);
    QProcess p;
    QStringList args{parametros(QStringLiteral("admin"), QString())};
    QString programa = kPagos;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PAGOS_HOME"), carpeta);
    if (::geteuid() == 0) {
        programa = testsupport::herramienta(QStringLiteral("setpriv"));
        ASSERT_FALSE(programa.isEmpty());
        args = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups"), QStringLiteral("env"),
                           QStringLiteral("HOME=") + carpeta, QStringLiteral("PAGOS_HOME=") + carpeta,
                           QStringLiteral("TEMP=") + raiz.path(), QStringLiteral("TMP=") + raiz.path(),
                           QStringLiteral("QT_QPA_PLATFORM=offscreen"), kPagos} +
               args;
    }
    p.setProcessEnvironment(env);
    p.start(programa, args);
    ASSERT_TRUE(p.waitForStarted(10000));
    // Offscreen nobody could answer a box: the message goes to the error output and the program
    // ends with status 1 (the deadline only catches one that waits).
    const bool termino = p.waitForFinished(60000);
    if (!termino) ::kill(pid_t(p.processId()), SIGTERM);
    p.waitForFinished(30000);
    EXPECT_TRUE(termino);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    const QString dice = QString::fromUtf8(err);
    EXPECT_TRUE(dice.contains(QStringLiteral("No se puede escribir en la carpeta de datos %1 (es de solo lectura "
                                             "para este usuario)")
                                  .arg(carpeta)))
        << err.constData();
    EXPECT_TRUE(dice.contains(QStringLiteral("Pida permiso de escritura sobre esa carpeta, o indique otra en la "
                                             "variable PAGOS_HOME.")))
        << err.constData();
    EXPECT_FALSE(dice.contains(QStringLiteral("consultas.bxw:"))) << err.constData();
    EXPECT_TRUE(QDir(carpeta).isEmpty());
    ::chmod(QFile::encodeName(carpeta).constData(), 0700);
}

// The connection list named by a link to a device: the program starts, says in Spanish that the
// list cannot be read (its memory stays put), and a SIGTERM meanwhile ends it with the database
// file alone. On a display of its own: offscreen a start that shows the sign-in form ends at once.
TEST_F(BaseDemo, AConnectionListOnADeviceIsRefusedAndASignalStillEndsTheStartUp) {
    const QString lista = platform::paths::dataFile(QStringLiteral("BASES.TXT"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), lista));
    testsupport::PantallaX pantalla;
    ASSERT_TRUE(pantalla.inicia()) << "Xvfb";
    QProcess p;
    p.setProcessEnvironment(pantalla.entorno(QProcessEnvironment::systemEnvironment()));
    p.start(kPagos, {parametros(QStringLiteral("admin"), QString())});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The database opens before the login form asks for the password and reads the list.
    QDeadlineTimer plazo(60000);
    while (!QFileInfo::exists(ruta + QStringLiteral("-wal")) && !plazo.hasExpired() && p.state() == QProcess::Running)
        QTest::qWait(50);
    QTest::qWait(1500);
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    QFile estado(QStringLiteral("/proc/%1/status").arg(p.processId()));
    ASSERT_TRUE(estado.open(QIODevice::ReadOnly));
    const QByteArray vm = estado.readAll();
    const qsizetype at = vm.indexOf("VmRSS:");
    ASSERT_GE(at, 0);
    const long kb = vm.mid(at + 6, vm.indexOf('\n', at) - at - 6).replace("kB", "").trimmed().toLong();
    EXPECT_LT(kb, 400 * 1024) << "resident memory " << kb << " kB";
    ::kill(pid_t(p.processId()), SIGTERM);
    // The deadline only catches a start-up that does not honour the signal.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(sinArchivosLaterales(ruta));
    QFile::remove(lista);
}

// In process, each road to the list: the reader names why, the writer refuses and leaves the
// thing as it was, and the real login form says it and still opens.
TEST_F(BaseDemo, AConnectionListThatIsNoSmallPlainFileIsNamedAndLeftAsItWas) {
    const QString lista = platform::paths::dataFile(QStringLiteral("BASES.TXT"));
    const struct {
        const char* caso;
        std::function<void()> prepara;
        const char* dice;
    } casos[] = {
        {"dispositivo", [&] { QFile::link(QStringLiteral("/dev/zero"), lista); }, "no es un archivo común"},
        {"tuberia", [&] { ::mkfifo(QFile::encodeName(lista).constData(), 0600); }, "no es un archivo común"},
        {"carpeta", [&] { QDir().mkpath(lista); }, "no es un archivo común: es una carpeta"},
        {"ciclo", [&] { QFile::link(lista, lista); },
         "no es un archivo común: es un enlace simbólico que no lleva a ningún archivo"},
        {"grande",
         [&] {
             QFile f(lista);
             f.open(QIODevice::WriteOnly);
             f.resize(platform::kLimiteArchivoTexto + 1);
         },
         "pasa del tamaño máximo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.prepara();
        QString motivo;
        EXPECT_TRUE(LBM_Common::LeeConexiones(LBM_Common::RutaRegistroBases(), &motivo).empty());
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.dice))) << motivo.toStdString();
        const QFileInfo antes(lista);
        const long numero = testsupport::errorNumber([] {
            LBM_Common::GrabaConexion(QStringLiteral("B / SQLITE"), QStringLiteral("b.db"), QStringLiteral("b.db"),
                                      QStringLiteral("b.db"), QStringLiteral("SQLITE"));
        });
        EXPECT_EQ(numero, 75);
        const QFileInfo despues(lista);
        EXPECT_EQ(despues.isSymLink(), antes.isSymLink());
        EXPECT_EQ(despues.isDir(), antes.isDir());
        EXPECT_EQ(despues.size(), antes.size());
        frmAcceso form;
        ASSERT_FALSE(dialogos->texts().empty());
        EXPECT_TRUE(dialogos->texts().back().contains(QStringLiteral("No se pudo leer la lista de conexiones")))
            << dialogos->texts().back().toStdString();
        EXPECT_EQ(form.lstBases->count(), 0);
        if (QFileInfo(lista).isDir() && !QFileInfo(lista).isSymLink())
            QDir(lista).removeRecursively();
        else
            QFile::remove(lista);
    }
}

// Each kind of thing that may sit under one of the program's own file names in the data folder,
// the program started (to its window's first paint, offscreen) with a time limit: it never waits on
// it, names it at most once, and leaves the name, its link's target and a plain target's bytes as
// they were. The files read on that road (the settings, the workstation's INI, the list of orders
// without cost centres) are named exactly once when they cannot be read.
TEST_F(BaseDemo, EveryProgramFileUnderAnyKindOfNameIsNamedOnceAndLeftAsItIs) {
    const QString afuera = QDir(QFileInfo(ruta).absolutePath()).filePath(QStringLiteral("afuera.txt"));
    const struct {
        const char* nombre;
        bool leidoAlIniciar;
    } nombres[] = {{"BXERR.LOG", false},    {"Vk712ds.INI", true},   {"pagos.ini", true},
                   {"CentrosCostoPendientes.txt", true}, {"consultas.bxw", false}, {"Comanderas.cfg", false}};
    const struct {
        const char* tipo;
        bool legible;
    } tipos[] = {{"tuberia", false}, {"dispositivo", false}, {"carpeta", false},
                 {"ciclo", false},   {"enlace roto", false}, {"enlace a un archivo", true}};
    const auto huella = [](const QString& r) {
        struct stat st {};
        ::lstat(QFile::encodeName(r).constData(), &st);
        QByteArray hash;
        QFile f(r);
        if (QFileInfo(r).isFile() && f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        return std::make_tuple(int(st.st_mode & S_IFMT), QFile::symLinkTarget(r), hash);
    };
    for (const auto& n : nombres) {
        for (const auto& t : tipos) {
            SCOPED_TRACE(std::string(n.nombre) + " / " + t.tipo);
            const QString nombre = platform::paths::dataFile(QString::fromLatin1(n.nombre));
            // A start before left its own file under that name.
            QFile::remove(nombre);
            {
                QFile f(afuera);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("[Inicio]\r\n");
            }
            const QByteArray tipo(t.tipo);
            if (tipo == "tuberia") {
                ASSERT_EQ(::mkfifo(QFile::encodeName(nombre).constData(), 0600), 0);
            }
            if (tipo == "dispositivo") {
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), nombre));
            }
            if (tipo == "carpeta") {
                ASSERT_TRUE(QDir().mkdir(nombre));
            }
            if (tipo == "ciclo") {
                ASSERT_TRUE(QFile::link(nombre, nombre));
            }
            if (tipo == "enlace roto") {
                ASSERT_TRUE(QFile::link(nombre + QStringLiteral(".falta"), nombre));
            }
            if (tipo == "enlace a un archivo") {
                ASSERT_TRUE(QFile::link(afuera, nombre));
            }
            const auto antes = huella(nombre);
            const auto antesAfuera = huella(afuera);
            const Salida s = corre(kPagos, {QStringLiteral("--hasta-pintar"), parametros(QStringLiteral("admin"), QStringLiteral("admin"))},
                                   {}, [](QProcessEnvironment& e) {
                                       e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                                   });
            EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
            const qsizetype dichos = s.err.count(QStringLiteral("el archivo ") + nombre + QLatin1Char(':'));
            EXPECT_LE(dichos, 1) << s.err.toStdString();
            if (n.leidoAlIniciar && !t.legible) {
                EXPECT_EQ(dichos, 1) << s.err.toStdString();
            }
            EXPECT_FALSE(s.err.contains(QStringLiteral("Too many levels"))) << s.err.toStdString();
            EXPECT_EQ(huella(nombre), antes);
            EXPECT_EQ(huella(afuera), antesAfuera);
            EXPECT_FALSE(QFileInfo::exists(nombre + QStringLiteral(".falta")));
            if (QFileInfo(nombre).isDir() && !QFileInfo(nombre).isSymLink())
                QDir(nombre).removeRecursively();
            else
                QFile::remove(nombre);
        }
    }
    QFile::remove(afuera);
}

// The workstation's INI that the site keeps with LF line ends: a sign-in and a close that change
// nothing in it leave it byte for byte.
TEST_F(BaseDemo, AnLfOnlyWorkstationIniIsLeftByteForByteBySignInAndClose) {
    const QString ini = platform::paths::dataFile(QStringLiteral("Vk712ds.INI"));
    const auto arranca = [&] {
        return corre(kPagos, {QStringLiteral("--hasta-pintar"), parametros(QStringLiteral("admin"), QStringLiteral("admin"))},
                     {}, [](QProcessEnvironment& e) {
                         e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                     });
    };
    const Salida primera = arranca();
    ASSERT_EQ(primera.codigo, 0) << primera.err.toStdString();
    QByteArray bytes;
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll().replace("\r\n", "\n");
    }
    ASSERT_FALSE(bytes.isEmpty());
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    struct stat a {};
    ::stat(QFile::encodeName(ini).constData(), &a);
    const Salida s = arranca();
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    struct stat b {};
    ::stat(QFile::encodeName(ini).constData(), &b);
    EXPECT_EQ(a.st_ino, b.st_ino);
    QFile::remove(ini);
}

} // namespace
