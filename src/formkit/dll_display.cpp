/*
 * Shows a progress banner that a long task drives from its own loop. CartelInicio builds or reuses
 * the window and starts the animation; CartelMostrar sets the lines, reports a cancel and lets Qt
 * process events, which is what makes the timer, the button and the painting work while the task
 * holds the thread. The cancel state is kept only in the button's caption, changed by the click
 * and compared on the next poll. CartelCerrar hides the window and keeps it for the next notice,
 * until Descarta lets it go.
 */
#include "formkit/dll_display.h"

#include "formkit/form_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Twelve frames of a spinning ring of dots; frame i highlights dot i.
std::vector<QPixmap> animacion() {
    std::vector<QPixmap> frames;
    for (int i = 0; i < 12; ++i) {
        QPixmap pm(73, 65);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int d = 0; d < 12; ++d) {
            // Dot 0 sits at the top and the others follow clockwise at 30 degrees: dot 3 has sine
            // 1 and cosine 0, so its centre is (60.5, 32.5).
            const double a = d * M_PI / 6.0;
            // Adding 12 keeps the remainder from going negative. In frame 2, dot 1 gives 1 and
            // opacity 235, while dot 3 gives 11, whose 35 is raised to the floor of 40.
            const int paso = (i - d + 12) % 12; // how many frames ago dot d was lit
            p.setBrush(QColor(40, 90, 160, std::max(40, 255 - paso * 20)));
            p.drawEllipse(QPointF(36.5 + 24 * std::sin(a), 32.5 - 24 * std::cos(a)), 5, 5);
        }
        frames.push_back(pm);
    }
    return frames;
}

} // namespace

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    // At 15 twips to the pixel, 7845 gives 523 and 2790 gives 186.
    setFixedSize(523, 186); // 7845 x 2790 twips
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblCtrol"));
        l->setProperty("Index", i);
        l->setAlignment(Qt::AlignCenter);
        QFont f(QStringLiteral("Sans Serif"), 12);
        f.setBold(true);
        l->setFont(f);
        lay->addWidget(l);
        LblCtrol.push_back(l);
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(73, 65);
    lay->addWidget(Image1, 0, Qt::AlignHCenter);
    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    lay->addWidget(CmdDisplayCancelar, 0, Qt::AlignHCenter);
    ImageList1 = animacion();
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);
    // The click only changes the caption; stopping is up to the task, when CartelMostrar tells it.
    // A change to this word must be made in that comparison too.
    connect(CmdDisplayCancelar, &QPushButton::clicked, this,
            [this] { CmdDisplayCancelar->setText(QStringLiteral("Abortado")); });

    // Load step.
    ModGlobal::AplicaEstiloFormulario(this, true, -1);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    Image1->setPixmap(ImageList1.front());
    setWindowOpacity(200.0 / 255.0);
}

// Leaves the timer and the visibility of the cancel button alone, because CartelInicio sets both.
void Lbf_CtrlDisplay::Reinicia() {
    for (QLabel* l : LblCtrol)
        l->clear();
    ImagenActual = 0;
    Image1->setPixmap(ImageList1.front());
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    const Qt::WindowFlags propias = Qt::Tool | Qt::FramelessWindowHint;
    // Siempre_Visible may have left the stay-on-top flag. The flags are set only when they differ,
    // as setting them makes Qt hide and rebuild the window.
    if (windowFlags() != propias) setWindowFlags(propias);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    ++ImagenActual;
    // The counter has already moved on, so values 1 to 12 show pictures 0 to 11; at 12 it returns
    // to 0 and the next tick shows picture 0. A full turn takes 1.2 seconds.
    Image1->setPixmap(ImageList1[(ImagenActual - 1) % 12]);
    if (ImagenActual >= 12) ImagenActual = 0;
}

Dll_Display::~Dll_Display() {
    delete m_form.data();
    delete m_reserva.data();
}

Lbf_CtrlDisplay* Dll_Display::form() {
    if (m_form) return m_form;
    if (m_reserva) {
        m_form = m_reserva;
        // Emptied so that the same window is never held as both the open banner and the spare one.
        m_reserva = nullptr;
        m_form->Reinicia();
    } else {
        m_form = new Lbf_CtrlDisplay;
    }
    return m_form;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    Lbf_CtrlDisplay* f = form();
    f->Timer1->setInterval(100);
    f->Timer1->start();
    f->setWindowTitle(Titulo);
    f->CmdDisplayCancelar->setVisible(PermiteCancelar);
    f->show();
    m_pintado.invalidate(); // a new notice shows its first lines at once
}

void Dll_Display::CartelMostrar(bool& Cancelado, std::optional<QString> linea1, std::optional<QString> linea2,
                                std::optional<QString> linea3) {
    // Without an earlier CartelInicio this builds a banner but does not show it.
    Lbf_CtrlDisplay* f = form();
    const std::optional<QString>* lineas[] = {&linea1, &linea2, &linea3};
    for (int i = 0; i < 3; ++i)
        if (*lineas[i]) f->LblCtrol[i]->setText(**lineas[i]);
    f->update();
    // Read before the events run, so a press handled further down is reported by the next call.
    Cancelado = f->CmdDisplayCancelar->text() == u"Abortado";
    // The operator's press of Cancelar is taken here, and the banner painted, at most every 50 ms:
    // a loop of quick steps would otherwise spend more on painting than on its own work.
    if (m_pintado.isValid() && m_pintado.elapsed() < m_pausa) return;
    // The events may run code that closes the banner, so f is not used after this point. The pause
    // is counted from the end of this work.
    QCoreApplication::processEvents();
    m_pintado.start();
}

void Dll_Display::CartelCerrar() {
    Lbf_CtrlDisplay* f = m_form.data();
    if (!f) return;
    // Detached before hiding, so a second close finds nothing to do. The window goes to the
    // reserve if that is empty.
    m_form = nullptr;
    f->Timer1->stop();
    f->hide();
    if (m_reserva)
        f->deleteLater();
    else
        m_reserva = f;
}

void Dll_Display::Descarta() {
    // Closing first moves an open banner into the reserve, where the next lines release it
    // together with any kept one.
    CartelCerrar();
    if (m_reserva) m_reserva->deleteLater();
    m_reserva = nullptr;
}

void Dll_Display::Siempre_Visible(bool vNewValue) {
    Lbf_CtrlDisplay* f = form();
    // Noted before the flag changes, so a banner that was hidden stays hidden.
    const bool visible = f->isVisible();
    f->setWindowFlag(Qt::WindowStaysOnTopHint, vNewValue);
    f->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (visible) f->show(); // changing the flags hides the window
}

Dll_Display& gDisplay() {
    // Never destroyed: its banner must not outlive the application object.
    static Dll_Display* instancia = [] {
        auto* d = new Dll_Display;
        // The connection needs the application object, so the first call must come after it is
        // built.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [d] { d->Descarta(); });
        return d;
    }();
    return *instancia;
}
