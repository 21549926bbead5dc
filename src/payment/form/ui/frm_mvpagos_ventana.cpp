// The payment window's size and place on the screen: the one the workstation saved, the whole
// screen on a first start, and the frame kept inside the screen once the window manager frames it.
#include "payment/form/ui/frm_mvpagos.h"

#include "core/login_context.h"
#include "db/dbdll.h"
#include "ext/ext_ini.h"

#include <QByteArray>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

QString FrmMvPagos::ClaveVentana() {
    return ModGlobal::gPuestoTrabajo + QStringLiteral("VentanaPagos");
}

void FrmMvPagos::RestauraVentana() {
    const QString guardada =
        gIni().LeerClave(ArchivoIni(), SeccionIni(), ClaveVentana(), QString()).trimmed();
    m_ajustaMarco = true;
    m_llenaAlto = false;
    if (!guardada.isEmpty() && restoreGeometry(QByteArray::fromBase64(guardada.toLatin1()))) {
        // Left on a larger screen, or grown there: brought inside this one (again once framed).
        AjustaAPantalla();
        return;
    }
    // The grids need the room: all the screen gives, so the largest figures read whole.
    // The window manager's frame is not known before the window is shown: the frame's corner is
    // placed (move places the frame, not the client) and the height allows for a title bar until
    // the frame is known; the first fit brings the frame's borders inside.
    const QRect util = screen()->availableGeometry();
    const int ancho = util.width();
    const int titulo = std::min(util.height() / 4, 40);
    resize(ancho, std::max(1, util.height() - titulo));
    move(util.left() + (util.width() - ancho) / 2, util.top());
    m_llenaAlto = true;
}

bool FrmMvPagos::AjustaAPantalla() {
    const QRect util = screen()->availableGeometry();
    const QRect marco = frameGeometry();
    const int bordeAncho = marco.width() - width();
    const int bordeAlto = marco.height() - height();
    // The first start takes the screen's whole height once the frame's is known.
    const bool llena = m_llenaAlto && bordeAlto > 0;
    if (util.contains(marco) && (!llena || marco.height() == util.height())) {
        if (llena) m_llenaAlto = false;
        return true;
    }
    const int ancho = std::max(1, std::min(width(), util.width() - bordeAncho));
    const int alto = std::max(1, llena ? util.height() - bordeAlto : std::min(height(), util.height() - bordeAlto));
    if (ancho != width() || alto != height()) resize(ancho, alto);
    const int x =
        std::clamp(marco.x(), util.left(), std::max(util.left(), util.right() + 1 - ancho - bordeAncho));
    const int y = llena ? util.top()
                        : std::clamp(marco.y(), util.top(),
                                     std::max(util.top(), util.bottom() + 1 - alto - bordeAlto));
    if (x != marco.x() || y != marco.y()) move(x, y);
    // Filled once: after that the clerk's own size stands, kept inside the screen.
    if (llena) m_llenaAlto = false;
    return false;
}

void FrmMvPagos::GuardaVentana() {
    if (!isVisible()) return;
    gIni().GrabarClave(ArchivoIni(), SeccionIni(), ClaveVentana(),
                       QString::fromLatin1(saveGeometry().toBase64()));
}

void FrmMvPagos::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The whole window, title bar included, inside the screen. The window manager frames the
    // window some time after it is shown: the fit is tried again until the frame is known.
    if (m_ajustaMarco) {
        m_ajustaMarco = false;
        AjustaAPantalla();
        m_intentosMarco = 0;
        m_ajusteMarco->start();
    }
    if (gDB().gOpenFlag) m_barraEstado->start();
}

bool FrmMvPagos::ajustandoMarco() const {
    return m_ajusteMarco && m_ajusteMarco->isActive();
}

void FrmMvPagos::ajusteMarcoPendiente() {
    if (!isVisible() || ++m_intentosMarco > 40) {
        m_ajusteMarco->stop();
        m_llenaAlto = false;
        return;
    }
    // Some managers move the frame again after framing it: every tick of the first two seconds.
    if (frameGeometry() != geometry()) AjustaAPantalla();
}
