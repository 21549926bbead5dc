#include "herramientas.h"

#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace testsupport {

namespace {

void falta(const QString& nombre) {
    const std::string texto = nombre.toStdString() + " is not installed (scripts/deps.sh)";
    if (enCI())
        ADD_FAILURE() << texto;
    else
        GTEST_SKIP() << texto;
}

} // namespace

bool enCI() {
    const QString v = qEnvironmentVariable("CI").trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
}

QString herramienta(const QString& nombre) {
    // Servers (vsftpd) live in sbin, which a normal user's PATH leaves out.
    QString ruta = QStandardPaths::findExecutable(nombre);
    if (ruta.isEmpty())
        ruta = QStandardPaths::findExecutable(nombre, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (ruta.isEmpty()) falta(nombre);
    return ruta;
}

void terminaConLaPrueba(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace testsupport
