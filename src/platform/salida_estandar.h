#pragma once
// The standard output of a console command, checked: a write that did not reach its file (a full
// disk, a file-size limit, a device that takes nothing) is told in Spanish, never taken for success.
#include <QString>

#include <cstddef>
#include <functional>

namespace platform::salida {

// Standard descriptors found closed are held on the null device, so the next file opened never
// takes their number (a database would receive what is printed); a closed output is kept as the
// failure of its writes (EBADF), told and ending the command with 1 at Termina. Says which were
// closed. Called first thing in main.
struct Cerrados {
    bool entrada = false, salida = false;
};
Cerrados SostieneCerrados();
// Writes to the standard output, keeping the reason of a failure for Error.
bool Escribe(const char* datos, size_t largo);
// Flushes what is written so far: 0, or the error of the first write that failed (EIO when the
// system's own number was lost).
int Error();
// The Spanish sentence for that error.
QString Mensaje(int error);
// Flushes, and when a write failed says so on the error output, once in the process: true then.
bool Informa();
// Ends a command that wrote to the standard output: flushes and closes it; when anything of it
// failed, says so (unless already said) and answers 1; otherwise answers `codigo`.
int Termina(int codigo);
// Runs a console command's body. What a library throws past it is told on the error output in
// Spanish ("<quien>: <que>: <what it says> (error N).") and the command ends with 1 after
// `alFallar` (closing what it opened), never with an abort.
int Ejecuta(const QString& quien, const char* que, const std::function<int()>& cuerpo,
            const std::function<void()>& alFallar = {});

} // namespace platform::salida
