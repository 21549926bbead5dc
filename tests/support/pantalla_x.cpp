#include "pantalla_x.h"

#include "herramientas.h"
#include "plazos.h"

#include <QDeadlineTimer>

namespace testsupport {

bool PantallaX::inicia() {
    const QString xvfb = herramienta(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    terminaConLaPrueba(m_xvfb);
    // -noreset: by default the server resets when its last client leaves, and drops a program
    // that connects meanwhile ("could not connect to display"), as the next one started here does.
    m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_xvfb.waitForStarted(plazo(10000))) return false;
    QDeadlineTimer limite(plazo(30000));
    while (!m_xvfb.canReadLine() && !limite.hasExpired() && m_xvfb.state() == QProcess::Running)
        m_xvfb.waitForReadyRead(200);
    const QByteArray numero = m_xvfb.readLine().trimmed();
    if (numero.isEmpty()) return false;
    display = QStringLiteral(":") + QString::fromLatin1(numero);
    return true;
}

PantallaX::~PantallaX() {
    if (m_xvfb.state() == QProcess::NotRunning) return;
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(5000)) {
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }
}

QProcessEnvironment PantallaX::entorno(QProcessEnvironment env) const {
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

bool PantallaX::teclea(const QString& titulo, const QStringList& teclas) const {
    // Each key waits for the window to be shown and to hold the focus, as the clerk looks before
    // typing: the keys before it may have moved the focus to another window.
    const QStringList enfoca = {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), titulo, QStringLiteral("windowfocus"), QStringLiteral("--sync")};
    if (!xdotool(enfoca)) return false;
    for (const QString& t : teclas) {
        if (!xdotool(enfoca)) return false;
        const bool tecla = t == QLatin1String("Return") || t == QLatin1String("Tab");
        if (!xdotool(tecla ? QStringList{QStringLiteral("key"), t}
                           : QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), t}))
            return false;
    }
    return true;
}

bool PantallaX::xdotool(const QStringList& args) const {
    const QString programa = herramienta(QStringLiteral("xdotool"));
    if (programa.isEmpty()) return false;
    QProcess x;
    x.setProcessEnvironment(entorno(QProcessEnvironment::systemEnvironment()));
    x.start(programa, args);
    if (!x.waitForFinished(plazo(60000))) {
        x.kill();
        x.waitForFinished();
        return false;
    }
    return x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
}

} // namespace testsupport
