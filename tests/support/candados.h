#pragma once
// The POSIX locks a process holds on a file, as lslocks lists them (from its descriptors): a test of
// the database file's locks reads them for the program it started, or for itself.
#include <QString>

namespace testsupport {

bool tieneCandado(qint64 pid, const QString& ruta);

// sqlite3's own shell as another program on the file: what it prints, or "<error> " and its error.
QString otroProgramaSqlite(const QString& ruta, const QString& sql);

// What a SIGKILL at this instant would leave: the file and its -wal as they are on disk, copied by
// another process into `carpeta` (a copy made by this process would itself drop its locks). The
// copy's path, empty when the copy failed.
QString copiaComoTrasMatar(const QString& ruta, const QString& carpeta);

} // namespace testsupport
