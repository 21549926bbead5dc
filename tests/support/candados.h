#pragma once
// The POSIX locks a process holds on a file, as lslocks lists them (from /proc/locks): a test of
// the database file's locks reads them for the program it started, or for itself.
#include <QString>

namespace testsupport {

bool tieneCandado(qint64 pid, const QString& ruta);

} // namespace testsupport
