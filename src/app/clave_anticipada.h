#pragma once
// The password check is slow on purpose (Argon2id). When the parameter text names a local
// database, a user and a password, the check starts on its own thread as the program starts,
// reading the stored hash itself, and runs while the rest of the start-up goes on. The sign-in
// takes that answer only for the same user, password and stored hash it reads; otherwise it
// checks as always.
#include <QString>
#include <functional>

namespace app {

// Starts the check for the parameter text; nothing when it names no local database, user and
// password, or when one was started already.
void AnticipaVerificacionClave(const QString& parametros);

// Whether `password` matches the stored hash `guardada` of `usuario`: the anticipated answer
// when it was for exactly these, waiting for it if need be; else the check itself.
bool VerificaClaveUsuario(const QString& usuario, const QString& password, const QString& guardada);

// Main-thread work that needs no signed-in user (the main window built ahead), done while the
// anticipated check is awaited, and what undoes it when the password turns out wrong. Empty
// functions take a registered pair back.
void MientrasSeVerifica(std::function<void()> hacer, std::function<void()> deshacer);

// Waits until the anticipated check's own connection to the file is closed (it reads one row;
// the slow check that follows needs no file). The program's connections open after it and
// every end calls it before closing them.
void EsperaLecturaAnticipada();

// Forgets the anticipated check, the password it was for with it (the sign-in is over).
void OlvidaVerificacionAnticipada();

// Nanoseconds the sign-in waited for the anticipated answer (for the start-up benchmark).
long long EsperaDeLaClaveNs();

} // namespace app
