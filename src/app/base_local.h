#pragma once
// The embedded database file of a connection. The look at it lives with the schema, where the
// tools reach it too; bringing an older file up to date waits for the early password check.
#include "db/schema/base_local.h"

#include <QString>

namespace app {

using db::local::AbreParaMirar;
using db::local::EsServidorLocal;
using db::local::EstadoBaseLocal;
using db::local::NombreBaseLocal;
using db::local::RevisaBaseLocal;
using db::local::RevisionBaseLocal;
using db::local::RutaBaseLocal;

// Checks the file and brings an older one up to date. False with the message of what is
// wrong; a refused file is left as it was.
bool PreparaBaseLocal(const QString& nombre, QString* mensaje);

} // namespace app
