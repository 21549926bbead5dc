/*
 * Tests how the sending form publishes a document and writes its auxiliary files. uploadAdjuntoWeb
 * sends the file to a local FTP peer, and the link is then tried over HTTP on the same peer; the
 * outcome comes back in LinkWeb, as an address or as a text beginning with "**". The client code
 * and the server account must be saved before an upload, because it takes them from the settings.
 * The other tests call the form directly, to probe links, renew the budget link in a message, and
 * write body, log and list files.
 */
#include "base_fixture.h"
#include "clases_archivo.h"
#include "ftp_peer.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "sending/frm_enviar_web.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;
using sendingtest::readFile;
using sendingtest::writeFile;

namespace {

// The peer offers the same files by FTP and by HTTP, so an uploaded document can be fetched
// through its link. cuenta stays at hand so that a test can change one field and save the account
// again.
class Publicar : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        ASSERT_TRUE(peer.ok());
        codigo(QStringLiteral("C123"));
        cuenta.servidor = QStringLiteral("127.0.0.1");
        cuenta.puerto = peer.port();
        cuenta.usuario = peer.user;
        cuenta.password = peer.password;
        cuenta.direccionPublica = QStringLiteral("http://127.0.0.1:%1").arg(peer.httpPort);
        ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
        documento = dir.filePath(QStringLiteral("doc.pdf"));
        writeFile(documento, "%PDF-1.4 documento");
        datos = platform::paths::dataFolder() + QLatin1Char('/');
    }
    // Deletes the old row first, so a second call replaces the client code instead of adding
    // another beside it.
    void codigo(const QString& valor) {
        ejecuta(ModGlobal::gDBEstadisticas(),
                QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'FTP_CODIGOCTA'"));
        ejecuta(
            ModGlobal::gDBEstadisticas(),
            QStringLiteral(
                "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'FTP_CODIGOCTA', %1)")
                .arg(lit(valor)));
    }
    // nombre and ext are copies because uploadAdjuntoWeb may change what it is given; the
    // extension it leaves is kept in ultimaExtension. An upload that stops early does not touch
    // LinkWeb, so the value returned is then the one from before.
    QString sube(const QString& origen, QString nombre, QString ext, bool mantener, bool contrato,
                 bool presupuesto) {
        form.uploadAdjuntoWeb(origen, nombre, ext, mantener, contrato, presupuesto);
        ultimaExtension = ext;
        return form.LinkWeb;
    }

    FtpPeer peer;
    ServidorDocumentos cuenta;
    FrmEnviarWeb form;
    QString documento, datos, ultimaExtension;
};

// An ordinary document goes to a folder for the month, its name stamped with 14 digits and 8
// random-looking characters; contracts and budgets have folders of their own and keep their names.
TEST_F(Publicar, TheLinkAnswersAndNamesAreStampedUnlessKept) {
    const QString link =
        sube(documento, QStringLiteral("Factura"), QStringLiteral(".pdf"), false, false, false);
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    const QRegularExpression forma(
        QStringLiteral("^http://127\\.0\\.0\\.1:%1/Clientes/C123/%2/(Factura_\\d{14}_[a-z0-9]{8}\\.pdf)$")
            .arg(peer.httpPort)
            .arg(mes));
    const auto m = forma.match(link);
    ASSERT_TRUE(m.hasMatch()) << link.toStdString();
    // The extension was passed as ".pdf" and comes back without its dot, so the name does not end
    // up with two.
    EXPECT_EQ(ultimaExtension, QStringLiteral("pdf"));
    EXPECT_TRUE(FrmEnviarWeb::ExisteArchivoHTTPS(link));
    EXPECT_EQ(readFile(peer.path(QStringLiteral("Clientes/C123/") + mes + QLatin1Char('/') + m.captured(1))),
              QByteArray("%PDF-1.4 documento"));
    EXPECT_FALSE(QFile::exists(datos + m.captured(1))); // the staging copy is gone
    // The list file holds just the name of this upload, ended by CR LF.
    EXPECT_EQ(readFile(datos + QStringLiteral("ComandosI.txt")),
              (m.captured(1) + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(QFile::exists(documento));

    // With both flags set the contract folder wins. The blank is %20 in the link but stays a blank
    // in the file's name on the server.
    EXPECT_EQ(sube(documento, QStringLiteral("Contrato 1"), QStringLiteral("pdf"), false, true, true),
              cuenta.direccionPublica + QStringLiteral("/Clientes/C123/CONTRATOS/Contrato%201.pdf"));
    EXPECT_TRUE(QFile::exists(peer.path(QStringLiteral("Clientes/C123/CONTRATOS/Contrato 1.pdf"))));

    // Without a name the document is called DOCUMENTO_TMP, here unstamped because the name is to
    // be kept.
    EXPECT_EQ(sube(documento, QString(), QStringLiteral("pdf"), true, false, true),
              QStringLiteral("http://127.0.0.1:%1/Clientes/C123/PRESUPUESTOS/DOCUMENTO_TMP.pdf")
                  .arg(peer.httpPort));

    // A file called Style.css keeps its own name and extension, whatever name and extension the
    // caller passes, and still goes to the folder of the month.
    const QString hoja = dir.filePath(QStringLiteral("Style.css"));
    writeFile(hoja, "body{}");
    EXPECT_TRUE(sube(hoja, QStringLiteral("x"), QStringLiteral("pdf"), false, false, false)
                    .endsWith(QLatin1Char('/') + mes + QStringLiteral("/Style.css")));
    EXPECT_EQ(ultimaExtension, QStringLiteral("css"));
}

// The name is kept, so the source and the staging copy are one and the same path in the data
// folder. The clean-up after the upload must leave it there, or the user's own document would be
// lost.
TEST_F(Publicar, ASourceThatIsTheStagingCopyIsKept) {
    const QString enDatos = datos + QStringLiteral("Propio.pdf");
    writeFile(enDatos, "propio");
    EXPECT_TRUE(sube(enDatos, QStringLiteral("Propio"), QStringLiteral("pdf"), true, false, false)
                    .startsWith(QStringLiteral("http")));
    EXPECT_EQ(readFile(enDatos), QByteArray("propio"));
}

// The contract already on the server answers under the same link, so trying the link alone would
// report success. The outcome of the transfer itself has to decide, and the staging copy is
// removed after a failure too.
TEST_F(Publicar, RefusedTransferIsAnErrorEvenWhenTheKeptNameIsAlreadyThere) {
    writeFile(peer.path(QStringLiteral("Clientes/C123/CONTRATOS/Viejo.pdf")), "de antes");
    cuenta.password = QStringLiteral("mala");
    ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
    EXPECT_EQ(sube(documento, QStringLiteral("Viejo"), QStringLiteral("pdf"), false, true, false),
              QStringLiteral("** Error al subir el archivo Viejo.pdf"));
    EXPECT_FALSE(QFile::exists(datos + QStringLiteral("Viejo.pdf")));
}

// The transfer went through but the public address does not answer: uploaded, and said so.
TEST_F(Publicar, AnUploadWhoseLinkDoesNotAnswerIsNoFailedUpload) {
    // Only the public address changes: the peer has nothing under /otra, while FTP goes on
    // working.
    cuenta.direccionPublica = QStringLiteral("http://127.0.0.1:%1/otra").arg(peer.httpPort);
    ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
    EXPECT_EQ(sube(documento, QStringLiteral("Nuevo"), QStringLiteral("pdf"), false, true, false),
              QStringLiteral("** Archivo subido, pero su link no responde: Nuevo.pdf"));
    EXPECT_TRUE(QFile::exists(peer.path(QStringLiteral("Clientes/C123/CONTRATOS/Nuevo.pdf"))));
    // The document is listed in NoSubidos all the same; its subido mark tells a dead link from a
    // transfer that failed.
    ASSERT_EQ(form.NoSubidos.size(), 1);
    EXPECT_TRUE(form.NoSubidos.front().subido);
}

// A code made of blanks counts as missing. Two uploads are tried without it but just one dialog
// appears, as the second runs with pSilencioso set; LinkWeb keeps its earlier value throughout.
TEST_F(Publicar, MissingSettingsStopWithAMessageUnlessSilent) {
    form.LinkWeb = QStringLiteral("previo");
    codigo(QStringLiteral("  "));
    dialogos->answer(platform::mb::Ok);
    sube(documento, QStringLiteral("a"), QStringLiteral("pdf"), false, false, false);
    form.pSilencioso = true;
    sube(documento, QStringLiteral("a"), QStringLiteral("pdf"), false, false, false);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Quorin Brix Plus."));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso"));

    codigo(QStringLiteral("C123"));
    cuenta.servidor.clear();
    ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
    form.pSilencioso = false;
    dialogos->answer(platform::mb::Ok);
    sube(documento, QStringLiteral("a"), QStringLiteral("pdf"), false, false, false);
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Debe configurar el servidor de documentos!"));
    EXPECT_EQ(form.LinkWeb, QStringLiteral("previo"));

    dialogos->answer(platform::mb::Ok);
    // A server name with a semicolon in it is refused when the account is saved, before any upload
    // could use it.
    cuenta.servidor = QStringLiteral("a;b");
    EXPECT_FALSE(ServidorDocumentos::Graba(cuenta));
}

// A missing file and a text that is no address give false rather than an exception.
TEST(ExisteArchivoHttps, OnlyA2xxFromAVerifiedPeerCounts) {
    FtpPeer claro;
    ASSERT_TRUE(claro.ok());
    writeFile(claro.path(QStringLiteral("hay.txt")), "x");
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(claro.httpPort);
    EXPECT_TRUE(FrmEnviarWeb::ExisteArchivoHTTPS(base + QStringLiteral("hay.txt")));
    EXPECT_FALSE(FrmEnviarWeb::ExisteArchivoHTTPS(base + QStringLiteral("no-hay.txt")));
    EXPECT_FALSE(FrmEnviarWeb::ExisteArchivoHTTPS(QStringLiteral("no es una direccion")));

    // This peer shows a certificate that no known authority vouches for, so its file does not
    // count as present until ArchivoCA names that certificate.
    FtpPeer propio(sendingtest::FtpPeerOptions::with(false, true));
    ASSERT_TRUE(propio.ok());
    writeFile(propio.path(QStringLiteral("hay.txt")), "x");
    const QString segura = QStringLiteral("https://127.0.0.1:%1/hay.txt").arg(propio.httpPort);
    EXPECT_FALSE(FrmEnviarWeb::ExisteArchivoHTTPS(segura));
    // A server with an authority of its own, named in the settings, is trusted.
    const QString ini = platform::paths::dataFile(QStringLiteral("pagos.ini"));
    platform::PutIni(ini, QStringLiteral("FTP"), QStringLiteral("ArchivoCA"), propio.cert);
    EXPECT_TRUE(FrmEnviarWeb::ExisteArchivoHTTPS(segura));
    // Emptied again, because the setting would otherwise stay in the file for a later test.
    platform::PutIni(ini, QStringLiteral("FTP"), QStringLiteral("ArchivoCA"), QString());
}

// Two callbacks replace the contact lookup and the link builder, so the expected anchor is known
// in full: account C1 and contact 42. The message changes only when the document type is PR, in
// either case, and the switch is on.
TEST(ObtenerLink, RefreshesTheBudgetAnchorOnlyForEnabledBudgets) {
    FrmEnviarWeb f;
    QStringList pedidos;
    f.ObtenerIdContacto = [&](const QString& mail) {
        pedidos << mail;
        return 42L;
    };
    f.ArmarLinkPresupuesto = [](const QString& cuenta, const QString& contacto, bool) {
        return QStringLiteral("https://web/ac/budget_file?id=") + cuenta + QStringLiteral("&idc=") + contacto;
    };
    f.Cuenta = QStringLiteral("C1");
    f.Para = QStringLiteral("a@b.c");
    // The anchor is cut out together with the full stop after it and a line break takes its place;
    // the new one goes to the end. "Hola<a…</a>.Chau" thus becomes "Hola", "Chau" and the new
    // anchor, each on its own line.
    const QString viejo = QStringLiteral("Hola<a href='https://viejo'> 'x' </a>.Chau");
    f.Mensaje = viejo;
    f.TC = QStringLiteral("FC");
    f.HabilitaLinkPresupuesto = QStringLiteral("si");
    f.ObtenerLink({}, {}, {}, true, {}, {});
    EXPECT_EQ(f.Mensaje, viejo);

    f.TC = QStringLiteral("pr");
    f.ObtenerLink({}, {}, {}, true, {}, {});
    EXPECT_EQ(pedidos.last(), QStringLiteral("a@b.c"));
    EXPECT_EQ(f.Mensaje,
              QStringLiteral("Hola\r\nChau\r\n<a href='https://web/ac/budget_file?id=C1&idc=42'> 'LINK PARA "
                             "VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI' </a>."));

    // With no closing tag there is no telling where the old anchor ends, so nothing is cut and the
    // new one is simply added.
    f.Mensaje = QStringLiteral("Sin cierre <a href='x'");
    f.ObtenerLink({}, {}, {}, true, {}, {});
    EXPECT_TRUE(f.Mensaje.startsWith(QStringLiteral("Sin cierre <a href='x'\r\n<a href='https://web")));

    f.HabilitaLinkPresupuesto = QStringLiteral("NO");
    f.Mensaje = viejo;
    f.ObtenerLink({}, {}, {}, true, {}, {});
    EXPECT_EQ(f.Mensaje, viejo);
}

// Others may plant names in the temporary folder: whatever is under a name the sending form writes
// (a link to someone's file, a pipe, a folder) is never written through or replaced. The mail body
// goes beside it, and a log or list line under such a name is refused.
TEST(ArchivosAuxiliares, ANamePlantedInTheTemporaryFolderIsNeverWrittenThrough) {
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const QString ajeno = d.filePath(QStringLiteral("ajeno.txt"));
    writeFile(ajeno, "de otro");
    int n = 0;
    for (const testsupport::ClaseArchivo& clase : testsupport::clasesDeArchivo(ajeno)) {
        SCOPED_TRACE(clase.nombre);
        const QString carpeta = d.filePath(QStringLiteral("tmp%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(carpeta));
        const QString cuerpo = QDir(carpeta).filePath(QStringLiteral("cuerpo.html"));
        const QString log = QDir(carpeta).filePath(QStringLiteral("envio.log"));
        clase.prepara(cuerpo);
        clase.prepara(log);
        // SaveUtf8 returns the path it really wrote, cuerpo_1.html here; a caller must use that
        // and not the path it asked for.
        EXPECT_EQ(FrmEnviarWeb::SaveUtf8(cuerpo, QStringLiteral("año")), QDir(carpeta).filePath(QStringLiteral("cuerpo_1.html")));
        EXPECT_THROW(FrmEnviarWeb::AppendLogFile(log, QStringLiteral("uno")), platform::VbError);
        // Where AppendLogFile throws, crearArchivo passes over the occupied name without an error,
        // whether it is appending or starting afresh.
        FrmEnviarWeb::crearArchivo(log, QStringLiteral("dos"), false);
        FrmEnviarWeb::crearArchivo(log, QStringLiteral("tres"), true);
        EXPECT_EQ(readFile(ajeno), QByteArray("de otro"));
        // QDir::System also lists pipes and broken links, so the planted names must show up and
        // cuerpo_1.html must be the only addition.
        EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("cuerpo.html"), QStringLiteral("cuerpo_1.html"), QStringLiteral("envio.log")}));
    }
}

// Covers the same helpers on free names and ordinary files. An extension may be given with or
// without its dot: "log" and ".html" both end up with one.
TEST(ArchivosAuxiliares, TempNamesUtf8LogAndLines) {
    const QRegularExpression forma(QStringLiteral("^mail_\\d{8}_\\d{6}_\\d{1,7}\\.log$"));
    const QString a = FrmEnviarWeb::TempFilePath(QStringLiteral("mail"), QStringLiteral("log"));
    EXPECT_TRUE(a.startsWith(FrmEnviarWeb::GetWindowsTempFolder()));
    EXPECT_TRUE(FrmEnviarWeb::GetWindowsTempFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(forma.match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
    EXPECT_TRUE(FrmEnviarWeb::TempFilePath(QStringLiteral("c"), QStringLiteral(".html"))
                    .endsWith(QStringLiteral(".html")));

    QTemporaryDir d;
    const QString utf = d.filePath(QStringLiteral("cuerpo.html"));
    FrmEnviarWeb::SaveUtf8(utf, QStringLiteral("año"));
    // A second save over an ordinary file replaces it: what remains is the byte order mark and the
    // second text alone.
    FrmEnviarWeb::SaveUtf8(utf, QStringLiteral("ñandú"));
    EXPECT_EQ(readFile(utf), QByteArray("\xEF\xBB\xBF") + QStringLiteral("ñandú").toUtf8());
    // A plain file stands where the folder should be, so nothing can be created below it and
    // SaveUtf8 has to throw.
    QFile tapa(d.filePath(QStringLiteral("es-archivo")));
    ASSERT_TRUE(tapa.open(QIODevice::WriteOnly));
    tapa.close();
    EXPECT_THROW(FrmEnviarWeb::SaveUtf8(d.filePath(QStringLiteral("es-archivo/cuerpo.html")), QStringLiteral("x")),
                 platform::VbError);

    const QString log = d.filePath(QStringLiteral("envio.log"));
    FrmEnviarWeb::AppendLogFile(log, QStringLiteral("uno"));
    FrmEnviarWeb::AppendLogFile(log, QStringLiteral("dos"));
    const QStringList lineas = QString::fromUtf8(readFile(log)).split(QStringLiteral("\r\n"));
    // Two lines, each ended by CR LF, split into three parts, the last one empty.
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\| dos$"))
                    .match(lineas[1])
                    .hasMatch());

    const QString lista = d.filePath(QStringLiteral("l.txt"));
    // With false the line is added at the end; with true the file starts again and holds only the
    // new line.
    FrmEnviarWeb::crearArchivo(lista, QStringLiteral("a"), false);
    FrmEnviarWeb::crearArchivo(lista, QStringLiteral("b"), false);
    EXPECT_EQ(readFile(lista), QByteArray("a\r\nb\r\n"));
    FrmEnviarWeb::crearArchivo(lista, QStringLiteral("c"), true);
    EXPECT_EQ(readFile(lista), QByteArray("c\r\n"));
    FrmEnviarWeb::crearArchivo(d.filePath(QStringLiteral("no/hay.txt")), QStringLiteral("c"),
                               true); // passed over

    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo uno; echo dos; echo mal 1>&2; printf fin")});
    // The process must have ended before its output is read, so that both streams are complete.
    ASSERT_TRUE(p.waitForFinished(10000));
    QString salida, errores;
    FrmEnviarWeb::ReadProcessOutput(p, salida, errores);
    // Line breaks come back as CR LF, and "fin", printed without one, gets it as well; what went
    // to the error stream stays apart.
    EXPECT_EQ(salida, QStringLiteral("uno\r\ndos\r\nfin\r\n"));
    EXPECT_EQ(errores, QStringLiteral("mal\r\n"));
}

} // namespace
