#pragma once
// The central error treatment of the procedures outside the database layer: asks Abort,
// Retry or Ignore, appends one line to BXERR.LOG in the temporary folder, returns the button.
#include "platform/errors.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace ModGlobal {

// Result 4 (Retry) repeats the failed step, 5 (Ignore) goes on, anything else leaves.
// 0, with nothing shown or written, when the error number is 0.
int TrataErrorGeneral(const platform::VbError& error, std::optional<int> estilo = std::nullopt,
                      const QString& rutina = {});

// The module's temporary folder, ending in a separator: the one named by TMP when TEMP is set,
// else the utility library's temporary folder (error log, mail footer, script runner).
QString CarpetaTemporalGeneral();
// Where TrataErrorGeneral writes: BXERR.LOG in that folder.
QString CarpetaLogErrores();
QString ArchivoLogErrores();

// The word of a message-box answer in the log; `conAcento` gives "Sí" (database treatment).
QString PalabraRespuesta(int resultado, bool conAcento);

// One log line without its CR LF: "mm-dd-yyyy hh:mm:ss Rutina: - <rutina> Mensaje <mensaje>
// Respondio : <palabra>". Password values in the texts are masked.
QString LineaLogErrores(const QDateTime& momento, const QString& rutina, const QString& mensaje,
                        int resultado, bool conAcento);

} // namespace ModGlobal
