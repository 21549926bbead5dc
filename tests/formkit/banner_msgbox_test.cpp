/*
 * Covers the notice banner, the message box that can close by itself and the small tip window.
 * Dll_Display owns the flow of a banner: CartelInicio shows it, CartelMostrar changes its lines
 * and reports a cancel, CartelCerrar ends it, and the next start must look new. The boxes run real
 * modal loops, so their tests carry guard timers that end a loop which would otherwise hang the
 * run. Global state such as gFrmToolTip is checked to be cleared when its window goes.
 */
#include "formkit/dll_display.h"
#include "formkit/frm_msgbox.h"
#include "formkit/tooltip_form.h"
#include "scripted_dialogs.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(NoticeBanner, ShowsItsLinesAnimatesAndCloses) {
    Dll_Display d;
    d.CartelInicio("Actualizando datos", false);
    Lbf_CtrlDisplay* f = d.banner();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), "Actualizando datos");
    EXPECT_FALSE(f->CmdDisplayCancelar->isVisible());
    EXPECT_EQ(f->CmdDisplayCancelar->text(), "&Cancelar");
    // Starts as true so that the false below can only come from the call.
    bool cancelado = true;
    d.CartelMostrar(cancelado, QStringLiteral("Iniciando Aplicacion"), QStringLiteral("pagos"),
                    QStringLiteral("Espere por favor"));
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(f->LblCtrol[0]->text(), "Iniciando Aplicacion");
    EXPECT_EQ(f->LblCtrol[1]->text(), "pagos");
    EXPECT_EQ(f->LblCtrol[2]->text(), "Espere por favor");
    // A line passed as nullopt, or left out, keeps its text; an empty string, as in the call after
    // it, clears it.
    d.CartelMostrar(cancelado, std::nullopt, QStringLiteral("medio"));
    EXPECT_EQ(f->LblCtrol[0]->text(), "Iniciando Aplicacion");
    EXPECT_EQ(f->LblCtrol[1]->text(), "medio");
    d.CartelMostrar(cancelado, QString());
    EXPECT_EQ(f->LblCtrol[0]->text(), "");

    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->Timer1->interval(), 100);
    // The cache key tells one pixmap from another, so a change in it means another picture is
    // shown.
    const qint64 antes = f->Image1->pixmap().cacheKey();
    // The first tick shows picture 1 again; the second moves on.
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->ImagenActual >= 2; }, 3000));
    EXPECT_NE(f->Image1->pixmap().cacheKey(), antes);
    // Thirty direct ticks go round the twelve pictures more than twice, so an index that did not
    // wrap would pass 12 here.
    for (int i = 0; i < 30; ++i)
        f->Timer1_Timer();
    EXPECT_LT(f->ImagenActual, 12); // the twelve pictures loop

    d.CartelCerrar();
    EXPECT_EQ(d.banner(), nullptr);
    d.CartelCerrar(); // a second close does nothing
}

TEST(NoticeBanner, CancelIsReportedAtTheNextUpdate) {
    Dll_Display d;
    d.CartelInicio("Exportando a Excel", true);
    Lbf_CtrlDisplay* f = d.banner();
    EXPECT_TRUE(f->CmdDisplayCancelar->isVisible());
    bool cancelado = true;
    d.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    // The click only marks the banner. The caller learns of it from the flag at its next
    // CartelMostrar, which is where its loop can stop.
    QTest::mouseClick(f->CmdDisplayCancelar, Qt::LeftButton);
    EXPECT_EQ(f->CmdDisplayCancelar->text(), "Abortado");
    d.CartelMostrar(cancelado, QStringLiteral("fila 10"));
    EXPECT_TRUE(cancelado);
    d.CartelCerrar();
    d.CartelInicio("Otra", true); // a fresh banner starts uncancelled
    d.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    d.CartelCerrar();
}

TEST(NoticeBanner, UpdateBeforeStartCreatesAHiddenBanner) {
    Dll_Display d;
    bool cancelado = true;
    d.CartelMostrar(cancelado, QStringLiteral("uno"));
    ASSERT_NE(d.banner(), nullptr);
    EXPECT_FALSE(d.banner()->isVisible());
    EXPECT_FALSE(cancelado);
    // Changing window flags in Qt hides or shows windows as a side effect; a banner that was
    // hidden must stay so.
    d.Siempre_Visible(true);
    EXPECT_TRUE(d.banner()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(d.banner()->isVisible());
}

// The banner of the next notice starts as a new one whatever the last one showed: no lines, the
// first picture, Cancelar not pressed, not kept on top, centred.
TEST(NoticeBanner, TheNextNoticeStartsAsNew) {
    Dll_Display d;
    d.CartelInicio("Grabando", true);
    Lbf_CtrlDisplay* f = d.banner();
    // The place taken at the start is the reference for the second banner, after this one has been
    // moved by 40 points.
    const QPoint centro = f->pos();
    bool cancelado = false;
    d.CartelMostrar(cancelado, QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"));
    QTest::mouseClick(f->CmdDisplayCancelar, Qt::LeftButton);
    d.Siempre_Visible(true);
    // Two ticks take the picture index off its start, so the check for the first picture means
    // something.
    f->Timer1_Timer();
    f->Timer1_Timer();
    f->move(centro + QPoint(40, 40));
    d.CartelCerrar();
    EXPECT_EQ(d.banner(), nullptr);

    d.CartelInicio("Otra", false);
    // The pointer is asked for again, as the one from before the close may not be the banner of
    // this notice.
    Lbf_CtrlDisplay* g = d.banner();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->windowTitle(), "Otra");
    EXPECT_FALSE(g->CmdDisplayCancelar->isVisible());
    for (QLabel* l : g->LblCtrol)
        EXPECT_EQ(l->text(), "");
    EXPECT_EQ(g->ImagenActual, 0);
    // Compares the pixels, which holds even when the two pixmaps are separate copies.
    EXPECT_EQ(g->Image1->pixmap().toImage(), g->ImageList1.front().toImage());
    EXPECT_FALSE(g->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(g->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(g->pos(), centro);
    d.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    d.CartelCerrar();
    d.Descarta();
}

TEST(MessageBoxForm, TimedBoxClosesByItself) {
    FrmMsgBox box;
    box.mensaje = "Mensaje Enviado correctamente";
    box.Titulo = "Envio";
    // The wait is in seconds: 1 has to close the box after about 1000 ms, which the limits below
    // check.
    box.Espera = 1;
    box.MostrarIcono(64);
    QElapsedTimer reloj;
    reloj.start();
    // The code 42 is one the box does not give by itself, so a result of 42 means that it failed
    // to close in time.
    QTimer::singleShot(5000, &box, [&box] { box.done(42); }); // safety net
    const int r = box.exec();
    EXPECT_NE(r, 42);
    // Qt's default timers may be off by 5 percent, so 1000 ms can end at 950.
    EXPECT_GE(reloj.elapsed(), 950);
    EXPECT_LT(reloj.elapsed(), 4000);
    EXPECT_EQ(box.lblMensaje->text(), "Mensaje Enviado correctamente");
    EXPECT_EQ(box.windowTitle(), "Envio");
    // The box is closed by now, so plain isVisible() would be false for both; isVisibleTo() asks
    // whether the icon would show with its box.
    EXPECT_TRUE(box.Image1[1]->isVisibleTo(&box));
    EXPECT_FALSE(box.Image1[4]->isVisibleTo(&box));
}

TEST(MessageBoxForm, LongWaitsDoNotWrapAndAceptarCloses) {
    FrmMsgBox box;
    // In milliseconds this is 40000, above the 32767 that a signed 16-bit number can hold.
    box.Espera = 40; // wrapped a 16-bit product in the old form
    QTimer::singleShot(100, &box, [&box] {
        EXPECT_TRUE(box.isVisible());
        box.CmdAceptar->click();
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(box.windowTitle(), "ATENCION");
    EXPECT_EQ(box.lblMensaje->text(), "");
}

TEST(MessageBoxForm, ABoxClosedWhileItIsBeingShownEndsItsModalLoop) {
    // A click queued before exec() runs in exec()'s own loop, never while the box styles itself
    // in its show event (which hid it before the loop existed: exec() then waited for ever).
    FrmMsgBox box;
    bool colgado = false;
    // Declared after the box, so it is destroyed first and cannot fire on a box that is gone.
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&] {
        colgado = true;
        box.show(); // a hidden box's loop ends only when it is hidden again
        box.hide();
    });
    guardia.start(5000);
    // A timer of 0 ms waits in the queue until an event loop runs, and the first loop to run is
    // the one in exec().
    QTimer::singleShot(0, &box, [&box] { box.CmdAceptar->click(); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_FALSE(colgado);
    EXPECT_FALSE(box.isVisible());
}

TEST(MessageBoxForm, IconByStyleAndTheDialogService) {
    EXPECT_EQ(IndiceIconoMsgBox(16), 0);
    EXPECT_EQ(IndiceIconoMsgBox(64), 1);
    EXPECT_EQ(IndiceIconoMsgBox(32), 2);
    EXPECT_EQ(IndiceIconoMsgBox(48), 3);
    // The style is matched whole: 20 is 16 + 4, yet it does not count as 16 and gets index 4, as 0
    // does.
    EXPECT_EQ(IndiceIconoMsgBox(20), 4);
    EXPECT_EQ(IndiceIconoMsgBox(0), 4);

    testsupport::ScopedDialogs dialogs;
    MostrarMsgBoxTemporal("DEBE INFORMAR EL CODIGO DE RETENCION", 48, "ATENCION", 0);
    // The call with a wait of 0 is recorded as an ordinary message box, this one with a wait as a
    // timed notice.
    MostrarMsgBoxTemporal("Listo", 20, "Aviso", 100000);
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_EQ(dialogs->calls()[0].kind, testsupport::RecordedDialog::Kind::MsgBox);
    EXPECT_EQ(dialogs->calls()[0].style, 48);
    EXPECT_EQ(dialogs->calls()[0].title, "ATENCION");
    EXPECT_EQ(dialogs->calls()[1].kind, testsupport::RecordedDialog::Kind::TimedNotice);
}

TEST(TooltipForm, ClosesItselfAndClearsTheReference) {
    // The timer of 50 ms starts in the constructor, so the tip goes even though it is never shown.
    QPointer<frmToolTip> tip = new frmToolTip(nullptr, 50); // never shown
    gFrmToolTip = tip;
    EXPECT_EQ(tip->lblTip->palette().color(QPalette::Window), QColor(255, 255, 192));
    EXPECT_TRUE(tip->Timer1->isActive());
    QTest::qWait(150);
    // Deletions asked for with deleteLater() are posted events; sending them here makes sure the
    // tip is gone before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());
    EXPECT_TRUE(gFrmToolTip.isNull());

    auto* otro = new frmToolTip;
    gFrmToolTip = otro;
    otro->show();
    otro->close(); // unloading early clears it just the same
    // The reference is clear as soon as close() returns, with no turn of the event loop between.
    EXPECT_TRUE(gFrmToolTip.isNull());
}

} // namespace
