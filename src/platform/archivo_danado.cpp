/*
 * Holds the process-wide record of a damaged database file: atomic flags for the state, and a
 * mutex for the texts that go with it. Marca raises it, the queries and notices read it, and
 * Olvida lowers it.
 */
#include "platform/archivo_danado.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <mutex>

namespace platform::danos {

namespace {

std::atomic<bool> gDanado{false};
// Told for the order under way.
std::atomic<bool> gAvisado{false};
std::mutex gMutex;
QString gMensaje, gArchivo;

bool enHiloPrincipal() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void Marca(const QString& archivo, const QString& mensaje) {
    {
        const std::lock_guard<std::mutex> l(gMutex);
        gMensaje = mensaje;
        gArchivo = archivo;
    }
    // Raised after the texts are stored, so a thread that sees it finds them written.
    gDanado = true;
}

bool Danado() {
    return gDanado;
}

bool DanadoArchivo(const QString& archivo) {
    // Olvida leaves the file name in place, so the name alone proves nothing.
    if (!gDanado) return false;
    const std::lock_guard<std::mutex> l(gMutex);
    return gArchivo == archivo;
}

QString Mensaje() {
    const std::lock_guard<std::mutex> l(gMutex);
    return gMensaje;
}

void Avisa() {
    // The exchange comes last: a call from a worker thread must not use up the single notice.
    if (!gDanado || !enHiloPrincipal() || gAvisado.exchange(true)) return;
    MsgBox(Mensaje() + QStringLiteral("\r\n\r\nLa orden en curso no lee nada más de la base de datos y no se "
                                      "puede grabar."),
           mb::OkOnly | mb::Critical, QStringLiteral("Aviso al operador"));
}

bool Calla() {
    if (!gDanado) return false;
    Avisa();
    return true;
}

void Olvida() {
    gDanado = false;
    gAvisado = false;
}

} // namespace platform::danos
