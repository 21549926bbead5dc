/*
 * Checks where the notification window is placed, how it is shown and closed, and how its hooks
 * serve the FTP transfer. The placement cases are pure arithmetic on rectangles, screen in pixels
 * and result in twips. The others open real windows and watch them through a QPointer, which turns
 * null once the window is destroyed. No event loop runs here, so each deferred deletion has to be
 * delivered by hand before the pointer is checked.
 */
#include "scripted_dialogs.h"
#include "sending/ui/frm_notificacion.h"
#include "sending/ui/instala_ventanas.h"
#include "sending/ui/mod_notificacion.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace ModNotificacion;

namespace {

const QRect kPantalla(0, 0, 1920, 1080); // 28800 x 16200 twips

TEST(ColocaVentana, BesideTheTaskBarWhereverItStands) {
    struct Caso {
        const char* nombre;
        QRect disponible;
        QRect esperado; // twips
    };
    // At 15 twips a pixel a 40-pixel bar takes 600 twips. With the bar at the bottom the 6375 x
    // 2190 window goes to x = 22425, y = 13410. Only the case without a bar expects the smaller
    // 6285 x 1830 size.
    const Caso casos[] = {
        {"abajo", QRect(0, 0, 1920, 1040), QRect(28800 - 6375, 16200 - 2190 - 600, 6375, 2190)},
        {"arriba", QRect(0, 40, 1920, 1040), QRect(28800 - 6375, 600, 6375, 2190)},
        {"izquierda", QRect(40, 0, 1880, 1080), QRect(600, 16200 - 2190, 6375, 2190)},
        {"derecha", QRect(0, 0, 1880, 1080), QRect(28800 - 6375 - 600, 16200 - 2190, 6375, 2190)},
        {"ninguna", kPantalla, QRect(28800 - 6285, 16200 - 1830, 6285, 1830)},
    };
    for (const Caso& c : casos) {
        const QRect r = ColocaVentana(kPantalla, c.disponible, 6285, 1830, 6375, 2190);
        EXPECT_EQ(r, c.esperado) << c.nombre;
    }
    // A 40-pixel bar at the bottom: the window's bottom edge 600 twips above the screen's.
    const QRect abajo = ColocaVentana(kPantalla, QRect(0, 0, 1920, 1040), 6285, 1830, 6375, 2190);
    EXPECT_EQ(16200 - (abajo.y() + abajo.height()), 600);
    EXPECT_EQ(UbicaBarra(kPantalla, QRect(0, 40, 1920, 1040)).codigo, 4);
}

TEST(MuestraNotificacion, ShowsTranslucentWithoutFocusAndHidingCloses) {
    NotificacionFtp n;
    QPointer<FrmNotificacionRecepcioon> v(n.ventana());
    n.Caption(QStringLiteral("||FTP Subiendo||"));
    n.Titulo(QStringLiteral("Subiendo 1 de 3"));
    n.Info(QStringLiteral("Subiendo a.pdf"));
    n.Barra(600, 255);
    n.Muestra(false);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(v->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_NEAR(v->windowOpacity(), 220.0 / 255.0, 0.01);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("||FTP Subiendo||"));
    EXPECT_EQ(v->LblTitulo->text(), QStringLiteral("Subiendo 1 de 3"));
    // QProgressBar ignores a value outside its range, 0 to 100 by default, so reading 255 back
    // also shows that the range reaches that far.
    EXPECT_EQ(v->pb->value(), 255);
    n.Muestra(true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(v);
    n.Barra(1, 1); // after closing: nothing to update, no crash
}

TEST(MuestraNotificacion, HidingAWindowNeverShownClosesIt) {
    auto* f = new FrmNotificacionRecepcioon;
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FrmNotificacionRecepcioon> v(f);
    // The call closes the window, and the delete-on-close attribute then destroys it, so f must
    // not be used from here on.
    MuestraNotificacion(f, 1, 220, 5, 6375, 2190);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(v);
}

TEST(VentanasEnvio, InstalledHooksOpenAndCloseTheInteractiveWindow) {
    sending::ui::InstalaVentanasEnvio();
    bool hubo = true;
    QString ruta;
    // An empty connection text opens the window and leaves it open, to be found by its object name
    // among the top-level widgets.
    SWFTPc::TransfiereFTP(QString(), hubo, ruta);
    QWidget* abierta = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMainFTP") && w->isVisible()) abierta = w;
    ASSERT_NE(abierta, nullptr);
    QPointer<QWidget> guarda(abierta);
    // A run that cannot connect still closes it.
    testsupport::ScopedDialogs dialogos;
    SWFTPc::TransfiereFTP(QStringLiteral("SERVER=127.0.0.2;PUERTO=1;"), hubo, ruta);
    EXPECT_TRUE(hubo);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guarda);
    // The hooks are static and would outlive this test; empty ones are put back for those that
    // follow.
    SWFTPc::InstalaVentanas({});
}

} // namespace
