#pragma once
// The embedded database file named by a connection: where it lies, and whether it is one of
// ours, checked before anything opens it for writing (the engine would turn any file into a
// SQLite database and the start-up would then fail on every table).
#include <QString>
#include <functional>

struct sqlite3;

namespace db::local {

// True for the server name of the embedded engine.
bool EsServidorLocal(const QString& servidor);

// The name a connection should carry: a name with a folder part ("./x.db", "../x.db",
// "sub/x.db") or an absolute one is taken from the current folder and made absolute; a bare
// name stays as it is, and the engine finds it in the data folder.
QString NombreBaseLocal(const QString& nombre);
// The file the engine opens for that name.
QString RutaBaseLocal(const QString& nombre);

enum class EstadoBaseLocal {
    Valida,      // one of ours, at the program's schema version
    Antigua,     // one of ours, at an older version: can be brought up to date
    Falta,       // no such file
    NoEsArchivo, // a folder or something that cannot be read
    NoEsBase,    // not a SQLite file (an empty file included)
    Danada,      // a SQLite file that cannot be read as one (cut short, overwritten)
    Ajena,       // a SQLite file without the program's SchemaVersion table
    MasNueva,    // written by a newer program
    VariosNombres, // a file with more than one name (hard links) on disk
    WalAnterior,   // beside it, the -wal of the file that had its name before, held by a process or changed
};

struct RevisionBaseLocal {
    EstadoBaseLocal estado = EstadoBaseLocal::Falta;
    QString ruta;
    int version = 0;
    // What is wrong, in Spanish, naming the file (empty when Valida or Antigua).
    QString mensaje;
};

// A read-only connection for a look at the file, or null (also when a -wal of the file that had its
// name before is beside it and cannot be set aside, db::RevisaWalAnterior). With its -wal and -shm beside it, it
// reads through them as any reader does and closes leaving the -wal as it was; otherwise the file
// alone is read as it stands, creating no side file and taking no lock. It waits for another
// program closing the file. Within this process it leaves the locks of the other connections as
// they are.
struct sqlite3* AbreParaMirar(const QString& ruta);
// Folds a -wal left beside a file already found ours into it and removes the side files (only
// when no other connection has it open). Never for a file not known to be ours.
void FundeLaterales(const QString& ruta);
// Removes the work files (".<name>.creando-<pid>" and its side files) of demo creations of
// `ruta` whose process is gone.
void QuitaCreacionesMuertas(const QString& ruta);

// Looks at the file read-only and only through SQLite, so it may run while the program's own
// connections have the file open; a file with a second name (hard link) is refused unread. Before
// anything reads it, a -wal the file that had its name before left beside it is set aside, or the
// file refused (db::RevisaWalAnterior). Only
// a file found ours has a -wal left beside it folded in (FundeLaterales). `mientrasAbierta`, when given, reads
// what it needs on the look's own connection once the file proved Valida (its schema already
// read); it is not called when the answer is the last look's, kept while the file is unchanged.
RevisionBaseLocal RevisaBaseLocal(const QString& nombre,
                                  const std::function<void(struct sqlite3*)>& mientrasAbierta = {});

} // namespace db::local
