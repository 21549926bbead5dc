#include "platform/ui/en_pantalla.h"

#include <QScreen>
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

void DentroDePantalla(QWidget* w) {
    if (!w) return;
    const QScreen* pantalla = w->screen();
    const QRect disponible = pantalla ? pantalla->availableGeometry() : QRect();
    if (w->isWindow()) {
        const QPoint d = CorrimientoDentro(w->frameGeometry(), disponible);
        if (!d.isNull()) w->move(w->pos() + d);
        return;
    }
    QWidget* padre = w->parentWidget();
    if (!padre) return;
    // What the containers and the screen leave in sight, in the parent's coordinates.
    QRect area = padre->rect();
    QPoint hastaPadre;
    for (const QWidget* a = padre; a && !a->isWindow(); a = a->parentWidget()) {
        hastaPadre += a->pos();
        if (const QWidget* arriba = a->parentWidget()) area &= arriba->rect().translated(-hastaPadre);
    }
    if (!disponible.isEmpty()) area &= QRect(padre->mapFromGlobal(disponible.topLeft()), disponible.size());
    const QPoint d = CorrimientoDentro(w->geometry(), area);
    if (!d.isNull()) w->move(w->pos() + d);
}

} // namespace platform
