#pragma once
// Starting another program of the suite, a page of the local web service or a web module,
// handing it the session so it opens on the same database for the same user.
#include <QString>
#include <QStringList>

namespace ModGlobal {

// The parameter text for a started program. The password is not in it: it travels in the
// environment variable named by kVariableClave.
QString ParametrosParaPrograma(const QString& ParametroAdicional);

// Starts the command. `Comando` is rewritten for the local web service; an additional
// parameter holding a blank is cut to what follows it; `Proceso` is the started program's
// number (1 for a browser), unchanged when nothing started.
void MenuExes(QString& Comando, QString& ParametroAdicional, long& Proceso);
bool AbrirEdge(const QString& Comando);
QString RutaEdge();
void AbrirURL(const QString& Url);

} // namespace ModGlobal
