#pragma once
// Places, fades and slides the small notification windows in the corner by the task bar.
#include <QRect>
#include <cstdint>

class QWidget;

namespace ModNotificacion {

constexpr int kTwipsPorPixel = 15;

// Where the task bar stands: 0 none found, 1 bottom, 2 right, 3 left, 4 top; the offset is its
// thickness in twips.
struct BarraTareas {
    int codigo = 0;
    int desplazamiento = 0;
};
// The task bar is the gap between the screen's geometry and its available geometry (pixels).
BarraTareas UbicaBarra(const QRect& pantalla, const QRect& disponible);

// The window's rectangle in twips, relative to the screen's corner: with a task bar the window
// takes ancho x alto; without one it keeps its size and sits in the bottom right corner.
QRect ColocaVentana(const QRect& pantalla, const QRect& disponible, int anchoActual, int altoActual,
                    int ancho, int alto);

// ocultar 0 shows the window on top without taking the focus; any other value slides it down
// (up, with the task bar at the top) and closes it. Sizes in twips.
void MuestraNotificacion(QWidget* formulario, int32_t ocultar, uint8_t transparencia, int16_t paso,
                         int16_t ancho, int16_t alto);

} // namespace ModNotificacion
