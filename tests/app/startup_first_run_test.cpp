// The roads a new user walks before the payment form: wrong files, file names, messages that fit
// the engine, the login form's keys and platform, passwords the parameter text can carry.
#include "startup_fixture.h"

#include "app/base_local.h"
#include "app/consola.h"
#include "app/lbm_common.h"
#include "app/user_check.h"
#include "core/ajustes_inicio.h"
#include "core/modglobal_errors.h"
#include "core/modglobal_format.h"
#include "db/engine/connection.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "db/schema/schema.h"
#include "formkit/dll_display.h"
#include "scoped_env.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using startuptest::BaseDemo;
using testsupport::ScopedExitHook;

// Rows of refused sign-ins. A test that expects 0 here proves the start-up went to the form
// without first trying a password; the text must match the stored wording exactly.
const QString kFallidos = QStringLiteral(
    "SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE SYSTEMUSER = 'Intento de inicio de sesion fallido'");

// A file that cannot be opened reads the same as an empty one, so a test that needs the difference
// asks for the file's existence or size as well.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content, so a shorter text leaves no tail of the old one. The file is flushed
// and closed when f goes out of scope, before the caller starts the program on it. A failed ASSERT
// leaves only this helper; the calling test goes on, marked as failed.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Changes a database through the SQLite library itself, not through the program's own connection.
// A missing file is created, which the "ajena" case needs because its file has just been removed.
// The handle is closed before returning, so the start-up that follows finds the file free.
void sqlite(const QString& ruta, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ruta.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // On success the error text stays null, hence the choice before it is streamed; freeing a null
    // text afterwards does nothing.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// SQLite puts these two beside a database in WAL mode. Finding neither shows that a look at the
// file left nothing behind in the user's folder.
bool sinArchivosLaterales(const QString& ruta) {
    return !QFileInfo::exists(ruta + QStringLiteral("-wal")) &&
           !QFileInfo::exists(ruta + QStringLiteral("-shm"));
}

// The form driven by a list of answers: user and password typed, then Conectar (an empty user
// presses Cancelar). `vistos` collects what the form showed.
struct Vista {
    // Both are read before the scripted answer is typed, so they show what the start-up had filled
    // in.
    QString usuario, base;
    // Index in the platform box; -1 until a form has been seen.
    int plataforma = -1;
    bool cartelVisible = false;
};
// Replaces the hook that shows the login form, and the hook stays in place after this returns.
// `vistos` is kept as a bare pointer, so it must outlive the last form shown. One answer is used
// up per showing, in order.
void respuestasAcceso(std::vector<std::pair<QString, QString>> respuestas, std::vector<Vista>* vistos) {
    // Shared, because a std::function may be copied: the copies then draw from one queue instead
    // of each starting again at the first answer.
    auto cola = std::make_shared<std::vector<std::pair<QString, QString>>>(std::move(respuestas));
    ModGlobal::mostrarAcceso() = [cola, vistos](frmAcceso& form) {
        const Lbf_CtrlDisplay* cartel = gDisplay().banner();
        // Noted before anything is typed or pressed, otherwise the entry would hold the answer and
        // not what the user was shown.
        vistos->push_back({form.TxtUserId->text(), form.TxtDbName->text(),
                           form.CboPlataformaDB->currentIndex(), cartel && cartel->isVisible()});
        // With no answer left, the hook returns here without pressing a button, so a form that
        // keeps coming back is reported as a failure instead of reading past the list.
        ASSERT_FALSE(cola->empty()) << "login form shown once too often";
        // Copies, not references: the next line erases the element they come from.
        const auto [usuario, clave] = cola->front();
        cola->erase(cola->begin());
        if (usuario.isEmpty()) {
            form.Cancelar();
            return;
        }
        form.TxtUserId->setText(usuario);
        form.TxtUserPassword->setText(clave);
        form.Conectar();
    };
}

// Passes every dialog to the scripted one and notes whether the banner was on screen.
class EspiaCartel : public platform::DialogService {
public:
    // Shares ownership of the wrapped service and adds no answers of its own, so a test scripts
    // and reads the wrapped one as usual.
    explicit EspiaCartel(std::shared_ptr<platform::DialogService> real) : m_real(std::move(real)) {}
    // The note is taken before passing the call on, at the moment the message would appear. The
    // three methods below keep the same order.
    int msgBox(const QString& t, int s, const QString& ti) override {
        nota();
        return m_real->msgBox(t, s, ti);
    }
    std::optional<QString> inputBox(const QString& p, const QString& t, const QString& d) override {
        nota();
        return m_real->inputBox(p, t, d);
    }
    void timedNotice(const QString& t, const QString& ti, int ms) override {
        nota();
        m_real->timedNotice(t, ti, ms);
    }
    QString fileDialog(const platform::FileDialogRequest& r) override {
        nota();
        return m_real->fileDialog(r);
    }
    // conCartel counts those of the llamadas that came with the banner visible, so it never
    // exceeds llamadas. A test checks both: 0 with banner means little if no dialog came.
    int conCartel = 0, llamadas = 0;

private:
    // No banner at all counts as a call without one.
    void nota() {
        ++llamadas;
        const Lbf_CtrlDisplay* cartel = gDisplay().banner();
        if (cartel && cartel->isVisible()) ++conCartel;
    }
    std::shared_ptr<platform::DialogService> m_real;
};

// Each case puts a different wrong file at the same path and starts with a correct user and
// password, so only the file can be the reason for the refusal. The start-up must ask for exit
// code 1, show one critical message with path and reason, and leave the bytes as they were.
TEST_F(BaseDemo, AFileThatIsNotOursIsRefusedOnceAndLeftUntouched) {
    struct Caso {
        // The case's name for the trace, the step that writes the file at the path it is given,
        // and a UTF-8 piece of the message expected.
        const char* nombre;
        std::function<void(const QString&)> prepara;
        const char* dice;
    };
    // One above the newest schema this program knows: if that is 5, the file claims 6. Derived, so
    // the case still holds when a schema file is added.
    const QString nueva = QString::number(db::schema::latestVersion() + 1);
    std::vector<Caso> casos = {
        {"vacio", [](const QString& r) { escribir(r, QByteArray()); }, "está vacío"},
        {"texto", [](const QString& r) { escribir(r, QByteArray(4096, 'x')); }, "no es un archivo SQLite"},
        {"ajena",
         [](const QString& r) {
             // A sound SQLite database with a table and a row, so the refusal rests on the missing
             // SchemaVersion table and not on damage.
             sqlite(r, "CREATE TABLE Clientes (Id int); INSERT INTO Clientes VALUES (1);");
         },
         "sin la tabla SchemaVersion"},
        {"nueva",
         [&](const QString& r) {
             // QFile::copy does not overwrite, so the path must be free; the loop removes it
             // first. It also carries the source's permissions over, and the next line makes the
             // copy writable for the INSERT.
             QFile::copy(startuptest::plantillaDemo(), r);
             QFile(r).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             sqlite(r,
                    qPrintable(QStringLiteral("INSERT INTO SchemaVersion VALUES (%1, 'x.sql', '2030-01-01')")
                                   .arg(nueva)));
         },
         "versión más nueva"},
    };
    // One of ours, damaged: cut short (half, one page) or its header overwritten. Said as damaged,
    // with what to do, not as another program's file.
    const QByteArray demo = leer(startuptest::plantillaDemo());
    // Shared by the three damaged files: whatever the damage, the user reads the same advice.
    const char* danado = "está dañado o no es una base de datos. Restaure la última copia de seguridad.";
    // The start of the file, with its SQLite signature, stays intact here; what is missing is the
    // later pages. A look at the first bytes alone would accept it.
    casos.push_back({"mitad", [&](const QString& r) { escribir(r, demo.left(demo.size() / 2)); }, danado});
    casos.push_back({"una pagina", [&](const QString& r) { escribir(r, demo.left(4096)); }, danado});
    casos.push_back({"cabecera",
                     [&](const QString& r) {
                         // A copy, because the lambdas hold demo by reference and the other cases
                         // cut their files from it.
                         QByteArray b = demo;
                         // Bytes 16 and 17 of an SQLite header hold the page size, high byte
                         // first. With 4096-byte pages they are 10 00 in hexadecimal; this makes
                         // them 03 00, which is 768. The signature in bytes 0 to 15 is kept.
                         b[16] = char(0x03); // the page size: no power of two
                         escribir(r, b);
                     },
                     danado});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(ruta);
        c.prepara(ruta);
        // Taken after the file is prepared and before the start-up, to be compared byte for byte
        // once it has been refused.
        const QByteArray antes = leer(ruta);
        // Forgets the dialogs of the case before, so the count of one below is this case's own.
        dialogos->clear();
        ScopedExitHook salida;
        EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
        EXPECT_EQ(salida.lastCode(), 1);
        // ASSERT, because the next lines read the first dialog.
        ASSERT_EQ(dialogos->calls().size(), 1u);
        const QString texto = dialogos->texts()[0];
        EXPECT_TRUE(texto.contains(ruta)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.dice))) << texto.toStdString();
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
        EXPECT_FALSE(gDB().gOpenFlag);
        EXPECT_EQ(leer(ruta), antes);
        // Even a database opened only to be looked at may leave these files, so the unchanged main
        // file is not proof enough.
        EXPECT_TRUE(sinArchivosLaterales(ruta));
        // gDB() is shared by the whole process; it is closed here so the next case can replace the
        // file and start from a closed connection.
        startuptest::cierra(gDB());
    }
}

// Three start-ups fail at different points, and the log must grow by one line after each. The log
// is removed only at the beginning and at the end, so the lines add up across the cases.
TEST_F(BaseDemo, EveryStartUpErrorLeavesItsLineInTheErrorLog) {
    const QString log = ModGlobal::ArchivoLogErrores();
    QFile::remove(log);
    // The data folder's variable as the fixture left it; the third case changes it and must put it
    // back.
    const QByteArray datos = qgetenv("PAGOS_HOME");
    struct Caso {
        const char* nombre;
        // deshace runs straight after the start-up, before the checks, so a failed check does not
        // leave the environment changed for the next case.
        std::function<void()> prepara, deshace;
        const char* numero;
    } casos[] = {
        {"a file that is not ours", [&] { escribir(ruta, QByteArray()); }, [] {}, "(321)"},
        {"a missing file", [&] { QFile::remove(ruta); }, [] {}, "(53)"},
        // The lookups' mask file cannot be made: the data folder lies under a plain file. (A link
        // under its name is left as it is, named when a lookup reads it.)
        {"an error inside a step",
         [&] {
             // A plain file called "archivo" stands where a folder would be needed, so
             // "archivo/datos" cannot be created under it. The path for the variable is worked out
             // while the old data folder still applies.
             escribir(platform::paths::dataFile(QStringLiteral("archivo")), QByteArray());
             qputenv("PAGOS_HOME", QFile::encodeName(platform::paths::dataFile(QStringLiteral("archivo/datos"))));
         },
         [&] {
             // The variable goes back first, so that dataFile() on the next line again names the
             // folder where the plain file was made.
             qputenv("PAGOS_HOME", datos);
             QFile::remove(platform::paths::dataFile(QStringLiteral("archivo")));
         },
         "Ha ocurrido el Siguiente Error"},
    };
    int lineas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The second case deletes the database and the first leaves it empty but present. A copy
        // is made only when it is missing, since QFile::copy refuses an existing target.
        if (!QFile::exists(ruta)) QFile::copy(startuptest::plantillaDemo(), ruta);
        QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        c.prepara();
        dialogos->clear();
        ScopedExitHook salida;
        EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
        EXPECT_EQ(dialogos->calls().size(), 1u);
        c.deshace();
        startuptest::cierra(gDB());
        // The log is Latin-1 with CRLF line ends. The piece after the final CRLF is empty and is
        // skipped, so the list's size is the number of lines written.
        const QStringList texto =
            QString::fromLatin1(leer(log)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Expects 1, 2 and 3 in turn: an error logged twice fails here as surely as one not
        // logged. It is an ASSERT because last() needs a line to return.
        ASSERT_EQ(texto.size(), ++lineas);
        EXPECT_TRUE(texto.last().contains(QStringLiteral(" Rutina: - VerificaConexion Mensaje Ha ocurrido")))
            << texto.last().toStdString();
        // The number, or the general error text in the third case, ties the line to this case's
        // own failure.
        EXPECT_TRUE(texto.last().contains(QString::fromLatin1(c.numero))) << texto.last().toStdString();
    }
    QFile::remove(log);
}

// TEMP may name a folder that does not exist: the start-up's error line goes to the data folder's
// log, and the folder is not created.
TEST_F(BaseDemo, WithTheTemporaryFolderMissingTheErrorLineGoesToTheDataFolder) {
    // Only a name: nothing creates this folder, and the last checks make sure the program did not
    // either.
    const QString falta = platform::paths::dataFile(QStringLiteral("no_existe_temp"));
    testsupport::ScopedEnv entorno("TEMP", falta);
    // Both variables point to the missing folder, so neither can offer a usable one in place of
    // the other.
    entorno.set("TMP", falta.toUtf8());
    const QString log = platform::paths::dataFile(QStringLiteral("BXERR.LOG"));
    QFile::remove(log);
    // Asked before any error happens, so the choice of folder is checked apart from the writing of
    // the line.
    EXPECT_EQ(ModGlobal::ArchivoLogErrores(), log);
    // The missing database is the error that should be logged.
    QFile::remove(ruta);
    ScopedExitHook salida;
    EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    EXPECT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(QString::fromLatin1(leer(log)).contains(QStringLiteral("VerificaConexion Mensaje Ha ocurrido")))
        << leer(log).constData();
    EXPECT_FALSE(QFileInfo::exists(falta));
    QFile::remove(log);
}

// pagos.ini, or the settings file it names, on a device, a pipe or a huge file: one message that
// names it, the defaults, and a start-up that goes on instead of hanging or filling the memory.
TEST_F(BaseDemo, ASettingsFileThatIsNoPlainFileIsNamedAndItsDefaultsUsed) {
    // Four cases: an endless device and a pipe named inside pagos.ini, then pagos.ini itself as a
    // link to the pipe and as a link to itself.
    const QString pagosIni = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    const QString tuberia = platform::paths::dataFile(QStringLiteral("tuberia.ini"));
    // mkfifo fails if the name is taken, so a pipe left by an interrupted run goes first.
    QFile::remove(tuberia);
    // Opening a pipe to read normally waits until somebody opens it to write, and nobody does
    // here. Code that opened it without looking at its type first would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
    // ajustesInicio() gives access to the settings in use, not a copy, and the loop overwrites
    // them; this copy restores them before the final sign-in.
    const ModGlobal::AjustesInicio previos = ModGlobal::ajustesInicio();
    const struct {
        QByteArray ini;  // pagos.ini's bytes; empty: pagos.ini is a link to `enlace`
        const char* nombrado;
        QString enlace;
    } casos[] = {
        {"[Inicio]\r\nArchivoIni=/dev/zero\r\nDireccionWeb=http://a.b/\r\n", "/dev/zero", {}},
        {"[Inicio]\r\nArchivoIni=" + tuberia.toUtf8() + "\r\nDireccionWeb=http://a.b/\r\n", "tuberia.ini", {}},
        {QByteArray(), "pagos.ini", tuberia},
        // A link to itself: no file behind it, yet not "no file" either.
        {QByteArray(), "pagos.ini: no es un archivo común: es un enlace simbólico que no lleva", pagosIni},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombrado);
        // Removes the link itself when the case before left one, not the pipe it points to, which
        // later cases still use.
        QFile::remove(pagosIni);
        if (c.ini.isEmpty())
            ASSERT_TRUE(QFile::link(c.enlace, pagosIni));
        else
            escribir(pagosIni, c.ini);
        // Back to the defaults before each load. Otherwise the web address read in one case would
        // still be there in the next and the check below would pass without a read.
        ModGlobal::ajustesInicio() = ModGlobal::AjustesInicio{};
        dialogos->clear();
        ModGlobal::CargaAjustesInicio();
        // One message per load, though the bad file may be named by pagos.ini or be pagos.ini
        // itself.
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("no es un archivo común")))
            << dialogos->calls()[0].text.toStdString();
        EXPECT_TRUE(dialogos->calls()[0].text.contains(QString::fromUtf8(c.nombrado)));
        // The name given in pagos.ini is dropped in favour of the default one, so later reads of
        // the settings file do not go back to the device or the pipe.
        EXPECT_EQ(ModGlobal::ajustesInicio().archivoIni, QStringLiteral("Vk712ds.INI"));
        // When pagos.ini itself is readable, its other values count although the file it names was
        // refused. In the two link cases there is nothing to read.
        if (!c.ini.isEmpty()) {
            EXPECT_EQ(ModGlobal::ajustesInicio().direccionWeb, QStringLiteral("http://a.b/"));
        }
    }
    QFile::remove(pagosIni);
    QFile::remove(tuberia);
    ModGlobal::ajustesInicio() = previos;
    // The sign-in still works on the defaults.
    EXPECT_TRUE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
}

// Builds a database at version 1 by hand, then follows it through the three steps: recognised as
// old, brought up to date, recognised as valid at the latest version.
TEST_F(BaseDemo, AnOlderDatabaseIsBroughtUpToDateAndOpens) {
    // A database written by a program that knew only the first schema file.
    const QString vieja = platform::paths::dataFile(QStringLiteral("vieja.db"));
    QFile::remove(vieja);
    {
        db::Connection cnn;
        // The file was removed just above, so the connection has to be allowed to create it.
        cnn.setCreateIfMissing(true);
        cnn.Open(db::sqliteConnectionText(vieja));
        // The first schema script comes from the program's own resources, so the old database has
        // the tables that script really makes.
        QFile primero(QStringLiteral(":/db/schema/") + db::schema::schemaFiles().first());
        ASSERT_TRUE(primero.open(QIODevice::ReadOnly));
        const QString sql =
            QString::fromUtf8(primero.readAll()) +
            QStringLiteral(";CREATE TABLE SchemaVersion (Version integer PRIMARY KEY, Archivo "
                           "varchar(100) NOT NULL, Aplicado datetime NOT NULL);"
                           "INSERT INTO SchemaVersion VALUES (1, 'uno.sql', '2020-01-01');");
        // sqlite3_exec runs a text of many statements, one after the other. The semicolon put
        // after the script closes its last statement; if it was closed already, an empty statement
        // is harmless.
        ASSERT_EQ(sqlite3_exec(cnn.sqliteHandle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the file is looked at, so the check for side files below is not upset by
        // this connection.
        cnn.Close();
    }
    EXPECT_EQ(app::RevisaBaseLocal(QStringLiteral("vieja.db")).estado, app::EstadoBaseLocal::Antigua);
    QString mensaje;
    // The upgrade's message is printed if it fails, as the state alone would not say which step
    // went wrong.
    EXPECT_TRUE(app::PreparaBaseLocal(QStringLiteral("vieja.db"), &mensaje)) << mensaje.toStdString();
    const app::RevisionBaseLocal despues = app::RevisaBaseLocal(QStringLiteral("vieja.db"));
    EXPECT_EQ(despues.estado, app::EstadoBaseLocal::Valida);
    EXPECT_EQ(despues.version, db::schema::latestVersion());
    EXPECT_TRUE(sinArchivosLaterales(vieja));
    QFile::remove(vieja);
}

TEST_F(BaseDemo, AFileLookedAtAgainIsReadAgainOnceItChanged) {
    // The start-up's second look at an untouched file takes the first one's answer; a file
    // written meanwhile is read again.
    const QString otra = platform::paths::dataFile(QStringLiteral("otra.db"));
    // QFile::copy needs the name free, also after a run that stopped halfway.
    QFile::remove(otra);
    ASSERT_TRUE(QFile::copy(startuptest::plantillaDemo(), otra));
    EXPECT_EQ(app::RevisaBaseLocal(QStringLiteral("otra.db")).estado, app::EstadoBaseLocal::Valida);
    EXPECT_EQ(app::RevisaBaseLocal(QStringLiteral("otra.db")).estado, app::EstadoBaseLocal::Valida);
    {
        // The row goes in through a separate SQLite handle, so the program is not told of the
        // change and has to notice it from the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(otra.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QStringLiteral("INSERT INTO SchemaVersion VALUES (%1, 'futura.sql', '2030-01-01')")
                                   .arg(db::schema::latestVersion() + 1)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // An answer kept from the first look would still say Valida here.
    EXPECT_EQ(app::RevisaBaseLocal(QStringLiteral("otra.db")).estado, app::EstadoBaseLocal::MasNueva);
    // Another file put in its place.
    ASSERT_TRUE(QFile::remove(otra));
    // The fresh copy has no future row, so the state must go back from MasNueva to Valida: a
    // refusal is not remembered for the path either.
    ASSERT_TRUE(QFile::copy(startuptest::plantillaDemo(), otra));
    EXPECT_EQ(app::RevisaBaseLocal(QStringLiteral("otra.db")).estado, app::EstadoBaseLocal::Valida);
    ASSERT_TRUE(QFile::remove(otra));
    QFile f(otra);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200, 'x'));
    // QFile buffers what is written; without closing, the next look could find the file still
    // empty, which is a different case from 200 bytes of text.
    f.close();
    EXPECT_EQ(app::RevisaBaseLocal(QStringLiteral("otra.db")).estado, app::EstadoBaseLocal::NoEsBase);
    QFile::remove(otra);
}

// The same file name exists at three depths, so a path resolved from the wrong folder would still
// open something; that is why the exact path is compared and not just the success.
TEST_F(BaseDemo, NamesWithAFolderPartAreTakenFromTheCurrentFolder) {
    QTemporaryDir trabajo;
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(trabajo.filePath(QStringLiteral("sub"))));
    // From here relative names start at "sub" in the temporary folder. The process's current
    // folder is changed, so the old one is set again at the end.
    ASSERT_TRUE(QDir::setCurrent(trabajo.filePath(QStringLiteral("sub"))));
    const QString aqui = QDir::current().filePath(QStringLiteral("x.db"));
    const QString arriba = trabajo.filePath(QStringLiteral("x.db"));
    // Two levels down: "sub/x.db" seen from "sub" is sub/sub/x.db under the temporary folder,
    // while "../x.db" is the one at its top.
    const QString abajo = QDir::current().filePath(QStringLiteral("sub/x.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(abajo).path()));
    for (const QString& r : {aqui, arriba, abajo}) {
        ASSERT_TRUE(QFile::copy(startuptest::plantillaDemo(), r));
        QFile(r).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const std::pair<QString, QString> casos[] = {{QStringLiteral("./x.db"), aqui},
                                                 {QStringLiteral("../x.db"), arriba},
                                                 {QStringLiteral("sub/x.db"), abajo},
                                                 {arriba, arriba}};
    for (const auto& [nombre, esperada] : casos) {
        SCOPED_TRACE(nombre.toStdString());
        // The lookup on its own first, then the same name through a whole start-up, which must end
        // with the full path as the open database.
        EXPECT_EQ(app::RutaBaseLocal(nombre), esperada);
        ASSERT_TRUE(
            inicia(QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=admin;").arg(nombre)));
        EXPECT_EQ(gDB().gDBName, esperada);
        startuptest::cierra(gDB());
        // Closing the database does not undo the record of the sign-in, so it is reset as well
        // before the next start-up in this process.
        ModGlobal::ReiniciaRegistroIngreso();
    }
    EXPECT_TRUE(dialogos->calls().empty());

    // A bare name is looked up in the data folder, not here; the message says where it looked,
    // without the server advice.
    EXPECT_EQ(app::RutaBaseLocal(QStringLiteral("x.db")), platform::paths::dataFile(QStringLiteral("x.db")));
    ScopedExitHook salida;
    EXPECT_FALSE(inicia(QStringLiteral("@Server=SQLITE;@DbName=x.db;@Usuario=admin;@Password=admin;")));
    EXPECT_EQ(salida.lastCode(), 1);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const QString texto = dialogos->texts()[0];
    EXPECT_TRUE(texto.contains(QStringLiteral("\"x.db\""))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QDir::toNativeSeparators(platform::paths::dataFolder())))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("QUORINBRIX")));
    // A name that is not found must not become a new, empty database.
    EXPECT_FALSE(QFileInfo::exists(platform::paths::dataFile(QStringLiteral("x.db"))));
    QDir::setCurrent(antes);
}

TEST_F(BaseDemo, TheConnectionFailureOnTheEmbeddedEngineNamesTheFileNotAServer) {
    // The database object's own question, reached when a file vanishes before it opens.
    DB_Dll& db = gDB();
    // The connection's fields are filled by hand and no start-up runs, so the earlier look at the
    // file does not step in with its own message.
    db.gServidor = QStringLiteral("SQLITE");
    db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("se_fue.db");
    // No to the question whether to try again, so the open is tried once and gives up.
    dialogos->answer(platform::mb::No);
    db.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const QString texto = dialogos->texts()[0];
    EXPECT_TRUE(texto.contains(QStringLiteral("\"se_fue.db\""))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(platform::paths::dataFolder())) << texto.toStdString();
    // Pieces of the server's wording, which would send a user of a local file looking in the wrong
    // place.
    for (const char* ajeno : {"QUORINBRIX", "inicio de sesion", "Usuario, contraseña"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ajeno))) << ajeno;
    EXPECT_TRUE(texto.endsWith(QStringLiteral(" - Desea Intentarlo Nuevamente??? ")));
}

// Two failed registrations on the same form, first against a server and then with a local file.
// Neither may blame the user's password or save the connection.
TEST_F(BaseDemo, RegisteringWhatCannotBeReachedSaysWhyWithoutBlamingTheLogin) {
    frmAcceso& form = ModGlobal::gFrmAcceso();
    // A server that does not answer: the server advice, then a notice about the server.
    form.CboPlataformaDB->setCurrentIndex(0);
    // The host,port form of SQL Server. Port 1 on this same machine has normally nothing
    // listening, so the attempt fails without needing a network.
    form.TxtServidor->setText(QStringLiteral("127.0.0.1,1"));
    form.TxtDbName->setText(QStringLiteral("Contab"));
    form.TxtUserId->setText(QStringLiteral("ana"));
    form.TxtUserPassword->setText(QStringLiteral("secreta"));
    dialogos->answer(platform::mb::No);
    form.Registrar();
    auto textos = dialogos->texts();
    // The question answered with No is the first text, the notice after it the second.
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("QUORINBRIX"))); // advice that fits SQL Server
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR 127.0.0.1,1")));
    EXPECT_FALSE(textos[1].contains(QStringLiteral("USUARIO Y PASSWORD"))) << textos[1].toStdString();
    EXPECT_FALSE(QFile::exists(LBM_Common::RutaRegistroBases()));

    // A local file that is not ours: named once, left as it was, nothing saved.
    const QString vacio = platform::paths::dataFile(QStringLiteral("vacio.db"));
    escribir(vacio, QByteArray());
    // The server's two texts are forgotten, so the single message counted below belongs to the
    // local file.
    dialogos->clear();
    form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
    form.TxtDbName->setText(QStringLiteral("vacio.db"));
    form.Registrar();
    textos = dialogos->texts();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_TRUE(textos[0].contains(vacio)) << textos[0].toStdString();
    // SQLite takes an empty file for a new database and would write into it. The size still at 0
    // shows it was refused before that.
    EXPECT_EQ(QFileInfo(vacio).size(), 0);
    EXPECT_TRUE(sinArchivosLaterales(vacio));
    EXPECT_FALSE(QFile::exists(LBM_Common::RutaRegistroBases()));
    QFile::remove(vacio);
}

// The password is the last item and ends with the text. If it were lost, the form would have to
// ask; instead there is no dialog, no failed attempt and exactly one access row.
TEST_F(BaseDemo, ALastValueWithoutSemicolonStillCounts) {
    ASSERT_TRUE(inicia(QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=admin;@Password=admin").arg(ruta)));
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(cuenta(kFallidos), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 1);
}

TEST_F(BaseDemo, WithoutAPasswordTheFormAsksSilently) {
    // The desktop shortcut's text, and one with no password item at all.
    const QString casos[] = {
        QStringLiteral(" ; @server=SQLITE; @dbname=%1; @usuario=cajero; @Password=; @ParametroAdicional=; "
                       "pagos@ ; @UsuarioLogeado = ; @Caja=;")
            .arg(ruta),
        QStringLiteral("@Server=SQLITE;@DbName=%1;@Usuario=cajero;").arg(ruta),
    };
    for (const QString& texto : casos) {
        SCOPED_TRACE(texto.toStdString());
        std::vector<Vista> vistos;
        // One answer only, so a second showing of the form fails the test. User and database come
        // filled in from the text; just the password was lacking.
        respuestasAcceso({{QStringLiteral("cajero"), QStringLiteral("cajero")}}, &vistos);
        ASSERT_TRUE(inicia(texto));
        ASSERT_EQ(vistos.size(), 1u);
        EXPECT_EQ(vistos[0].usuario, QStringLiteral("cajero"));
        EXPECT_EQ(vistos[0].base, ruta);
        EXPECT_EQ(vistos[0].plataforma, frmAcceso::kPlataformaSqlite);
        EXPECT_TRUE(dialogos->calls().empty()); // no "incorrecto" notice
        EXPECT_EQ(cuenta(kFallidos), 0);
        startuptest::cierra(gDB());
        ModGlobal::ReiniciaRegistroIngreso();
        // A password kept from the first text would let the second, which has no password item, in
        // without the form.
        ModGlobal::gPasswordSistema.clear();
    }
}

TEST_F(BaseDemo, CancelEndsWithStatusOneWhetherATryFailedOrNot) {
    struct Caso {
        const char* nombre;
        QString texto;
        // Messages expected before Cancelar: one for the wrong password, none when the form comes
        // up simply because no server was given.
        int avisos;
    } casos[] = {
        {"after a failed check", parametros(QStringLiteral("cajero"), QStringLiteral("mala")), 1},
        {"no server given", QStringLiteral("@Caja=2;"), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dialogos->clear();
        std::vector<Vista> vistos;
        // An empty user is the script's sign for Cancelar.
        respuestasAcceso({{QString(), QString()}}, &vistos);
        ScopedExitHook salida;
        EXPECT_FALSE(inicia(c.texto));
        EXPECT_EQ(salida.lastCode(), 1);
        EXPECT_EQ(vistos.size(), 1u);
        EXPECT_EQ(int(dialogos->calls().size()), c.avisos);
        startuptest::cierra(gDB());
    }
}

TEST_F(BaseDemo, TheBannerStepsAsideForEveryMessageAndTheForm) {
    // The spy wraps the fixture's scripted service through a pointer with an empty deleter: the
    // fixture goes on owning it, and the spy must not destroy it.
    auto espia = std::make_shared<EspiaCartel>(
        std::shared_ptr<platform::DialogService>(&*dialogos, [](platform::DialogService*) {}));
    // install() hands back the service in use until now, which is put back as soon as the start-up
    // ends.
    auto previo = platform::DialogService::install(espia);
    std::vector<Vista> vistos;
    // Three tries in all: "mala" from the text fails with a message, the form's "otra" fails with
    // a second one, and the form's "cajero" gets in. That gives two dialogs and two forms.
    respuestasAcceso({{QStringLiteral("cajero"), QStringLiteral("otra")},
                      {QStringLiteral("cajero"), QStringLiteral("cajero")}},
                     &vistos);
    EXPECT_TRUE(inicia(parametros(QStringLiteral("cajero"), QStringLiteral("mala"))));
    platform::DialogService::install(previo);
    EXPECT_EQ(espia->llamadas, 2); // "incorrecto" and "Usuario o Clave incorrecta"
    EXPECT_EQ(espia->conCartel, 0);
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_FALSE(vistos[0].cartelVisible);
    EXPECT_FALSE(vistos[1].cartelVisible);
}

TEST_F(BaseDemo, AbortAtAnErrorQuestionEndsTheStartUp) {
    // One of ours, but a table the preload reads is gone: every read of it would ask again.
    sqlite(ruta, "DROP TABLE TA_CONFIGURACION;");
    // A single answer is enough, because Abort must stop the preload at its first failed read.
    dialogos->answer(platform::mb::Abort);
    ScopedExitHook salida;
    EXPECT_FALSE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));
    EXPECT_EQ(salida.lastCode(), 1);
    int preguntas = 0;
    // Questions are counted apart from the total: together the two checks say that the one dialog
    // was the question and that no closing message followed it.
    for (const auto& c : dialogos->calls())
        if (c.buttons() == platform::mb::AbortRetryIgnore) ++preguntas;
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(dialogos->calls().size(), 1u);
    // The start-up stopped before recording the user's entry.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 0);
}

TEST_F(BaseDemo, TheFormOpensOnThePasswordWhenTheUserIsGiven) {
    frmAcceso& form = ModGlobal::gFrmAcceso();
    form.TxtUserId->setText(QStringLiteral("admin"));
    form.TxtUserPassword->clear();
    form.show();
    // Qt gives keyboard focus only inside the active window, so the form is made active before the
    // focus is looked at.
    QApplication::setActiveWindow(&form);
    // ASSERT, since the keys below are sent to whatever widget has the focus.
    ASSERT_EQ(form.focusWidget(), form.TxtUserPassword);
    // What the user types first is the password, not more of the user's name.
    QTest::keyClicks(form.focusWidget(), QStringLiteral("admin"));
    EXPECT_EQ(form.TxtUserId->text().toStdString(), "admin");
    EXPECT_EQ(form.TxtUserPassword->text().toStdString(), "admin");
    // No user yet: the form starts on the user's box.
    form.hide();
    // The starting box is chosen when the form is shown, so the boxes are emptied while it is
    // hidden and then it is shown again.
    form.TxtUserId->clear();
    form.TxtUserPassword->clear();
    form.show();
    EXPECT_EQ(form.focusWidget(), form.TxtUserId);
    form.hide();
}

TEST_F(BaseDemo, EnterMovesTheFocusAndNoButtonIsTheDefault) {
    frmAcceso& form = ModGlobal::gFrmAcceso();
    form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite); // the file button shows
    form.show();
    QApplication::setActiveWindow(&form);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a text box
    // would press one. Found by type, so a button added later is checked too.
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
    // The path of Enter: user, password, database, server, accept button. The file button, visible
    // on this platform, is not on it.
    const std::pair<QWidget*, QWidget*> pasos[] = {{form.TxtUserId, form.TxtUserPassword},
                                                   {form.TxtUserPassword, form.TxtDbName},
                                                   {form.TxtDbName, form.TxtServidor},
                                                   {form.TxtServidor, form.bcAceptar}};
    for (const auto& [desde, hacia] : pasos) {
        // Each step sets its own start, so one wrong move does not make the following steps fail
        // as well.
        desde->setFocus();
        QTest::keyClick(desde, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), hacia) << desde->objectName().toStdString();
    }
    EXPECT_FALSE(form.Aceptar);             // the focus only
    EXPECT_TRUE(dialogos->calls().empty()); // the file picker never opened
    // A button that has the focus takes Enter.
    QTest::keyClick(form.bcAceptar, Qt::Key_Return);
    // The same key that only moved the focus in the boxes now accepts.
    EXPECT_TRUE(form.Aceptar);
}

TEST_F(BaseDemo, ThePlatformBoxShowsTheLastOneUsedHere) {
    std::vector<Vista> vistos;
    // Asks for a connection with nothing but the server's name given; an empty name means that
    // nothing was said about it.
    auto pide = [](const QString& servidor) {
        db::PedidoConexion pedido;
        pedido.servidor = servidor;
        return ModGlobal::PideConexionAcceso(pedido);
    };
    // First run: SQL Server. The user picks the local file and connects.
    ModGlobal::mostrarAcceso() = [&](frmAcceso& form) {
        // Noted before the choice is changed, so it is the platform the form came up with.
        vistos.push_back({{}, {}, form.CboPlataformaDB->currentIndex(), false});
        form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
        form.TxtDbName->setText(ruta);
        form.Conectar();
    };
    EXPECT_TRUE(pide(QString()));
    ModGlobal::mostrarAcceso() = [&](frmAcceso& form) {
        vistos.push_back({{}, {}, form.CboPlataformaDB->currentIndex(), false});
        form.Cancelar();
    };
    // Only the connection made before can have moved the box from 0, as this request is the same
    // as the first.
    EXPECT_FALSE(pide(QString()));               // remembered
    EXPECT_FALSE(pide(QStringLiteral("srv01"))); // a named server is a server
    const int esperado[] = {0, frmAcceso::kPlataformaSqlite, 0};
    // ASSERT, because the loop below indexes three entries.
    ASSERT_EQ(vistos.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(vistos[i].plataforma, esperado[i]) << i;
}

TEST_F(BaseDemo, TheFormNamesAWrongFileAndComesBack) {
    const QString vacio = platform::paths::dataFile(QStringLiteral("vacio.db"));
    escribir(vacio, QByteArray());
    // Tells the first showing from the second; a third would cancel as well and be caught by the
    // count after the call.
    int veces = 0;
    ModGlobal::mostrarAcceso() = [&](frmAcceso& form) {
        ++veces;
        form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
        form.TxtUserId->setText(QStringLiteral("admin"));
        if (veces == 1) {
            form.TxtDbName->setText(QStringLiteral("vacio.db"));
            form.Conectar();
        } else {
            // The refusal must not reset the form: the user corrects the name instead of typing
            // everything again.
            EXPECT_EQ(form.TxtDbName->text(), QStringLiteral("vacio.db")); // what was typed stays
            EXPECT_EQ(form.TxtUserId->text(), QStringLiteral("admin"));
            form.Cancelar();
        }
    };
    db::PedidoConexion pedido;
    // False because the second showing was cancelled; the wrong file alone only brings the form
    // back.
    EXPECT_FALSE(ModGlobal::PideConexionAcceso(pedido));
    EXPECT_EQ(veces, 2);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->texts()[0].contains(vacio));
    EXPECT_EQ(QFileInfo(vacio).size(), 0);
    EXPECT_TRUE(sinArchivosLaterales(vacio));
    // Bases are saved after a connection that worked, and there was none.
    EXPECT_FALSE(QFile::exists(LBM_Common::RutaRegistroBases()));
    QFile::remove(vacio);
}

// Start-up values travel as "@Name=value;", so a password with ";" or "=" could not be read back:
// "a;b" would end at "a". The function returns an empty text for a good password and the reason
// for a bad one.
TEST(ClaveNueva, OnlyPasswordsTheParameterTextCanCarry) {
    // Exactly at the limit and accepted; the last case adds one character and must be refused with
    // the limit, 128, in the message.
    const QString larga(ModGlobal::kLargoMaximoClave, QLatin1Char('a'));
    const std::pair<QString, const char*> casos[] = {
        {QStringLiteral("Clave-1"), ""},
        {QString::fromUtf8("ñandú 2"), ""},
        {larga, ""},
        {QString(), "vacía"},
        {QStringLiteral("   "), "solo espacios"},
        {QStringLiteral(" abc"), "espacios"},
        {QStringLiteral("abc "), "espacios"},
        {QStringLiteral("a;b"), "\";\""},
        {QStringLiteral("a=b"), "\"=\""},
        {QStringLiteral("a\tb"), "control"},
        {larga + QLatin1Char('a'), "128"},
    };
    for (const auto& [clave, motivo] : casos) {
        const QString r = ModGlobal::ValidaClaveNueva(clave);
        // An empty reason marks the passwords that must pass; for those the whole answer has to be
        // empty, not just lack a word.
        if (*motivo == 0)
            EXPECT_TRUE(r.isEmpty()) << clave.toStdString() << ": " << r.toStdString();
        else
            EXPECT_TRUE(r.contains(QString::fromUtf8(motivo)))
                << clave.toStdString() << ": " << r.toStdString();
    }
}

// Qt's calendars and standard dialogs speak Spanish (Argentina) whatever LANG says; no amount or
// date the program reads, writes, shows or stores changes with it.
TEST(Traducciones, QtsWidgetsSpeakSpanishAndTheProgramsFiguresStay) {
    // A QLocale built without arguments takes the present default, which is put back at the end
    // because it holds for the whole process.
    const QLocale antes;
    // The same figures through reading, formatting, text conversion and SQL dates, as one list of
    // texts. It is run under several default locales and the lists compared, so no expected value
    // is written here.
    const auto cifras = [] {
        // An amount that cannot be read becomes a zero amount instead of stopping the test; a
        // reading that depended on the locale would then show as a difference.
        const platform::Currency c = platform::LeeImporte(QStringLiteral("1.234.567,891")).value_or(platform::Currency());
        const QDate d(2026, 12, 17);
        return QStringList{platform::Format(c, QString()),
                           platform::Format(1234.5, QStringLiteral("#,##0.00")),
                           platform::Format(d, QStringLiteral("dd/mm/yyyy")),
                           platform::Format(d, QStringLiteral("dd mmmm yyyy")),
                           ModGlobal::FmtMoneda(c, 2, true),
                           ModGlobal::FmtMoneda(c, -1, false),
                           c.toString(2, false),
                           platform::CStr(QVariant(1234.5)),
                           platform::CStr(QVariant(d)),
                           QString::number(platform::Val(QStringLiteral("12.5"))),
                           platform::LeeImporte(QStringLiteral("12.5")).value_or(platform::Currency()).toString(4, false),
                           platform::CDate(QStringLiteral("05/03/2026")).toString(Qt::ISODate),
                           db::sqlDateLiteral(QDateTime(d, QTime(10, 5))),
                           d.toString(QStringLiteral("dd MMMM yyyy ddd")),
                           QString::number(1234.5),
                           QVariant(1234.5).toString()};
    };
    // English writes 1,234.5 and German 1.234,5. With the separators swapped between the two, a
    // figure that followed the default locale could not come out the same in both.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList enIngles = cifras();
    QTranslator* traductor = app::InstalaTraducciones(*QCoreApplication::instance());
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    EXPECT_EQ(QLocale().territory(), QLocale::Argentina);
    {
        // Created after the translations are installed, since a widget takes its locale from the
        // default when it is built.
        QCalendarWidget calendario;
        EXPECT_EQ(calendario.locale().monthName(12), QStringLiteral("diciembre"));
        EXPECT_EQ(calendario.firstDayOfWeek(), QLocale(QLocale::Spanish, QLocale::Argentina).firstDayOfWeek());
    }
    // Now under Spanish (Argentina), and below under German, against the list made under English.
    EXPECT_EQ(cifras(), enIngles);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(cifras(), enIngles);
    QLocale::setDefault(antes);
    // May be null when Qt's translation file is not there; this test needs only the locale, so it
    // does not insist on it.
    if (traductor) {
        QCoreApplication::removeTranslator(traductor);
        delete traductor;
    }
}

TEST(Traducciones, QtsOwnTextsSpeakSpanish) {
    // The caller owns the translator: it is taken out of the application and then deleted, so the
    // tests that follow see Qt's texts untranslated.
    QTranslator* traductor = app::InstalaTraducciones(*QCoreApplication::instance());
    ASSERT_NE(traductor, nullptr) << "qt6-translations-l10n missing";
    // A translation is found by its context and exact source text together, so both must be as
    // Qt's own code has them. One text is taken from the standard buttons and one from the file
    // dialog.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
    QCoreApplication::removeTranslator(traductor);
    delete traductor;
}

} // namespace
