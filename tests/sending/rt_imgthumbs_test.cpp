/*
 * Checks the picture helpers: fitting a size into a box, copying a picture into the data folder
 * with a reduced copy under it, and turning a stored path into a full one. The fixture paints one
 * tall PNG; the copy tests hand it to CopiaImagenConMiniatura and then look at the relative path
 * it gives back, the files on disk and the recorded dialogs. The copies land in the data folder,
 * not in the fixture's temporary one, so a later step can meet files an earlier one wrote.
 */
#include "platform/paths.h"
#include "scripted_dialogs.h"
#include "sending/rt_imgthumbs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Rt_ImgThumbs;

namespace {

TEST(AjustaEnCaja, FitsKeepingProportionsAndNeverEnlarges) {
    EXPECT_EQ(AjustaEnCaja({4000, 1000}, {1100, 950}), QSizeF(1100, 275));
    // The tighter side sets the scale: 950 / 4000 = 0.2375, so the width becomes 1000 x 0.2375 =
    // 237.5, left as a fraction here.
    EXPECT_EQ(AjustaEnCaja({1000, 4000}, {1100, 950}), QSizeF(237.5, 950));
    EXPECT_EQ(AjustaEnCaja({3000, 3000}, {1100, 950}), QSizeF(950, 950));
    EXPECT_EQ(AjustaEnCaja({300, 200}, {1100, 950}), QSizeF(300, 200));
    // With a negative side there is no box to fit into, and the size comes back as it was.
    EXPECT_EQ(AjustaEnCaja({300, 200}, {-1, 950}), QSizeF(300, 200));
}

class Miniaturas : public ::testing::Test {
protected:
    void SetUp() override {
        fuente = tmp.filePath(QStringLiteral("origen.png"));
        QImage img(1000, 4000, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(fuente));
        datos = platform::paths::dataFolder() + QLatin1Char('/');
    }
    QTemporaryDir tmp;
    QString fuente, datos;
    testsupport::ScopedDialogs dialogos;
};

TEST_F(Miniaturas, CopyTrimsTheNameTheReducedCopyKeepsIt) {
    QString rel;
    // Number 0 adds nothing to the name, and the extension is taken from the source file.
    ASSERT_TRUE(CopiaImagenConMiniatura(QStringLiteral("IMAGENES\\"), fuente, QStringLiteral(" foto "), 0,
                                        rel, 1100, 950));
    EXPECT_EQ(rel, QStringLiteral("IMAGENES\\foto.png"));
    EXPECT_TRUE(QFile::exists(datos + QStringLiteral("IMAGENES/foto.png")));
    const QImage mini(datos + QStringLiteral("IMAGENES/thumbs5/ foto .bmp"));
    // The 1000 x 4000 source fits at 237.5 x 950, and the half pixel is rounded up to 238.
    EXPECT_EQ(mini.size(), QSize(238, 950));

    ASSERT_TRUE(CopiaImagenConMiniatura(QStringLiteral("IMAGENES\\"), fuente, QStringLiteral("foto"), 3, rel,
                                        1100, 950));
    // A positive number keeps a blank where a sign would stand, so 3 gives "_ 3" while -2 further
    // down gives "_-2". The reduced copy carries no number.
    EXPECT_EQ(rel, QStringLiteral("IMAGENES\\foto_ 3.png"));
    EXPECT_TRUE(QFile::exists(datos + QStringLiteral("IMAGENES/foto_ 3.png")));
    EXPECT_TRUE(QFile::exists(datos + QStringLiteral("IMAGENES/thumbs5/foto.bmp")));

    // The copy itself as source: nothing copied, the reduced copy is still written.
    QFile::remove(datos + QStringLiteral("IMAGENES/thumbs5/foto.bmp"));
    ASSERT_TRUE(CopiaImagenConMiniatura(QStringLiteral("IMAGENES/"),
                                        datos + QStringLiteral("IMAGENES/foto.png"), QStringLiteral("foto"),
                                        0, rel, 1100, 950));
    EXPECT_TRUE(QFile::exists(datos + QStringLiteral("IMAGENES/thumbs5/foto.bmp")));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Miniaturas, FailuresReturnFalse) {
    QString rel;
    EXPECT_FALSE(
        CopiaImagenConMiniatura(QStringLiteral("IMG/"), fuente, QStringLiteral("a"), 0, rel, -1, 950));
    EXPECT_FALSE(
        CopiaImagenConMiniatura(QStringLiteral("IMG/"), fuente, QStringLiteral("a"), 0, rel, 1100, -5));
    const QString texto = tmp.filePath(QStringLiteral("no-imagen.jpg"));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no soy una imagen");
    f.close();
    // A file that exists but holds no picture fails without a message; the missing file below does
    // raise one.
    EXPECT_FALSE(
        CopiaImagenConMiniatura(QStringLiteral("IMG/"), texto, QStringLiteral("b"), 0, rel, 1100, 950));
    EXPECT_TRUE(dialogos->calls().empty());

    dialogos->answer(platform::mb::Ok);
    const QString falta = tmp.filePath(QStringLiteral("falta.jpg"));
    EXPECT_FALSE(
        CopiaImagenConMiniatura(QStringLiteral("IMG/"), falta, QStringLiteral("c"), -2, rel, 1100, 950));
    // The relative path is filled in even though the copy failed, and the message quotes it.
    EXPECT_EQ(rel, QStringLiteral("IMG/c_-2.jpg"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("No se pudo cargar la imagen ") + falta + QStringLiteral("\r\nen IMG/c_-2.jpg"));
}

TEST(ResuelveRutaImagen, RelativePathsLieInTheDataFolder) {
    const QString datos = platform::paths::dataFolder() + QLatin1Char('/');
    EXPECT_EQ(ResuelveRutaImagen(QStringLiteral("ab")), QString());
    EXPECT_EQ(ResuelveRutaImagen(QStringLiteral("IMAGENES\\x.png")),
              datos + QStringLiteral("IMAGENES/x.png"));
    EXPECT_EQ(ResuelveRutaImagen(QStringLiteral("C:\\img\\x.png")), QStringLiteral("C:\\img\\x.png"));
    EXPECT_EQ(ResuelveRutaImagen(QStringLiteral("\\\\srv\\x.png")), QStringLiteral("\\\\srv\\x.png"));
    EXPECT_EQ(ResuelveRutaImagen(QStringLiteral("/tmp/x.png")), QStringLiteral("/tmp/x.png"));
    // A name without an extension comes back with a closing slash, as a folder.
    EXPECT_EQ(ResuelveRutaImagen(QStringLiteral("IMAGENES")), datos + QStringLiteral("IMAGENES/"));
}

} // namespace
