/*
 * Clicks the WhatsApp send of FrmEnviarWeb and checks what comes out of it: the address handed to
 * the launcher, the dialogs shown, the row left in v_ma_emailmov and the pSalir flag. A recording
 * launcher takes the browser's place, except where a script on PATH plays the desktop's opener for
 * the real one. Where a dialog needs an answer, it is queued before the click that raises it. The
 * last test sends nothing: it has the form compose its text from a message, a subject and files
 * uploaded to a local FTP peer.
 */
#include "base_fixture.h"
#include "core/login_context.h"
#include "ftp_peer.h"
#include "platform/launcher.h"
#include "sending/frm_enviar_web.h"
#include "scoped_env.h"

#include <QDir>

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;

namespace {

class WhatsappEnvio : public sendingtest::ConBase {
protected:
    // The base goes up first and comes down last, so the launcher and the user name are undone
    // while what the base prepared is still there.
    void SetUp() override {
        ConBase::SetUp();
        lanzador = std::make_shared<platform::RecordingLauncher>();
        // The launcher is shared by the whole process. The one replaced is kept, and TearDown must
        // put it back or later tests would go on talking to this recorder.
        previo = platform::Launcher::install(lanzador);
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
    }
    void TearDown() override {
        platform::Launcher::install(previo);
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    std::shared_ptr<platform::RecordingLauncher> lanzador;
    std::shared_ptr<platform::Launcher> previo;
    // Built with the fixture, before SetUp installs the recorder, so the form has to look the
    // launcher up when it sends and not when it is constructed.
    FrmEnviarWeb f;
};

TEST_F(WhatsappEnvio, OpensWhatsappWebAndLogsTheRow) {
    // Blanks and the hyphen are dropped and the leading plus stays, giving +5491112345678.
    f.ParaWhatsapp = QStringLiteral("+54 9 11 1234-5678");
    // Left unescaped in the address, the & would end the text after "Pago " and the # would start
    // a fragment. The CR LF must arrive as a single LF.
    f.MensajeWhatsapp = QStringLiteral("Pago & cobro #1? ñ\r\nSegunda");
    f.cmdEnviarWhatsapp_Click();
    ASSERT_EQ(lanzador->requests.size(), 1u);
    const QUrl url(lanzador->requests[0].target);
    EXPECT_EQ(url.host(), QStringLiteral("web.whatsapp.com"));
    const QUrlQuery q(url.query());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded), QStringLiteral("+5491112345678"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              QStringLiteral("Pago & cobro #1? ñ\nSegunda"));
    EXPECT_TRUE(f.pSalir);
    db::Recordset rs;
    // Fields are read by position in this SELECT: 1 is Asunto and 2 is CuentaEmail. Reordering the
    // columns breaks the checks below.
    rs.Open(QStringLiteral("SELECT Para, Asunto, CuentaEmail, status FROM v_ma_emailmov"), gDB().gCnn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(1).toString(), QStringLiteral("Enviado Via Whatsapp"));
    EXPECT_EQ(rs.Fields(2).toString(), QStringLiteral("Whatsapp"));
}

TEST_F(WhatsappEnvio, MissingNumberOrTextOrBrowser) {
    // Each stage leaves one thing wrong, in the order the form checks them: number, text, browser.
    // Two blanks count as no number.
    f.ParaWhatsapp = QStringLiteral("  ");
    f.MensajeWhatsapp = QStringLiteral("hola");
    dialogos->answer(platform::mb::Ok);
    f.cmdEnviarWhatsapp_Click();
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Debe informar el número de contacto"));
    f.ParaWhatsapp = QStringLiteral("1112345678");
    f.MensajeWhatsapp = QStringLiteral("  ");
    dialogos->answer(platform::mb::Ok);
    f.cmdEnviarWhatsapp_Click();
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Debe informar el mensaje a enviar"));
    f.MensajeWhatsapp = QStringLiteral("hola");
    // The recorder now reports that nothing started. Unlike a refused input, this attempt is
    // logged, with the dialog's text after the error prefix.
    lanzador->result.started = false;
    dialogos->answer(platform::mb::Ok);
    f.cmdEnviarWhatsapp_Click();
    EXPECT_EQ(dialogos->calls().back().text,
              QStringLiteral("No se pudo abrir WhatsApp Web: el mensaje no se envió"));
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT status FROM v_ma_emailmov"), gDB().gCnn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).toString(),
              QStringLiteral("ERROR AL ENVIAR: No se pudo abrir WhatsApp Web: el mensaje no se envió"));
    // A failed send leaves pSalir false, with the number and the text still in the form for
    // another try.
    EXPECT_FALSE(f.pSalir);
}

// A number with no digit is no number: refused as a blank one, nothing opened or logged. A send
// is told; the same message to the same number again is asked for, never sent twice unasked.
TEST_F(WhatsappEnvio, ANumberWithoutDigitsIsRefusedAndASecondSendIsAsked) {
    f.MensajeWhatsapp = QStringLiteral("hola");
    // None of these is blank, so trimming alone would let them through; "+ -" even has the plus of
    // an international number.
    for (const char* numero : {"abc xyz", "--//", "+ -"}) {
        f.ParaWhatsapp = QString::fromUtf8(numero);
        dialogos->answer(platform::mb::Ok);
        f.cmdEnviarWhatsapp_Click();
        ASSERT_FALSE(dialogos->calls().empty()) << numero;
        EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Debe informar el número de contacto")) << numero;
    }
    EXPECT_TRUE(lanzador->requests.empty());
    EXPECT_FALSE(f.pSalir);
    // Opens a new recordset at each call, so a count taken after a click includes the row that
    // click added.
    auto filas = [] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) FROM v_ma_emailmov"), gDB().gCnn);
        return rs.Fields(0).Value().toInt();
    };
    EXPECT_EQ(filas(), 0);

    // Ten digits with no country prefix: +549 is put in front, so 11 1234-5678 becomes
    // +5491112345678.
    f.ParaWhatsapp = QStringLiteral("11 1234-5678");
    // The three refusals above are already in the call list, so the notice of the send is counted
    // from here. No answer is queued for it.
    const size_t antes = dialogos->calls().size();
    f.cmdEnviarWhatsapp_Click();
    ASSERT_EQ(lanzador->requests.size(), 1u);
    ASSERT_EQ(dialogos->calls().size(), antes + 1);
    EXPECT_TRUE(dialogos->calls().back().text.contains(QStringLiteral("WhatsApp Web")));
    EXPECT_TRUE(dialogos->calls().back().text.contains(QStringLiteral("+5491112345678")));
    EXPECT_EQ(filas(), 1);

    // Enviar again: asked; No sends nothing more.
    dialogos->answer(platform::mb::No);
    f.cmdEnviarWhatsapp_Click();
    EXPECT_TRUE(dialogos->calls().back().text.contains(QStringLiteral("ya se envió")));
    EXPECT_EQ(lanzador->requests.size(), 1u);
    EXPECT_EQ(filas(), 1);
    // Yes sends it again, as the clerk asked.
    dialogos->answer(platform::mb::Yes);
    f.cmdEnviarWhatsapp_Click();
    // The repeat adds a request and a row of its own; the first row is not reused.
    EXPECT_EQ(lanzador->requests.size(), 2u);
    EXPECT_EQ(filas(), 2);
    // Another text is another message: sent without a question.
    f.MensajeWhatsapp = QStringLiteral("otro");
    f.cmdEnviarWhatsapp_Click();
    EXPECT_EQ(lanzador->requests.size(), 3u);
    EXPECT_EQ(filas(), 3);
}

// The desktop's URL opener itself, as the program runs it: its failure status is a failed send,
// logged and told; its success is logged OK, the address handed over whole.
TEST_F(WhatsappEnvio, TheOpenersFailureStatusIsAFailedSend) {
    platform::Launcher::install(nullptr); // the real launcher
    const QString carpeta = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(carpeta);
    const QString recibido = dir.filePath(QStringLiteral("url.txt"));
    const QString abridor = carpeta + QStringLiteral("/xdg-open");
    // The folder goes in front of the existing PATH so that this xdg-open is found before an
    // installed one. Both settings are named locals because a temporary would be gone before the
    // click.
    testsupport::ScopedEnv ruta("PATH", (carpeta + u':' + qEnvironmentVariable("PATH")).toUtf8());
    // A loaded machine may start the opener late: its status is waited for, never guessed.
    testsupport::ScopedEnv espera("PAGOS_ESPERA_ABRIDOR_MS", "60000");
    // Writes an opener that saves its first argument, with no newline added, and exits with the
    // given status. Only %1 and %2 are filled in by arg; the %s is left for the shell's printf.
    const auto abridorQue = [&](int salida) {
        sendingtest::writeFile(abridor,
                               QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                                   .arg(recibido)
                                   .arg(salida)
                                   .toUtf8());
        // Without the execute permission the script could not be run as a program.
        QFile(abridor).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    f.ParaWhatsapp = QStringLiteral("1112345678");
    // A shell given this text would strip the quotes, split at the semicolon and run date, so an
    // intact text shows that none interpreted it.
    f.MensajeWhatsapp = QStringLiteral("Orden 'uno' & \"dos\"; $(date)");
    abridorQue(4);
    dialogos->answer(platform::mb::Ok);
    f.cmdEnviarWhatsapp_Click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("No se pudo abrir WhatsApp Web: el mensaje no se envió"));
    EXPECT_FALSE(f.pSalir);

    // Same number and same text as the failed try, yet no question comes: only a send that worked
    // counts as already sent.
    abridorQue(0);
    f.cmdEnviarWhatsapp_Click();
    ASSERT_EQ(dialogos->calls().size(), 2u); // the send is told, nothing asked
    EXPECT_EQ(dialogos->calls()[1].kind, testsupport::RecordedDialog::Kind::TimedNotice);
    EXPECT_TRUE(f.pSalir);
    const QUrl url(QString::fromUtf8(sendingtest::readFile(recibido)));
    EXPECT_EQ(QUrlQuery(url.query()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              QStringLiteral("Orden 'uno' & \"dos\"; $(date)"));
    db::Recordset rs;
    // IdEmail order puts the failed try first and the good one second.
    rs.Open(QStringLiteral("SELECT status FROM v_ma_emailmov ORDER BY IdEmail"), gDB().gCnn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.Fields(0).toString().startsWith(QStringLiteral("ERROR AL ENVIAR: ")));
    rs.MoveNext();
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).toString(), QStringLiteral("OK"));
}

TEST_F(WhatsappEnvio, CompositionWithUploadedLinksLastFirst) {
    FtpPeer peer;
    ASSERT_TRUE(peer.ok());
    ejecuta(
        ModGlobal::gDBEstadisticas(),
        QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'FTP_CODIGOCTA', 'C1')"));
    ServidorDocumentos cuenta;
    cuenta.servidor = QStringLiteral("127.0.0.1");
    cuenta.puerto = peer.port();
    cuenta.usuario = peer.user;
    cuenta.password = peer.password;
    cuenta.direccionPublica = QStringLiteral("http://127.0.0.1:%1").arg(peer.httpPort);
    // The form is not handed the account, so it has to be saved before EntraWhatsapp uploads the
    // files.
    ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
    QStringList archivos;
    for (const char* n : {"a.pdf", "b.pdf", "Style.css"}) {
        archivos << dir.filePath(QString::fromLatin1(n));
        sendingtest::writeFile(archivos.last(), "x");
    }
    // The closing semicolon leaves an empty last piece, which must not become a file or a link.
    f.Adjunto = archivos.join(QLatin1Char(';')) + QLatin1Char(';');
    // In the plain text the link becomes its address, a line break and its label, without the tag
    // or the quotes.
    f.Mensaje = QStringLiteral(
        "Hola<a href='https://w/p'> 'LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI' </a>.");
    f.Asunto = QStringLiteral(" Orden 12 ");
    f.EntraWhatsapp();
    const QString t = f.MensajeWhatsapp;
    EXPECT_TRUE(t.startsWith(QStringLiteral("Holahttps://w/p\r\nLINK PARA VISUALIZAR"))) << t.toStdString();
    // The links carry the file's position, _0_ for a.pdf and _1_ for b.pdf. indexOf gives -1 for a
    // missing one, so the two comparisons also prove that both are there.
    const int pB = static_cast<int>(t.indexOf(QStringLiteral("_1_")));
    const int pA = static_cast<int>(t.indexOf(QStringLiteral("_0_")));
    EXPECT_GT(pA, pB); // the second file's link stands first
    EXPECT_GT(pB, 0);
    EXPECT_FALSE(t.contains(QStringLiteral(".css")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nOrden 12\r\n\r\nLink del documento : http://")));

    // A message that starts with this title adds nothing to the text. With both attachment fields
    // emptied only the trimmed subject remains, which also shows that the second call replaces the
    // earlier text.
    f.Mensaje = QStringLiteral("SALDO CONSOLIDADO DE CAJA al 01/01");
    f.archAdjunto.clear();
    f.Adjunto.clear();
    f.EntraWhatsapp();
    EXPECT_EQ(f.MensajeWhatsapp, QStringLiteral("\r\nOrden 12\r\n"));
}

} // namespace
