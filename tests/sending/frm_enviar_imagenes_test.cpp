/*
 * Follows a picture from the clipboard to the document server: AgregaImagen reduces it, uploads it
 * and appends its link to the message. The fixture first stores a client code and an account that
 * point to a local peer, so the upload and the link can work without an outside server. The
 * scaling rule and the picture's id are also checked directly, with fixed sizes and dates.
 */
#include "base_fixture.h"
#include "ftp_peer.h"
#include "platform/paths.h"
#include "sending/frm_enviar_web.h"
#include "sending/rt_imgthumbs.h"

#include <QImage>
#include <gtest/gtest.h>

using sendingtest::FtpPeer;

namespace {

// One factor serves both sides, the smaller of the two ratios and never above 1. For 1000x4000 in
// a 2000x1000 box the ratios are 2 and 0.25, giving 250x1000; 300x200 already fits and is not
// enlarged.
TEST(AjusteImagen, FitsTheBoxAsTheViewerDoes) {
    struct Caso {
        QSizeF imagen, caja, esperado;
    };
    const Caso casos[] = {{{3000, 2000}, {1500, 1500}, {1500, 1000}},
                          {{1000, 4000}, {2000, 1000}, {250, 1000}},
                          {{300, 200}, {1500, 1500}, {300, 200}}};
    for (const Caso& c : casos)
        EXPECT_EQ(Rt_ImgThumbs::AjustaEnCaja(c.imagen, c.caja), c.esperado);
}

// The code and the account are saved before any picture is added, since the upload takes its
// destination from them.
class Imagenes : public sendingtest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        ASSERT_TRUE(peer.ok());
        ejecuta(ModGlobal::gDBEstadisticas(),
                QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                               "'FTP_CODIGOCTA', 'C1')"));
        ServidorDocumentos cuenta;
        cuenta.servidor = QStringLiteral("127.0.0.1");
        cuenta.puerto = peer.port();
        cuenta.usuario = peer.user;
        cuenta.password = peer.password;
        cuenta.direccionPublica = QStringLiteral("http://127.0.0.1:%1").arg(peer.httpPort);
        ASSERT_TRUE(ServidorDocumentos::Graba(cuenta));
    }
    FtpPeer peer;
    FrmEnviarWeb f;
};

TEST_F(Imagenes, APastedPictureGoesUpReducedAndItsLinkIsAppended) {
    QImage img(3000, 2000, QImage::Format_RGB32);
    img.fill(Qt::green);
    f.MensajeWhatsapp = QStringLiteral("Hola");
    ASSERT_TRUE(f.AgregaImagen(img));
    EXPECT_TRUE(f.RutaImagen.endsWith(QStringLiteral(".bmp")));
    // The width is brought down to 1100 and the height follows: 2000 × 1100 / 3000 = 733.3, cut to
    // 733.
    EXPECT_EQ(QImage(f.RutaImagen).size(), QSize(1100, 733));
    EXPECT_TRUE(
        f.MensajeWhatsapp.startsWith(QStringLiteral("Hola\r\nLink del documento : http://127.0.0.1:")));
    EXPECT_TRUE(f.MensajeWhatsapp.contains(QStringLiteral("/DOCUMENTO_IMAGEN_")));
    const QString carpeta = platform::paths::dataFolder() + QStringLiteral("/IMAGENES/");
    // The working files named TMP_ must be gone once the picture is up.
    EXPECT_TRUE(QDir(carpeta).entryList({QStringLiteral("TMP_*")}).isEmpty());

    // The id is the server's date and time in plain numbers; a pasted picture's has no day.
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    // The parts are joined without leading zeros: 2024, 3, 5, 9, 7, 3 give 202435973, and without
    // the day 5, 20243973.
    EXPECT_EQ(FrmEnviarWeb::IdImagen(t, false), QStringLiteral("202435973"));
    EXPECT_EQ(FrmEnviarWeb::IdImagen(t, true), QStringLiteral("20243973"));
    // Another picture under the same id (a paste of another day) keeps the first one's files.
    sendingtest::writeFile(carpeta + QStringLiteral("20243973.jpg"), "x");
    EXPECT_EQ(FrmEnviarWeb::IdImagen(t.addDays(1), true), QStringLiteral("20243973_2"));
}

TEST_F(Imagenes, NoPictureOrAFailedCopySaySo) {
    dialogos->answer(platform::mb::Ok);
    EXPECT_FALSE(f.AgregaImagen(QImage()));
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Imagen no válida"));
    EXPECT_FALSE(f.AgregaImagenArchivo(QString()));
    // Two answers are queued for the failed copy; the text checked below is that of the last
    // dialog shown.
    dialogos->answer(platform::mb::Ok);
    dialogos->answer(platform::mb::Ok);
    QString falta = dir.filePath(QStringLiteral("no-hay.jpg"));
    EXPECT_FALSE(f.GeneraThumb(falta, QStringLiteral("x")));
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Error al subir la imagen. Intente nuevamente."));
}

} // namespace
