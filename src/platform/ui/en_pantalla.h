#pragma once
// Popups placed where the clerk can reach all of them.
#include <QPoint>
#include <QRect>

class QWidget;

namespace platform {

// How far `r` must move to lie inside `area`: left or up when it crosses the right or lower edge,
// never past the left or upper one (a popup larger than the area keeps its corner inside).
QPoint CorrimientoDentro(const QRect& r, const QRect& area);

// Moves `w` inside the screen's available area; a child widget also inside every container up to
// its window, which would cut it.
void DentroDePantalla(QWidget* w);

// The same for a popup child widget opened over the box `sobre`: moved up, it never covers that box
// nor the box right above it (where the clerk's next click may go): it goes above that box, or
// beside `sobre` (right, then left), the first of them that covers no box the clerk may type in.
void DentroDePantallaSobre(QWidget* w, const QWidget* sobre);

} // namespace platform
