/*
 * Checks the toolbar's geometry and colour arithmetic through plain functions, with no widget and
 * no painting. Each layout test builds a list of buttons and a LayoutSettings, passes them to
 * arrangeItems with a made-up text measure, and compares the returned rectangles with numbers
 * worked out by hand. The caption test calls FitCaption with the same measure, while the icon and
 * colour tests call their functions directly. No state is shared, so a second layout is made by
 * changing the settings and calling the helper again. Layout lengths are in twips, but
 * iconDrawRect works in pixels.
 */
#include "controls/toolbar/toolbar_model.h"

#include <gtest/gtest.h>

using namespace utilbrix;

namespace {

// 100 twips per character and a 200-twip line: numbers stay easy to follow.
TextMeasure fixedMeasure() {
    // The int argument is ignored in both functions, so a width depends on the character count
    // alone and not on the fonts of the machine: "NUEVO" is 500 whatever is passed.
    TextMeasure m;
    m.width = [](int, const QString& t) { return 100.0 * t.size(); };
    m.lineHeight = [](int) { return 200.0; };
    return m;
}

// Tag and caption get the same text, so the length of a key also decides how wide its face must
// be. A test that needs them to differ overwrites the caption.
std::vector<ToolbarItem> items(std::initializer_list<const char*> keys) {
    std::vector<ToolbarItem> v;
    for (const char* k : keys) {
        ToolbarItem it;
        it.tag = it.caption = QString::fromLatin1(k);
        it.visible = true;
        v.push_back(it);
    }
    return v;
}

// Two more slots than buttons are asked for, so a test can look at what becomes of the unused
// ones. The default area of 12000 by 1000 is wider than high and gives a row.
BarLayout layout(const std::vector<ToolbarItem>& v, const LayoutSettings& s, double w = 12000,
                 double h = 1000) {
    return arrangeItems(v, static_cast<int>(v.size()), static_cast<int>(v.size()) + 2, s, w, h, 840, 720,
                        fixedMeasure());
}

TEST(ToolbarLayout, HorizontalRowFromTopOffsetAndStep) {
    LayoutSettings s;
    auto v = items({"NUEVO", "GRABAR", "CERRAR"});
    auto L = layout(v, s);
    ASSERT_TRUE(L.horizontal);
    // A row starts 60 above topOffset: the default of 10 gives -50, and the 90 set further down
    // gives 30.
    EXPECT_DOUBLE_EQ(L.items[0].face.top(), -50);
    EXPECT_DOUBLE_EQ(L.items[0].face.left(), 120);
    EXPECT_DOUBLE_EQ(L.items[1].face.left(), 120 + 840 + 120);
    EXPECT_DOUBLE_EQ(L.items[0].face.height(), 520);
    s.topOffset = 90;
    EXPECT_DOUBLE_EQ(layout(v, s).items[2].face.top(), 30);
    // Slots beyond the buttons stay hidden.
    EXPECT_FALSE(L.items[4].shown);
}

// The break key is matched without regard to case or surrounding blanks. After CERRAR the next
// face starts 840 + 120 + 300 = 1260 further on; a gap of 0 or an empty key gives back the plain
// step of 960.
TEST(ToolbarLayout, GroupBreakAddsTheGapAfterItsKey) {
    auto v = items({"NUEVO", "CERRAR", "IMPRESORA", "COMPARTIR"});
    LayoutSettings s;
    s.groupGap = 300;
    s.groupBreakAfterTag = QStringLiteral(" cerrar ");
    auto L = layout(v, s);
    EXPECT_DOUBLE_EQ(L.items[1].face.left() - L.items[0].face.left(), 960);
    EXPECT_DOUBLE_EQ(L.items[2].face.left() - L.items[1].face.left(), 960 + 300);
    // A face is as wide as its caption needs: "IMPRESORA" (900) takes 960.
    EXPECT_DOUBLE_EQ(L.items[3].face.left() - L.items[2].face.left(), 960 + 120);
    s.groupGap = 0;
    EXPECT_DOUBLE_EQ(layout(v, s).items[2].face.left() - layout(v, s).items[1].face.left(), 960);
    s.groupGap = 300;
    s.groupBreakAfterTag.clear();
    EXPECT_DOUBLE_EQ(layout(v, s).items[2].face.left() - layout(v, s).items[1].face.left(), 960);
}

// C moves into the place B would have had, 120 + 840 + 120 = 1080. B keeps its index in the
// result, so items still lines up with the input list.
TEST(ToolbarLayout, HiddenButtonTakesNoRoom) {
    auto v = items({"A", "B", "C"});
    v[1].visible = false;
    auto L = layout(v, LayoutSettings{});
    EXPECT_FALSE(L.items[1].shown);
    EXPECT_DOUBLE_EQ(L.items[2].face.left(), 120 + 960);
}

// The band of a row is 975 high, so a height of 975 leaves no strip and 976 leaves one of 1. The
// column's band is 1020 wide, which leaves 1500 - 1020 = 480.
TEST(ToolbarLayout, LighterStripBelowTheBand) {
    auto v = items({"A"});
    EXPECT_TRUE(layout(v, LayoutSettings{}, 12000, 975).fill.isEmpty());
    const QRectF fill = layout(v, LayoutSettings{}, 12000, 976).fill;
    EXPECT_EQ(fill, QRectF(0, 975, 12000, 1));
    // A column fills right of its band.
    EXPECT_EQ(layout(v, LayoutSettings{}, 1500, 6000).fill, QRectF(1020, 0, 480, 6000));
}

TEST(ToolbarLayout, OrientationFollowsShapeOrTheHorizontalSetting) {
    auto v = items({"A", "B"});
    LayoutSettings s;
    auto col = layout(v, s, 1200, 6000);
    EXPECT_FALSE(col.horizontal);
    EXPECT_DOUBLE_EQ(col.items[0].face.left(), 120);
    EXPECT_DOUBLE_EQ(col.items[0].face.top(), 90);
    // With the automatic choice off the horizontal setting decides, so the same 1200 by 6000 area
    // that gave a column above now gives a row.
    s.autoOrientacion = false;
    s.horizontal = true;
    EXPECT_TRUE(layout(v, s, 1200, 6000).horizontal);
}

TEST(ToolbarLayout, VerticalGapShrinksToZeroButNotBelow) {
    LayoutSettings s;
    // Plenty of room: the gap is 20.
    auto roomy = layout(items({"A", "B"}), s, 1200, 20000);
    EXPECT_DOUBLE_EQ(roomy.items[1].face.top() - roomy.items[0].face.top(), 520 + 400 + 20);
    // 3 buttons in 2900: g = (2900 - 60 - 90 - 3*920) / 2 = -5 -> 0.
    auto tight = layout(items({"A", "B", "C"}), s, 1200, 2900);
    EXPECT_DOUBLE_EQ(tight.items[1].face.top() - tight.items[0].face.top(), 920);
    // 3 buttons in 2930: g = 10.
    auto some = layout(items({"A", "B", "C"}), s, 1200, 2930);
    EXPECT_DOUBLE_EQ(some.items[1].face.top() - some.items[0].face.top(), 930);
    // Without captions both the 400 of caption height and the gap of 20 go, so the step is the
    // face height alone, however much room there is.
    s.showCaptions = false;
    auto bare = layout(items({"A", "B"}), s, 1200, 20000);
    EXPECT_DOUBLE_EQ(bare.items[1].face.top() - bare.items[0].face.top(), 520);
}

TEST(ToolbarLayout, CaptionsAreShortenedToTheirWidth) {
    const TextMeasure m = fixedMeasure();
    // 17 characters do not fit in 820; "Unidad ..." patterns: 5 chars + "..." = 800.
    EXPECT_EQ(FitCaption(0, QStringLiteral("Unidad de Negocio"), 820, m), QStringLiteral("Unida..."));
    EXPECT_EQ(FitCaption(0, QStringLiteral("Ok"), 820, m), QStringLiteral("Ok"));
    // CR and LF each become a blank, hence two in a row. Text of blanks alone gives an empty
    // string, and the dots come back even where they do not fit themselves: 300 in a width of 200.
    EXPECT_EQ(FitCaption(0, QStringLiteral("Dos\r\nlineas"), 2000, m), QStringLiteral("Dos  lineas"));
    EXPECT_EQ(FitCaption(0, QStringLiteral("   "), 820, m), QString());
    EXPECT_EQ(FitCaption(0, QStringLiteral("Largo"), 200, m), QStringLiteral("..."));
}

TEST(ToolbarLayout, CaptionPlacementForFileAndBuiltInIcons) {
    LayoutSettings s;
    s.topOffset = 90;
    auto v = items({"NUEVO", "UNIDADNEGOCIO"});
    v[0].hasIconFile = true;
    v[1].caption = QStringLiteral("Unidad de Negocio");
    v[1].badge = 3;
    auto L = layout(v, s);
    const auto& f = L.items[0];
    // A button with an icon file has its caption 10 below the face and as wide as the face. One
    // without a file, like items[1] below, has the caption on the face itself.
    EXPECT_EQ(f.caption, QRectF(120, 30 + 520 + 10, 840, 400));
    EXPECT_FALSE(f.captionWrap);
    EXPECT_TRUE(f.captionShown);
    EXPECT_TRUE(f.iconShown);
    // The bar starts 80 left of the face and runs down over face, gap and caption, 930 in all.
    EXPECT_EQ(f.bar, QRectF(40, 30, 60, 520 + 10 + 400));
    const auto& b = L.items[1];
    EXPECT_EQ(b.caption, b.face);
    EXPECT_TRUE(b.captionWrap);
    // A row has the room: the face widens to the caption, which reads whole (no-break spaces).
    EXPECT_EQ(b.face.width(), 1700 + 60);
    EXPECT_EQ(b.captionText, QStringLiteral("Unidad\u00A0de\u00A0Negocio"));
    // Starting 315 in from the right edge and 240 wide, the badge leaves 75 free on the right, the
    // same as above it.
    EXPECT_EQ(b.badge, QRectF(b.face.left() + 1760 - 315, 30 + 75, 240, 225));
    EXPECT_TRUE(b.badgeShown);
    EXPECT_FALSE(L.items[0].badgeShown);

    s.showCaptions = false;
    auto bare = layout(v, s);
    EXPECT_FALSE(bare.items[0].captionShown);
    EXPECT_TRUE(bare.items[1].captionShown); // the built-in picture always shows its caption
}

TEST(ToolbarLayout, TitleOnlyChipsWrapAtTheWidth) {
    LayoutSettings s;
    s.soloTitulo = true;
    // Chips: 780 minimum; "ABCDEFGHIJ" = 1000 + 420 = 1420.
    auto v = items({"A", "ABCDEFGHIJ", "B", "C"});
    auto L = layout(v, s, 3000, 1000);
    // limit 2910: 90 + 780 + 90 = 960; 960 + 1420 = 2380 fits; 2380 + 90 + 780 > 2910 wraps.
    EXPECT_EQ(L.items[0].caption, QRectF(90, 45, 780, 260));
    EXPECT_EQ(L.items[1].caption, QRectF(960, 45, 1420, 260));
    EXPECT_EQ(L.items[2].caption, QRectF(90, 45 + 260 + 30, 780, 260));
    EXPECT_DOUBLE_EQ(L.items[3].caption.left(), 90 + 780 + 90);
    EXPECT_FALSE(L.items[0].faceShown);
    EXPECT_TRUE(L.items[0].captionShown);
    EXPECT_TRUE(L.fill.isEmpty());

    // A chip wider than limit - 90 is narrowed and stands alone; its caption is shortened.
    auto wide = items({"A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "B"});
    auto W = layout(wide, s, 1500, 1000);
    // limit 1410, chip narrowed to 1320, caption width 1290: 9 characters + "...".
    EXPECT_EQ(W.items[1].caption, QRectF(90, 45 + 260 + 30, 1320, 260));
    EXPECT_EQ(W.items[1].captionText, QStringLiteral("ABCDEFGHI..."));
    EXPECT_DOUBLE_EQ(W.items[2].caption.top(), 45 + 2 * 290);
}

// A height of 2000 is cut to 420 and 100 is raised to 255, but 0 is a case of its own and gives
// 300 instead of the lower bound.
TEST(ToolbarLayout, TitleOnlyRowHeightIsBounded) {
    LayoutSettings s;
    s.soloTitulo = true;
    s.itemHeight = 2000;
    EXPECT_DOUBLE_EQ(layout(items({"A"}), s).items[0].caption.height(), 420);
    s.itemHeight = 0;
    EXPECT_DOUBLE_EQ(layout(items({"A"}), s).items[0].caption.height(), 300);
    s.itemHeight = 100;
    EXPECT_DOUBLE_EQ(layout(items({"A"}), s).items[0].caption.height(), 255);
}

TEST(ToolbarLayout, IconsAreFittedNeverEnlarged) {
    // The picture is centred with halves dropped: (56 - 20) / 2 = 18 across and (35 - 20) / 2 = 7
    // down.
    EXPECT_EQ(iconDrawRect(56, 35, 42, 20, 20), QRect(18, 7, 20, 20));
    EXPECT_EQ(iconDrawRect(56, 35, 42, 84, 42), QRect(7, 7, 42, 21));
    // Scaled to 21 x 42, the picture is higher than the 35 px face; the top stays at 0 instead of
    // going negative.
    EXPECT_EQ(iconDrawRect(56, 35, 42, 42, 84), QRect(17, 0, 21, 42));
    EXPECT_TRUE(iconDrawRect(0, 35, 42, 20, 20).isEmpty());
}

TEST(ToolbarColours, ArithmeticAndPalettes) {
    // The amount is added to each channel and the result kept within 0 to 255: 250 + 28 stops at
    // 255, and 5 - 20 stops at 0.
    EXPECT_EQ(AdjustColor(rgbColour(250, 10, 128), 28), rgbColour(255, 38, 156));
    EXPECT_EQ(AdjustColor(rgbColour(5, 10, 128), -20), rgbColour(0, 0, 108));
    for (int s : {0, 6, -1})
        EXPECT_EQ(paletteOf(s).normal, rgbColour(42, 42, 42));
    EXPECT_EQ(paletteOf(5).normal, rgbColour(122, 122, 122));
    EXPECT_TRUE(IsLightColor(rgbColour(240, 240, 240)));
    for (int s = 1; s <= 5; ++s) {
        EXPECT_FALSE(IsLightColor(paletteOf(s).normal));
        EXPECT_FALSE(IsLightColor(paletteOf(s).active));
    }
    // Keys are compared trimmed and without regard to case; one that has no built-in picture gives
    // -1.
    EXPECT_EQ(BaseIconIndex(QStringLiteral(" caja ")), 11);
    EXPECT_EQ(BaseIconIndex(QStringLiteral("Change")), 12);
    EXPECT_EQ(BaseIconIndex(QStringLiteral("Procesar con I.A.")), 14);
    EXPECT_EQ(BaseIconIndex(QStringLiteral("COMPROBANTE")), -1);
}

} // namespace
