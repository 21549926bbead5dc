#include "platform/ui/en_pantalla.h"

#include <QScreen>
#include <algorithm>
#include <limits>
#include <vector>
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
    // The boxes of the window a click may go to (the search's own and read-only ones aside).
    const QRect caja = enPadre(padre, sobre);
    std::vector<QRect> cajas;
    for (const QWidget* otro : sobre->window()->findChildren<QWidget*>()) {
        if (otro == sobre || !otro->isVisible() || !otro->isEnabled() || w->isAncestorOf(otro)) continue;
        if (!otro->inherits("QLineEdit") || otro->property("readOnly").toBool()) continue;
        cajas.push_back(enPadre(padre, otro));
    }
    const auto libre = [&](const QRect& lugar) {
        if (!area.contains(lugar) || lugar.intersects(caja)) return false;
        for (const QRect& o : cajas)
            if (lugar.intersects(o)) return false;
        return true;
    };
    // Moved up: its bottom above the box right above its own; else beside its box, right or left,
    // as high as the area lets it.
    const int izquierda = r.left() + d.x(), derecha = r.right() + d.x();
    int tope = caja.top();
    int masCerca = std::numeric_limits<int>::min();
    for (const QRect& o : cajas)
        if (o.bottom() < caja.top() && o.right() >= izquierda && o.left() <= derecha && o.bottom() > masCerca) {
            masCerca = o.bottom();
            tope = o.top();
        }
    const int y = std::max(area.top(), std::min(caja.top(), area.bottom() + 1 - r.height()));
    const QRect lugares[] = {QRect(izquierda, tope - r.height(), r.width(), r.height()),
                             QRect(caja.right() + 1, y, r.width(), r.height()),
                             QRect(caja.left() - r.width(), y, r.width(), r.height())};
    for (const QRect& lugar : lugares)
        if (libre(lugar)) {
            w->move(lugar.topLeft());
            return;
        }
    // Every place covers some box: above the box above when it fits, else inside as it can.
    if (lugares[0].top() >= area.top()) {
        w->move(lugares[0].topLeft());
        return;
    }
    w->move(r.topLeft() + d);
}

} // namespace platform
