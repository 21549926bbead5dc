#pragma once
// Login-context values the database object reads. They live here so that the database library
// needs nothing of the application's (widget) library; start-up fills them.
#include <QString>

namespace db::session {

// The logged-in user's name and password (the password never leaves memory).
extern QString gUsuarioSistema;
extern QString gPasswordSistema;
// Configuration key SS_CONFIDENCIALIDAD of group DATOS reads "SI".
extern bool gConfidencialidad;
// The running program's executable name without extension (the synonym exemptions compare it).
QString nombreEjecutable();
void setNombreEjecutable(const QString& nombre);

// Database login given after the login form asked for the connection. Empty (the default)
// keeps the suite's rule: user and password are the database name.
extern QString gUsuarioBasePorDefecto;
extern QString gPasswordBasePorDefecto;

} // namespace db::session
