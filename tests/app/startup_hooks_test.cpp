// The program's own start-up, on the demo database, installs every setting and hook that the
// lower layers read: each is checked through what it changes.
#include "startup_fixture.h"

#include "core/ajustes_inicio.h"
#include "core/config_store.h"
#include "core/modglobal_errors.h"
#include "core/modquorincore.h"
#include "db/statements.h"
#include "ext/clave_usuario.h"
#include "ext/ext_cifrado.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/safe_files.h"

#include "app/user_check.h"
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "sending/exporta_comprobante.h"

#include <QDir>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/stat.h>

namespace {

using startuptest::BaseDemo;

// Answers every request with 200 and a ticket.
class ServidorTickets : public QObject {
public:
    // Port 0 lets the system pick a free loopback port, so a test builds its address from
    // serverPort(). Connections are served from slots, so the reply goes out only while the event
    // loop of this thread runs; a caller that blocked without running it would wait in vain.
    ServidorTickets() {
        servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = servidor.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    leido += s->readAll();
                    // The headers alone get no reply: the buffer must hold the blank line that
                    // ends them and something after it. When headers and body arrive in two
                    // pieces, the first readyRead returns here and the second one answers.
                    if (!leido.contains("\r\n\r\n") || leido.endsWith("\r\n\r\n")) return;
                    ++pedidos;
                    // Content-Length 3 is the length of T01 and has to change with it, or the
                    // client would cut the ticket or wait for more. disconnectFromHost sends the
                    // bytes still pending before it closes.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                             "Content-Length: 3\r\n\r\nT01");
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QTcpServer servidor;
    QByteArray leido;
    // Replies sent so far. It is what shows that a refused host was not contacted: the text
    // returned to the caller could not tell that.
    int pedidos = 0;
};

// Keeps the program-wide settings from leaking between tests: both structures are copied before a
// test loads its own and put back afterwards. The copy also serves the tests as the values
// expected when a settings file gives none.
class InicioPrograma : public BaseDemo {
protected:
    // The base goes first because it resets the session. The copies are taken before the test body
    // writes or loads pagos.ini, so they hold what was in force before this test.
    void SetUp() override {
        BaseDemo::SetUp();
        ajustesPrevios = ModGlobal::ajustesInicio();
        quorinPrevios = ModQuorinCore::ajustes();
    }
    // Undoes the start in the reverse order of SetUp: the settings first, then the base, which
    // closes the databases and checks that the scripted answers were used up.
    void TearDown() override {
        ModGlobal::ajustesInicio() = ajustesPrevios;
        ModQuorinCore::ajustes() = quorinPrevios;
        // These values lie outside the two copied structures, so each is emptied or switched off
        // by hand. A setting that start-up learns to pass on to a lower layer needs its own line
        // here.
        db::session::gUsuarioBasePorDefecto.clear();
        db::session::gPasswordBasePorDefecto.clear();
        db::contexto::setBloqueoCuentas(false);
        db::contexto::setUtilizarFechaDia(false);
        // An empty handler takes the place of the one start-up installed, so a later test that
        // does not start the program finds none in force.
        ExtSistema::EstableceManejadorMensajes({});
        ExtFunciones::EstableceRegistroPreguntas({});
        // SetUp of the base removes other files of the data folder but not this one; left behind,
        // it would configure the next test.
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        BaseDemo::TearDown();
    }

    // Changes the test's database before the program starts, on a connection of its own that is
    // closed again before start-up opens the file. The statements run in the order given, which
    // the caller relies on when it creates a table and then fills it.
    void ejecuta(const QStringList& sentencias) {
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        for (const QString& sql : sentencias)
            cnn.Execute(sql);
        cnn.Close();
    }

    // What main does before the main window opens; the login form signs in as admin.
    bool iniciaComoElPrograma() {
        // The order follows the program: settings first, then the services. The form's driver is
        // set after both, replacing the one from SetUp that fails the test when the form appears.
        ModGlobal::CargaAjustesInicio();
        ModGlobal::ConectaServiciosInicio();
        ModGlobal::mostrarAcceso() = [this](frmAcceso& form) {
            form.CboPlataformaDB->setCurrentIndex(frmAcceso::kPlataformaSqlite);
            form.TxtDbName->setText(ruta);
            form.TxtUserId->setText(QStringLiteral("admin"));
            form.TxtUserPassword->setText(QStringLiteral("admin"));
            form.Conectar();
        };
        // The text names no server, user or database, so start-up has to ask through the form; the
        // driver above fills in all of them.
        return inicia(QStringLiteral("@Caja=1;"));
    }

    ModGlobal::AjustesInicio ajustesPrevios;
    ModQuorinCore::Ajustes quorinPrevios;
};

// Everything start-up reads, the settings file and the configuration rows, is written before the
// start. After it the test calls lower-layer functions and looks at their effect, so a hook that
// was declared but not connected fails here.
TEST_F(InicioPrograma, StartUpInstallsEverySettingAndHook) {
    ServidorTickets servidor;
    {
        // The inner block matters: the file is closed, and so fully written, when ini goes out of
        // scope, before start-up reads it.
        QFile ini(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Inicio]\r\nUsuarioBase=login_base\r\nPasswordBase=clave_base\r\n"
                  "[QuorinCore]\r\nHostCentral=127.0.0.1\r\nTelefonoSoporte=0800-111\r\nPermitirHttp=SI\r\n");
    }
    // The DELETE comes first so that each key has one row, the one inserted here. The values are
    // written 'SI' and 'si', and both have to count as yes in the checks below.
    ejecuta({
        QStringLiteral(
            "DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('SS_BLOQUEOACTIVO', 'UTILIZARFECHADIA')"),
        QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'SS_BLOQUEOACTIVO', 'SI')"),
        QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'UTILIZARFECHADIA', 'si')"),
        // An account of another group, and one of the user's own.
        QStringLiteral("INSERT INTO MA_CUENTAS_USUARIOS (Cuenta, GrupoUser) VALUES ('1.1.01.001', 'OTRO')"),
        QStringLiteral("INSERT INTO MA_CUENTAS_USUARIOS (Cuenta, GrupoUser) VALUES ('1.1.02.001', 'ADMIN')"),
        // A second configuration table, to tell the store from a reader of its own.
        QStringLiteral("CREATE TABLE TA_CONFIG_PRUEBA (CLAVE varchar(100), GRUPO varchar(50), VALOR text, "
                       "VALORAUX text)"),
        QStringLiteral(
            "INSERT INTO TA_CONFIG_PRUEBA (CLAVE, GRUPO, VALOR) VALUES ('PRUEBA', 'DATOS', 'del store')"),
    });

    ASSERT_TRUE(iniciaComoElPrograma());
    EXPECT_TRUE(dialogos->calls().empty());

    // SS_BloqueoActivo: an account outside the user's group is refused, the own one granted.
    EXPECT_FALSE(ModGlobal::ValidaCuentaUsuario(QStringLiteral("admin"), QStringLiteral("1.1.01.001")));
    EXPECT_TRUE(ModGlobal::ValidaCuentaUsuario(QStringLiteral("admin"), QStringLiteral("1.1.02.001")));
    // UTILIZARFECHADIA reaches the database layer's server-date rule.
    EXPECT_TRUE(db::contexto::utilizarFechaDia());

    // The database layer reads the configuration through the store (its table, its rules).
    ModGlobal::gTablaConfiguracion = QStringLiteral("TA_CONFIG_PRUEBA");
    // PRUEBA is inserted only in the second table, so its value can arrive only through a reader
    // that follows gTablaConfiguracion at the moment of the call. A reader with a fixed table name
    // would miss it.
    EXPECT_EQ(db::contexto::Cfg(QStringLiteral("PRUEBA")), QStringLiteral("del store"));
    // The table name is program-wide: it goes back before the following steps read any
    // configuration.
    ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");

    // The database login after the login form is the configured one.
    EXPECT_EQ(gDB().gUsuario, QStringLiteral("login_base"));
    // The form typed admin / admin, and the session still holds the login from [Inicio]: the
    // person who signs in and the login used for the database are two separate things.
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("clave_base"));

    // The utility library's error question writes its answer to the error log.
    QFile::remove(ModGlobal::ArchivoLogErrores());
    // The answer is queued before the question is asked, because the scripted dialog takes it at
    // once; nobody is there to press a button.
    dialogos->answer(platform::mb::Ignore);
    gFunciones().PreguntaError(platform::VbError(3021, QStringLiteral("Sin registro actual")), std::nullopt,
                               QStringLiteral("AbrirRecordset"));
    {
        // The log was removed just before the question, so what is read here comes from this one
        // error: its source, its number 3021 and the button chosen, which the log gives in Spanish
        // as Ignorar.
        QFile log(ModGlobal::ArchivoLogErrores());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(log.readAll());
        EXPECT_TRUE(
            texto.contains(QStringLiteral("AbrirRecordset Mensaje Ha ocurrido el Siguiente Error (3021)")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Respondio : Ignorar"))) << texto.toStdString();
    }
    dialogos->clear();

    // A data grid built from now on carries its filter dialog.
    {
        BxDbGridCFiltros grilla;
        EXPECT_NE(grilla.dialogoFiltro(), nullptr);
    }

    // Window messages reach the widgets.
    QComboBox combo;
    // The same 300 is checked twice: as the value the message returns and as the minimum width of
    // the combo's list. The first alone would pass with a handler that only echoes its argument.
    EXPECT_EQ(gSistema().EnviarMensajeVentana(&combo, ExtSistema::MensajeAnchoLista, 300, 0), 300);
    EXPECT_EQ(combo.view()->minimumWidth(), 300);

    // The web-module launcher: the configured central host gets the credentials, another does not.
    bool faltaId = false;
    QString mensaje;
    const QString ticket = ModQuorinCore::SolicitarTicket(
        QStringLiteral("http://127.0.0.1:%1").arg(servidor.servidor.serverPort()), QStringLiteral("ventas"),
        QStringLiteral("SQLITE"), ruta, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("admin"),
        QStringLiteral("admin"), QString(), QStringLiteral("1"), faltaId, mensaje);
    EXPECT_EQ(ticket, QStringLiteral("T01")) << mensaje.toStdString();
    EXPECT_EQ(servidor.pedidos, 1);
    // Emptied so that the text checked below can only come from the second call.
    mensaje.clear();
    // localhost reaches the same machine and the address has the same port, yet it is refused: the
    // configured host is matched as written, not by where it leads.
    EXPECT_TRUE(ModQuorinCore::SolicitarTicket(
                    QStringLiteral("http://localhost:%1").arg(servidor.servidor.serverPort()),
                    QStringLiteral("ventas"), QStringLiteral("SQLITE"), ruta, QStringLiteral("u"),
                    QStringLiteral("p"), QStringLiteral("admin"), QStringLiteral("admin"), QString(),
                    QStringLiteral("1"), faltaId, mensaje)
                    .isEmpty());
    EXPECT_TRUE(mensaje.contains(QStringLiteral("El servidor localhost no está autorizado")))
        << mensaje.toStdString();
    // Still one: the refusal came before anything was sent, so the credentials did not leave the
    // program.
    EXPECT_EQ(servidor.pedidos, 1);
}

// The same start without pagos.ini and without added rows, to pin the defaults: accounts are not
// restricted, the server-date rule is off and the list of hosts allowed to receive credentials is
// empty.
TEST_F(InicioPrograma, WithoutSettingsTheDefaultsHoldAndNoHostGetsCredentials) {
    ASSERT_TRUE(iniciaComoElPrograma());
    EXPECT_TRUE(ModGlobal::ValidaCuentaUsuario(QStringLiteral("admin"), QStringLiteral("1.1.01.001")));
    EXPECT_FALSE(db::contexto::utilizarFechaDia());
    // The suite's rule: the database name is the login.
    EXPECT_EQ(gDB().gUsuario, ruta);
    EXPECT_TRUE(ModQuorinCore::HostsAutorizados().isEmpty());
}

TEST_F(InicioPrograma, AKeyFileOthersMayReadRefusesTheConnectionWithAMessage) {
    // Ciphered before the mode of the key file changes, while the key can still be read. The last
    // step needs this same text to decipher with the same key.
    const QString clave = gFunciones().Cifra(QStringLiteral("clave_base"));
    {
        QFile ini(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Inicio]\r\nUsuarioBase=login_base\r\nPasswordBase=" + clave.toLatin1() + "\r\n");
    }
    const QString llave = ext::cifrado::archivoClave();
    ::chmod(QFile::encodeName(llave).constData(), 0644);
    // Drops the key held in memory, so that the load has to go back to the file and meet its mode
    // 0644, which lets group and others read it. With the key remembered, the load would not look
    // at the file.
    ext::cifrado::olvidaClave();
    bool termino = false;
    // The refusal comes from loading the settings, before any connection is tried, so the exit is
    // caught here and not through inicia, which covers VerificaConexion only.
    try {
        ModGlobal::CargaAjustesInicio();
    } catch (const platform::ProgramExitRequested&) {
        termino = true;
    }
    EXPECT_TRUE(termino);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("No se pudo iniciar el programa:")));
    EXPECT_TRUE(dialogos->calls()[0].text.contains(llave)) << dialogos->calls()[0].text.toStdString();
    EXPECT_TRUE(ModGlobal::ajustesInicio().passwordBase != QStringLiteral("clave_base"));

    // With the key narrowed back by its owner, the same file is read.
    ::chmod(QFile::encodeName(llave).constData(), 0600);
    // Needed again after the mode goes to 0600: the next load must judge the file as it now is.
    // pagos.ini itself is not written a second time.
    ext::cifrado::olvidaClave();
    dialogos->clear();
    ModGlobal::CargaAjustesInicio();
    EXPECT_EQ(ModGlobal::ajustesInicio().passwordBase, QStringLiteral("clave_base"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// A key the program does not read, in a section it reads, is named once at start in the log and on
// the error output, and the start goes on with the defaults; numbered keys, any letter case and
// sections of others pass unnamed.
TEST_F(InicioPrograma, AnUnknownSettingIsNamedOnceAndTheStartGoesOn) {
    {
        QFile ini(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Traced: UsuarioSupervsor is unknown; baseestadisticas is known in another case;
        // BaseEstadisticas2 is unknown, since a final digit does not make it a numbered key; COM3
        // is numbered and COMX is not; TrazaSql is known; the whole of [OtroPrograma] is passed
        // over. That leaves three named keys.
        ini.write("[Inicio]\r\nUsuarioSupervsor=cajero\r\nbaseestadisticas=otra\r\n"
                  "BaseEstadisticas2=estadisticaz.db\r\n"
                  "[Comanderas]\r\nCOM3=/dev/ttyUSB0\r\nCOMX=/dev/ttyUSB1\r\n"
                  "[Grilla]\r\nTrazaSql=NO\r\n[OtroPrograma]\r\nCualquiera=1\r\n");
    }
    const QString log = platform::paths::dataFile(QStringLiteral("BXERR.LOG"));
    // The log is appended to by other tests of the process, so it is removed first; otherwise the
    // counts below would include their lines.
    QFile::remove(log);
    testing::internal::CaptureStderr();
    ModGlobal::CargaAjustesInicio();
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // The misspelt key gives no value to the real one, which keeps what it had before the load;
    // the known key beside it is still applied.
    EXPECT_EQ(ModGlobal::ajustesInicio().usuarioSupervisor, ajustesPrevios.usuarioSupervisor);
    EXPECT_EQ(ModGlobal::ajustesInicio().baseEstadisticas, QStringLiteral("otra"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString anotado = QString::fromLatin1(f.readAll());
    // Both outputs must carry the same three lines. The total of 3 also rules out a notice for any
    // of the accepted keys.
    for (const QString& texto : {anotado, err}) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(texto.count(QStringLiteral("Clave desconocida en pagos.ini: ")), 3);
        EXPECT_EQ(texto.count(QStringLiteral("Clave desconocida en pagos.ini: [Inicio] UsuarioSupervsor")), 1);
        EXPECT_TRUE(texto.contains(QStringLiteral("Clave desconocida en pagos.ini: [Inicio] BaseEstadisticas2")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Clave desconocida en pagos.ini: [Comanderas] COMX")));
    }
    EXPECT_TRUE(dialogos->calls().empty());
}

// A settings file saved with a BOM, or with LF alone, keeps its first section; one in UTF-16 or
// holding a NUL is named once, read as its defaults and left byte for byte as it was.
TEST_F(InicioPrograma, ASettingsFileWithABomKeepsItsFirstSectionAndOneItCannotReadIsLeftAlone) {
    // This local ruta is the settings file and hides the fixture's ruta, the database, in the
    // whole test and in both lambdas.
    const QString ruta = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    // Truncate matters because the cases differ in length: the tail of a longer file would stay
    // behind. A failed ASSERT leaves only the lambda, and the test itself goes on.
    auto graba = [&](const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    };
    auto contenido = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Three BOM bytes stand before the bracket. Were they taken as part of the line, [Inicio]
    // would not be recognised and BaseEstadisticas would belong to no section.
    graba("\xEF\xBB\xBF[Inicio]\nBaseEstadisticas=otra\n[Grilla]\nTrazaSQL=NO\n");
    ModGlobal::CargaAjustesInicio();
    EXPECT_EQ(ModGlobal::ajustesInicio().baseEstadisticas, QStringLiteral("otra"));
    EXPECT_TRUE(dialogos->calls().empty());

    // The two BOM bytes of little-endian UTF-16. The loop then follows each ASCII character with a
    // zero byte, so '[' becomes 5B 00.
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("[Inicio]\r\nBaseEstadisticas=otra\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    // The second case needs its length of 34 spelled out, because a plain C string would end at
    // the leading NUL and give an empty array: 1 for the NUL, 8 for [Inicio], 21 for the setting
    // and 2 for each line end.
    const struct {
        QByteArray datos;
        const char* dice;
    } casos[] = {
        {utf16, "está en UTF-16"},
        {QByteArray("\0[Inicio]\r\nBaseEstadisticas=otra\r\n", 34), "tiene un byte nulo en la línea 1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dice);
        // The load with the BOM left baseEstadisticas at otra, the same value these files hold.
        // Without putting the settings back, a file wrongly read and one left unread would look
        // alike.
        ModGlobal::ajustesInicio() = ajustesPrevios;
        // A notice about a file is given once, so the ones already given are forgotten to let each
        // case show its own.
        platform::files::olvidaAvisos();
        graba(c.datos);
        dialogos->clear();
        ModGlobal::CargaAjustesInicio();
        EXPECT_EQ(ModGlobal::ajustesInicio().baseEstadisticas, ajustesPrevios.baseEstadisticas);
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_TRUE(dialogos->calls()[0].text.contains(ruta + QStringLiteral(": ") + QString::fromUtf8(c.dice)))
            << dialogos->calls()[0].text.toStdString();
        // Compares every byte after the load: a file that could not be read must not be rewritten
        // with defaults.
        EXPECT_EQ(contenido(), c.datos);
    }
}

// A NUL in a logged line (a setting's damaged key) is shown, in the log and on the error output,
// never taken for the line's end.
TEST_F(InicioPrograma, ANulInALoggedLineIsShownNotTheLinesEnd) {
    const QString log = platform::paths::dataFile(QStringLiteral("BXERR.LOG"));
    QFile::remove(log);
    testing::internal::CaptureStderr();
    // The NUL is added as a QChar between two literals, so the string really goes on after it; the
    // line must then show <NUL> followed by Rota, not stop at Clave.
    platform::RegistraEnLog(QStringLiteral("CargaAjustesInicio"),
                            QStringLiteral("Clave desconocida en pagos.ini: [Inicio] Clave") + QChar(u'\0') +
                                QStringLiteral("Rota"));
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString anotado = QString::fromLatin1(f.readAll());
    for (const QString& texto : {anotado, err}) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_TRUE(texto.contains(QStringLiteral("Clave desconocida en pagos.ini: [Inicio] Clave<NUL>Rota")));
        EXPECT_FALSE(texto.contains(QChar(u'\0')));
    }
}

// A user whose password was hashed by the earlier version.
QString hashAnterior(const QString& clave) {
    // A fixed salt of 16 bytes gives the same hash at each call, so the test can compare the
    // stored text whole.
    const QByteArray sal("sal-de-prueba-16");
    // Four fields parted by $: the scheme, the rounds, the salt and the key, the last two in
    // Base64. The 20000 in the text and the 20000 passed to the derivation must agree, or the
    // right password would no longer match.
    return QStringLiteral("pbkdf2-sha256$20000$%1$%2")
        .arg(QString::fromLatin1(sal.toBase64()),
             QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                    clave.toUtf8(), sal, 20000, 32)
                                     .toBase64()));
}

TEST_F(InicioPrograma, AnEarlierHashIsReplacedAtTheNextRightSignInOnly) {
    const QString viejo = hashAnterior(QStringLiteral("cajero"));
    ejecuta({QStringLiteral("UPDATE TA_USUARIOS SET Password = '%1' WHERE NOMBRE = 'cajero'").arg(viejo)});
    // Reads the stored hash on a connection of its own, so it sees what was written to the
    // database and not something the session merely remembers.
    auto guardado = [this] {
        db::Connection cnn;
        cnn.Open(db::sqliteConnectionText(ruta));
        db::Recordset rs =
            cnn.Execute(QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'cajero'"));
        const QString h = rs.Fields(0).toString();
        rs.Close();
        cnn.Close();
        return h;
    };
    ModGlobal::ConectaServiciosInicio();
    // The session is opened as admin, so the start itself checks no password of cajero and his old
    // hash is still in place for the steps below.
    ASSERT_TRUE(inicia(parametros(QStringLiteral("admin"), QStringLiteral("admin"))));

    // Only the letter case differs, and that is a wrong password. The hash must stay, since
    // replacing it now would store a password that was not proved.
    EXPECT_FALSE(ModGlobal::UsuarioValido(QStringLiteral("cajero"), QStringLiteral("CAJERO")));
    EXPECT_EQ(guardado(), viejo) << "a wrong password changes nothing";

    EXPECT_TRUE(ModGlobal::UsuarioValido(QStringLiteral("cajero"), QStringLiteral("cajero")));
    const QString nuevo = guardado();
    EXPECT_TRUE(nuevo.startsWith(QStringLiteral("$argon2id$"))) << nuevo.toStdString();
    EXPECT_TRUE(ext::claves::verifyPassword(QStringLiteral("cajero"), nuevo));
    // The second right sign-in must leave the text untouched. A fresh hash of the same password
    // would come out different through its new salt, so equality shows that none was made.
    EXPECT_TRUE(ModGlobal::UsuarioValido(QStringLiteral("cajero"), QStringLiteral("cajero")));
    EXPECT_EQ(guardado(), nuevo) << "an Argon2id hash is kept";
}

} // namespace

namespace {

// The send form's export goes through the real print data and print routine: the demo order
// and its certificates arrive as PDF files.
TEST_F(InicioPrograma, VoucherExportForSendingWritesThePrintedFiles) {
    ASSERT_TRUE(iniciaComoElPrograma());
    const QString carpeta = platform::paths::programFolder() + QStringLiteral("/reports");
    QDir().mkpath(carpeta);
    // Holds only the files this test put there. QFile::copy fails when the target exists, so a
    // report already in the folder is neither overwritten nor removed afterwards.
    QStringList copiados;
    for (const char* n : {"LiqOPG", "RETIGAN", "RETIBR", "RETIVA"}) {
        const QString destino = carpeta + u'/' + QString::fromLatin1(n) + QStringLiteral(".json");
        if (QFile::copy(QStringLiteral(PAGOS_SHIPPED_REPORTS "/") + QString::fromLatin1(n) +
                            QStringLiteral(".json"),
                        destino))
            copiados << destino;
    }
    QString cta = QStringLiteral("2.1.01.102"), tc = QStringLiteral("PG");
    const QString lista = ExportaEnvio::ExportaComprobante(cta, tc, QStringLiteral("000100000124A"), false);
    // Removed straight after the export, before the first ASSERT that could leave the test and
    // strand the copies.
    for (const QString& c : copiados)
        QFile::remove(c);
    EXPECT_EQ(tc, QStringLiteral("PG"));
    // Empty parts are dropped, so a closing semicolon in the list does not count as a file without
    // a name.
    const QStringList archivos = lista.split(u';', Qt::SkipEmptyParts);
    ASSERT_FALSE(archivos.isEmpty()) << lista.toStdString();
    EXPECT_TRUE(archivos.first().endsWith(QStringLiteral("2.1.01.102_PG1.PDF"))) << lista.toStdString();
    for (const QString& a : archivos) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a.toStdString();
        // A PDF file begins with these five bytes, so this tells a printed file from an empty one
        // or an error text saved under the name.
        EXPECT_TRUE(f.read(5) == "%PDF-") << a.toStdString();
    }
    // The order's print data were built for this workstation.
    EXPECT_GT(cuenta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE")), 0);
}

} // namespace
