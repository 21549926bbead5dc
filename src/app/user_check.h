#pragma once
// The user check against the users table, the three login tries, the entry record and the
// central-administrator test.
#include <QString>

namespace ModGlobal {

// True when the user of this system exists and the password matches its stored hash exactly.
// The administrator flag of gDB is set only for a matching password.
bool UsuarioValido(const QString& Usuario, const QString& Password);

enum class ResultadoIntentos { Aceptado, CambioConexion };
// The login tries after a failed check: the login form at most three times. Ends the program
// (status 1) on Cancel and after the third failure; CambioConexion when the user named another
// database. `Avisar` false leaves out the "incorrecto" notice (no password was given at all).
ResultadoIntentos IntentosInicioSesion(bool Avisar = true);

// One Control_Acceso row for this entry (empty name: the executable's name).
void RegistraIngresoTarea(const QString& Formulario);

bool EsAdminCentral(const QString& Usuario);

// Longest password the parameter text and the form take.
inline constexpr int kLargoMaximoClave = 128;
// Why a new password cannot be used (it must travel in the parameter text, where blanks around
// a value are trimmed, ";" ends it and "=" is dropped); empty when it can.
QString ValidaClaveNueva(const QString& Clave);

// Stores a new password of a user of this system as a salted hash. False with a Spanish
// message when the user does not exist or the write failed.
bool EstableceClaveUsuario(const QString& Usuario, const QString& Clave, QString* error = nullptr);

} // namespace ModGlobal
