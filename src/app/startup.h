#pragma once
// Start-up: the parameter text, the workstation identity, the main and statistics connections,
// the lookups' mask file, the preload, the user check and the entry record.
#include <QString>
#include <functional>
#include <optional>

#include "core/ajustes_inicio.h"

namespace ModGlobal {

// One key of the parameter text.
struct ValorParametro {
    bool encontrada = false;
    std::optional<QString> valor; // without a ";" the value runs to the next key or the end
};
ValorParametro LeeParametro(const QString& texto, const QString& clave);

// The parameter text read whole (the values of the keys as start-up keeps them).
struct ParametrosSesion {
    QString parametroAdicional, menu, server, dbName, usuario;
    QString usuarioLogeado;          // with its fall-back to "@Usuario"
    std::optional<QString> password; // nullopt: the session password keeps its value
    QString caja;
};
// `anterior` holds the values a key without ";" keeps (empty at the first call).
ParametrosSesion LeeParametrosSesion(const QString& texto, const ParametrosSesion& anterior = {});

// Host part of a server text: after the first "/", cut before the first ":".
QString ObtieneIP(const QString& servidor);
// Computer and user in capitals joined by "|"; `completa` keeps more than 50 characters.
QString IdentidadPuesto(bool completa);

// The process's parameter text (its arguments joined with blanks); main sets it.
void EstableceLineaComando(const QString& texto);
QString LineaComando();
// Program folder with a trailing separator.
QString CarpetaProgramaConBarra();

// The start-up routine. Every caller passes false, "", "" and 3. Ends the program through the
// exit hook when no connection opens, on Cancel and after three failed logins.
void VerificaConexion(bool UltimoValor, QString& Parametros, QString& ConnString, long CursorLocation);
// Opens the statistics database and sets gTimeOut (45 when it cannot be read).
void VerificaConexionBX();

// Wires the pieces that wait for the database object: the login form as the database object's
// connection question, the theme's sources, the web-module launcher's credentials and SQL.
void ConectaServiciosInicio();
// Copies the login context into the database layer's copy of it.
void SincronizaSesion();

// Tests: forget that the entry row of this process was written.
void ReiniciaRegistroIngreso();

} // namespace ModGlobal
