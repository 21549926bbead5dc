/*
 * Finds the task bar from the screen's unused margin, works out the window's rectangle beside it
 * in twips, and animates the window by changing its height step by step. Placement is pure
 * arithmetic on rectangles; only the last function touches a widget, converting to pixels at each
 * step.
 */
#include "sending/ui/mod_notificacion.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace ModNotificacion {

BarraTareas UbicaBarra(const QRect& pantalla, const QRect& disponible) {
    // Both bottoms are inclusive, so the difference is exact: 1079 - 1039 = 40 pixels, or 600
    // twips. With gaps on several sides the first test below wins.
    const int abajo = pantalla.bottom() - disponible.bottom();
    const int derecha = pantalla.right() - disponible.right();
    const int izquierda = disponible.left() - pantalla.left();
    const int arriba = disponible.top() - pantalla.top();
    if (abajo > 0) return {1, abajo * kTwipsPorPixel};
    if (derecha > 0) return {2, derecha * kTwipsPorPixel};
    if (izquierda > 0) return {3, izquierda * kTwipsPorPixel};
    if (arriba > 0) return {4, arriba * kTwipsPorPixel};
    return {};
}

QRect ColocaVentana(const QRect& pantalla, const QRect& disponible, int anchoActual, int altoActual,
                    int ancho, int alto) {
    const BarraTareas barra = UbicaBarra(pantalla, disponible);
    const int sw = pantalla.width() * kTwipsPorPixel, sh = pantalla.height() * kTwipsPorPixel;
    const int w = barra.codigo ? ancho : anchoActual;
    const int h = barra.codigo ? alto : altoActual;
    switch (barra.codigo) {
    case 2:
        // On a screen 28800 twips wide, a window of 3000 beside a right-hand bar of 600 starts at
        // 25200.
        return {sw - w - barra.desplazamiento, sh - h, w, h};
    case 3:
        return {barra.desplazamiento, sh - h, w, h};
    case 4:
        return {sw - w, barra.desplazamiento, w, h};
    default: // at the bottom, or none: the bottom right corner
        return {sw - w, sh - h - barra.desplazamiento, w, h};
    }
}

namespace {
QRect enPixeles(const QRect& twips, const QPoint& origen) {
    // Division drops the part below one pixel, so the animation keeps its running rectangle in
    // twips to avoid losing it at each step.
    return {origen.x() + twips.x() / kTwipsPorPixel, origen.y() + twips.y() / kTwipsPorPixel,
            twips.width() / kTwipsPorPixel, twips.height() / kTwipsPorPixel};
}
} // namespace

void MuestraNotificacion(QWidget* f, int32_t ocultar, uint8_t transparencia, int16_t paso, int16_t ancho,
                         int16_t alto) {
    if (!f) return;
    QScreen* pantalla = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    const QRect geo = pantalla ? pantalla->geometry() : QRect(0, 0, 1024, 768);
    const QRect disp = pantalla ? pantalla->availableGeometry() : geo;
    const int codigo = UbicaBarra(geo, disp).codigo;
    f->setWindowOpacity(transparencia / 255.0);
    QRect tw =
        ColocaVentana(geo, disp, f->width() * kTwipsPorPixel, f->height() * kTwipsPorPixel, ancho, alto);
    if (ocultar != 0) {
        // Hiding starts from where the window is now, not from the computed place.
        tw = QRect(f->x() * kTwipsPorPixel - geo.x() * kTwipsPorPixel,
                   f->y() * kTwipsPorPixel - geo.y() * kTwipsPorPixel, f->width() * kTwipsPorPixel,
                   f->height() * kTwipsPorPixel);
        // The counter limits the animation to 1001 steps, and a step of zero or less skips it.
        for (int i = 0; i <= 1000 && tw.height() >= 520 && paso > 0; ++i) {
            QApplication::processEvents();
            tw.setHeight(tw.height() - paso);
            // Moving the top by the same step holds the bottom edge still; under a bar at the top,
            // the top edge stays instead.
            if (codigo != 4) tw.moveTop(tw.top() + paso);
            f->setGeometry(enPixeles(tw, geo.topLeft()));
        }
        f->close();
        return;
    }
    f->setGeometry(enPixeles(tw, geo.topLeft()));
    f->setAttribute(Qt::WA_ShowWithoutActivating);
    f->show();
    f->raise();
    // From a height of 500 with steps of 100, it stops at 1600, the first value above 1515.
    for (int i = 0; i <= 1000 && tw.height() <= 1515 && paso > 0; ++i) {
        QApplication::processEvents();
        tw.setHeight(tw.height() + paso);
        if (codigo != 4) tw.moveTop(tw.top() - paso);
        f->setGeometry(enPixeles(tw, geo.topLeft()));
    }
}

} // namespace ModNotificacion
