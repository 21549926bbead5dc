/*
 * Drives the send form against a local SMTP peer and checks the three results of a send: what the
 * peer received, what the clerk was told and what the log row says. SetUp stores a user whose
 * account points to the peer, loads it into the form and fills in a sendable message with one
 * attachment. A test then changes one thing and calls cmdSend_Click. Log rows and peer messages
 * are numbered from 1 in the order of the sends. A dialog that waits for the clerk needs its
 * answer queued before the click.
 */
#include "base_fixture.h"
#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "ftp_peer.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "sending/frm_enviar_web.h"
#include "smtp_peer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

using sendingtest::SmtpPeer;

namespace {

// Holds one form ready to send, the peer it talks to and counters for the window calls the form
// makes.
class EnvioCorreo : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        ASSERT_TRUE(smtp.ok());
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
        // Names the peer's certificate as the CA file, for the encrypted connection to the local
        // server.
        platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                         QStringLiteral("ArchivoCA"), smtp.cert);
        // The account is looked up by the current user, so this name has to match the row that
        // usuario() inserts.
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
        usuario(smtp.password);
        // The peer's port differs from run to run, so it is stored as the configured port before
        // the account is loaded.
        ejecuta(
            gDB(),
            QStringLiteral(
                "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'email_puerto', '%1')")
                .arg(smtp.port));
        // This list is static and outlives a form, so a choice made in one test would otherwise be
        // there in the next.
        FrmEnviarWeb::DireccionesElegidas.clear();
        // The form reaches its window through callbacks; counting the calls shows whether it
        // closed or stayed open without a real window.
        f.ventana.cerrar = [this] { ++cierres; };
        f.ventana.enfocaAsunto = [this] { ++enfoquesAsunto; };
        f.TC = QStringLiteral("OPG");
        f.IdComprobante = QStringLiteral("0001000000012");
        f.Cuenta = QStringLiteral("2.1.01.101");
        // Must come after the user row and the port are stored, since it reads them into the form.
        // A later change to the row has no effect until this is called again.
        f.CargaCuentaCorreo();
        f.Para = QStringLiteral("proveedor@x.com");
        f.Asunto = QStringLiteral("ORDEN DE PAGO 12");
        f.Mensaje = QStringLiteral("Adjuntamos la orden de pago.\r\nSaludos");
        // The accent, the space and the ordinal sign are there to test how the file name is
        // encoded in the mail.
        pdf = dir.filePath(QStringLiteral("Retención Nº 1.pdf"));
        sendingtest::writeFile(pdf, "%PDF-1.4 retencion");
        f.Adjunto = pdf;
    }
    void TearDown() override {
        platform::paths::setProgramFolderForTests({});
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    // Replaces the user row so that a test can store another password, enciphered as the program
    // expects it. The two-value arg() fills both places in one pass, so a percent sign in a value
    // is not taken for a placeholder.
    void usuario(const QString& clave) {
        ejecuta(gDB(), QStringLiteral("DELETE FROM TA_USUARIOS WHERE NOMBRE = 'ANA'"));
        ejecuta(gDB(),
                QStringLiteral(
                    "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, eMail_Server, email_usuario, email_Password, "
                    "email_ServerOtro, email_de) VALUES ('ANA', 'PAGOS', 'OTRO', %1, %2, '127.0.0.1', "
                    "'tesoreria@empresa.com.ar')")
                    .arg(lit(smtp.user), lit(gFunciones().Cifra(clave))));
    }
    // Reads chosen columns of one log row, joined with "|". The column list goes into the SQL
    // unquoted, so pass literals. "<sin filas>" shows that no such row was logged.
    QString fila(const QString& columnas, int id) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT %1 FROM v_ma_emailmov WHERE IdEmail = %2").arg(columnas).arg(id),
                gDB().gCnn);
        if (rs.Eof()) return QStringLiteral("<sin filas>");
        QStringList p;
        for (int i = 0; i < rs.fieldCount(); ++i)
            p << rs.Fields(i).toString();
        return p.join(QLatin1Char('|'));
    }

    SmtpPeer smtp;
    QTemporaryDir programa;
    FrmEnviarWeb f;
    QString pdf;
    int cierres = 0, enfoquesAsunto = 0;
};

TEST_F(EnvioCorreo, TheOrderArrivesAndIsLogged) {
    EXPECT_EQ(f.De, QStringLiteral("tesoreria@empresa.com.ar")); // the account's sender fills an empty "De"
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    const QByteArray crudo = smtp.crudo(1);
    EXPECT_TRUE(crudo.contains("Reply-To: tesoreria@empresa.com.ar"));
    // The form holds ORDEN DE PAGO 12; a subject in capitals goes out in sentence case.
    EXPECT_TRUE(crudo.contains("Subject: Orden de pago 12"));
    // Extended parameter form: the UTF-8 bytes are percent-encoded, so the accented o becomes
    // %C3%B3, the space %20 and the ordinal sign %C2%BA.
    EXPECT_TRUE(crudo.contains("filename*=UTF-8''Retenci%C3%B3n%20N%C2%BA%201.pdf"));
    EXPECT_EQ(fila(QStringLiteral("status, Tipo, CuentaEmail, Para, TC"), 1),
              QStringLiteral("OK|E|envios@prueba.local|proveedor@x.com|OPG"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    // Success is told by a timed notice that closes by itself, which is why no answer was queued.
    EXPECT_EQ(dialogos->calls()[0].kind, testsupport::RecordedDialog::Kind::TimedNotice);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Mensaje Enviado correctamente"));
    EXPECT_EQ(cierres, 1);
    // The state stays 0 for a send by hand; an automatic send leaves 1 and leaving the form leaves
    // 2, as later tests check.
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 0);
}

TEST_F(EnvioCorreo, WrongPasswordSaysSoKeepsTheFormAndLogsTheAttempt) {
    usuario(QStringLiteral("mala"));
    // SetUp has already loaded the good password into the form, so the changed row must be read
    // again.
    f.CargaCuentaCorreo();
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(
        dialogos->calls()[0].text.startsWith(QStringLiteral("No se ha podido autenticar en el server SMTP")));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador"));
    // The form stays open after the failure, so that the clerk can try again.
    EXPECT_EQ(cierres, 0);
    EXPECT_TRUE(fila(QStringLiteral("status"), 1)
                    .startsWith(QStringLiteral("ERROR AL ENVIAR: No se ha podido autenticar")));
    EXPECT_TRUE(smtp.correos().isEmpty());
}

TEST_F(EnvioCorreo, AMissingAttachmentStopsTheSend) {
    // The first file exists and the second does not. One missing file stops the whole message
    // instead of letting it go with the rest, and the attempt is logged.
    f.Adjunto = pdf + QStringLiteral(";") + dir.filePath(QStringLiteral("falta.pdf")) + QStringLiteral(";");
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("No se ha podido Adjuntar al correo")));
    EXPECT_TRUE(smtp.correos().isEmpty());
    EXPECT_TRUE(fila(QStringLiteral("status"), 1)
                    .startsWith(QStringLiteral("ERROR AL ENVIAR: No se ha podido Adjuntar")));
}

TEST_F(EnvioCorreo, ChosenAddressesAreTheRecipientsAndGetNoNotice) {
    // This text in "Para" is a marker that refers to DireccionesElegidas, not an address.
    f.Para = QStringLiteral("Seleccion Multiple");
    FrmEnviarWeb::DireccionesElegidas = {QStringLiteral("uno@x.com"), QStringLiteral("dos@x.com")};
    f.ChkAutomatico = true;
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    QStringList para;
    for (const auto& v : smtp.sobre(1)[QStringLiteral("to")].toArray())
        para << v.toString();
    EXPECT_EQ(para, (QStringList{QStringLiteral("uno@x.com"), QStringLiteral("dos@x.com")}));
    EXPECT_TRUE(dialogos->calls().empty());
    // Both recipients share one log row, joined with ";", and the marker itself is not logged.
    EXPECT_EQ(fila(QStringLiteral("Para"), 1), QStringLiteral("uno@x.com;dos@x.com"));
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 1);
}

// A lookup choice is the recipient list only while "Para" still shows it; a typed address wins.
TEST_F(EnvioCorreo, AnAddressTypedAfterTheLookupIsTheOneSentToAndLogged) {
    // One choice and several are both tried because they fill "Para" differently: a single address
    // is shown as it is, several appear as the marker.
    const QStringList elecciones[] = {{QStringLiteral("uno@x.com")},
                                      {QStringLiteral("uno@x.com"), QStringLiteral("dos@x.com")}};
    int n = 0;
    for (const QStringList& elegidas : elecciones) {
        // Captures the current choice by reference, so it is set again on each round.
        f.Consulta = [&](const QString&, const QString&, bool) {
            return std::optional<QStringList>(elegidas);
        };
        f.CmdConsultar_Click();
        EXPECT_EQ(f.Para, elegidas.size() == 1 ? elegidas[0] : QStringLiteral("Seleccion Multiple"));
        f.Para = QStringLiteral("correcto@x.com");
        f.cmdSend_Click();
        // Both rounds use the same peer and log, so n serves as the number of the message and as
        // the id of its row.
        ++n;
        ASSERT_EQ(smtp.correos().size(), n);
        QStringList para;
        for (const auto& v : smtp.sobre(n)[QStringLiteral("to")].toArray())
            para << v.toString();
        EXPECT_EQ(para, QStringList{QStringLiteral("correcto@x.com")}) << elegidas.size();
        EXPECT_EQ(fila(QStringLiteral("Para, status"), n), QStringLiteral("correcto@x.com|OK"));
        // One address sent to: the clerk is told, as for any single send.
        EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Mensaje Enviado correctamente"));
    }
}

// The box gives LF line ends: both parts keep every line.
TEST_F(EnvioCorreo, AMultiLineMessageArrivesWithItsBreaksInBothParts) {
    f.Mensaje = QStringLiteral("Adjuntamos la orden.\nSaludos\n\nTesorería");
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    const QJsonObject sobre = smtp.sobre(1);
    // Carriage returns are removed because mail lines end in CRLF, while the box gave plain line
    // feeds.
    EXPECT_EQ(sobre[QStringLiteral("texto")].toString().remove(QLatin1Char('\r')),
              QStringLiteral("Adjuntamos la orden.\nSaludos\n\nTesorería"));
    const QString html = sobre[QStringLiteral("html")].toString().remove(QLatin1Char('\r'));
    // Each line feed becomes <BR> plus a line feed, so the empty line shows as two in a row. The
    // accent is lost in the HTML part, whereas the plain part above keeps it.
    EXPECT_TRUE(html.contains(QStringLiteral("Adjuntamos la orden.<BR>\nSaludos<BR>\n<BR>\nTesoreria")))
        << html.toStdString();
}

// A send the server refuses keeps the clerk's form and text; a send with no form closes and logs.
TEST_F(EnvioCorreo, ARefusedSendKeepsTheShownFormAndClosesTheUnshownOne) {
    // The two addresses differ in case and spacing so that the notice can be checked for naming
    // each as it was typed.
    f.Para = QStringLiteral("rechazado@x.com; Rechazado@y.com");
    for (const bool mostrado : {true, false}) {
        f.MostrarAntes = mostrado;
        // Queued for the shown form alone; the unshown send must not open a dialog.
        if (mostrado) dialogos->answer(platform::mb::Ok);
        // The counter keeps running over both rounds, so the difference is what one send added.
        const int antes = cierres;
        f.cmdSend_Click();
        EXPECT_EQ(cierres - antes, mostrado ? 0 : 1) << mostrado;
        // The capitals and the plain text are still there: what is converted for sending is not
        // written back to the form.
        EXPECT_EQ(f.Mensaje, QStringLiteral("Adjuntamos la orden de pago.\r\nSaludos"));
        EXPECT_EQ(f.Asunto, QStringLiteral("ORDEN DE PAGO 12"));
    }
    EXPECT_TRUE(smtp.correos().isEmpty());
    ASSERT_EQ(dialogos->calls().size(), 1u); // the failure is shown only on the shown form
    // Every recipient refused is what the clerk must mend, each named; the account is not blamed.
    const QString texto = dialogos->calls()[0].text;
    EXPECT_TRUE(texto.contains(QStringLiteral("rechazó todos los destinatarios"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("rechazado@x.com"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Rechazado@y.com"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("configuracion"), Qt::CaseInsensitive)) << texto.toStdString();
    for (int id : {1, 2})
        EXPECT_TRUE(fila(QStringLiteral("status"), id).startsWith(QStringLiteral("ERROR AL ENVIAR: "))) << id;
}

// The server refusing the message itself (552, as for its size) is told and logged as that, not as
// a lost connection; an empty "Para" is named and logged like any other send that did not go.
TEST_F(EnvioCorreo, ARefusedMessageAndAnEmptyToAreToldAndLoggedAsSuch) {
    // The peer turns the whole message down on this subject, after it has accepted the recipient.
    f.Asunto = QStringLiteral("Rechazar mensaje");
    f.MostrarAntes = true;
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    EXPECT_TRUE(smtp.correos().isEmpty());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    const QString texto = dialogos->calls()[0].text;
    EXPECT_TRUE(texto.contains(QStringLiteral("rechazó el mensaje"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("552 5.3.4 Mensaje demasiado grande"))) << texto.toStdString();
    // This word belongs to the notice of a lost connection, which would hide the server's own
    // reason.
    EXPECT_FALSE(texto.contains(QStringLiteral("cortó"))) << texto.toStdString();
    EXPECT_TRUE(fila(QStringLiteral("status"), 1).contains(QStringLiteral("552 5.3.4"))) << fila(QStringLiteral("status"), 1).toStdString();

    dialogos->clear();
    // A separator and spaces make "Para" non-empty text without a single address in it, so testing
    // the raw text for emptiness would let it through.
    f.Para = QStringLiteral(" ; ");
    f.Asunto = QStringLiteral("ORDEN DE PAGO 12");
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    EXPECT_TRUE(smtp.correos().isEmpty());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Por favor escriba el Email Para, y vuelva a intentar"));
    EXPECT_EQ(fila(QStringLiteral("status"), 2), QStringLiteral("ERROR AL ENVIAR: Por favor escriba el Email Para, y vuelva a intentar"));
}

// A list the server takes only in part is no success: the refused address is named, the clerk is
// never told it went, and the log keeps who got it apart from who did not.
TEST_F(EnvioCorreo, RefusedRecipientsOfAListAreNamedAndNotLoggedAsSent) {
    // The trailing separator must not count as a third recipient. Of the two addresses the peer
    // accepts one, so the envelope holds a single entry.
    f.Para = QStringLiteral("a@x;rechazado@x;");
    f.MostrarAntes = true;
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    EXPECT_EQ(smtp.sobre(1)[QStringLiteral("to")].toArray().size(), 1);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("rechazado@x")));
    EXPECT_FALSE(dialogos->calls()[0].text.contains(QStringLiteral("correctamente")));
    // A partly accepted list makes two log rows: the first with who received it and OK, the second
    // with who was refused and the error.
    EXPECT_EQ(fila(QStringLiteral("Para, status"), 1), QStringLiteral("a@x|OK"));
    EXPECT_TRUE(fila(QStringLiteral("Para, status"), 2).startsWith(QStringLiteral("rechazado@x|ERROR AL ENVIAR: ")));
    // The form stays open even though one copy went out.
    EXPECT_EQ(cierres, 0);
}

// An address that cannot be one stops the whole send before anything goes out, named; nothing is
// logged as sent and the shown form keeps what was typed.
TEST_F(EnvioCorreo, AMalformedAddressInAListFailsTheSendNamingIt) {
    // The space inside the second address makes it invalid, while the first one is good. The
    // notice must name the bad one alone, so that the clerk knows which to mend.
    f.Para = QStringLiteral("pagos@ferreterianorte.example;juan perez@x.com");
    f.MostrarAntes = true;
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    EXPECT_TRUE(smtp.correos().isEmpty());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("juan perez@x.com")));
    EXPECT_FALSE(dialogos->calls()[0].text.contains(QStringLiteral("pagos@ferreterianorte.example")));
    EXPECT_TRUE(fila(QStringLiteral("status"), 1).startsWith(QStringLiteral("ERROR AL ENVIAR: ")));
    // The failed send leaves one row, with no separate one for the good address.
    EXPECT_EQ(fila(QStringLiteral("status"), 2), QStringLiteral("<sin filas>"));
    EXPECT_EQ(cierres, 0);
    EXPECT_EQ(f.Para, QStringLiteral("pagos@ferreterianorte.example;juan perez@x.com"));
}

// What the clerk types is text: "<b>&" reaches the HTML part as those characters, the plain part as
// typed; a whole page in the message passes as markup.
TEST_F(EnvioCorreo, TypedMarkupReachesTheHtmlPartAsText) {
    f.Mensaje = QStringLiteral("Total <b>& IVA");
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 1);
    QJsonObject sobre = smtp.sobre(1);
    // Trimmed because the message body may end in a line break of its own.
    EXPECT_EQ(sobre[QStringLiteral("texto")].toString().trimmed(), QStringLiteral("Total <b>& IVA"));
    const QString html = sobre[QStringLiteral("html")].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("Total &lt;b&gt;&amp; IVA"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>"))) << html.toStdString();

    // A message that is already an HTML page skips the escaping, so its <b> arrives as a tag.
    f.Mensaje = QStringLiteral("<html><body><b>Total</b></body></html>");
    f.cmdSend_Click();
    ASSERT_EQ(smtp.correos().size(), 2);
    EXPECT_TRUE(smtp.sobre(2)[QStringLiteral("html")].toString().contains(QStringLiteral("<b>Total</b>")));
}

TEST_F(EnvioCorreo, BlankSubjectAndExit) {
    // Spaces alone count as no subject. This check comes before the send proper, so unlike an
    // empty "Para" it leaves no log row; the focus moves to the subject box instead.
    f.Asunto = QStringLiteral("   ");
    dialogos->answer(platform::mb::Ok);
    f.cmdSend_Click();
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Debe informar el asunto del mensaje"));
    EXPECT_EQ(enfoquesAsunto, 1);
    EXPECT_TRUE(smtp.correos().isEmpty());
    EXPECT_EQ(fila(QStringLiteral("status"), 1), QStringLiteral("<sin filas>"));
    // Leaving without sending sets state 2 and pSalir and closes the window once, the failed
    // attempt before it having left it open.
    f.cmdExit_Click();
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 2);
    EXPECT_TRUE(f.pSalir);
    EXPECT_EQ(cierres, 1);
}

TEST_F(EnvioCorreo, NoAccountUsesTheBuiltInOneAndItsPort) {
    // With no user row the form has to fall back on the built-in account in pagos.ini.
    ejecuta(gDB(), QStringLiteral("DELETE FROM TA_USUARIOS"));
    const QString ini = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    // Reading it once writes the section to pagos.ini; the lines below then point that copy to the
    // peer.
    ModCorreo::LeeCuentaPredeterminada();
    platform::PutIni(ini, QStringLiteral("CorreoPredeterminado"), QStringLiteral("Direccion"), smtp.user);
    platform::PutIni(ini, QStringLiteral("CorreoPredeterminado"), QStringLiteral("Servidor"),
                     QStringLiteral("127.0.0.1"));
    platform::PutIni(ini, QStringLiteral("CorreoPredeterminado"), QStringLiteral("Puerto"),
                     QString::number(smtp.port));
    // Stored through Cifra, because the password in pagos.ini is kept enciphered.
    platform::PutIni(ini, QStringLiteral("CorreoPredeterminado"), QStringLiteral("Password"),
                     gFunciones().Cifra(smtp.password));
    // The configured port is made useless on purpose: the mail arrives only if the built-in
    // account's own Puerto is used.
    ejecuta(gDB(), QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '1' WHERE CLAVE = 'email_puerto'"));
    f.De = QStringLiteral("caja@empresa.com.ar");
    f.CargaCuentaCorreo();
    f.cmdSend_Click();
    // On failure the text of the first dialog is printed, since it holds the reason the send did
    // not go.
    ASSERT_EQ(smtp.correos().size(), 1)
        << (dialogos->calls().empty() ? std::string() : dialogos->calls()[0].text.toStdString());
}

TEST(HtmlCorreo, PlainVowelsInAPage) {
    // Accented vowels lose their accent and a CRLF becomes <BR> plus a line feed, inside a minimal
    // page.
    EXPECT_EQ(FrmEnviarWeb::HtmlCorreo(QStringLiteral("Atención\r\nÚltimo")),
              QStringLiteral("<HTML><BODY>Atencion<BR>\nUltimo</BODY></HTML>"));
    // Capitals keep their case inside a word written in capitals.
    EXPECT_EQ(FrmEnviarWeb::HtmlCorreo(QStringLiteral("SR. MARTÍNEZ")),
              QStringLiteral("<HTML><BODY>SR. MARTINEZ</BODY></HTML>"));
}

} // namespace
