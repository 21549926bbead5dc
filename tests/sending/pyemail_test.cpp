/*
 * Takes PyEmail through connecting, starting a mail, filling it in and sending it to a local SMTP
 * peer, then reads back the envelope and the raw message that the peer stored. A step that fails
 * returns false and leaves its reason in UltimoError(), in words meant for the clerk, so most
 * checks come in such pairs. The last test needs no mail server: it attaches files while a
 * database connection is open and watches the locks of this process.
 */
#include "candados.h"
#include "core/modglobal_errors.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/connection.h"
#include "ftp_peer.h"
#include "sending/pyemail.h"
#include "smtp_peer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTcpServer>
#include <gtest/gtest.h>

using sendingtest::SmtpPeer;

namespace {

// Settings that trust the peer's own certificate. With tlsDirecto the peer's port is listed as one
// where TLS starts at once; otherwise only 465 is listed and the connection has to go up through
// STARTTLS.
ModCorreo::AjustesCorreo ajustes(const SmtpPeer& p, bool sinCifrar = false, bool tlsDirecto = false) {
    ModCorreo::AjustesCorreo a;
    a.archivoCA = p.cert;
    a.permitirSinCifrado = sinCifrar;
    a.puertosSsl = tlsDirecto ? QStringList{QString::number(p.port)} : QStringList{QStringLiteral("465")};
    return a;
}

// Recipients from the envelope the server accepted, which can be fewer than those added to the
// mail.
QStringList destinos(const QJsonObject& sobre) {
    QStringList l;
    for (const auto& v : sobre[QStringLiteral("to")].toArray())
        l << v.toString();
    return l;
}

TEST(PyEmail, StarttlsMailArrivesWithBothBodiesReplyToAndIntactAttachmentNames) {
    SmtpPeer p;
    ASSERT_TRUE(p.ok());
    QTemporaryDir d;
    // The accent, the º sign and the blanks are there to test how the file name is encoded.
    const QString adjunto = d.filePath(QStringLiteral("Retención Nº 1.pdf"));
    sendingtest::writeFile(adjunto, "%PDF-1.4 retencion");
    PyEmail m(ajustes(p));
    ASSERT_TRUE(m.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, p.port))
        << m.UltimoError().toStdString();
    ASSERT_TRUE(m.Crear());
    m.Remitente(p.user);
    m.ResponderA(QStringLiteral("tesoreria@empresa.com.ar"));
    EXPECT_TRUE(m.AgregarDestinatario(QStringLiteral("proveedor@x.com")));
    EXPECT_FALSE(m.AgregarDestinatario(QString()));
    // With the line break let through, the rest of the text would become a Bcc header of its own.
    EXPECT_FALSE(m.AgregarDestinatario(QStringLiteral("a@b\r\nBcc: c@d")));
    m.Motivo(QStringLiteral("Orden de pago Nº 12"));
    m.MensajeTexto(QStringLiteral("Adjuntamos la orden.\r\nSaludos"));
    m.MensajeHTML(QStringLiteral("<HTML><BODY>Adjuntamos la orden.</BODY></HTML>"));
    ASSERT_TRUE(m.Adjuntar(adjunto));
    // A missing file is refused without spoiling the mail, which still goes out below with the
    // attachment already added.
    EXPECT_FALSE(m.Adjuntar(d.filePath(QStringLiteral("falta.pdf"))));
    ASSERT_TRUE(m.Enviar()) << m.UltimoError().toStdString();

    ASSERT_EQ(p.correos().size(), 1);
    // Mails are numbered from 1.
    const QJsonObject sobre = p.sobre(1);
    EXPECT_EQ(sobre[QStringLiteral("from")].toString(), p.user);
    EXPECT_EQ(destinos(sobre), QStringList{QStringLiteral("proveedor@x.com")});
    EXPECT_TRUE(sobre[QStringLiteral("tls")].toBool());
    EXPECT_TRUE(sobre[QStringLiteral("auth")].toBool());
    const QByteArray crudo = p.crudo(1);
    EXPECT_TRUE(crudo.contains("Reply-To: tesoreria@empresa.com.ar\r\n"));
    EXPECT_TRUE(crudo.contains("Subject: =?UTF-8?B?" +
                               QStringLiteral("Orden de pago Nº 12").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(crudo.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(crudo.contains("Content-Type: text/html; charset=UTF-8"));
    // The name goes as percent-encoded UTF-8 bytes: ó is C3 B3, º is C2 BA and a blank is 20.
    EXPECT_TRUE(crudo.contains("filename*=UTF-8''Retenci%C3%B3n%20N%C2%BA%201.pdf"));
    // These 18 bytes give 24 base64 characters, short enough to stay on one line, so a plain
    // search finds them.
    EXPECT_TRUE(crudo.contains(QByteArray("%PDF-1.4 retencion").toBase64()));
    EXPECT_TRUE(p.autenticaciones().contains("tls"));
}

// One object goes through all the failures, so each check also shows that the new reason replaced
// the earlier one.
TEST(PyEmail, RefusedLoginAndUnreachableOrIncompleteAccounts) {
    SmtpPeer p;
    ASSERT_TRUE(p.ok());
    PyEmail m(ajustes(p));
    EXPECT_FALSE(m.Conectar(QStringLiteral("127.0.0.1"), p.user, QStringLiteral("mala"), p.port));
    EXPECT_TRUE(m.LoginRechazado());
    EXPECT_EQ(m.UltimoError(), PyEmail::MensajeAutenticacion());
    // A server name made of blanks counts as missing, just like the empty user below.
    EXPECT_FALSE(m.Conectar(QStringLiteral(" "), p.user, p.password, p.port));
    EXPECT_EQ(m.UltimoError(), QStringLiteral("Faltan Datos. Verifique su Configuracion"));
    EXPECT_FALSE(m.Conectar(QStringLiteral("127.0.0.1"), QString(), p.password, p.port));
    EXPECT_EQ(m.UltimoError(), QStringLiteral("Faltan Datos. Verifique su Configuracion"));
    // Same port on another loopback address, where nobody listens, so the connection itself is
    // refused.
    EXPECT_FALSE(m.Conectar(QStringLiteral("127.0.0.2"), p.user, p.password, p.port));
    EXPECT_EQ(
        m.UltimoError(),
        QStringLiteral("El servidor 127.0.0.2:%1 no acepta la conexión: verifique el servidor y el puerto.")
            .arg(p.port));
    EXPECT_TRUE(p.correos().isEmpty());
}

// The clerk reads what failed in the program's Spanish; the library's own words go to the error log.
TEST(PyEmail, CertificateAndSilentServerAreToldAsSuchAndLogged) {
    SmtpPeer p(QStringLiteral("tls"));
    ASSERT_TRUE(p.ok());
    ModCorreo::AjustesCorreo a = ajustes(p, false, true);
    a.archivoCA.clear(); // nobody vouches for the peer's certificate
    PyEmail m(a);
    EXPECT_FALSE(m.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, p.port));
    EXPECT_TRUE(m.ErrorCertificado());
    // A certificate problem must not pass for a refused password, or the clerk would be sent to
    // correct the wrong thing.
    EXPECT_FALSE(m.LoginRechazado());
    const QString servidor = QStringLiteral("127.0.0.1:%1").arg(p.port);
    EXPECT_TRUE(m.UltimoError().startsWith(QStringLiteral("El certificado del servidor ") + servidor))
        << m.UltimoError().toStdString();
    EXPECT_FALSE(m.UltimoError().contains(QStringLiteral("SSL")));

    // Accepts the connection and never says a word.
    QTcpServer mudo;
    // The system picks a free port and completes the connection by itself, so the client connects
    // and then waits for a greeting that never comes.
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    // One second, to keep the test short.
    a.esperaServidorSeg = 1;
    PyEmail espera(a);
    EXPECT_FALSE(espera.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, mudo.serverPort()));
    EXPECT_EQ(espera.UltimoError(),
              QStringLiteral("El servidor 127.0.0.1:%1 no respondió a tiempo. Proceso cancelado.")
                  .arg(mudo.serverPort()));

    // Read after both failures, so it has to hold the library's text for each of them.
    QFile log(ModGlobal::ArchivoLogErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("PyEmail ") + servidor)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("certificate"), Qt::CaseInsensitive));
    // 28 is libcurl's code for an operation that timed out.
    EXPECT_TRUE(texto.contains(QStringLiteral("(28) Timeout")));
}

TEST(PyEmail, TlsAtOnceOnTheListedPorts) {
    SmtpPeer p(QStringLiteral("tls"));
    ASSERT_TRUE(p.ok());
    // The third argument puts the peer's port on the list, so TLS starts without a STARTTLS
    // exchange.
    PyEmail m(ajustes(p, false, true));
    ASSERT_TRUE(m.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, p.port))
        << m.UltimoError().toStdString();
    m.Crear();
    m.AgregarDestinatario(QStringLiteral("a@x"));
    m.Motivo(QStringLiteral("x"));
    ASSERT_TRUE(m.Enviar()) << m.UltimoError().toStdString();
    EXPECT_EQ(p.correos().size(), 1);
}

TEST(PyEmail, PlainOnlyServerIsRefusedUnlessAllowed) {
    SmtpPeer p(QStringLiteral("plain"));
    ASSERT_TRUE(p.ok());
    PyEmail m(ajustes(p));
    EXPECT_FALSE(m.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, p.port));
    EXPECT_EQ(m.UltimoError(),
              QStringLiteral("El servidor 127.0.0.1:%1 no ofrece conexión segura (TLS).").arg(p.port));
    // The refusal comes before the login, so the password never crosses in clear.
    EXPECT_TRUE(p.autenticaciones().isEmpty());

    // The same server with the setting that allows mail without encryption.
    PyEmail permitido(ajustes(p, true));
    ASSERT_TRUE(permitido.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, p.port))
        << permitido.UltimoError().toStdString();
    permitido.Crear();
    permitido.AgregarDestinatario(QStringLiteral("a@x"));
    ASSERT_TRUE(permitido.Enviar());
    EXPECT_EQ(p.correos().size(), 1);
}

TEST(PyEmail, RefusedRecipientsAreNamedAndTheRestGetTheMail) {
    SmtpPeer p;
    ASSERT_TRUE(p.ok());
    PyEmail m(ajustes(p));
    ASSERT_TRUE(m.Conectar(QStringLiteral("127.0.0.1"), p.user, p.password, p.port));
    m.Crear();
    // The text ends in a semicolon, and skipping empty parts leaves two addresses. Both are taken
    // here: it is the server that refuses one, when the mail is sent.
    for (const QString& d : QStringLiteral("a@x;rechazado@x;").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        EXPECT_TRUE(m.AgregarDestinatario(d));
    // One accepted recipient is enough for the send to succeed; the refused ones are listed apart.
    ASSERT_TRUE(m.Enviar()) << m.UltimoError().toStdString();
    EXPECT_EQ(m.Rechazados(), QStringList{QStringLiteral("rechazado@x")});
    EXPECT_EQ(destinos(p.sobre(1)), QStringList{QStringLiteral("a@x")});

    // A new mail over the same connection. Its only recipient is refused, so the send fails and
    // the peer's count stays at 1.
    m.Crear();
    m.AgregarDestinatario(QStringLiteral("rechazado@y"));
    EXPECT_FALSE(m.Enviar());
    EXPECT_EQ(p.correos().size(), 1);
}

// The database file the program has open, chosen as an attachment (also its side files, or through
// a link), is refused by its identity without being opened: a descriptor of ours on it, once
// closed, would drop the connection's locks, and another program would then fold and delete the
// -wal it writes into. Any other file goes, and so does the database once closed.
TEST(PyEmail, TheOpenDatabaseIsRefusedAsAnAttachmentAndKeepsItsLocks) {
    QTemporaryDir carpeta;
    const QString base = carpeta.filePath(QStringLiteral("datos.db"));
    const QString enlace = carpeta.filePath(QStringLiteral("enlace.db"));
    const QString otro = carpeta.filePath(QStringLiteral("otro.txt"));
    db::Connection cnn;
    cnn.setCreateIfMissing(true);
    cnn.Open(db::sqliteConnectionText(base));
    cnn.Execute(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    cnn.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    ASSERT_TRUE(QFile::link(base, enlace));
    QFile f(otro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hola");
    f.close();
    const qint64 yo = QCoreApplication::applicationPid();
    // Checked first, because the later checks prove nothing unless the lock was held to begin
    // with.
    ASSERT_TRUE(testsupport::tieneCandado(yo, base));
    // The link has another name and path but leads to the same file, so a comparison of names
    // would let it through.
    for (const QString& ruta : {base, base + QStringLiteral("-wal"), base + QStringLiteral("-shm"), enlace}) {
        SCOPED_TRACE(ruta.toStdString());
        PyEmail correo;
        EXPECT_FALSE(correo.Adjuntar(ruta));
        EXPECT_TRUE(correo.UltimoError().startsWith(QStringLiteral("No se puede adjuntar la base de datos en uso")))
            << correo.UltimoError().toStdString();
        // Checked after each path, so the trace names the one that lost the lock.
        EXPECT_TRUE(testsupport::tieneCandado(yo, base));
    }
    PyEmail correo;
    EXPECT_TRUE(correo.Adjuntar(otro));
    cnn.Close();
    // The same object that worked while the database was open now takes it, so the refusal depends
    // on the connection and not on the file.
    EXPECT_TRUE(correo.Adjuntar(base));
}

} // namespace
