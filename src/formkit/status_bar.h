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

// Lays out the panels over the bar's width and writes their texts and tooltips; makes sure the
// session's cash box exists (an administrator adds a missing one). Every call refreshes
// every panel, the message included.
void ActualizaBarraEstado(QStatusBar* barraEstado, const QString& mensaje);

} // namespace ModGlobal
