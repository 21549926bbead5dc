#include "base_fixture.h"
#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "ftp_peer.h"
#include "platform/ini.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "sending/ui/frm_enviar.h"
#include "smtp_peer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class VentanaEnviar : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        ASSERT_TRUE(smtp.ok());
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
        platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                         QStringLiteral("ArchivoCA"), smtp.cert);
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
        ejecuta(gDB(),
                QStringLiteral(
                    "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, eMail_Server, email_usuario, email_Password, "
                    "email_ServerOtro, email_de) VALUES ('ANA', 'PAGOS', 'OTRO', %1, %2, '127.0.0.1', "
                    "'tesoreria@empresa.com.ar')")
                    .arg(lit(smtp.user), lit(gFunciones().Cifra(smtp.password))));
        ejecuta(gDB(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                                      "'email_puerto', '%1')")
                           .arg(smtp.port));
    }
    void TearDown() override {
        platform::paths::setProgramFolderForTests({});
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    sendingtest::SmtpPeer smtp;
    QTemporaryDir programa;
};

TEST_F(VentanaEnviar, KeysByLayoutAndAScreenshot) {
    FrmEnviar f;
    f.estado.Para = QStringLiteral("proveedor@x.com");
    f.estado.MostrarAntes = true;
    f.Cargar();
    f.show();
    EXPECT_EQ(f.txtfields[0]->text(), QStringLiteral("tesoreria@empresa.com.ar"));
    f.txtMensaje->setPlainText(QStringLiteral("Adjuntamos la orden de pago."));
    const QImage foto = f.grab().toImage();
    EXPECT_FALSE(foto.isNull());
    // PAGOS_CAPTURAS keeps the picture for a look by eye.
    const QString carpeta = qEnvironmentVariable("PAGOS_CAPTURAS", dir.path());
    EXPECT_TRUE(foto.save(QDir(carpeta).filePath(QStringLiteral("FrmEnviar.png"))));

    dialogos->answer(platform::mb::Ok);
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Debe informar el asunto del mensaje"));
    EXPECT_TRUE(smtp.correos().isEmpty());

    f.txtfields[2]->setText(QStringLiteral("Orden de pago"));
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(smtp.correos().size(), 1);
    EXPECT_FALSE(f.isVisible()); // a send closes the form
    EXPECT_TRUE(f.estado.pSalir);
}

TEST_F(VentanaEnviar, EscapeClosesAndToolbarSends) {
    FrmEnviar f;
    f.Cargar();
    f.show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 2);

    FrmEnviar g;
    g.estado.Para = QStringLiteral("a@x.com");
    g.estado.Asunto = QStringLiteral("hola");
    g.Cargar();
    g.show();
    g.ChkAutomatico->setChecked(true);
    g.UtilBrix1_click(QStringLiteral("enviar"));
    EXPECT_EQ(smtp.correos().size(), 1);
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 1);
}

TEST_F(VentanaEnviar, WhatsappLayoutKeys) {
    auto lanzador = std::make_shared<platform::RecordingLauncher>();
    auto previo = platform::Launcher::install(lanzador);
    FrmEnviar f;
    f.estado.Asunto = QStringLiteral("Orden 12");
    f.Cargar();
    f.show();
    f.UtilBrix1_click(QStringLiteral("Whatsapp"));
    EXPECT_TRUE(f.EnWhatsapp());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de Whatsapp"));
    EXPECT_EQ(f.txtMensajeWhatsapp->toPlainText(), QStringLiteral("\nOrden 12\n"));
    QTest::keyClick(&f, Qt::Key_Escape); // nothing in this layout
    EXPECT_TRUE(f.isVisible());
    f.txtParaWhatsapp->setText(QStringLiteral("11 5555 6666"));
    QTest::keyClick(&f, Qt::Key_F2);
    ASSERT_EQ(lanzador->requests.size(), 1u);
    EXPECT_TRUE(lanzador->requests[0].target.contains(QStringLiteral("phone=5491155556666")));
    // Viewing with no picture does nothing; a cancelled search changes nothing.
    QString vista;
    FrmEnviar::MuestraImagen = [&](const QString& r) { vista = r; };
    f.cmdAbrirImg_Click();
    EXPECT_TRUE(vista.isEmpty());
    dialogos->answerFile(QString());
    f.CmdBuscar_Click();
    f.estado.RutaImagen = QStringLiteral("/tmp/x.bmp");
    f.cmdAbrirImg_Click();
    EXPECT_EQ(vista, QStringLiteral("/tmp/x.bmp"));
    FrmEnviar::MuestraImagen = {};
    f.UtilBrix1_click(QStringLiteral("EMAIL"));
    EXPECT_FALSE(f.EnWhatsapp());
    EXPECT_TRUE(f.txtfields[1]->isVisible());
    platform::Launcher::install(previo);
}

TEST_F(VentanaEnviar, SpecialSendShowsTheHtmlFile) {
    EXPECT_EQ(FrmEnviar::EnviarMail_Especial(QStringLiteral("C1"), QString()), nullptr);
    const QString html = dir.filePath(QStringLiteral("saldo.html"));
    sendingtest::writeFile(html, "<html>\r\n<body>Saldo</body>\r\n</html>");
    QPointer<FrmEnviar> f = FrmEnviar::EnviarMail_Especial(QStringLiteral("C1"), html);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->txtMensaje->toPlainText(), QStringLiteral("<html><body>Saldo</body></html>"));
    EXPECT_EQ(f->txtAttach->text(), html + QLatin1Char(';'));
    EXPECT_EQ(f->txtfields[0]->text(), smtp.user);
    EXPECT_TRUE(QFile::exists(FrmEnviarWeb::GetWindowsTempFolder() + QStringLiteral("Style_CtrlDIFF.css")));
    f->close();
}

TEST_F(VentanaEnviar, BrowseAppendsChosenFiles) {
    FrmEnviar f;
    f.Cargar();
    dialogos->answerFile(QStringLiteral("/tmp/uno.pdf"));
    f.cmdBrowse_Click();
    dialogos->answerFile(QStringLiteral("/tmp/docs") + QChar(0) + QStringLiteral("a.pdf") + QChar(0) +
                         QStringLiteral("b.pdf"));
    f.cmdBrowse_Click();
    EXPECT_EQ(f.txtAttach->text(), QStringLiteral("/tmp/uno.pdf;/tmp/docs/a.pdf;/tmp/docs/b.pdf"));
    dialogos->answerFile(QString());
    dialogos->answer(platform::mb::Ok);
    f.cmdBrowse_Click();
    EXPECT_EQ(dialogos->calls().back().title, QStringLiteral("Error"));
    EXPECT_EQ(f.txtAttach->text(), QStringLiteral("/tmp/uno.pdf;/tmp/docs/a.pdf;/tmp/docs/b.pdf"));
}

} // namespace
