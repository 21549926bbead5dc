#pragma once
// The window messages the program sends through ExtSistema::EnviarMensajeVentana, answered by
// the widgets they name.
class QObject;

namespace formkit {

// Widening a drop-down list (ExtSistema::MensajeAnchoLista): the list of a combo box opens at
// least `p1` pixels wide; the answer is that width, or -1 for anything that is no combo box.
// Any other message answers 0.
long ManejaMensajeVentana(QObject* ventana, int mensaje, long p1, long p2);
// Installs it as the utility library's message handler.
void InstalaManejadorMensajes();

} // namespace formkit
