/*
 * Checks the opening of a QuorinCore page from a menu command. The command is parsed for its
 * address, a ticket is requested by POST with the credentials, and the launcher receives a page
 * address carrying that ticket. A local HTTP stub gives the queued replies in order, while
 * recorded launches, dialogs and SQL statements show what happened. AbrirQuorinCoreDirecto returns
 * true for a direct link it has handled, even if opening failed, so the tests look at these
 * records as well as the result. Settings, configuration reader and launcher are global and are
 * replaced around each test.
 */
#include "core/login_context.h"
#include "core/modquorincore.h"
#include "http_stub.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "scripted_dialogs.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <deque>
#include <gtest/gtest.h>

namespace {

using TicketServer = testsupport::HttpStub;

// Gives each test its own stub server, dialogs and recorded statements, and routes the module's
// global hooks to them.
class QuorinCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy is kept because ajustes() returns the shared settings themselves, which the next
        // lines change.
        savedAjustes = ModQuorinCore::ajustes();
        auto& a = ModQuorinCore::ajustes();
        a.permitirHttp = true;
        a.hostsPermitidos = {QStringLiteral("127.0.0.1")};
        // With no browser command and no search for one, the launcher gets the address itself as
        // its target, whatever is installed on the machine.
        a.comandoNavegador.clear();
        a.buscarChromium = false;
        a.tiempoConexionMs = a.tiempoEnvioMs = a.tiempoRecepcionMs = 3000;
        // The SQL password holds @ and &, which must be percent-encoded in the form; a bare &
        // would start a new field.
        ModQuorinCore::fuenteCredenciales() = [] {
            return ModQuorinCore::Credenciales{"srv1", "Empresa", "sa", "cl@ve&1", "JUAN", "secreta"};
        };
        ModQuorinCore::ejecutorSql() = [this](const QString& sql) { sentencias.push_back(sql); };
        // The stored base id is read through the fixture at each call, so a test can change it
        // halfway. The other keys give a blank.
        ModGlobal::EstableceLectorConfiguracion([this](const QString& clave, const QString&) {
            return clave == "QUORINCORE_IDBASE" ? idBaseGuardado : QStringLiteral(" ");
        });
        launcher = std::make_shared<platform::RecordingLauncher>();
        previous = platform::Launcher::install(launcher);
    }
    void TearDown() override {
        ModQuorinCore::ajustes() = savedAjustes;
        // The reader set in SetUp points at this fixture, which is about to be destroyed, so one
        // that needs no fixture takes its place.
        ModGlobal::EstableceLectorConfiguracion(
            [](const QString&, const QString&) { return QStringLiteral(" "); });
        platform::Launcher::install(previous);
    }
    // The address is buried on purpose: double quotes around the whole command, single quotes
    // around the address, a query, a fragment and another option behind. The path ventas/ofertas
    // becomes the module, and directo=1 marks a direct link.
    QString comando() const {
        return "\"--app='" + server.base() + "/ventas/ofertas?directo=1#x' --new-window\"";
    }

    TicketServer server;
    testsupport::ScopedDialogs dialogs;
    ModQuorinCore::Ajustes savedAjustes;
    std::vector<QString> sentencias;
    QString idBaseGuardado = QStringLiteral(" ");
    std::shared_ptr<platform::RecordingLauncher> launcher;
    std::shared_ptr<platform::Launcher> previous;
};

TEST_F(QuorinCoreTest, TicketOpensTheModulePage) {
    server.answers.push_back({200, "  T0k+en/1 \r\n"});
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    EXPECT_TRUE(dialogs->calls().empty());
    ASSERT_EQ(launcher->requests.size(), 1u);
    // The blanks and line end around the ticket are dropped, and its own signs are encoded: +
    // becomes %2B and / becomes %2F.
    EXPECT_EQ(launcher->requests[0].target, server.base() + "/vb6/consume?t=T0k%2Ben%2F1");
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /api/vb6/auth-ticket HTTP/1.1"));
    EXPECT_TRUE(server.requests[0].head.contains("application/x-www-form-urlencoded; charset=utf-8"));
    const QByteArray body = server.requests[0].body;
    // The comparison stops at nombreSesion, whose value is not checked.
    EXPECT_TRUE(
        body.startsWith("servidor=srv1&baseDatos=Empresa&usuarioSql=sa&passwordSql=cl%40ve%261&"
                        "usuarioSistema=JUAN&passwordSistema=secreta&modulo=ventas%2Fofertas&nombreSesion="))
        << body.toStdString();
    EXPECT_FALSE(body.contains("idBaseCentral")); // a blank base id is left out
}

TEST_F(QuorinCoreTest, ConfiguredBrowserGetsTheAppOption) {
    ModQuorinCore::ajustes().comandoNavegador = "chromium";
    server.answers.push_back({200, "abc"});
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    ASSERT_EQ(launcher->requests.size(), 1u);
    EXPECT_EQ(launcher->requests[0].target, "chromium");
    // When a browser is configured it becomes the target, and the address moves into a single
    // --app argument.
    EXPECT_EQ(launcher->requests[0].arguments, QStringList{"--app=" + server.base() + "/vb6/consume?t=abc"});
}

TEST_F(QuorinCoreTest, MissingBaseIdIsAskedOnceAndStored) {
    // Status 428 is how the server says the base id is missing. The user is asked, the answer is
    // stored and the request is sent again with it.
    server.answers.push_back({428, "falta id"});
    server.answers.push_back({200, "tk"});
    dialogs->answerInput(QStringLiteral(" 77 "));
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.form(1).queryItemValue("idBaseCentral"), "77");
    ASSERT_EQ(sentencias.size(), 2u);
    // The row with VALUES is sent first and the UPDATE of the same key after it, both with the
    // trimmed number.
    EXPECT_EQ(sentencias[1], "UPDATE TA_CONFIGURACION SET VALOR = '77' WHERE CLAVE = 'QUORINCORE_IDBASE'");
    EXPECT_TRUE(sentencias[0].contains("VALUES ('DATOS', 'QUORINCORE_IDBASE', '77')"));
    // The question is the only dialog: the first refusal is not shown as an error when the second
    // request succeeds.
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].title, "QuorinCore - Falta un dato de configuracion");
    EXPECT_EQ(launcher->requests.size(), 1u);
}

TEST_F(QuorinCoreTest, SecondRefusalForTheBaseIdShowsTheMessage) {
    server.answers.push_back({428, ""});
    // A second 428 must not bring a second question, or a server that kept refusing would keep the
    // user in a loop. The first dialog is the question and the second the error.
    server.answers.push_back({428, "sigue faltando"});
    dialogs->answerInput(QStringLiteral("5"));
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    ASSERT_EQ(dialogs->calls().size(), 2u);
    const auto& msg = dialogs->calls()[1];
    EXPECT_EQ(msg.title, "QuorinCore");
    EXPECT_EQ(msg.icon(), platform::mb::Critical);
    EXPECT_TRUE(msg.text.contains("Falta configurar Cfg(\"QUORINCORE_IDBASE\")"));
    EXPECT_TRUE(msg.text.endsWith("Respuesta QuorinCore:\nsigue faltando"));
    EXPECT_TRUE(launcher->requests.empty());
}

TEST_F(QuorinCoreTest, ServerErrorShowsTheHintAndNoPassword) {
    server.answers.push_back({500, QByteArray(600, 'e')});
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    const QString text = dialogs->calls()[0].text;
    EXPECT_TRUE(text.startsWith("No se pudo obtener el ticket de QuorinCore.\n\nHTTP: 500\nURL llamada: " +
                                server.base() + "/api/vb6/auth-ticket"));
    EXPECT_TRUE(text.contains("Pista: QuorinCore recibio la solicitud pero fallo del lado servidor."));
    // The reply has 600 characters and the message ends with 500 of them, so long answers are cut.
    EXPECT_TRUE(text.endsWith(":\n" + QString(500, 'e')));
    // Both passwords sent with the request are looked for, the system one and the SQL one.
    EXPECT_FALSE(text.contains("secreta"));
    EXPECT_FALSE(text.contains("cl@ve"));
    EXPECT_TRUE(launcher->requests.empty());
}

TEST_F(QuorinCoreTest, CancelledBaseIdQuestionStopsWithANotice) {
    server.answers.push_back({428, ""});
    // No value stands for a cancelled box. The attempt then ends with a notice, and no statement
    // is run to store an id.
    dialogs->answerInput(std::nullopt);
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_TRUE(dialogs->calls()[1].text.startsWith("No se configuro el Id de base."));
    EXPECT_TRUE(sentencias.empty());
}

TEST_F(QuorinCoreTest, PlainHttpIsRefusedUnlessAllowed) {
    ModQuorinCore::ajustes().permitirHttp = false;
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    // The refusal comes before any contact: the credentials travel in the first request, so a
    // check made later would be too late.
    EXPECT_TRUE(server.requests.empty());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_TRUE(dialogs->calls()[0].text.startsWith("No se pudo solicitar el ticket a QuorinCore."));
    EXPECT_TRUE(dialogs->calls()[0].text.endsWith("Detalle: La dirección debe usar HTTPS."));
}

TEST_F(QuorinCoreTest, HostOutsideTheAllowedListIsRefused) {
    ModQuorinCore::ajustes().hostsPermitidos = {"quorin.example"};
    // With false as second argument the refusal stays silent; the tests that expect a message pass
    // true.
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), false));
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(QuorinCoreTest, WithoutAllowedHostsOnlyTheCentralHostGetsTheCredentials) {
    // Today's default: no list and no central host. Every host is refused, named, and nothing goes.
    auto& a = ModQuorinCore::ajustes();
    a.hostsPermitidos.clear();
    a.hostCentral.clear();
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    EXPECT_TRUE(server.requests.empty());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_TRUE(dialogs->calls()[0].text.contains(
        "Detalle: El servidor 127.0.0.1 no está autorizado para recibir las credenciales."))
        << dialogs->calls()[0].text.toStdString();

    // Another central host: still refused.
    a.hostCentral = QStringLiteral("central.example");
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    EXPECT_TRUE(server.requests.empty());

    // The list defaults to the central host.
    a.hostCentral = QStringLiteral("127.0.0.1");
    EXPECT_EQ(ModQuorinCore::HostsAutorizados(), QStringList{QStringLiteral("127.0.0.1")});
    // The earlier refusals sent nothing, so this is the first request to reach the stub and the
    // count below is 1.
    idBaseGuardado = QStringLiteral("7");
    server.answers.push_back({200, "T0k"});
    EXPECT_TRUE(ModOfertasVencidas::AbrirQuorinCoreDirecto(comando(), true));
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST_F(QuorinCoreTest, CommandsThatAreNotDirectLinksAreLeftAlone) {
    // Each command lacks one condition: the first has no --app option, the second has directo=0
    // and the third has no module path. False tells the caller that the command was not handled.
    EXPECT_FALSE(ModOfertasVencidas::AbrirQuorinCoreDirecto("msedge.exe https://x/y?directo=1", true));
    EXPECT_FALSE(ModOfertasVencidas::AbrirQuorinCoreDirecto("--app=https://x/y?directo=0", true));
    EXPECT_FALSE(ModOfertasVencidas::AbrirQuorinCoreDirecto("--app=https://x?directo=1", true));
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(QuorinCoreTest, BaseIdQuestionRefusesBadNumbers) {
    // An answer typed by the user and the start of the message it must bring.
    struct Caso {
        QString respuesta, mensaje;
    };
    for (const Caso& c :
         {Caso{"abc", "El Id de base tiene que ser un numero."}, Caso{"0", "El Id de base no es valido."},
          Caso{"-4", "El Id de base no es valido."}}) {
        // Clearing restarts the count, so in each round the first dialog is the question and the
        // second the refusal.
        dialogs->clear();
        dialogs->answerInput(c.respuesta);
        QString id;
        EXPECT_FALSE(ModQuorinCore::PedirIdBase(id));
        ASSERT_EQ(dialogs->calls().size(), 2u);
        EXPECT_TRUE(dialogs->calls()[1].text.startsWith(c.mensaje)) << c.respuesta.toStdString();
    }
    // A failure while saving is caught inside PedirIdBase, which shows the description of the
    // error below its own line and returns false.
    ModQuorinCore::ejecutorSql() = [](const QString&) { throw platform::VbError(-1, "sin conexion"); };
    dialogs->clear();
    dialogs->answerInput("12");
    QString id;
    EXPECT_FALSE(ModQuorinCore::PedirIdBase(id));
    EXPECT_EQ(dialogs->calls().back().text, "No se pudo guardar el Id de base.\nsin conexion");
}

// These functions work on text alone, so neither the stub server nor the fixture is needed.
TEST(QuorinCoreText, AddressPartsAndEncoding) {
    using namespace ModQuorinCore;
    // The option name is found in any mix of case. A quoted address ends at its closing quote and
    // may hold blanks, as the next check shows; an unquoted one ends at the first blank.
    EXPECT_EQ(ExtraerUrlApp("x --APP='https://h:8443/x/y?directo=1#a' --otra"),
              "https://h:8443/x/y?directo=1#a");
    EXPECT_EQ(ExtraerUrlApp("--app=\"https://h/a b\" z"), "https://h/a b");
    EXPECT_EQ(ExtraerUrlApp("--app=https://h/a --z"), "https://h/a");
    EXPECT_EQ(ExtraerUrlApp("--app=   "), "");
    // The base keeps scheme, host and port. The module is the path without its leading slash,
    // query or fragment, and it is empty when the address has no scheme.
    EXPECT_EQ(BaseUrl("scheme://host:8443/x/y?directo=1#a"), "scheme://host:8443");
    EXPECT_EQ(RutaModulo("scheme://host:8443/x/y?directo=1#a"), "x/y");
    EXPECT_EQ(BaseUrl("https://host"), "https://host");
    EXPECT_EQ(RutaModulo("nohost/x"), "");
    // Encoding works on UTF-8 bytes, so ñ gives two escapes and the euro sign three. A blank
    // becomes %20, not +, and the signs - . _ ~ stay as they are.
    EXPECT_EQ(UrlEncode(QStringLiteral("a b&ñ")), "a%20b%26%C3%B1");
    EXPECT_EQ(UrlEncode(QStringLiteral("-._~€")), "-._~%E2%82%AC");
}

TEST_F(QuorinCoreTest, TrailingSlashAndMissingCredentials) {
    bool falta = false;
    QString mensaje;
    server.answers.push_back({200, "t"});
    // The closing slash and blank are removed before the path is added; otherwise the request
    // would go to //api.
    EXPECT_TRUE(ModQuorinCore::AbrirModuloQuorinCore(server.base() + "/ ", "m", "s", "d", "u", "p", "su",
                                                     "sp", "", "", falta, mensaje));
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /api/vb6/auth-ticket "));
    // With no session name given, the field is left out instead of being sent empty.
    EXPECT_FALSE(server.requests[0].body.contains("nombreSesion"));
    // A password made of a blank counts as missing. This function reports the reason through
    // mensaje.
    EXPECT_FALSE(ModQuorinCore::AbrirModuloQuorinCore(server.base(), "m", "s", "d", "u", " ", "su", "sp", "",
                                                      "", falta, mensaje));
    EXPECT_EQ(mensaje, "Falta clave SQL.");
}

} // namespace
