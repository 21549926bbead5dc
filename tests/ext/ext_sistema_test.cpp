/*
 * Checks the pieces that touch the system: opening files and addresses, the machine's identity,
 * INI files and the file dialog. Nothing is really opened, because a recording launcher and
 * scripted dialogs stand in and keep what they were asked. INI files are real: names without a
 * folder go to the data folder, and most may fall back to a copy in the program folder until one
 * is written.
 */
#include "ext/ext_dialogo.h"
#include "ext/ext_ini.h"
#include "ext/ext_sistema.h"
#include "platform/ini.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts a recording launcher in place for the length of a test and gives back the one before it at
// the end, also when an ASSERT leaves the test early.
class ScopedLauncher {
public:
    ScopedLauncher() : m_fake(std::make_shared<platform::RecordingLauncher>()) {
        m_previous = platform::Launcher::install(m_fake);
    }
    ~ScopedLauncher() { platform::Launcher::install(m_previous); }
    platform::RecordingLauncher& operator*() { return *m_fake; }

private:
    std::shared_ptr<platform::RecordingLauncher> m_fake;
    std::shared_ptr<platform::Launcher> m_previous;
};

TEST(ExtSistema, ShellOpenHandsFilesAndUrlsToTheLauncher) {
    ScopedLauncher launcher;
    // The quotes around the path are taken off before the launcher gets it, and the blank inside
    // it stays. Here 33 means started and 2 means not.
    EXPECT_EQ(gSistema().AbrirConShell(0, "", "\"/tmp/mis docs/a.pdf\"", "", "", 6), 33);
    EXPECT_EQ(gSistema().AbrirConShell(0, "", "https://example.invalid/x?a=1", "", "", 1), 33);
    // An empty target fails before it reaches the launcher, so only two requests are recorded.
    EXPECT_EQ(gSistema().AbrirConShell(0, "", "", "", "", 1), 2);
    ASSERT_EQ((*launcher).requests.size(), 2u);
    EXPECT_EQ((*launcher).requests[0].kind, platform::LaunchRequest::Kind::File);
    EXPECT_EQ((*launcher).requests[0].target, QStringLiteral("/tmp/mis docs/a.pdf"));
    EXPECT_EQ((*launcher).requests[1].kind, platform::LaunchRequest::Kind::Url);

    (*launcher).result.started = false;
    // The same 2 comes back when the launcher was asked but could not start.
    EXPECT_EQ(gSistema().AbrirConShell(0, "", "/tmp/a.pdf", "", "", 1), 2);
}

TEST(ExtSistema, IdentityAndTemporaryFolder) {
    EXPECT_FALSE(gSistema().NombreEquipo().isEmpty());
    EXPECT_FALSE(gSistema().NombreEquipo().contains(u'|'));
    EXPECT_EQ(gSistema().SegundaIdentidad(), gSistema().NombreUsuario());
    EXPECT_FALSE(gSistema().CarpetaTemporal().isEmpty());
    // Without a handler the message goes nowhere.
    EXPECT_EQ(gSistema().EnviarMensajeVentana(nullptr, ExtSistema::MensajeAnchoLista, 300, 0), 0);
}

TEST(ExtIni, MissingKeysGiveTheDefaultAndWrittenKeysReadBack) {
    const QString nombre = QStringLiteral("Prueba_Ext.INI");
    // A file left by an earlier run would answer in place of the default.
    QFile::remove(platform::paths::dataFile(nombre));
    EXPECT_EQ(gIni().LeerClave(nombre, "Sec", "Clave", "def"), QStringLiteral("def"));
    EXPECT_EQ(gIni().LeerClave(nombre, "Sec", "Clave", ""), QString());
    ASSERT_TRUE(gIni().GrabarClave(nombre, "Sec", "Clave", "PC1|ANA"));
    // Section and key are found whatever their case.
    EXPECT_EQ(gIni().LeerClave(nombre, "SEC", "clave", "def"), QStringLiteral("PC1|ANA"));
    // The bare name is found whatever its case.
    EXPECT_EQ(gIni().LeerClave("prueba_ext.ini", "Sec", "Clave", "def"), QStringLiteral("PC1|ANA"));
    EXPECT_EQ(gIni().LeerClave(nombre, "Sec", "Otra", "def"), QStringLiteral("def"));
}

TEST(ExtIni, ACopyShippedInTheProgramFolderIsReadUntilOneIsWritten) {
    QTemporaryDir programa;
    // The folder is set for the whole process, so it is put back at the end, before the temporary
    // folder goes.
    platform::paths::setProgramFolderForTests(programa.path());
    const QString nombre = QStringLiteral("Vk712ds_prueba.INI");
    QFile::remove(platform::paths::dataFile(nombre));
    ASSERT_TRUE(platform::PutIni(programa.filePath(nombre), "Estilos", "Color", "Azul"));
    EXPECT_EQ(gIni().LeerClave(nombre, "Estilos", "Color", "def"), QStringLiteral("Azul"));
    // Writing never touches the program folder.
    ASSERT_TRUE(gIni().GrabarClave(nombre, "Estilos", "Color", "Rojo"));
    EXPECT_EQ(platform::GetIni(programa.filePath(nombre), "Estilos", "Color"), QStringLiteral("Azul"));
    // Once the data folder has a copy, it wins over the one beside the program, which still says
    // Azul.
    EXPECT_EQ(gIni().LeerClave(nombre, "Estilos", "Color", "def"), QStringLiteral("Rojo"));
    // The program's own pagos.ini is the data folder's alone: one beside the program is not it.
    QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
    ASSERT_TRUE(platform::PutIni(programa.filePath(QStringLiteral("pagos.ini")), "Scripts", "ClaveAdministrador", "AJENA"));
    // The capitals show that the exception for pagos.ini does not hang on the case of the name.
    EXPECT_EQ(gIni().LeerClave(QStringLiteral("PAGOS.INI"), "Scripts", "ClaveAdministrador", "def"), QStringLiteral("def"));
    platform::paths::setProgramFolderForTests(QString());
}

TEST(ExtDialogo, FilterAndCancel) {
    // The filter comes as pairs of label and patterns split by bars; semicolons between patterns
    // become blanks, and *.* becomes *, which also takes names without a point.
    EXPECT_EQ(ExtDialogo::FiltroQt("Bases de datos|*.mdb;*.db|Todos|*.*"),
              QStringLiteral("Bases de datos (*.mdb *.db);;Todos (*)"));
    testsupport::ScopedDialogs dialogs;
    ExtDialogo d;
    d.Titulo = "Elegir base";
    d.Filtro = "Bases|*.db";
    dialogs->answerFile("/tmp/a.db");
    EXPECT_TRUE(d.MostrarAbrir());
    EXPECT_EQ(d.NombreArchivo(), QStringLiteral("/tmp/a.db"));
    EXPECT_FALSE(d.Cancelado());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("Elegir base"));
    // An empty answer is a cancelled dialog. It must also clear the name chosen before, or a
    // caller could go on with the old file.
    dialogs->answerFile(QString());
    EXPECT_FALSE(d.MostrarAbrir());
    EXPECT_TRUE(d.Cancelado());
    EXPECT_EQ(d.NombreArchivo(), QString());
}

} // namespace
