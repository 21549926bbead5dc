#pragma once
// The user check against the users table, the three login tries, the entry record and the
// central-administrator test.
#include <QString>

namespace ModGlobal {

// True when the user of this system exists and the password matches its stored hash exactly.
// The administrator flag of gDB is set only for a matching password.
bool UsuarioValido(const QString& Usuario, const QString& Password);

enum class ResultadoIntentos { Aceptado, CambioConexion };
// The login tries after a failed check: the login form at most three times. Ends the program on
// Cancel and after the third failure; CambioConexion when the user named another database.
ResultadoIntentos IntentosInicioSesion();

// One Control_Acceso row for this entry (empty name: the executable's name).
void RegistraIngresoTarea(const QString& Formulario);

bool EsAdminCentral(const QString& Usuario);

// Stores a new password of a user of this system as a salted hash. False with a Spanish
// message when the user does not exist or the write failed.
bool EstableceClaveUsuario(const QString& Usuario, const QString& Clave, QString* error = nullptr);

} // namespace ModGlobal
