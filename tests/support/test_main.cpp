// Shared test main: an offscreen QApplication, the scripted dialogs as default, folders of its own.
#include "carpetas_propias.h"
#include "platform/errors.h"
#include "platform/regional.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A test that runs itself again under an X server with a window manager asks for xcb there.
    const QByteArray plataforma = qgetenv("PAGOS_TEST_QPA");
    qputenv("QT_QPA_PLATFORM", plataforma.isEmpty() ? QByteArray("offscreen") : plataforma);
    // Removed after the application, which may still write there while it ends.
    const QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/pagos-prueba-XXXXXX"));
    if (!testsupport::carpetasPropias(raiz)) return 1;
    QApplication app(argc, argv);
    platform::RegionalSettings::resetToDefault();
    // No test may reach a real window or end the process.
    platform::DialogService::install(std::make_shared<testsupport::ScriptedDialogs>());
    platform::ExitHook::setHandler([](int code) { throw platform::ProgramExitRequested{code}; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
