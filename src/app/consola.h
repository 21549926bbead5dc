#pragma once
// What the program does before and after its windows: the usage text, whether a screen is
// there, Qt's own Spanish texts, and closing every connection at the end.
#include <QString>
#include <utility>

class QCoreApplication;
class QTranslator;

namespace app {

// The usage text printed by --help (and on a wrong command line).
QString TextoUso();

// True when the windows can be shown: the platform Qt will use needs no screen, or its screen
// (the X display or a Wayland socket) answers. Checked before the application object exists,
// which would otherwise abort the process.
bool HayPantalla();

// Why the program cannot work in its data folder (it must write there: settings, the connection
// list, query masks, logs), with the remedy; empty when it can.
QString MotivoCarpetaDatos();

// Qt's own Spanish texts (standard buttons, the file picker), owned by the application; null
// when they are not installed. Qt's widgets (the calendars' month and day names, their first day
// of the week, the file picker's dates) also speak Spanish (Argentina) whatever LANG says.
QTranslator* InstalaTraducciones(QCoreApplication& aplicacion);

// Closes the program's connections, so the database file alone holds every change and no side
// file of the embedded engine is left behind.
void CierraConexiones();
// With every connection of the program closed: folds the side files of the local file `ruta`
// into it when no other program has it open (another that was closing at the same instant may
// have left them), and only while `ruta` still leads to `archivo` (device and inode), the file the
// program accepted and used.
void DejaSoloElArchivo(const QString& ruta, std::pair<quint64, quint64> archivo);
// Every end through the exit hook closes every connection first (CERRAR, the window's close, a
// fatal error, a signal).
void InstalaCierreAlSalir();

} // namespace app
