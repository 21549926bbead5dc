/*
 * Drives the e-mailing of a voucher from FrmEnviar::VerificaeMail down to a local SMTP peer. The
 * fixture prepares the database, settings and user, and replaces printing and the modal form with
 * functions that write a small file and record what the form holds. Tests then compare three
 * results: the texts the form would have shown, the mails the peer received and the rows logged in
 * v_ma_emailmov. The last test needs none of this and queries a freshly made demo database.
 */
#include "base_fixture.h"
#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "ftp_peer.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "printing/engine/ext_reportes.h"
#include "sending/exporta_comprobante.h"
#include "sending/ui/frm_enviar.h"
#include "scoped_env.h"
#include "smtp_peer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// The services, the form's hooks, the program folder, the user name and the automatic state are
// global. SetUp sets them for each test, and the hooks must be cleared in TearDown because one of
// them captures this object.
class Verifica : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        ASSERT_TRUE(smtp.ok());
        // Settings left by an earlier test would otherwise mix with those written below.
        QFile::remove(platform::paths::dataFile(QStringLiteral("pagos.ini")));
        QDir().mkpath(programa.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGOS_CONFIG_DIR "/correo.ini"),
                                programa.filePath(QStringLiteral("config/correo.ini"))));
        platform::paths::setProgramFolderForTests(programa.path());
        platform::PutIni(platform::paths::dataFile(QStringLiteral("pagos.ini")), QStringLiteral("Correo"),
                         QStringLiteral("ArchivoCA"), smtp.cert);
        ModGlobal::gUsuarioSistema = QStringLiteral("ANA");
        // The row's NOMBRE matches gUsuarioSistema, set just above. Its server is OTRO with the
        // loopback address beside it, and the password is stored as Cifra returns it. The peer's
        // port goes in separately, as a configuration value.
        ejecuta(gDB(),
                QStringLiteral(
                    "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, eMail_Server, email_usuario, email_Password, "
                    "email_ServerOtro) VALUES ('ANA', 'PAGOS', 'OTRO', %1, %2, '127.0.0.1')")
                    .arg(lit(smtp.user), lit(gFunciones().Cifra(smtp.password))));
        cfg(QStringLiteral("email_puerto"), QString::number(smtp.port));
        cfg(QStringLiteral("email_de"), QStringLiteral("tesoreria@empresa.com.ar"));
        cfg(QStringLiteral("Nombre"), QStringLiteral("Empresa SA"));
        ExportaEnvio::Servicios s;
        // Stands in for the print: it writes a small file at the path held in the PrintFileName
        // property, so the send finds a document to attach.
        s.ImprimirComprobante = [](const ExportaEnvio::PedidoImpresion& p) {
            QFile f(printing::engine::gReportes().Propiedad(QStringLiteral("PrintFileName")).toString());
            if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4 " + p.reporte.toUtf8());
        };
        previos = ExportaEnvio::InstalaServicios(std::move(s));
        // One account has an address, C00012. Any other gets an empty text, which lets a test show
        // that the recipient came from elsewhere.
        FrmEnviar::ObtieneEmailsComprobante = [](const QString&, const QString& cuenta) {
            return cuenta == QLatin1String("C00012") ? QStringLiteral("proveedor@x.com") : QString();
        };
        // Runs in place of the modal dialog, so no test waits for a user. Each showing appends
        // five texts to vistos: sender, recipient, subject, attachment and message, so the first
        // showing is at indexes 0 to 4. The whatsapp text is overwritten instead and holds the
        // latest showing.
        FrmEnviar::MuestraModal = [this](FrmEnviar& f) {
            ++mostrados;
            vistos << f.txtfields[0]->text() << f.txtfields[1]->text() << f.txtfields[2]->text()
                   << f.txtAttach->text() << f.txtMensaje->toPlainText();
            whatsapp = f.LblMailWSapp->text() + u'|' + f.txtParaWhatsapp->text();
        };
        FrmEnviarWeb::gEstadoEnvioAutomatico = 0;
    }
    void TearDown() override {
        ExportaEnvio::InstalaServicios(std::move(previos));
        FrmEnviar::ObtieneEmailsComprobante = {};
        FrmEnviar::MuestraModal = {};
        platform::paths::setProgramFolderForTests({});
        ModGlobal::gUsuarioSistema.clear();
        ConBase::TearDown();
    }
    void cfg(const QString& clave, const QString& valor) {
        ejecuta(gDB(),
                QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', %1, %2)")
                    .arg(lit(clave), lit(valor)));
    }
    // The account and type are copies, so the call can change them without touching the test's own
    // texts. The type as it stands afterwards is kept in tcFinal.
    void llama(QString cuenta, QString tc, bool porPantalla, bool forzar, const QString& fijo = {}) {
        FrmEnviar::VerificaeMail(cuenta, tc, QStringLiteral("000100000012X"), porPantalla, forzar, fijo);
        tcFinal = tc;
    }

    sendingtest::SmtpPeer smtp;
    QTemporaryDir programa;
    ExportaEnvio::Servicios previos;
    int mostrados = 0;
    QStringList vistos;
    QString tcFinal;
    QString whatsapp;
};

TEST_F(Verifica, ForcedRoadShowsTheFilledFormUnlessAutomatic) {
    ejecuta(gDB(), QStringLiteral(
                       "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('C00012', 'Proveedor Uno')"));
    llama(QStringLiteral("C00012"), QStringLiteral("OPG"), false, true);
    ASSERT_EQ(mostrados, 1);
    EXPECT_EQ(vistos[0], QStringLiteral("tesoreria@empresa.com.ar"));
    EXPECT_EQ(vistos[1], QStringLiteral("proveedor@x.com"));
    EXPECT_EQ(vistos[2], QStringLiteral("OPG 000100000012X Proveedor Uno"));
    EXPECT_TRUE(vistos[3].endsWith(QStringLiteral("C00012_OPG1.PDF")));
    // The message is built with CR LF, but QPlainTextEdit gives its plain text back with bare line
    // feeds, so the expected text is converted first.
    EXPECT_EQ(vistos[4],
              QStringLiteral("\r\n\r\nEmpresa SA").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(smtp.correos().isEmpty());
    EXPECT_EQ(whatsapp, QStringLiteral("|")); // a supplier: no client's fax

    FrmEnviarWeb::gEstadoEnvioAutomatico = 1;
    // The same call in the automatic state sends at once: the count of showings stays at 1 and the
    // peer gets its first mail.
    llama(QStringLiteral("C00012"), QStringLiteral("OPG"), false, true);
    EXPECT_EQ(mostrados, 1);
    ASSERT_EQ(smtp.correos().size(), 1);
    EXPECT_TRUE(smtp.crudo(1).contains("C00012_OPG1.PDF"));
    EXPECT_EQ(FrmEnviarWeb::gEstadoEnvioAutomatico, 0); // the fresh form's box was unticked

    // A client's fax is the number offered for WhatsApp.
    ejecuta(gDB(), QStringLiteral("INSERT INTO MA_CLIENTES (CODIGO, RAZON_SOCIAL) VALUES ('C00012', 'Uno')"));
    ejecuta(gDB(),
            QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, fax) VALUES ('C00012', '381 15 600-7788')"));
    llama(QStringLiteral("C00012"), QStringLiteral("OPG"), false, true);
    EXPECT_EQ(mostrados, 2);
    EXPECT_EQ(whatsapp, QStringLiteral("381 15 600-7788|381 15 600-7788"));
}

TEST_F(Verifica, RuleRoadMatchesBySubstring) {
    llama(QStringLiteral("C00012"), QStringLiteral("PG"), false, false);
    EXPECT_EQ(mostrados, 0); // no rule: nothing at all
    ejecuta(gDB(),
            QStringLiteral(
                "INSERT INTO v_ma_email (codigoactivador, baja, SinConfirmacion, De, Para, Asunto, mensaje) "
                "VALUES ('OPG', 0, 1, 'pagos@empresa.com.ar', 'regla@x.com', 'Pago ', 'Texto de la regla')"));
    // The call's type PG is contained in the rule's OPG, so the rule applies. C00099 has no
    // address of its own, hence the single recipient is the rule's. With SinConfirmacion at 1 the
    // mail leaves without the form.
    llama(QStringLiteral("C00099"), QStringLiteral("PG"), false, false);
    ASSERT_EQ(smtp.correos().size(), 1);
    QStringList para;
    for (const auto& v : smtp.sobre(1)[QStringLiteral("to")].toArray())
        para << v.toString();
    EXPECT_EQ(para, QStringList{QStringLiteral("regla@x.com")});
    EXPECT_TRUE(smtp.crudo(1).contains("Reply-To: pagos@empresa.com.ar"));
    EXPECT_EQ(tcFinal, QStringLiteral("PG"));

    llama(QStringLiteral("C00099"), QStringLiteral("PG"), true, false);
    EXPECT_EQ(smtp.correos().size(), 1); // on screen only: exported, nothing sent or shown
    EXPECT_EQ(mostrados, 0);
}

// The order's document could not be written (its print went to a ticket printer; the export
// folder could not be made and the clerk chose Omitir): the clerk is told before the send form
// opens, the empty attachment box is not green, and a send made anyway is logged as such.
TEST_F(Verifica, ASendWithoutTheOrdersDocumentIsToldFirstAndLoggedAsSuch) {
    const QString aviso = QStringLiteral("No se pudo generar el archivo del comprobante: se envia sin adjunto.");
    size_t avisosAlMostrar = 0;
    QString estilo;
    // Replaces the fixture's hook: it notes how many dialogs had been raised by the time the form
    // opens, then presses send as the clerk would.
    FrmEnviar::MuestraModal = [&](FrmEnviar& f) {
        ++mostrados;
        avisosAlMostrar = dialogos->calls().size();
        estilo = f.txtAttach->styleSheet();
        f.cmdSend_Click();
    };
    // Gives each logged send as status|attachment, in the order of IdEmail, so the last entry is
    // the newest.
    auto estados = [] {
        QStringList r;
        db::Recordset rs =
            gDB().gCnn.Execute(QStringLiteral("SELECT status, Adjunto FROM v_ma_emailmov ORDER BY IdEmail"));
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.Fields(0).Value().toString() + u'|' + rs.Fields(1).Value().toString();
        return r;
    };

    // The messages that wait for the clerk (the sent notice aside).
    auto mensajes = [&] {
        QStringList r;
        for (const auto& c : dialogos->calls())
            if (c.kind == testsupport::RecordedDialog::Kind::MsgBox) r << c.text;
        return r;
    };

    // The print wrote no file (a ticket printer's destination).
    ExportaEnvio::Servicios s;
    s.ImprimirComprobante = [](const ExportaEnvio::PedidoImpresion&) {};
    // The fixture's file-writing services are kept here and put back after the first send, so that
    // the second fails because of the folder and not the print.
    ExportaEnvio::Servicios conArchivo = ExportaEnvio::InstalaServicios(std::move(s));
    // Answers are queued before the call that raises the dialogs, and are used in the order given.
    dialogos->answer(platform::mb::Ok);
    llama(QStringLiteral("C00012"), QStringLiteral("OPG"), false, true);
    ASSERT_EQ(mostrados, 1);
    EXPECT_EQ(mensajes(), QStringList{aviso});
    EXPECT_EQ(avisosAlMostrar, 1u) << "told before the form opened";
    EXPECT_TRUE(estilo.isEmpty()) << estilo.toStdString();
    ASSERT_EQ(smtp.correos().size(), 1);
    EXPECT_TRUE(smtp.sobre(1)[QStringLiteral("adjuntos")].toArray().isEmpty());
    EXPECT_EQ(estados(), QStringList{QStringLiteral("OK SIN ADJUNTO|")});
    ExportaEnvio::InstalaServicios(std::move(conArchivo));

    // The export folder cannot be made: error 75 is asked, Omitir goes on without the document.
    const QString temporal = dir.filePath(QStringLiteral("temporal"));
    QDir().mkpath(temporal);
    // A plain file already bearing the folder's name makes creating the folder fail.
    sendingtest::writeFile(temporal + QStringLiteral("/E-MAILS"), "un archivo donde va la carpeta");
    // Both variables stay redirected until the test ends, so the third send also exports below
    // this folder.
    testsupport::ScopedEnv temp("TEMP", temporal.toUtf8()), tmp("TMP", temporal.toUtf8());
    // Dropping the earlier calls makes the counts below refer to this send alone. The peer's mails
    // and the log are not cleared and keep growing: 1, 2, then 3.
    dialogos->clear();
    dialogos->answer(platform::mb::Ignore);
    dialogos->answer(platform::mb::Ok);
    llama(QStringLiteral("C00012"), QStringLiteral("OPG"), false, true);
    ASSERT_EQ(mostrados, 2);
    const QStringList textos = mensajes();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("No se puede crear la carpeta"))) << textos[0].toStdString();
    EXPECT_EQ(textos[1], aviso);
    // Both the folder error and the notice came before the form opened.
    EXPECT_EQ(avisosAlMostrar, 2u);
    EXPECT_TRUE(estilo.isEmpty());
    ASSERT_EQ(smtp.correos().size(), 2);
    EXPECT_EQ(estados(), (QStringList{QStringLiteral("OK SIN ADJUNTO|"), QStringLiteral("OK SIN ADJUNTO|")}));

    // With its document the send says nothing of it and is logged plainly.
    QFile::remove(temporal + QStringLiteral("/E-MAILS"));
    dialogos->clear();
    llama(QStringLiteral("C00012"), QStringLiteral("OPG"), false, true);
    EXPECT_TRUE(mensajes().isEmpty());
    EXPECT_FALSE(estilo.isEmpty());
    ASSERT_EQ(smtp.correos().size(), 3);
    // Just the status part is compared, as the entry also carries the attachment after the bar.
    EXPECT_EQ(estados().last().section(u'|', 0, 0), QStringLiteral("OK"));
}

// CargaMensaje fills an empty message, here with two line breaks and the configured Nombre, and
// leaves one already written as it is.
TEST_F(Verifica, MessageTemplateOrSignature) {
    FrmEnviarWeb w;
    w.CargaMensaje();
    EXPECT_EQ(w.Mensaje, QStringLiteral("\r\n\r\nEmpresa SA"));
    w.Mensaje = QStringLiteral("ya escrito");
    w.CargaMensaje();
    EXPECT_EQ(w.Mensaje, QStringLiteral("ya escrito"));
}

// The demo's contacts: mobiles for the order's supplier only, a client's fax.
TEST(DemoEnvios, MovilesDeContactosYFax) {
    QTemporaryDir d;
    const QString ruta = d.filePath(QStringLiteral("demo.db"));
    QString error;
    ASSERT_TRUE(db::demo::createDemoDatabase(ruta, &error)) << error.toStdString();
    db::Connection c;
    c.Open(db::sqliteConnectionText(ruta));
    // Returns the first column of the first row as text, which is why the counts below are
    // compared with strings.
    auto uno = [&](const QString& sql) { return c.Execute(sql).Fields(0).Value().toString(); };
    EXPECT_EQ(
        uno(QStringLiteral("SELECT COUNT(*) FROM vt_ma_cuentas_contactos WHERE cuenta = '2.1.01.102' AND "
                           "celular <> ''")),
        QStringLiteral("2"));
    // Counting the non-null values proves more than the absence of a number: an empty text stored
    // for this supplier would fail too.
    EXPECT_EQ(
        uno(QStringLiteral("SELECT COUNT(*) FROM MA_CONTACTOS WHERE CuentaRel = '2.1.01.101' AND CELULAR "
                           "IS NOT NULL")),
        QStringLiteral("0"));
    EXPECT_EQ(uno(QStringLiteral("SELECT fax FROM vt_clientes WHERE Codigo = 'C0001'")),
              QStringLiteral("381 15 600-7788"));
    c.Close();
}

} // namespace
