#pragma once
// An X server of the test's own (Xvfb; the display number is chosen by the server), for starting
// the built program as a user does, and the keys a user types on it with xdotool.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

class PantallaX {
public:
    // False when Xvfb is missing (recorded as a skip, a failure under CI) or did not start.
    bool inicia();
    ~PantallaX();
    // `env` for a program on this display.
    QProcessEnvironment entorno(QProcessEnvironment env) const;
    // Waits for the visible window whose name matches `titulo` and gives it the focus; then each
    // key ("Return", "Tab") or text, one xdotool call apiece, as a person types them.
    bool teclea(const QString& titulo, const QStringList& teclas) const;
    bool xdotool(const QStringList& args) const;

    QString display;

private:
    QProcess m_xvfb;
};

} // namespace testsupport
