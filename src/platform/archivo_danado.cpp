#include "platform/archivo_danado.h"

#include "platform/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

namespace platform::danos {

namespace {

std::atomic<bool> gDanado{false};
// Told during the action under way.
std::atomic<bool> gAvisado{false};
std::mutex gMutex;
QString gMensaje, gArchivo;

bool enHiloPrincipal() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The action ends when the program next waits for the clerk: the main loop (or a later box)
// about to block. The box of the warning itself blocks before this is armed.
void olvidaAvisoAlEsperar() {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!d) return;
    auto conexion = std::make_shared<QMetaObject::Connection>();
    *conexion = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [conexion] {
        gAvisado = false;
        QObject::disconnect(*conexion);
    });
}

} // namespace

void Marca(const QString& archivo, const QString& mensaje) {
    {
        const std::lock_guard<std::mutex> l(gMutex);
        gMensaje = mensaje;
        gArchivo = archivo;
    }
    gDanado = true;
}

bool Danado() {
    return gDanado;
}

bool DanadoArchivo(const QString& archivo) {
    if (!gDanado) return false;
    const std::lock_guard<std::mutex> l(gMutex);
    return gArchivo == archivo;
}

QString Mensaje() {
    const std::lock_guard<std::mutex> l(gMutex);
    return gMensaje;
}

void Avisa() {
    if (!gDanado || !enHiloPrincipal() || gAvisado.exchange(true)) return;
    MsgBox(Mensaje() + QStringLiteral("\r\n\r\nLa orden en curso no lee nada más de la base de datos y no se "
                                      "puede grabar."),
           mb::OkOnly | mb::Critical, QStringLiteral("Aviso al operador"));
    olvidaAvisoAlEsperar();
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
