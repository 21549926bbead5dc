/*
 * Draws the toolbar and reads single pixels back, to check that button state, palette, badges and
 * icon files end up as the right colours. ToolbarPaint puts in three buttons, so NUEVO, GRABAR and
 * CERRAR are indexes 0, 1 and 2. ToolbarIcons adds a temporary program folder with one-colour
 * pictures, so that a pixel's colour tells which file was drawn. A test changes the bar through
 * its public methods, asks placement for a rectangle in twips, converts it with toPixels and
 * compares the colour found there with the expected one.
 */
#include "toolbar_fixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using namespace toolbartest;
using utilbrix::rgbColour;

namespace {

class ToolbarPaint : public ToolbarTest {
protected:
    // The buttons of the base fixture are replaced by three known ones, because the tests address
    // them by index as well as by key. A topOffset of 90 puts the faces 30 twips below the top
    // edge, so their corners can be sampled.
    void SetUp() override {
        ToolbarTest::SetUp();
        bar->setTopOffset(90);
        bar->ClearItems();
        for (const char* k : {"NUEVO", "GRABAR", "CERRAR"})
            bar->AddItem(QString::fromLatin1(k), QString::fromLatin1(k).toLower());
    }
    // A spot of the face that no picture, caption or mark covers.
    QColor faceColour(const QString& key) {
        // The position is asked for afresh on each call, so it stays right after a change that
        // moves the buttons. Three pixels in from the corner is past the edge of the face.
        const QRect face = bar->toPixels(bar->placement(bar->FindItem(key)).face);
        return pixel(face.topLeft() + QPoint(3, 3));
    }
};

TEST_F(ToolbarPaint, PaletteFiveActiveHoveredAndDisabledButtons) {
    bar->ApplyColorStyle(5);
    EXPECT_EQ(bar->Estilo(), 5);
    bar->SetActive(QStringLiteral("GRABAR"));
    QTest::mouseMove(bar, faceCentre(QStringLiteral("CERRAR")));
    ASSERT_EQ(bar->hoverIndex(), 2);
    // Disabling darkens the face by 6, 122 to 116, and greys the caption to 138. The hovered face
    // keeps the normal 122 in this palette; only the active one differs, with 102.
    bar->SetItemEnabled(QStringLiteral("NUEVO"), false);

    EXPECT_EQ(faceColour(QStringLiteral("GRABAR")), rgb(102, 102, 102));
    EXPECT_EQ(faceColour(QStringLiteral("CERRAR")), rgb(122, 122, 122));
    EXPECT_EQ(faceColour(QStringLiteral("NUEVO")), rgb(116, 116, 116));
    EXPECT_EQ(bar->look(0).captionFore, rgbColour(138, 138, 138));
    EXPECT_EQ(bar->look(1).captionFore, rgbColour(250, 250, 250));
    // Below the band the background is 28 lighter.
    EXPECT_EQ(pixel(QPoint(990, 68)), rgb(150, 150, 150));
}

TEST_F(ToolbarPaint, PaletteTwoInIconAndTitleOnlyModes) {
    // Style 0 is outside the range 1 to 5 and becomes style 2.
    bar->ApplyColorStyle(0);
    EXPECT_EQ(bar->Estilo(), 2);
    bar->SetActive(QStringLiteral("GRABAR"));
    // In icon mode the active face has the same 42 as a normal one in this palette; only the
    // title-only chip below stands out, with 59.
    EXPECT_EQ(faceColour(QStringLiteral("GRABAR")), rgb(42, 42, 42));
    bar->setSoloTitulo(true);
    bar->SetActive(QStringLiteral("GRABAR"));
    const QRect chip = bar->toPixels(bar->placement(1).caption);
    EXPECT_EQ(pixel(chip.topLeft() + QPoint(2, 2)), rgb(59, 59, 59));
    EXPECT_EQ(pixel(bar->toPixels(bar->placement(0).caption).topLeft() + QPoint(2, 2)), rgb(42, 42, 42));
    // A light back colour is replaced by the palette's in title-only mode only.
    bar->setNormalBackColor(rgbColour(240, 240, 240));
    EXPECT_EQ(bar->EffectiveBackColor(), rgbColour(42, 42, 42));
    bar->setSoloTitulo(false);
    EXPECT_EQ(bar->EffectiveBackColor(), rgbColour(240, 240, 240));
}

TEST_F(ToolbarPaint, BadgeShowsNinetyNinePlus) {
    bar->ApplyColorStyle(2);
    // Counts above 99 are shown as "99+", while 99 itself is still written out.
    bar->SetItemBadge(QStringLiteral("NUEVO"), 150);
    bar->SetItemBadge(QStringLiteral("GRABAR"), 99);
    EXPECT_EQ(bar->look(0).badgeText, QStringLiteral("99+"));
    EXPECT_EQ(bar->look(1).badgeText, QStringLiteral("99"));
    const QRect badge = bar->toPixels(bar->placement(0).badge);
    const QImage img = bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(badge.topLeft() + QPoint(1, 1)), rgb(0, 120, 215));
    // The badge colour has a red part of 0, so pixels with red above 150 can only come from the
    // light text. Counting them shows that text was drawn without depending on the shape of the
    // glyphs.
    int textPixels = 0;
    for (int y = badge.top(); y <= badge.bottom(); ++y)
        for (int x = badge.left(); x <= badge.right(); ++x)
            if (img.pixelColor(x, y).red() > 150) ++textPixels;
    EXPECT_GT(textPixels, 3);
    bar->SetItemBadge(QStringLiteral("NUEVO"), 0);
    EXPECT_FALSE(bar->placement(0).badgeShown);
    // With the attention mark the badge takes the mark's colour.
    bar->SetItemAttention(QStringLiteral("GRABAR"), true, static_cast<int32_t>(rgbColour(200, 0, 0)));
    EXPECT_EQ(pixel(bar->toPixels(bar->placement(1).badge).topLeft() + QPoint(1, 1)), rgb(200, 0, 0));
}

TEST_F(ToolbarPaint, AttentionDotAndCheckBoxAreDrawnOnTheFace) {
    bar->ApplyColorStyle(2);
    // No colour is passed here, so the mark takes its default, 220, 64, 64.
    bar->SetItemAttention(QStringLiteral("CERRAR"), true);
    const QRectF face = bar->placement(2).face;
    // The dot's centre: 98 twips in from the right edge and the top.
    const QPoint dot = bar->toPixels(QRectF(face.right() - 98, face.top() + 98, 1, 1)).topLeft();
    EXPECT_EQ(pixel(dot), rgb(220, 64, 64));
    bar->AddItem(QStringLiteral("COMPARTIR"), QStringLiteral("Compartir"), {}, true);
    const QRectF f = bar->placement(3).face;
    // The box is 230 wide and starts 244 in from the right edge, which leaves 14 on the right and
    // above.
    const QRect box = bar->toPixels(QRectF(f.right() - 244, f.top() + 14, 230, 230));
    const QImage img = bar->grab().toImage();
    // Turning twips into pixels and drawing the outline may each shift the corner a little, so the
    // outline colour is looked for up to two pixels around it.
    bool outline = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            outline = outline || img.pixelColor(box.topLeft() + QPoint(dx, dy)) == rgb(238, 238, 238);
    EXPECT_TRUE(outline);
}

class ToolbarIcons : public ToolbarPaint {
protected:
    // The pictures and the program folder are in place before the base SetUp adds the buttons, so
    // the buttons can find their files. NUEVO has all three files, GRABAR only a disabled one, and
    // CERRAR only a normal one of twice the icon size.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Img_Menu"));
        savePng(QStringLiteral("Img_Menu/NUEVO.png"), Qt::red, 20, 20);
        // The different case of this name shows that the lookup also finds files whose case does
        // not match the key.
        savePng(QStringLiteral("Img_Menu/nuevo_OVER.png"), Qt::green, 20, 20);
        savePng(QStringLiteral("Img_Menu/NUEVO_dis.png"), Qt::blue, 20, 20);
        savePng(QStringLiteral("Img_Menu/GRABAR_dis.png"), Qt::blue, 20, 20);
        savePng(QStringLiteral("Img_Menu/CERRAR.png"), Qt::red, 84, 42);
        platform::paths::setProgramFolderForTests(dir.path());
        ToolbarPaint::SetUp();
        bar->ApplyColorStyle(2);
    }
    // Undone in the reverse order of SetUp. The temporary folder itself is a member, so it lasts
    // until the fixture is destroyed, after TearDown.
    void TearDown() override {
        ToolbarPaint::TearDown();
        platform::paths::setProgramFolderForTests(QString());
    }
    // A failed save leaves only this helper, but it counts as a fatal failure during SetUp, so
    // gtest does not run the test body.
    void savePng(const QString& name, Qt::GlobalColor colour, int w, int h) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(dir.filePath(name)));
    }
    QTemporaryDir dir;
};

TEST_F(ToolbarIcons, FileIconFollowsTheButtonState) {
    ASSERT_TRUE(bar->item(0).hasIconFile);
    EXPECT_FALSE(bar->item(1).hasIconFile); // only a disabled file: built-in picture
    const QRect face = bar->toPixels(bar->placement(0).face);
    // The 20 px picture sits at (18, 7) on the 56 x 35 px face, so this is its middle.
    const QPoint centre = face.topLeft() + QPoint(18 + 10, 7 + 10);
    EXPECT_EQ(pixel(centre), rgb(255, 0, 0));
    // Drawn at its own 20 px, not enlarged to 42.
    EXPECT_EQ(pixel(face.topLeft() + QPoint(16, 17)), rgb(42, 42, 42));

    QTest::mouseMove(bar, faceCentre(QStringLiteral("NUEVO")));
    EXPECT_EQ(pixel(centre), rgb(0, 255, 0));
    QTest::mouseMove(bar, QPoint(990, 30));
    EXPECT_EQ(pixel(centre), rgb(255, 0, 0));
    bar->SetActive(QStringLiteral("NUEVO")); // the active button shows its hover file too
    EXPECT_EQ(pixel(centre), rgb(0, 255, 0));

    bar->SetItemEnabled(QStringLiteral("NUEVO"), false);
    EXPECT_EQ(pixel(centre), rgb(0, 0, 255));
    bar->SetItemEnabled(QStringLiteral("NUEVO"), true);
    // Disabling the whole control switches the picture to the disabled file although the button
    // itself is enabled again.
    bar->setCtlEnabled(false);
    EXPECT_EQ(pixel(centre), rgb(0, 0, 255));
    EXPECT_EQ(bar->item(0).drawnIconFile, bar->item(0).iconDisFile);

    // A wide picture is scaled down into the 42 px square: 42 x 21 (on a disabled face, 6 darker).
    const QRect cerrar = bar->toPixels(bar->placement(2).face);
    EXPECT_EQ(pixel(cerrar.topLeft() + QPoint(7 + 1, 7 + 1)), rgb(255, 0, 0));
    // The picture ends at 7 + 21 = 28, so y = 30 shows the bare face: 42 - 6 = 36.
    EXPECT_EQ(pixel(cerrar.topLeft() + QPoint(7 + 1, 7 + 23)), rgb(36, 36, 36));
}

TEST_F(ToolbarIcons, PreferredFolderThenFallbacks) {
    QTemporaryDir other;
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::yellow);
    ASSERT_TRUE(img.save(other.filePath(QStringLiteral("GRABAR.png"))));
    // The folder name is trimmed and gets a closing slash. Once that folder is in use, NUEVO has
    // no file although the program folder holds one: the two are not mixed button by button.
    bar->LoadIconsFromFolder(QStringLiteral("  ") + other.path() + QStringLiteral("  "));
    EXPECT_EQ(bar->ImageFolder(), other.path() + QLatin1Char('/'));
    EXPECT_TRUE(bar->item(1).hasIconFile);
    EXPECT_FALSE(bar->item(0).hasIconFile);
    // A folder that does not exist is passed over and the program folder's pictures come back, so
    // NUEVO has its file again and GRABAR does not.
    bar->setImageFolder(QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(bar->item(0).hasIconFile);
    EXPECT_FALSE(bar->item(1).hasIconFile);
    bar->LoadIconsFromFolder(QString());
    EXPECT_EQ(bar->ImageFolder(), QString());
    EXPECT_TRUE(bar->item(0).hasIconFile);
}

} // namespace
