/*
 * Computes the toolbar's colours, built-in picture numbers and button geometry as plain numbers,
 * in twips except for iconDrawRect, which works in pixels. For the layout, arrangeItems picks
 * title chips or faces, chooses the direction, walks the visible slots and hands each placed face
 * to placeItemParts, which derives caption, bar, badge and icon from it. Text widths come in
 * through the TextMeasure callbacks, so no widget or font is touched here, and no state is kept
 * between calls.
 */
#include "toolbar_model.h"

#include "platform/text.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace utilbrix {

int ClampByte(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Each channel saturates on its own, so the hue can shift near the ends: (250, 59, 0) with +28
// gives (255, 87, 28).
Colour AdjustColor(Colour color, int delta) {
    return rgbColour(ClampByte(redOf(color) + delta), ClampByte(greenOf(color) + delta),
                     ClampByte(blueOf(color) + delta));
}

// Weighted brightness in whole numbers, 0 to 255. The bar colour of style 1, (170, 205, 245),
// comes to 199 and is not yet light.
bool IsLightColor(Colour color) {
    return (299 * redOf(color) + 587 * greenOf(color) + 114 * blueOf(color)) / 1000 >= 205;
}

// A style out of range does not go to the nearest bound: 0 and 9 both give 2.
int ClampStyle(int style) {
    return (style >= 1 && style <= 5) ? style : 2;
}

Palette paletteOf(int style) {
    switch (ClampStyle(style)) {
    case 1:
        return {rgbColour(96, 138, 204), rgbColour(20, 78, 170), rgbColour(170, 205, 245)};
    case 3:
        return {rgbColour(160, 155, 135), rgbColour(130, 125, 105), rgbColour(70, 70, 70)};
    case 4:
        return {rgbColour(135, 133, 150), rgbColour(105, 103, 125), rgbColour(35, 75, 150)};
    case 5:
        return {rgbColour(122, 122, 122), rgbColour(88, 88, 88), rgbColour(212, 212, 212)};
    default:
        return {rgbColour(42, 42, 42), rgbColour(59, 59, 59), rgbColour(204, 204, 204)};
    }
}

Palette activityBarPalette() {
    return {rgbColour(52, 52, 52), rgbColour(74, 74, 74), rgbColour(255, 255, 255)};
}

int BaseIconIndex(const QString& key) {
    static const struct {
        const char* key;
        int index;
    } table[] = {
        {"NUEVO", 0},
        {"BORRAR", 1},
        {"REPORTE", 2},
        {"CONSULTAR", 3},
        {"PLANILLA", 4},
        {"CANCELAR", 5},
        {"GRABAR", 6},
        {"CERRAR", 7},
        {"CLIENTE", 8},
        {"PEDIDO", 9},
        {"REMITO", 10},
        {"CAJERO", 11},
        {"CAJA", 11},
        {"UNIDADNEGOCIO", 12},
        {"UNIDAD DE NEGOCIO", 12},
        {"CAMBIAR", 12},
        {"CHANGE", 12},
        {"IMPORTAR", 13},
        {"PROCESARIA", 14},
        {"PROCESAR IA", 14},
        {"PROCESAR CON IA", 14},
        {"PROCESAR CON I.A.", 14},
        {"PANTALLA", 15},
        {"IMPRESORA", 16},
        {"COMPARTIR", 17},
        {"AJUSTES", 18},
    };
    // The whole key must match after trimming and upper-casing, so " caja" finds 11 while "CAJAS"
    // finds nothing.
    const QString k = platform::Trim(key).toUpper();
    for (const auto& e : table)
        if (k == QLatin1String(e.key)) return e.index;
    return -1;
}

namespace {

QString withNoBreakSpaces(QString text) {
    return text.replace(QLatin1Char(' '), QChar(0xA0));
}

// One text line plus 45 twips, at least 400. Without a lineHeight callback it is 400.
double captionHeight(int slot, const TextMeasure& m) {
    const double h = (m.lineHeight ? m.lineHeight(slot) : 0.0) + 45.0;
    return std::max(h, 400.0);
}

void arrangeTitleOnly(BarLayout& L, const std::vector<ToolbarItem>& items, int count, int loadedUpper,
                      const LayoutSettings& s, double scaleWidth, const TextMeasure& m) {
    const double gapX = std::max(s.itemGap + 90.0, 15.0);
    double r = s.itemHeight / 2.0;
    // This must come before the clamp, which would turn a missing height into 255 instead of 300.
    if (r <= 0) r = 300;
    r = std::clamp(r, 255.0, 420.0);
    const double limit = std::max(scaleWidth - 90.0, 690.0);
    double x = 90, y = 45;
    for (int i = 0; i <= loadedUpper && i < static_cast<int>(L.items.size()); ++i) {
        ItemPlacement& p = L.items[i];
        if (i < count && items[i].visible) {
            double cw = TitleWidth(i, items[i].caption, m);
            // A title longer than the row gets the full row width; FitCaption then shortens its
            // text.
            if (cw > limit - 90) cw = limit - 90;
            // With a scale width of 3000 the limit is 2910. Chips 1000 wide with a gap of 90 start
            // at 90 and 1180; a third at 2270 would end at 3270, so it opens a new row.
            if (x > 90 && x + cw > limit) {
                x = 90;
                y += r + 30;
            }
            p.shown = true;
            // Both rectangles must be set before placeItemParts, which in this mode takes the room
            // for the text from p.caption.
            p.face = p.caption = QRectF(x, y, cw, r);
            placeItemParts(p, i, items[i], s, m);
            x += cw + gapX;
        }
    }
}

} // namespace

QString FitCaption(int slot, const QString& caption, double maxWidth, const TextMeasure& m) {
    QString text = platform::Trim(caption);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (platform::Trim(text).isEmpty()) return {};
    if (!m.width || m.width(slot, text) <= maxWidth) return text;
    // Tries the longest prefix first, so the first one that fits loses the fewest letters. If not
    // even one letter fits, the dots are returned although they may be too wide.
    for (int n = text.size(); n >= 1; --n) {
        const QString candidate = text.left(n) + QStringLiteral("...");
        if (m.width(slot, candidate) <= maxWidth) return candidate;
    }
    return QStringLiteral("...");
}

// Text width plus 420 twips, at least 780: a text of 300 gives 780, one of 500 gives 920. A
// missing callback or a width that is not finite also gives 780.
double TitleWidth(int slot, const QString& caption, const TextMeasure& m) {
    const double w = m.width ? m.width(slot, caption) + 420.0 : 0.0;
    return std::isfinite(w) ? std::max(w, 780.0) : 780.0;
}

void placeItemParts(ItemPlacement& p, int slot, const ToolbarItem& item, const LayoutSettings& s,
                    const TextMeasure& m) {
    if (s.soloTitulo) {
        p.captionWrap = false;
        p.captionText = withNoBreakSpaces(FitCaption(slot, item.caption, p.caption.width() - 30, m));
        p.captionShown = item.visible;
        p.faceShown = p.badgeShown = p.iconShown = false;
        return;
    }
    const double L = p.face.left(), T = p.face.top(), W = p.face.width(), H = p.face.height();
    const double ch = captionHeight(slot, m);
    // An icon file leaves the face to the picture and puts the caption in a strip 10 twips below
    // it, which showCaptions can switch off.
    if (item.hasIconFile) {
        p.caption = QRectF(L, T + H + 10, W, ch);
        p.captionWrap = false;
        p.captionText = withNoBreakSpaces(FitCaption(slot, item.caption, W - 20, m));
        p.captionShown = s.showCaptions;
    } else {
        // The built-in picture carries its caption over the face.
        p.caption = QRectF(L, T, W, H);
        p.captionWrap = true;
        p.captionText = withNoBreakSpaces(FitCaption(slot, item.caption, W - 20, m));
        p.captionShown = true;
    }
    // Reads p.caption, so it must follow the branches above: the bar reaches down to the end of
    // the caption strip, or of the face when the caption lies on it.
    p.bar = QRectF(L - 80, T, 60, p.caption.top() + p.caption.height() - T);
    p.badge = QRectF(L + W - 315, T + 75, 240, 225);
    p.badgeShown = item.badge > 0;
    p.icon = QRectF(L, T, W, H);
    p.faceShown = item.visible;
    p.iconShown = item.visible && item.hasIconFile;
}

BarLayout arrangeItems(const std::vector<ToolbarItem>& items, int count, int loadedUpper,
                       const LayoutSettings& s, double scaleWidth, double scaleHeight, double faceWidth,
                       double faceHeight, const TextMeasure& m) {
    BarLayout L;
    count = std::min<int>(count, static_cast<int>(items.size()));
    // Every loaded slot gets an entry, hidden ones too, so that indexes stay equal to those of the
    // item table.
    L.items.resize(static_cast<size_t>(std::max(loadedUpper + 1, count)));
    if (s.soloTitulo) {
        arrangeTitleOnly(L, items, count, loadedUpper, s, scaleWidth, m);
        return L;
    }
    const double w = faceWidth > 0 ? faceWidth : 540.0;
    const double h = s.itemHeight > 0 ? s.itemHeight : (faceHeight > 0 ? faceHeight : 480.0);
    // With automatic orientation a square bar counts as horizontal.
    L.horizontal = s.autoOrientacion ? scaleWidth >= scaleHeight : s.horizontal;
    if (L.horizontal && scaleHeight > 975)
        L.fill = QRectF(0, 975, scaleWidth, scaleHeight - 975);
    else if (!L.horizontal && scaleWidth > 1020)
        L.fill = QRectF(1020, 0, scaleWidth - 1020, scaleHeight);

    double x = s.horizontalStartPad, y = s.topOffset + 80;
    const double y0 = s.topOffset - 60;
    double step;
    if (L.horizontal) {
        step = w + s.horizontalGap + s.itemGap;
    } else if (s.showCaptions) {
        // The gap between captioned buttons shrinks from 20 to 0 when height is short. Five
        // buttons of 520 with topOffset 10 in 4800 twips leave 50 for four gaps, so each is 12.5.
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (items[i].visible) ++n;
        double gap = 20;
        if (n > 1) {
            const double g = (scaleHeight - 60 - (s.topOffset + 80) - n * h - n * 400.0) / (n - 1);
            if (g < 20) gap = g;
            if (gap < 0) gap = 0;
        }
        step = h + 400 + gap + s.itemGap;
    } else {
        step = h + s.itemGap;
    }
    const QString breakKey = platform::Trim(s.groupBreakAfterTag).toUpper();
    for (int i = 0; i <= loadedUpper && i < static_cast<int>(L.items.size()); ++i) {
        if (i >= count || !items[i].visible) continue;
        ItemPlacement& p = L.items[i];
        p.shown = true;
        if (L.horizontal) {
            // A row has the room: a face is as wide as its caption, which then reads whole
            // ("Comprobante", "Unidad de Negocio") instead of ending in "...".
            double fw = w;
            // Widens only for a caption that placeItemParts will show, and that includes every
            // built-in picture.
            if (m.width && (s.showCaptions || !items[i].hasIconFile)) {
                QString texto = platform::Trim(items[i].caption);
                texto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                const double cw = m.width(i, withNoBreakSpaces(texto)) + 60;
                if (std::isfinite(cw)) fw = std::max(w, cw);
            }
            p.face = QRectF(x, y0, fw, h);
            step = fw + s.horizontalGap + s.itemGap;
        } else {
            p.face = QRectF(120, y, w, h);
        }
        placeItemParts(p, i, items[i], s, m);
        double& pos = L.horizontal ? x : y;
        pos += step;
        // A hidden item was skipped above, so it adds no group gap even when its tag matches.
        if (s.groupGap > 0 && !breakKey.isEmpty() && items[i].tag.toUpper() == breakKey) pos += s.groupGap;
    }
    return L;
}

// The result may exceed a box smaller than the target: a 64 x 32 image with target 42 in a 36 x 35
// box gives 42 x 21 at (0, 7), so the caller has to clip.
QRect iconDrawRect(int boxW, int boxH, int target, int imageW, int imageH) {
    if (imageW <= 0 || imageH <= 0 || boxW <= 0 || boxH <= 0) return {};
    const int tw = target < 1 ? boxW : target;
    const int th = target < 1 ? boxH : target;
    int dw = imageW, dh = imageH;
    if (tw < imageW || th < imageH) {
        double r = static_cast<double>(tw) / imageW;
        if (imageH * r > th) r = static_cast<double>(th) / imageH;
        dw = std::max(1, static_cast<int>(std::nearbyint(imageW * r)));
        dh = std::max(1, static_cast<int>(std::nearbyint(imageH * r)));
    }
    const int x = std::max(0, (boxW - dw) / 2);
    const int y = std::max(0, (boxH - dh) / 2);
    return QRect(x, y, dw, dh);
}

} // namespace utilbrix
