#pragma once
// SIGTERM, SIGINT and SIGHUP for the windowed program: the handler only writes the signal's
// number into a pipe that the event loop watches, and the loop ends the program as CERRAR does.
// A second signal ends it at once, whatever the first is still doing.
#include <functional>

class QObject;

namespace app {

// Installed before anything opens the database, so no signal at any moment ends the program
// without closing its connections; one that comes before the loop runs waits in the pipe.
bool InstalaSenales();
// `termina` runs from the event loop (the application's or a nested one) when a signal came.
void AtiendeSenales(QObject* dueno, std::function<void()> termina);
// Tests: the handlers and the pipe gone, as before InstalaSenales.
void OlvidaSenales();

} // namespace app
