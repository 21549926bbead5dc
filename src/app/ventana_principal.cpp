/*
 * Builds the main window: a toolbar with a close button over a centred label that names the
 * version, database and user. A toolbar click reaches comando, which closes the window. Showing or
 * resizing starts one timer, and its timeout lays out the status bar again. The label is filled
 * once, so the database and user must be set before the window is built.
 */
#include "app/ventana_principal.h"

#include "formkit/form_theme.h"
#include "core/login_context.h"
#include "formkit/status_bar.h"
#include "core/version.h"
#include "controls/toolbar/utilbrix.h"
#include "db/dbdll.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

VentanaPrincipal::VentanaPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMvPagos"));
    setWindowTitle(QStringLiteral("Orden de Pago"));
    resize(900, 560);

    auto* centro = new QWidget(this);
    auto* capas = new QVBoxLayout(centro);
    capas->setContentsMargins(0, 0, 0, 0);
    m_barra = new UtilBrix(centro);
    m_barra->setObjectName(QStringLiteral("UtilBrix1"));
    m_barra->setFixedHeight(72);
    m_barra->ClearItems();
    m_barra->AddItem(QStringLiteral("CERRAR"), QStringLiteral("Cerrar"), QStringLiteral("Cerrar el sistema"));
    capas->addWidget(m_barra);
    auto* texto = new QLabel(QStringLiteral("Orden de Pago %1\nBase: %2 - Usuario: %3")
                                 .arg(versionText(), gDB().gDBName, ModGlobal::gUsuarioSistema),
                             centro);
    texto->setAlignment(Qt::AlignCenter);
    capas->addWidget(texto, 1);
    setCentralWidget(centro);
    connect(m_barra, &UtilBrix::click, this, &VentanaPrincipal::comando);

    ModGlobal::PreparaBarraEstado(statusBar());
    ModGlobal::AplicaEstiloFormulario(this);
    ModGlobal::AplicaIconoFormulario(this);
    // The panels are laid out over the bar's width: again once it has its real size.
    m_relayout = new QTimer(this);
    // Each start() restarts the 150 ms wait, so a drag that sends many resizes ends in one
    // refresh.
    m_relayout->setSingleShot(true);
    m_relayout->setInterval(150);
    connect(m_relayout, &QTimer::timeout, this,
            [this] { ModGlobal::ActualizaBarraEstado(statusBar(), QString()); });
}

void VentanaPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_relayout->start();
}

void VentanaPrincipal::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A resize before the window is shown is skipped, as showEvent starts the timer anyway.
    if (isVisible()) m_relayout->start();
}

// The key is the one given to AddItem in the constructor; others are ignored.
void VentanaPrincipal::comando(const QString& clave) {
    if (clave == QLatin1String("CERRAR")) close();
}

} // namespace app
