/*
 * Shows notices to the operator in two ways: a small dialog that can close itself after Espera
 * seconds, and a function that hands the notice to the platform's dialogs. The dialog takes
 * Titulo, mensaje and Espera at its first showing, so they have to be set before;
 * ActualizarLeyenda brings later text changes to the screen. Its wait is a deadline in m_fin,
 * which revisarEspera checks each time the m_espera timer fires.
 */
#include "formkit/frm_msgbox.h"

#include "formkit/form_theme.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

// The result indexes both Image1 and kIconos, so the three orders must change together. The match
// is exact: an icon value with further bits set gives 4.
int IndiceIconoMsgBox(int estilo) {
    switch (estilo) {
    case platform::mb::Critical:
        return 0;
    case platform::mb::Information:
        return 1;
    case platform::mb::Question:
        return 2;
    case platform::mb::Exclamation:
        return 3;
    default:
        return 4;
    }
}

FrmMsgBox::FrmMsgBox(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowTitle(QStringLiteral("Aviso al operador"));
    // At 15 twips a pixel, 6720 / 15 = 448 and 2010 / 15 = 134.
    setFixedSize(448, 134); // 6720 x 2010 twips
    auto* lay = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    auto* iconos = new QWidget(this);
    iconos->setFixedSize(48, 48);
    const QStyle::StandardPixmap pics[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
                                           QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning,
                                           QStyle::SP_FileDialogInfoView};
    // The five pictures lie on top of each other and MostrarIcono shows one of them. The last is
    // visible until it is called.
    for (int i = 0; i < 5; ++i) {
        auto* img = new QLabel(iconos);
        img->setObjectName(QStringLiteral("Image1"));
        img->setProperty("Index", i);
        img->setGeometry(0, 0, 48, 48);
        img->setScaledContents(true);
        img->setPixmap(style()->standardIcon(pics[i]).pixmap(48, 48));
        img->setVisible(i == 4);
        Image1.push_back(img);
    }
    fila->addWidget(iconos, 0, Qt::AlignTop);
    lblMensaje = new QLabel(QStringLiteral("Atencion!"), this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setAlignment(Qt::AlignCenter);
    lblMensaje->setWordWrap(true);
    fila->addWidget(lblMensaje, 1);
    lay->addLayout(fila, 1);
    auto* linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    lay->addWidget(linea);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    lay->addWidget(CmdAceptar, 0, Qt::AlignHCenter);
    connect(CmdAceptar, &QPushButton::clicked, this, [this] {
        setWindowTitle(QStringLiteral("ATENCION"));
        // Only the label is emptied; mensaje keeps its text. As showEvent fills the label just
        // once, a second showing needs ActualizarLeyenda first.
        lblMensaje->clear();
        accept();
    });
    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    connect(m_espera, &QTimer::timeout, this, &FrmMsgBox::revisarEspera);
}

void FrmMsgBox::MostrarIcono(int estilo) {
    const int idx = IndiceIconoMsgBox(estilo);
    for (int i = 0; i < static_cast<int>(Image1.size()); ++i)
        Image1[i]->setVisible(i == idx);
}

void FrmMsgBox::ActualizarLeyenda() {
    setWindowTitle(Titulo);
    lblMensaje->setText(mensaje);
    lblMensaje->repaint();
}

void FrmMsgBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placing, styling and starting the wait happen at the first showing only, so a box hidden and
    // shown again stays where the operator left it.
    if (m_activado) return;
    m_activado = true;
    // Load step.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    setWindowTitle(Titulo);
    lblMensaje->setText(mensaje);
    {
        // exec()'s loop does not exist yet: a click or close run from here would hide the box
        // before it, and exec() would wait on a hidden dialog.
        ModGlobal::SinBombeoDeEventos sinBombeo;
        ModGlobal::AplicaEstiloFormulario(this, true, -1);
    }
    // Activate step: the wait is kept in 64 bits, so long waits do not wrap.
    if (Espera > 0) {
        // Seconds too large to multiply by 1000 are held at the largest value instead of
        // overflowing.
        const long long ms = Espera > LLONG_MAX / 1000 ? LLONG_MAX : Espera * 1000;
        m_fin = QDeadlineTimer(ms);
        revisarEspera();
    }
}

void FrmMsgBox::revisarEspera() {
    if (m_fin.hasExpired()) {
        // Hidden from the loop, never from the show event itself (see above).
        QTimer::singleShot(0, this, [this] { hide(); }); // ends the modal show
        return;
    }
    // QTimer takes an int of milliseconds: long waits are walked in steps.
    m_espera->start(static_cast<int>(std::min<qint64>(m_fin.remainingTime(), 3600 * 1000)));
}

// With a positive espera the notice is timed and estilo is not used; with zero or less it is a
// plain box with an OK button and the icon. Seconds are capped at 2147483, so the milliseconds
// still fit an int.
void MostrarMsgBoxTemporal(const QString& mensaje, int estilo, const QString& titulo, long long espera) {
    static constexpr int kIconos[] = {platform::mb::Critical, platform::mb::Information,
                                      platform::mb::Question, platform::mb::Exclamation, 0};
    if (espera > 0) {
        const long long ms = std::min<long long>(espera, INT_MAX / 1000) * 1000;
        platform::DialogService::instance().timedNotice(mensaje, titulo, static_cast<int>(ms));
    } else {
        platform::MsgBox(mensaje, platform::mb::OkOnly | kIconos[IndiceIconoMsgBox(estilo)], titulo);
    }
}
