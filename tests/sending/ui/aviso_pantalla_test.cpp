// The sent notice on a real screen with a window manager: the send form closes right after the
// mail went, and the notice must still be read, over the window the clerk is left with.
#include "base_fixture.h"
#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "herramientas.h"
#include "pantalla_wm.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/ui/widget_dialogs.h"
#include "sending/ui/frm_enviar.h"
#include "smtp_peer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Points the program's global settings at a private mail server: the ini file, the user's row and
// the port row all carry values the peer reported or owns.
class AvisoEnPantalla : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A fatal failure here makes the framework skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(smtp.ok());
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
        platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                         QStringLiteral("ArchivoCA"), smtp.cert);
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
        // The row's name must match gUsuarioSistema set above. The password is stored as Cifra
        // returns it, not as plain text.
        ejecuta(gDB(),
                QStringLiteral(
                    "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, eMail_Server, email_usuario, email_Password, "
                    "email_ServerOtro, email_de) VALUES ('ANA', 'PAGOS', 'OTRO', %1, %2, '127.0.0.1', "
                    "'tesoreria@empresa.com.ar')")
                    .arg(lit(smtp.user), lit(gFunciones().Cifra(smtp.password))));
        // The port is known only once the peer has printed it, so this row is written anew for
        // each test.
        ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                      "'email_puerto', '%1')")
                           .arg(smtp.port));
    }
    void TearDown() override {
        // These globals outlive the fixture; left set, they would point later tests at a removed
        // folder.
        platform::paths::setProgramFolderForTests({});
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    sendingtest::SmtpPeer smtp;
    QTemporaryDir programa;
};

// The window manager's stacking order, bottom first.
QList<WId> apilamiento() {
    QProcess p;
    p.start(testsupport::herramienta(QStringLiteral("xprop")),
            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(10000);
    QList<WId> ids;
    // The ids are printed in hexadecimal, so matching the 0x numbers is enough and the rest of the
    // line is ignored. If xprop gives nothing, the list is empty.
    static const QRegularExpression hexa(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& m : hexa.globalMatch(QString::fromLatin1(p.readAllStandardOutput())))
        ids << static_cast<WId>(m.captured().toULongLong(nullptr, 16));
    return ids;
}

TEST_F(AvisoEnPantalla, TheSentNoticeOutlivesTheFormAndStandsAboveThePaymentWindow) {
    if (!testsupport::enPantallaX(1366, 768)) return;
    // The scripted service would only record the notice; real windows are needed for its position
    // to mean something.
    auto previo = platform::DialogService::install(platform::makeWidgetDialogService());
    QWidget pago;
    pago.setWindowTitle(QStringLiteral("Ordenes de Pago"));
    pago.resize(1000, 650);
    pago.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pago));
    platform::DialogService::setParentWindow(&pago);
    {
        // As a voucher's send does: a form of its own, gone once the mail went.
        auto f = std::make_unique<FrmEnviar>();
        f->estado.Para = QStringLiteral("proveedor@x.com");
        f->estado.Asunto = QStringLiteral("Orden de pago");
        f->estado.MostrarAntes = true;
        f->Cargar();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        f->cmdSend_Click();
        EXPECT_FALSE(f->isVisible());
    }
    ASSERT_EQ(smtp.correos().size(), 1);
    // Events run for a second after the form is destroyed, so a notice tied to the form would be
    // gone by the time it is looked for.
    QTest::qWait(1000);
    QMessageBox* aviso = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w);
            m && m->isVisible() && m->text() == QStringLiteral("Mensaje Enviado correctamente"))
            aviso = m;
    ASSERT_NE(aviso, nullptr) << "the notice is gone with the form";
    EXPECT_TRUE(aviso->frameGeometry().intersects(pago.frameGeometry())) << "over the payment window";
    const QList<WId> orden = apilamiento();
    const qsizetype dondeAviso = orden.indexOf(aviso->winId()), dondePago = orden.indexOf(pago.winId());
    // indexOf gives -1 for a window not listed. Checking the payment window first keeps two
    // missing windows from being compared as if they had an order.
    ASSERT_GE(dondePago, 0);
    EXPECT_GT(dondeAviso, dondePago) << "the notice stands under the payment window";
    // pago lives on this function's stack, so the pointer to it is cleared before the function
    // ends.
    platform::DialogService::setParentWindow(nullptr);
    platform::DialogService::install(previo);
}

} // namespace
