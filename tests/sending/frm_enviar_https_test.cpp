/*
 * Checks the form's HTTP upload against a local peer that stores what it receives, and the helpers
 * that encode and decode addresses against fixed strings. SubirArchivoHTTPS is followed from the
 * multipart body that arrives to the dialog each refusal shows. The stored files tell a refusal
 * made before sending from one that came as the server's reply.
 */
#include "ftp_peer.h"
#include "platform/errors.h"
#include "scripted_dialogs.h"
#include "sending/frm_enviar_web.h"

#include <QDir>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;

namespace {

TEST(SubirArchivoHttps, MultipartPostAnsweredWith200) {
    FtpPeer peer;
    ASSERT_TRUE(peer.ok());
    testsupport::ScopedDialogs dialogos;
    const QString archivo = peer.tmp.filePath(QStringLiteral("Retención 1.pdf"));
    sendingtest::writeFile(archivo, "%PDF contenido");
    FrmEnviarWeb f;
    const QString base = QStringLiteral("http://127.0.0.1:%1/subir").arg(peer.httpPort);
    EXPECT_TRUE(f.SubirArchivoHTTPS(base, archivo, QStringLiteral("a b/c")));
    // The peer numbers what it stores: 1.bin is the body of the first request and 1.txt begins
    // with the address it was sent to.
    const QByteArray cuerpo = sendingtest::readFile(peer.path(QStringLiteral("subidas/1.bin")));
    EXPECT_TRUE(cuerpo.startsWith("-----------------------------"));
    // The file name travels with one byte per character: ó is the byte F3, not the two bytes of
    // UTF-8.
    EXPECT_TRUE(cuerpo.contains(
        "Content-Disposition: form-data; name=\"archivo\"; filename=\"Retenci\xF3n 1.pdf\"\r\n"));
    EXPECT_TRUE(cuerpo.contains("\r\n\r\n%PDF contenido\r\n--"));
    EXPECT_TRUE(sendingtest::readFile(peer.path(QStringLiteral("subidas/1.txt")))
                    .startsWith("/subir?ruta_destino=a+b%2Fc\n"));

    dialogos->answer(platform::mb::Ok);
    // This destination makes the peer answer 201, which the upload reports as an error although it
    // lies in the 2xx range.
    EXPECT_FALSE(f.SubirArchivoHTTPS(base, archivo, QStringLiteral("responder201")));
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("Error en la subida: 201 - ")));
    dialogos->answer(platform::mb::Ok);
    EXPECT_FALSE(
        f.SubirArchivoHTTPS(base, peer.tmp.filePath(QStringLiteral("falta.pdf")), QStringLiteral("x")));
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(
        QStringLiteral("Error: El archivo especificado no existe: ")));
    // An empty file, or a destination the encoder cannot count, is refused before anything is sent.
    const auto subidas = [&] { return QDir(peer.path(QStringLiteral("subidas"))).count(); };
    const auto antes = subidas();
    const QString vacio = peer.tmp.filePath(QStringLiteral("vacio.pdf"));
    sendingtest::writeFile(vacio, QByteArray());
    dialogos->answer(platform::mb::Ok);
    EXPECT_FALSE(f.SubirArchivoHTTPS(base, vacio, QStringLiteral("x")));
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("Se produjo un error: ")));
    dialogos->answer(platform::mb::Ok);
    // The encoder takes at most 32767 characters, so 40000 overflow and the upload ends in the
    // error dialog.
    EXPECT_FALSE(f.SubirArchivoHTTPS(base, archivo, QString(40000, QLatin1Char('x'))));
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Se produjo un error: Desbordamiento"));
    EXPECT_EQ(subidas(), antes);

    FtpPeer propio(sendingtest::FtpPeerOptions::with(false, true));
    ASSERT_TRUE(propio.ok());
    dialogos->answer(platform::mb::Ok);
    EXPECT_FALSE(f.SubirArchivoHTTPS(QStringLiteral("https://127.0.0.1:%1/subir").arg(propio.httpPort),
                                     archivo, QStringLiteral("x")));
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(
        QStringLiteral("Se produjo un error: El certificado del servidor 127.0.0.1:%1").arg(propio.httpPort)))
        << dialogos->calls().back().text.toStdString();
    // The certificate was refused before the request went out, so the peer never created its
    // folder of uploads.
    EXPECT_FALSE(QFileInfo::exists(propio.path(QStringLiteral("subidas"))));
}

// A blank becomes a plus and other characters become percent codes of their Windows-1252 byte: €
// gives %80, while ✓, absent from that page, turns into a question mark and gives %3F. Accented
// letters stay as they are.
TEST(UrlEncode, KeepsLettersAndEncodesTheRest) {
    EXPECT_EQ(FrmEnviarWeb::URLEncode(QStringLiteral("a b/c")), QStringLiteral("a+b%2Fc"));
    EXPECT_EQ(FrmEnviarWeb::URLEncode(QStringLiteral("Año-1_2.pdf!&€✓")),
              QStringLiteral("Año-1_2.pdf!%26%80%3F"));
    // The limit is on the input length, not the result: 32767 percent signs grow to 3 × 32767 =
    // 98301 characters, yet 32768 plain letters throw.
    EXPECT_EQ(FrmEnviarWeb::URLEncode(QString(32767, QLatin1Char('%'))).size(), 98301);
    EXPECT_THROW(FrmEnviarWeb::URLEncode(QString(32768, QLatin1Char('a'))), platform::VbError);
}

// GetStringFile decodes its argument in place and turns slashes into backslashes; with true, the
// returned copy also has underscores for blanks, while the argument keeps its blanks.
TEST(GetStringFile, DecodesPercentsPlusesAndSlashes) {
    QString v = QStringLiteral("a+b%2Fc%25d");
    EXPECT_EQ(FrmEnviarWeb::GetStringFile(v, true), QStringLiteral("a_b\\c%d"));
    EXPECT_EQ(v, QStringLiteral("a b\\c%d"));
    // Edge cases of the decoder: %00 leaves just the percent sign, %e1 gives á, and a lone digit
    // at the end, %4, is taken as character 4.
    QString cero = QStringLiteral("x%00y%e1%4");
    EXPECT_EQ(FrmEnviarWeb::GetStringFile(cero, false), QStringLiteral("x%yá\x04"));
    for (const char* texto : {"a%zz", "a%4zb", "a%"}) {
        QString malo = QString::fromLatin1(texto);
        EXPECT_THROW(FrmEnviarWeb::GetStringFile(malo, false), platform::VbError) << texto;
    }
    // The name is what follows the last slash, decoded with underscores for blanks; an address
    // without a slash gives an empty name.
    QString url = QStringLiteral("https://h/docs/Mi+archivo%2Epdf");
    EXPECT_EQ(FrmEnviarWeb::NombreArchivoDeURL(url), QStringLiteral("Mi_archivo.pdf"));
    QString sinBarra = QStringLiteral("nada");
    EXPECT_EQ(FrmEnviarWeb::NombreArchivoDeURL(sinBarra), QString());
}

} // namespace
