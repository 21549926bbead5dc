/*
 * Shows a small window while an on-line request runs, and plugs it into the request code through
 * the VentanaEstado interface. Registration installs a factory; each adapter it makes builds the
 * form in mostrar, passes it the messages and closes it in cerrar or on destruction. The
 * configured service URL picks the window's colour and mode text, and a timer moves the dots while
 * events are processed.
 */
#include "payment/withholdings/ui/frm_status_peticion_rentas.h"

#include "core/config_store.h"
#include "formkit/form_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

frmStatusPeticionRentas::frmStatusPeticionRentas(const QString& wsfeUrl, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmStatusPeticionRentas"));
    setWindowTitle(QStringLiteral("Enviando Petición"));
    setModal(false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48, 48));
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAlignment(Qt::AlignCenter);
    QFont grande = lblProgress->font();
    grande.setPointSize(28);
    grande.setBold(true);
    lblProgress->setFont(grande);
    txtDisplay = new QPlainTextEdit(this);
    txtDisplay->setObjectName(QStringLiteral("txtDisplay"));
    txtDisplay->setReadOnly(true);
    txtDisplay->setFrameShape(QFrame::NoFrame);
    txtDisplay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDisplay->setFixedHeight(60);
    Label1 = new QLabel(QStringLiteral("Enviando Petición Por favor Espere..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrita = Label1->font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    lblMensaje = new QLabel(QStringLiteral("..."), this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setAlignment(Qt::AlignCenter);
    QFont mediana = negrita;
    mediana.setPointSize(14);
    lblMensaje->setFont(mediana);
    LblModo = new QLabel(this);
    LblModo->setObjectName(QStringLiteral("LblModo"));
    LblModo->setAlignment(Qt::AlignCenter);
    LblModo->setFont(negrita);

    auto* capas = new QVBoxLayout(this);
    // The casts give the list one element type; its order is the order on screen, top to bottom.
    for (QWidget* w : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(lblProgress),
                       static_cast<QWidget*>(txtDisplay), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(lblMensaje), static_cast<QWidget*>(LblModo)})
        capas->addWidget(w);

    ModGlobal::AplicaEstiloFormulario(this, true, -1);
    setAutoFillBackground(true);
    // Copied after the shared style has run, so only the Window colour differs from what that
    // leaves.
    QPalette p = palette();
    const bool prueba = EsAmbientePrueba(wsfeUrl);
    p.setColor(QPalette::Window, prueba ? QColor(255, 0, 0) : QColor(255, 255, 255));
    setPalette(p);
    LblModo->setText(prueba ? QStringLiteral("AMBIENTE DE PRUEBA") : QStringLiteral("MODO PRODUCCION"));
    lblProgress->clear();

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmStatusPeticionRentas::Timer1_Timer);
    Timer1->start();

    // Sized once the texts are set, since the hint depends on them: at least 360 wide, with no
    // minimum height. The centring below uses this final size.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    if (QScreen* s = QApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

bool frmStatusPeticionRentas::EsAmbientePrueba(const QString& wsfeUrl) {
    // The search starts at index 1 of the trimmed text: "wshomo" matches at 2, while "homo" alone
    // does not. A blank URL finds nothing and is shown as production.
    return wsfeUrl.trimmed().indexOf(QLatin1String("homo"), 1, Qt::CaseInsensitive) >= 1;
}

// The second argument, the wait, is ignored here: the call returns without pausing.
void frmStatusPeticionRentas::AgregaMensaje(const QString& mensaje, int) {
    txtDisplay->appendPlainText(mensaje);
    txtDisplay->verticalScrollBar()->setValue(txtDisplay->verticalScrollBar()->maximum());
    // Paints the log at once, so the message is seen even if the caller goes on without returning
    // to the event loop; update() only queues a paint.
    txtDisplay->repaint();
    update();
}

void frmStatusPeticionRentas::Timer1_Timer() {
    // The count runs 0 to 3, so the label goes from blank to three dots and starts again every
    // four ticks, two seconds at 500 ms.
    if (m_puntos == 4) m_puntos = 0;
    lblProgress->setText(QString(m_puntos, u'.'));
    ++m_puntos;
}

namespace ModIIBBRetPercOnLine {

namespace {
class VentanaRentas : public VentanaEstado {
public:
    void mostrar() override {
        m_form = new frmStatusPeticionRentas(ModGlobal::Cfg(QStringLiteral("WSFE_URL")));
        // The form deletes itself when closed, so cerrar calls close() and not delete.
        m_form->setAttribute(Qt::WA_DeleteOnClose);
        m_form->show();
    }
    void AgregaMensaje(const QString& mensaje, int espera) override {
        // A message that comes before mostrar or after cerrar is dropped.
        if (m_form) m_form->AgregaMensaje(mensaje, espera);
    }
    void cerrar() override {
        if (m_form) m_form->close();
        // Cleared so that the destructor's own call to cerrar, after an explicit one, does
        // nothing.
        m_form = nullptr;
    }
    ~VentanaRentas() override { cerrar(); }

private:
    frmStatusPeticionRentas* m_form = nullptr;
};
} // namespace

void RegistraFrmStatusPeticionRentas() {
    setFabricaVentanaEstado([] { return std::make_unique<VentanaRentas>(); });
}

} // namespace ModIIBBRetPercOnLine
