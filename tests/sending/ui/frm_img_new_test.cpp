/*
 * Loads PNG files written to a temporary folder into the viewer and checks where the picture is
 * painted. Each case sets pImagen before Cargar, then reads AreaPintada. Error dialogs are
 * answered from a scripted queue.
 */
#include "scripted_dialogs.h"
#include "sending/ui/frm_img_new.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Visor : public ::testing::Test {
protected:
    QString imagen(int w, int h) {
        const QString ruta = dir.filePath(QStringLiteral("i%1x%2.png").arg(w).arg(h));
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.save(ruta);
        return ruta;
    }
    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
};

TEST_F(Visor, SmallPictureIsCentredAtItsOwnSize) {
    FrmImgNew f;
    f.resize(500, 400);
    f.pImagen = imagen(100, 50);
    f.Cargar();
    EXPECT_EQ(f.windowTitle(), f.pImagen);
    // Centring leaves (500-100)/2 = 200 and (400-50)/2 = 175.
    EXPECT_EQ(f.AreaPintada(), QRect(200, 175, 100, 50));
}

TEST_F(Visor, LargePictureIsFittedAndRefittedOnResize) {
    FrmImgNew f;
    f.resize(500, 400);
    f.pImagen = imagen(1000, 4000);
    f.Cargar();
    // Height decides the scale: 400/4000 = 0.1, so the width becomes 100.
    EXPECT_EQ(f.AreaPintada(), QRect(200, 0, 100, 400));
    f.show();
    EXPECT_EQ(f.size(), QSize(500, 400)); // showing does not grow the window
    f.resize(400, 200);
    EXPECT_EQ(f.AreaPintada(), QRect(175, 0, 50, 200));
}

TEST_F(Visor, UnreadablePictureAsksAndAbortShowsNothing) {
    // Answers are queued before Cargar: Retry causes a second attempt, Abort ends it, hence two
    // recorded calls.
    dialogos->answer(platform::mb::Retry);
    dialogos->answer(platform::mb::Abort);
    FrmImgNew f;
    f.pImagen = dir.filePath(QStringLiteral("falta.png"));
    f.Cargar();
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (481)")));
    EXPECT_TRUE(f.AreaPintada().isNull());
}

} // namespace
