#include "proceso.h"

#include "plazos.h"

namespace testsupport {

Salida correHastaElFin(QProcess& p, const QString& programa, const QStringList& args, const QByteArray& entrada,
                       int plazoMs) {
    p.start(programa, args);
    Salida s;
    if (!p.waitForStarted(plazo(10000))) return s;
    if (!entrada.isEmpty()) p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(plazo(plazoMs))) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    if (p.exitStatus() == QProcess::NormalExit) s.codigo = p.exitCode();
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

} // namespace testsupport
