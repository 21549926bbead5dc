/*
 * Builds a borderless tip window whose timer starts in the constructor, before the window is
 * shown. The timer, an accepted close and direct calls all end in Unload, which hides the window
 * and frees it later from the event loop.
 */
#include "formkit/tooltip_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

QPointer<frmToolTip> gFrmToolTip;

frmToolTip::frmToolTip(QWidget* parent, int milisegundos)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmToolTip"));
    resize(127, 17); // 1905 x 255 twips
    lblTip = new QLabel(QStringLiteral("ToolTip "), this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTip->setAutoFillBackground(true);
    QPalette p = lblTip->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    lblTip->setPalette(p);
    lblTip->move(0, 0);
    lblTip->adjustSize();
    Timer1 = new QTimer(this);
    Timer1->setInterval(milisegundos);
    connect(Timer1, &QTimer::timeout, this, &frmToolTip::Unload);
    Timer1->start();
}

frmToolTip::~frmToolTip() {
    if (gFrmToolTip == this) gFrmToolTip = nullptr;
}

void frmToolTip::Unload() {
    // The timer and a close can both reach this point; only the first may stop the timer and
    // schedule the deletion.
    if (m_descargado) return;
    m_descargado = true;
    Timer1->stop();
    gFrmToolTip = nullptr;
    hide();
    deleteLater();
}

void frmToolTip::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) Unload();
}
