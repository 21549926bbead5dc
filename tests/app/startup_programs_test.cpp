/*
 * Runs menu commands through ModGlobal::MenuExes and checks what gets launched and what the user
 * is told. The fixture installs its own launcher and dialogs, points the program folder at a
 * temporary one and fills the session globals; a test then passes a command and reads
 * lanzador->requests for the launch and dialogos for the messages. MenuExes takes its arguments by
 * reference: proceso is left at 0 when nothing was started, and the command and the extra
 * parameter can come back changed.
 */
#include "core/login_context.h"
#include "app/startup.h"
#include "core/suite_programs.h"

#include "db/dbdll.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProgramasSuite : public ::testing::Test {
protected:
    void SetUp() override {
        previo = platform::Launcher::install(lanzador);
        platform::paths::setProgramFolderForTests(carpeta.path());
        // The file has no ".exe" and is in mixed case, so the test can show that
        // "ctactecompras.exe" still finds it. The execute bit is added because a file newly
        // created by QFile does not have it on Unix.
        QFile f(carpeta.filePath(QStringLiteral("CtaCteCompras")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        gDB().gServidor = QStringLiteral("SRV01\\QUORINBRIX");
        gDB().gDBName = QStringLiteral("Contab");
        ModGlobal::gUsuarioSistema = QStringLiteral("ana");
        ModGlobal::gPasswordSistema = QStringLiteral("secreta");
        ModGlobal::gCaja = QStringLiteral("2");
        // This setting outlives the fixture and some tests overwrite it, so TearDown puts the
        // saved value back.
        edgeAntes = ModGlobal::ajustesInicio().comandoEdge;
    }
    void TearDown() override {
        platform::Launcher::install(previo);
        platform::paths::setProgramFolderForTests(QString());
        gDB().gServidor.clear();
        gDB().gDBName.clear();
        ModGlobal::ajustesInicio().comandoEdge = edgeAntes;
        // An answer still queued here means that an expected question was never asked.
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    QTemporaryDir carpeta;
    std::shared_ptr<platform::RecordingLauncher> lanzador = std::make_shared<platform::RecordingLauncher>();
    std::shared_ptr<platform::Launcher> previo;
    testsupport::ScopedDialogs dialogos;
    QString edgeAntes;
};

TEST_F(ProgramasSuite, ShellProgramGetsTheSessionWithThePasswordInTheEnvironment) {
    QString comando = QStringLiteral("SHELL:ctactecompras.exe");
    // Comes back as "000123", and the shortened text is also what goes into the session string.
    QString adicional = QStringLiteral("PROV 000123");
    long proceso = 0;
    ModGlobal::MenuExes(comando, adicional, proceso);
    EXPECT_NE(proceso, 0);
    EXPECT_EQ(adicional, QStringLiteral("000123"));
    ASSERT_EQ(lanzador->requests.size(), 1u);
    const auto& r = lanzador->requests[0];
    EXPECT_EQ(r.target, carpeta.filePath(QStringLiteral("CtaCteCompras")));
    ASSERT_EQ(r.arguments.size(), 1);
    EXPECT_EQ(r.arguments[0],
              QStringLiteral("; @server=SRV01\\QUORINBRIX; @dbname=Contab; @usuario=ana; "
                             "@ParametroAdicional=000123; pagos@ ; @UsuarioLogeado = ana; @Caja=2;"));
    // Command-line arguments can often be seen by other processes, so the password travels in the
    // environment instead. That is why reading the argument back below yields no password.
    EXPECT_FALSE(r.arguments[0].contains(QStringLiteral("secreta")));
    EXPECT_EQ(r.environment, QStringList{QStringLiteral("PAGOS_CLAVE_SESION=secreta")});
    EXPECT_TRUE(dialogos->calls().empty());

    // What the started program reads back.
    const auto p = ModGlobal::LeeParametrosSesion(r.arguments[0]);
    EXPECT_EQ(p.usuario, QStringLiteral("ana"));
    EXPECT_EQ(p.usuarioLogeado, QStringLiteral("ana"));
    EXPECT_EQ(p.parametroAdicional, QStringLiteral("000123"));
    EXPECT_EQ(p.caja, QStringLiteral("2"));
    EXPECT_FALSE(p.password.has_value());
}

TEST_F(ProgramasSuite, EdgeCommandsStartEdgeWithTheirArguments) {
    ModGlobal::ajustesInicio().comandoEdge = QStringLiteral("true"); // any program on the PATH
    // Neither the lower-case prefix nor the blank after it matters. "msedge" gives way to
    // comandoEdge, and the rest becomes the argument.
    QString comando = QStringLiteral("shell: msedge --app=https://example.test/modulo");
    QString adicional;
    long proceso = 0;
    ModGlobal::MenuExes(comando, adicional, proceso);
    EXPECT_EQ(proceso, 1);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(lanzador->requests[0].target, QStringLiteral("true"));
    EXPECT_EQ(lanzador->requests[0].arguments,
              QStringList{QStringLiteral("--app=https://example.test/modulo")});
}

TEST_F(ProgramasSuite, EdgeMissingNamesTheCommandOnly) {
    ModGlobal::ajustesInicio().comandoEdge = QStringLiteral("no-hay-tal-navegador");
    // RutaEdge can find an installed Edge even when the configured command does not exist, and the
    // message would then not appear.
    if (!ModGlobal::RutaEdge().isEmpty()) GTEST_SKIP() << "Edge is installed here";
    QString comando = QStringLiteral("msedge");
    QString adicional;
    long proceso = 0;
    ModGlobal::MenuExes(comando, adicional, proceso);
    EXPECT_EQ(proceso, 0);
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0], QStringLiteral("No se pudo abrir Microsoft Edge.\r\nmsedge"));
}

TEST_F(ProgramasSuite, LocalWebServiceOpensOnTheDatabaseServer) {
    QString comando = QStringLiteral("SHELL:http://localhost:5055/ctacte?x=1");
    QString adicional;
    long proceso = 0;
    ModGlobal::MenuExes(comando, adicional, proceso);
    EXPECT_EQ(proceso, 1);
    // The host is taken from gServidor without its instance, so "SRV01\QUORINBRIX" gives "SRV01".
    // Port, path and query are kept, and comando itself is rewritten.
    EXPECT_EQ(comando, QStringLiteral("http://SRV01:5055/ctacte?x=1"));
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(lanzador->requests[0].kind, platform::LaunchRequest::Kind::Url);
    EXPECT_EQ(lanzador->requests[0].target, QStringLiteral("http://SRV01:5055/ctacte?x=1"));
}

TEST_F(ProgramasSuite, MissingProgramGoesToTheErrorTreatmentThenNotImplemented) {
    lanzador->result.started = false;
    // Queued before the call, since the failed start asks Abort, Retry or Ignore while MenuExes is
    // running. Ignore lets it go on to the second message.
    dialogos->answer(platform::mb::Ignore);
    QString comando = QStringLiteral("SHELL:NoExiste");
    QString adicional;
    long proceso = 0;
    ModGlobal::MenuExes(comando, adicional, proceso);
    EXPECT_EQ(proceso, 0);
    const auto textos = dialogos->texts();
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(dialogos->calls()[0].buttons(), platform::mb::AbortRetryIgnore);
    EXPECT_EQ(textos[1], QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
}

TEST_F(ProgramasSuite, BlankUrlOpensNothing) {
    ModGlobal::AbrirURL(QStringLiteral("   "));
    EXPECT_TRUE(lanzador->requests.empty());
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0], QStringLiteral("URL vacia"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Exclamation);
}

} // namespace
