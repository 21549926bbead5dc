#pragma once
// The toolbar's item table, colour arithmetic and layout in twips, free of any window so that
// they can be checked as numbers.
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace utilbrix {

// 0x00BBGGRR, red in the low byte, as the suite stores colours.
using Colour = uint32_t;
constexpr Colour rgbColour(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

int ClampByte(int value);
Colour AdjustColor(Colour color, int delta);
bool IsLightColor(Colour color);

struct Palette {
    Colour normal;
    Colour active;
    Colour bar;
};
// Styles 1..5; anything else is style 2.
Palette paletteOf(int style);
Palette activityBarPalette();
int ClampStyle(int style);

// Built-in picture number of a key, -1 when it has none.
int BaseIconIndex(const QString& key);

// One slot of the item table.
struct ToolbarItem {
    QString tag;
    QString caption;
    QString toolTip;
    QString iconFile;
    QString iconOverFile;
    QString iconDisFile;
    QString drawnIconFile;
    int32_t drawnIconColor = -1;
    bool visible = false;
    bool enabled = true;
    int32_t badge = 0;
    bool attention = false;
    Colour attentionColor = rgbColour(220, 64, 64);
    bool checkable = false;
    bool checked = false;
    bool hasIconFile = false;
};

struct LayoutSettings {
    double itemHeight = 520;
    double itemGap = 0;
    double topOffset = 10;
    double horizontalStartPad = 120;
    double horizontalGap = 120;
    double groupGap = 0;
    QString groupBreakAfterTag;
    bool showCaptions = true;
    bool soloTitulo = false;
    bool horizontal = false;
    bool autoOrientacion = true;
};

// Text measurement in twips, in the caption font of a slot.
struct TextMeasure {
    std::function<double(int slot, const QString& text)> width;
    std::function<double(int slot)> lineHeight; // height of "Ag"
};

// Where the parts of one button stand, in twips.
struct ItemPlacement {
    bool shown = false;
    QRectF face;
    QRectF caption;
    QRectF bar;
    QRectF badge;
    QRectF icon;
    bool faceShown = false;
    bool captionShown = false;
    bool captionWrap = false;
    bool badgeShown = false;
    bool iconShown = false;
    QString captionText;
};

struct BarLayout {
    bool horizontal = true;
    QRectF fill; // empty: no lighter strip
    std::vector<ItemPlacement> items;
};

// Faces (icon mode) or chips (title-only mode) of all slots 0..loadedUpper.
// faceWidth/faceHeight: the current size of the first face.
BarLayout arrangeItems(const std::vector<ToolbarItem>& items, int count, int loadedUpper,
                       const LayoutSettings& s, double scaleWidth, double scaleHeight, double faceWidth,
                       double faceHeight, const TextMeasure& measure);
// Caption, bar, badge and icon surface relative to the face already placed in p.
void placeItemParts(ItemPlacement& p, int slot, const ToolbarItem& item, const LayoutSettings& s,
                    const TextMeasure& measure);
QString FitCaption(int slot, const QString& caption, double maxWidth, const TextMeasure& measure);
double TitleWidth(int slot, const QString& caption, const TextMeasure& measure);

// Drawn size and place of an icon of imageW x imageH pixels inside a box of boxW x boxH pixels,
// fitted into target x target; never enlarged. Empty when nothing can be drawn.
QRect iconDrawRect(int boxW, int boxH, int target, int imageW, int imageH);

} // namespace utilbrix
