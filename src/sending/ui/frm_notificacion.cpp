/*
 * Shows the progress of a reception in small windows laid out from twips. NotificacionFtp owns a
 * FrmNotificacionRecepcioon and feeds it title, texts and bar; Muestra shows it or, with ocultar,
 * closes it for good. The window deletes itself on closing, so m_ventana is cleared at that point,
 * and Barra and Progreso do nothing from then on.
 */
#include "sending/ui/frm_notificacion.h"

#include "formkit/form_theme.h"
#include "sending/ui/mod_notificacion.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {
constexpr int tw(int twips) {
    return twips / ModNotificacion::kTwipsPorPixel;
}
// Takes its measures in twips, with the top and height before the width; left comes last because
// most labels start at the edge.
QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto, int top, int alto, int ancho,
                 int left = 0) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(tw(left), tw(top), tw(ancho), tw(alto));
    return l;
}
} // namespace

FrmNotificacionRecepcioon::FrmNotificacionRecepcioon(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("FrmNotificacionRecepcioon"));
    setWindowTitle(QStringLiteral("Recepcionando..."));
    // The window appears without taking the keyboard focus from whatever the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(tw(6285), tw(1830));
    LblTitulo = etiqueta(this, "LblTitulo", QStringLiteral("Recepcionando información de Puntos de Venta"), 0,
                         255, 6255);
    LblInfo = etiqueta(this, "LblInfo", QStringLiteral("..."), 360, 495, 6255);
    LblProgreso = etiqueta(this, "LblProgreso", QStringLiteral("."), 960, 255, 6255);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(0, tw(1200), tw(6255), tw(615));
    ModGlobal::AplicaEstiloFormulario(this, true, -1);
}

FrmMsg::FrmMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("FrmMsg"));
    setWindowTitle(QStringLiteral("FPT-Brix"));
    setFixedSize(tw(6585), tw(2100));
    lbllinea1 = etiqueta(this, "lbllinea1", QStringLiteral("..."), 120, 255, 6375, 120);
    lblArchivo = etiqueta(this, "lblArchivo", QStringLiteral("..."), 480, 255, 6375, 120);
    pbTotal = new QProgressBar(this);
    pbTotal->setObjectName(QStringLiteral("pbTotal"));
    pbTotal->setGeometry(tw(120), tw(1080), tw(6375), tw(735));
    ModGlobal::AplicaEstiloFormulario(this, true, -1);
}

NotificacionFtp::NotificacionFtp() : m_ventana(new FrmNotificacionRecepcioon) {
    m_ventana->setAttribute(Qt::WA_DeleteOnClose);
}

NotificacionFtp::~NotificacionFtp() {
    // Closing is enough to free the window, because of WA_DeleteOnClose; a delete here would free
    // it twice.
    if (m_ventana) m_ventana->close();
}

void NotificacionFtp::Caption(const QString& t) {
    m_ventana->setWindowTitle(t);
}
void NotificacionFtp::Titulo(const QString& t) {
    m_ventana->LblTitulo->setText(t);
    // Paints at once, since a plain setText waits for the event loop, which may not run while work
    // is under way.
    m_ventana->LblTitulo->repaint();
}
void NotificacionFtp::Info(const QString& t) {
    m_ventana->LblInfo->setText(t);
    m_ventana->LblInfo->repaint();
}
void NotificacionFtp::Muestra(bool ocultar) {
    // Turns null by itself if the window is deleted during the call, which a plain pointer would
    // not reveal.
    QPointer<FrmNotificacionRecepcioon> guarda(m_ventana);
    ModNotificacion::MuestraNotificacion(m_ventana, ocultar ? 1 : 0, 220, 5, 6375, 2190);
    if (!guarda) m_ventana = nullptr;
    if (ocultar && m_ventana) m_ventana = nullptr; // closed: it deletes itself
}
void NotificacionFtp::Barra(int64_t maximo, int64_t valor) {
    if (!m_ventana) return;
    // The bar counts in ints: large files count in kilobytes.
    const int64_t div = maximo > INT32_MAX ? 1024 : 1;
    // Both numbers share the divisor, so the proportion holds: 1.5 GiB of 3 GiB is 1572864 of
    // 3145728. A maximum of 0 makes Qt show a busy bar.
    m_ventana->pb->setRange(0, static_cast<int>(maximo / div));
    m_ventana->pb->setValue(static_cast<int>(valor / div));
}
void NotificacionFtp::Progreso(const QString& t) {
    if (m_ventana) m_ventana->LblProgreso->setText(t);
}
