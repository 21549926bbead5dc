#pragma once
// Paints a grid's plain one-line cells as the style's item view does, laying their text out once.
// The style lays each text out three times (its size, its eliding, its drawing); a grid of a few
// hundred cells spends most of its paint there. Anything else (checks, icons, wrapped or
// multi-line text, a text that needs eliding, a style sheet with rules for items) goes to the style
// as before.
#include <QStyledItemDelegate>

namespace widgets {

class GridTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A text cut by its column reads whole in a tooltip over the cell.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace widgets
