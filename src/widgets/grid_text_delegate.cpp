/*
 * Paints the text cells of an item view and offers a tooltip for text too wide for its cell. A
 * single plain line that fits is drawn here from a text layout; everything else goes to the
 * widget's style, a too-wide numeric text first getting a smaller font. The file-local helpers
 * choose between these roads. Nothing is kept between calls: each one starts from the option and
 * index it receives.
 */
#include "widgets/grid_text_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace widgets {

namespace {

// A style sheet (the themes give every grid one for its lines' colour) draws items through the
// style under it unless some rule of the sheet speaks of items.
bool sheetStylesItems(const QWidget* widget) {
    // A bare substring search, so the word inside an unrelated name counts too; such a match only
    // sends the cell to the style's own drawing.
    auto speaksOfItems = [](const QString& sheet) { return sheet.contains(u"item", Qt::CaseInsensitive); };
    if (speaksOfItems(qApp->styleSheet())) return true;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (speaksOfItems(w->styleSheet())) return true;
    return false;
}

// Only what the style would draw as one line of text over its item panel.
bool isPlain(const QStyleOptionViewItem& opt, const QStyle* style) {
    if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                        QStyleOptionViewItem::WrapText))
        return false;
    if (opt.state & QStyle::State_Editing) return false;
    if (style->inherits("QStyleSheetStyle") && sheetStylesItems(opt.widget)) return false;
    // paint() creates a single text line, so whatever follows a line or paragraph separator would
    // be lost there; control characters such as a tab are left to the style as well.
    for (const QChar c : opt.text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return false;
    return true;
}

// An amount, a number or a date: cut with an ellipsis it reads as another figure.
bool isFigure(const QString& text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit()) digit = true;
        else if (!QStringView(u" .,-+/$%()").contains(c)) return false;
    }
    // At least one digit is needed: "-1,250.00" and "(3%)" qualify, while "--", an empty text and
    // "12 kg" do not.
    return digit;
}

// The cell's font made smaller until the figure fits the width it has.
QFont fontThatFits(const QFont& font, const QString& text, int width) {
    QFont f = font;
    // Each pass takes off about 6%: 10 pt becomes 9.4, then about 8.84. Forty passes reach roughly
    // a twelfth of the starting size unless a floor stops them first; a width of zero or less
    // returns the font unchanged.
    for (int i = 0; i < 40 && width > 0; ++i) {
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) break;
        if (f.pointSizeF() > 0) {
            if (f.pointSizeF() <= 1.0) break;
            f.setPointSizeF(std::max(1.0, f.pointSizeF() * 0.94));
        } else {
            // Truncation takes off at least one pixel per pass (16, 15, 14), so small sizes cannot
            // stall above the floor of 2.
            if (f.pixelSize() <= 2) break;
            f.setPixelSize(std::max(2, int(f.pixelSize() * 0.94)));
        }
    }
    return f;
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem& opt) {
    if (!(opt.state & QStyle::State_Enabled)) return QPalette::Disabled;
    return opt.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

void GridTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!isPlain(opt, style)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // helpEvent() judges overflow with this same margin, so both must change together. With a
    // metric of 2 the margin is 3, and a cell 100 wide leaves 94 for text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    const QRectF bounds = layout.boundingRect();
    // A text wider or taller than its cell is elided or cut by the style's own rules; a figure
    // is drawn whole in a smaller font instead.
    if (!opt.text.isEmpty() && (!line.isValid() || line.naturalTextWidth() > textRect.width() ||
                                bounds.height() > textRect.height())) {
        if (line.isValid() && line.naturalTextWidth() > textRect.width() && isFigure(opt.text)) {
            opt.font = fontThatFits(opt.font, opt.text, textRect.width() - 1);
            opt.fontMetrics = QFontMetrics(opt.font);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    const QPalette::ColorGroup group = colorGroup(opt);
    if (!opt.text.isEmpty()) {
        painter->setPen(opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 bounds.size().toSize(), textRect);
        layout.draw(painter, QPointF(textRect.x(), placed.top()));
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

bool GridTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (event && view && event->type() == QEvent::ToolTip && index.data(Qt::ToolTipRole).toString().isEmpty()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // The width is taken in the cell's normal font, so a figure that paint() shrank can still
        // show its text in a tooltip.
        if (!opt.text.isEmpty() && QFontMetrics(opt.font).horizontalAdvance(opt.text) > opt.rect.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), opt.text, view->viewport(), opt.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace widgets
