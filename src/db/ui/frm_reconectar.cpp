/*
 * Shows a small reconnection window and lets the database code drive it through the
 * db::DialogoReconectar interface, without touching Qt widgets. A button click only sets a flag on
 * the form; the driver polls cancelar() and reintentar() and decides what to do. While the driver
 * holds the thread it has to call procesarEventos() between polls, or clicks never reach the
 * flags. RegistraFrmReconectar() gives DB_Dll the factory that makes the dialog.
 */
#include "db/ui/frm_reconectar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Sizes are in twips, 15 to a pixel at 96 dpi: 4560 by 1905 becomes 304 by 127 pixels.
constexpr double kTwipsPorPixel = 15.0;
}

frmReconectar::frmReconectar(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmReconectar"));
    setWindowTitle(QStringLiteral("Intentando reconectar con el servidor\u2026"));
    setFixedSize(int(4560 / kTwipsPorPixel), int(1905 / kTwipsPorPixel));

    lblMensaje = new QLabel(this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setAlignment(Qt::AlignCenter);
    QFont fuente(QStringLiteral("Segoe UI"));
    fuente.setPointSizeF(9.75);
    lblMensaje->setFont(fuente);

    prgIntentos = new QProgressBar(this);
    prgIntentos->setObjectName(QStringLiteral("prgIntentos"));
    prgIntentos->setRange(0, 100);
    prgIntentos->setValue(0);
    prgIntentos->setTextVisible(false);

    CmdReintentar = new QPushButton(QStringLiteral("Reintentar"), this);
    CmdReintentar->setObjectName(QStringLiteral("CmdReintentar"));
    CmdReintentar->setEnabled(false);
    cmdCancelar = new QPushButton(QStringLiteral("Cerrar Sistema"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdReintentar);
    botones->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMensaje);
    layout->addWidget(prgIntentos);
    layout->addLayout(botones);

    // A click latches its flag to true. The form never sets it back, so the driver clears it with
    // setReintentar(false) or setCancelar(false).
    connect(CmdReintentar, &QPushButton::clicked, this, [this] { Reintentar = true; });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { Cancelar = true; });

    if (QScreen* pantalla = QApplication::primaryScreen()) {
        const QRect area = pantalla->availableGeometry();
        // The size was fixed above, so rect() is already final before the window is shown. With no
        // primary screen the position is left to the window system.
        move(area.center() - rect().center());
    }
}

namespace {

class DialogoFrm : public db::DialogoReconectar {
public:
    // show() does not block, so the repaint and the event pass get the message drawn before the
    // caller goes back to work. Both flags keep the values they had.
    void mostrar(const QString& mensaje) override {
        m_form.lblMensaje->setText(mensaje);
        m_form.prgIntentos->setValue(0);
        m_form.show();
        m_form.repaint();
        QApplication::processEvents();
    }
    void setProgreso(int valor) override { m_form.prgIntentos->setValue(valor); }
    void setReintentarHabilitado(bool habilitado) override { m_form.CmdReintentar->setEnabled(habilitado); }
    bool cancelar() const override { return m_form.Cancelar; }
    bool reintentar() const override { return m_form.Reintentar; }
    void setCancelar(bool v) override { m_form.Cancelar = v; }
    void setReintentar(bool v) override { m_form.Reintentar = v; }
    void procesarEventos() override { QApplication::processEvents(); }
    // close() only hides the form, which is a member and lives as long as this adapter.
    void cerrar() override { m_form.close(); }

private:
    frmReconectar m_form;
};

} // namespace

namespace dbui {

std::unique_ptr<db::DialogoReconectar> creaDialogoReconectar() {
    return std::make_unique<DialogoFrm>();
}

// No dialog is built in this function. The factory creates a QWidget, so a QApplication must exist
// before it is called.
void RegistraFrmReconectar() {
    DB_Dll::setFabricaDialogoReconectar(&creaDialogoReconectar);
}

} // namespace dbui
