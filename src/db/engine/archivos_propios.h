#pragma once
// Whether the files an embedded connection works on are still its own. POSIX locks belong to the
// process: any code of it that opens and closes the database file or a side file drops every lock
// the connections hold, and the next program to close the file then folds and deletes the -wal the
// connections still write into (the writes end up in a deleted file). Looked at through /proc
// only, so the look itself opens nothing of the database.
#include "db/engine/connection.h"
#include "platform/safe_files.h"

#include <QString>

namespace db::detail {

enum class EstadoArchivos {
    Propios,     // the locks are held and the -wal/-shm open are the ones on disk (or no /proc to tell)
    SinCandados, // the files are the ones on disk, yet a lock of the process is gone
    Ajenos,      // an open -wal or -shm was deleted or replaced on disk
};

struct RevisionArchivos {
    EstadoArchivos estado = EstadoArchivos::Propios;
    QString detalle; // what was found, for the log
    bool walAjeno = false; // Ajenos: the -wal open is no longer the one on disk (what went into it is gone)
};

// `rutaReal`: the database file's real path (links resolved), as SQLite names the -wal and -shm
// after it.
RevisionArchivos RevisaArchivosPropios(const QString& rutaReal);

// Whether a descriptor of this process is open on the file `id` (looked at through /proc only).
bool AbiertoEnElProceso(const platform::files::IdArchivo& id);

// SQLite's own test of whether anyone has the -wal open: the write lock on the -shm's dead-man-switch
// byte, which every connection holds shared. True when taken (held until `fd` is closed).
bool TomaCerrojoDms(int fd);

// One line in the data folder's BXERR.LOG (and on stderr): what the connection found and did.
void RegistraAvisoArchivos(const QString& texto);

// A name not yet taken beside `lateral` for a copy of it or the file itself set aside:
// "<lateral>.<que>-<sello>", then "-2", "-3"...
QString NombreLateralLibre(const QString& lateral, const QString& que, const QString& sello);
// Kept for the window to show once at its start (db::TomaAvisosWalDejado).
void GuardaAvisoWalDejado(const QString& texto);
// The -wal left beside the file `real` (its real path) that no process holds and no mark names:
// db::RevisaWalAnterior.
RevisionWalAnterior RevisaWalDejado(const QString& real, const std::function<bool(sqlite3*)>& esPropia);

} // namespace db::detail
