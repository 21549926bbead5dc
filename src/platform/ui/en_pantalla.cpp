#include "platform/ui/en_pantalla.h"

#include <QScreen>
#include <algorithm>
#include <QWidget>

namespace platform {

QPoint CorrimientoDentro(const QRect& r, const QRect& area) {
    if (r.isEmpty() || area.isEmpty()) return {};
    auto eje = [](int desde, int largo, int inicio, int fin) {
        int d = 0;
        if (desde + largo > fin) d = fin - (desde + largo);
        if (desde + d < inicio) d = inicio - desde;
        return d;
    };
    return {eje(r.x(), r.width(), area.x(), area.x() + area.width()),
            eje(r.y(), r.height(), area.y(), area.y() + area.height())};
}

namespace {

// What the containers and the screen leave in sight of a child widget, in its parent's coordinates.
QRect areaVisible(const QWidget* w) {
    const QWidget* padre = w->parentWidget();
    const QScreen* pantalla = w->screen();
    const QRect disponible = pantalla ? pantalla->availableGeometry() : QRect();
    QRect area = padre->rect();
    QPoint hastaPadre;
    for (const QWidget* a = padre; a && !a->isWindow(); a = a->parentWidget()) {
        hastaPadre += a->pos();
        if (const QWidget* arriba = a->parentWidget()) area &= arriba->rect().translated(-hastaPadre);
    }
    if (!disponible.isEmpty()) area &= QRect(padre->mapFromGlobal(disponible.topLeft()), disponible.size());
    return area;
}

// `otro`'s rectangle in `padre`'s coordinates.
QRect enPadre(const QWidget* padre, const QWidget* otro) {
    return QRect(padre->mapFromGlobal(otro->mapToGlobal(QPoint())), otro->size());
}

} // namespace

void DentroDePantalla(QWidget* w) {
    if (!w) return;
    if (w->isWindow()) {
        const QScreen* pantalla = w->screen();
        const QRect disponible = pantalla ? pantalla->availableGeometry() : QRect();
        const QPoint d = CorrimientoDentro(w->frameGeometry(), disponible);
        if (!d.isNull()) w->move(w->pos() + d);
        return;
    }
    if (!w->parentWidget()) return;
    const QPoint d = CorrimientoDentro(w->geometry(), areaVisible(w));
    if (!d.isNull()) w->move(w->pos() + d);
}

void DentroDePantallaSobre(QWidget* w, const QWidget* sobre) {
    if (!w || w->isWindow() || !w->parentWidget() || !sobre) return DentroDePantalla(w);
    QWidget* padre = w->parentWidget();
    const QRect area = areaVisible(w);
    const QRect r = w->geometry();
    const QPoint d = CorrimientoDentro(r, area);
    if (d.y() >= 0) {
        if (!d.isNull()) w->move(r.topLeft() + d);
        return;
    }
    // Moved up: above the box, and above the nearest box over it that the popup's width reaches.
    const QRect caja = enPadre(padre, sobre);
    const int izquierda = r.left() + d.x(), derecha = r.right() + d.x();
    int tope = caja.top();
    for (const QWidget* otro : sobre->window()->findChildren<QWidget*>()) {
        if (otro == sobre || !otro->isVisible() || !otro->inherits("QLineEdit") || w->isAncestorOf(otro)) continue;
        const QRect o = enPadre(padre, otro);
        if (o.bottom() >= caja.top() || o.right() < izquierda || o.left() > derecha) continue;
        // Only the box the popup would cover when it ends at the box's top.
        if (o.bottom() < caja.top() - r.height()) continue;
        tope = std::min(tope, o.top());
    }
    if (tope - r.height() >= area.top()) {
        w->move(izquierda, tope - r.height());
        return;
    }
    // No room above: beside the box, right or left, as high as the area lets it.
    const int y = std::max(area.top(), std::min(caja.top(), area.bottom() + 1 - r.height()));
    if (caja.right() + 1 + r.width() <= area.right() + 1) {
        w->move(caja.right() + 1, y);
        return;
    }
    if (caja.left() - r.width() >= area.left()) {
        w->move(caja.left() - r.width(), y);
        return;
    }
    w->move(r.topLeft() + d);
}

} // namespace platform
