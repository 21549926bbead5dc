/*
 * Registers the callbacks through which the driver and the FTP client get their windows, which are
 * built on first use rather than at start-up.
 */
#include "sending/ui/instala_ventanas.h"

#include "sending/ftp/swftpc.h"
#include "sending/ui/frm_main_ftp.h"
#include "sending/ui/frm_notificacion.h"

#include <QLabel>
#include <QPointer>

namespace sending::ui {

namespace {

// The hidden window of server replies: created once, never shown.
class MensajesFtp : public VentanaMensajesFtp {
public:
    void Mensaje(const QString& texto) override {
        // QPointer turns null if the dialog is destroyed, and the next message then builds
        // another.
        if (!m_ventana) m_ventana = new FrmMsg;
        m_ventana->lblArchivo->setText(texto);
        m_ventana->repaint();
    }

private:
    QPointer<FrmMsg> m_ventana;
};

QPointer<frmMainFTP>& interactiva() {
    static QPointer<frmMainFTP> v;
    return v;
}

} // namespace

void InstalaVentanasEnvio() {
    SWFTPc::Ventanas v;
    v.notificacion = [] { return std::make_unique<NotificacionFtp>(); };
    v.abreInteractiva = [] {
        if (!interactiva()) {
            interactiva() = new frmMainFTP;
            // Closing destroys the window, which clears the QPointer, so the next opening starts
            // with a fresh one.
            interactiva()->setAttribute(Qt::WA_DeleteOnClose);
        }
        interactiva()->show();
    };
    v.cierraInteractiva = [] {
        if (interactiva()) interactiva()->close();
    };
    SWFTPc::InstalaVentanas(std::move(v));
    // Static, because the factory hands out its address long after this function has returned.
    static MensajesFtp mensajes;
    cFTP::setFabricaMensajes([] { return static_cast<VentanaMensajesFtp*>(&mensajes); });
}

} // namespace sending::ui
