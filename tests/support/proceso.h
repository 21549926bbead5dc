#pragma once
// A command-line program of ours run to its end, as a user at a terminal runs it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

struct Salida {
    int codigo = -1; // -1: the process crashed, or hung past the deadline and was killed
    QString out, err;
};

// Starts `p` (its environment, folder and child hook set by the caller), writes `entrada` and
// closes its input, and waits up to `plazoMs` (plazos.h): the deadline only catches a hang.
Salida correHastaElFin(QProcess& p, const QString& programa, const QStringList& args, const QByteArray& entrada,
                       int plazoMs);

} // namespace testsupport
