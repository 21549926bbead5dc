#pragma once
// The saved connection list "BASES.TXT" (data folder, Windows-1252, five comma-separated fields
// per line, the password enciphered) and two small helpers of the grid control.
#include <QString>
#include <cstdint>
#include <vector>

namespace LBM_Common {

struct ConexionRegistrada {
    QString clave, base, usuario, password, servidor; // password as stored (enciphered)
};

QString RutaRegistroBases();
// "BASE / SERVIDOR": both trimmed and upper-cased, the server cut before a ":" (a port).
QString ClaveConexion(const QString& servidor, const QString& base);
// The lines of the list in file order; CR LF and a lone CR both end a line. Lines without five
// fields are skipped. No file is an empty list; a file that is no small plain file (a device, a
// pipe, a folder, past the text limit) too, with `motivo` saying why in Spanish.
std::vector<ConexionRegistrada> LeeConexiones(const QString& ruta, QString* motivo = nullptr);
// Appends one line (the password enciphered). Throws platform::VbError when the list cannot be
// read or written; then no line is written.
void GrabaConexion(const QString& clave, const QString& base, const QString& usuario, const QString& password,
                   const QString& servidor);

int32_t ObtieneLargo(const QString& texto, bool flag);
// TEMP, else TMP, else the program folder, then eight digits (the first always 0) and ".tmp".
QString ObtieneNombreTemporal();

} // namespace LBM_Common
