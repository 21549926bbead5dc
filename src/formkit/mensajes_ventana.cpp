/*
 * Answers the list-width message by setting a combo box view's minimum width, once installed as
 * the handler.
 */
#include "formkit/mensajes_ventana.h"

#include "ext/ext_sistema.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

namespace formkit {

long ManejaMensajeVentana(QObject* ventana, int mensaje, long p1, long) {
    if (mensaje != ExtSistema::MensajeAnchoLista) return 0;
    auto* combo = qobject_cast<QComboBox*>(ventana);
    if (!combo || p1 < 0) return -1;
    // The cap also bounds the answer: a request for 40000 returns 32767.
    const int ancho = int(std::min<long>(p1, 32767));
    combo->view()->setMinimumWidth(ancho);
    return ancho;
}

void InstalaManejadorMensajes() {
    ExtSistema::EstableceManejadorMensajes(ManejaMensajeVentana);
}

} // namespace formkit
