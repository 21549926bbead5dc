#pragma once
// The status bar at the foot of the main window: version, server, database, user, cash box,
// date and a message, in seven panels.
#include <QString>

class QLabel;
class QStatusBar;

namespace ModGlobal {

// Adds the seven panels to an empty bar, in order VERSION, SERVER, BASEDEDATOS, USUARIO, CAJA,
// the date panel (no key) and MENSAJE; each keyed panel carries its key as object name.
void PreparaBarraEstado(QStatusBar* barraEstado);
// A panel by key (case-insensitive) or by position 1 to 7; nullptr when the bar lacks it.
QLabel* PanelBarraEstado(QStatusBar* barraEstado, const QString& clave);
QLabel* PanelBarraEstado(QStatusBar* barraEstado, int posicion);

// Writes the message panel. The first call (the SERVER panel still empty) also lays out the
// panels over the bar's width, writes their texts and tooltips and makes sure the session's
// cash box exists (an administrator adds a missing one); later calls change only the message.
void ActualizaBarraEstado(QStatusBar* barraEstado, const QString& mensaje);
// The panels' widths over the bar's present width (the window calls it when it is resized).
void AjustaAnchosBarraEstado(QStatusBar* barraEstado);
// Fills the bar again as a first call does: for a window whose cash box changed.
void RehaceBarraEstado(QStatusBar* barraEstado, const QString& mensaje);

} // namespace ModGlobal
