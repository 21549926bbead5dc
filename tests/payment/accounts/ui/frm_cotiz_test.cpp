// The quotation dialog offscreen on the demo database: opened by the quotation request,
// its amount, its checks, the keypad and what each way of closing hands back.
#include "base_demo_pagos.h"

#include "payment/accounts/ui/frm_cotiz.h"

#include "core/login_context.h"
#include "platform/regional.h"
#include "widgets/numeric_keypad.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using pagostest::BaseDemoPagos;

// Drives the quotation dialog inside the real request: SetUp installs a factory that builds the
// dialog and keeps a raw pointer to it, and pide calls the request while a timer runs the test's
// steps on the shown dialog. The four strings below go in as the request's arguments and carry its
// results, so checks inside the callback look at the boxes and checks after pide look at what was
// handed back. The messages the dialog raises are read from dialogos, which tests clear before a
// step to count that step's messages alone.
class FrmCotizTest : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        platform::RegionalSettings::resetToDefault();
        // The expected amounts depend on this setting: with two decimals, 100 at 350,5 reads
        // "35050,00".
        ModGlobal::gCantidadDecimales = QStringLiteral("2");
        // Colours are held with blue in the high byte and red in the low one, so 0x80FFFF is red
        // FF, green FF, blue 80, the QColor(0xFF, 0xFF, 0x80) expected of the box that has the
        // focus.
        ModGlobal::gCFondo = 0x80FFFF; // pale yellow
        ModGlobal::gCLetra = 0x800000; // navy
        // The real dialog, remembered to be driven while it is shown.
        ModMediosDePago::setFabricaVentanaCotiz([this]() -> std::unique_ptr<ModMediosDePago::VentanaCotiz> {
            auto ventana = std::make_unique<FrmCotiz>();
            // Only a borrowed pointer: ownership leaves with the returned unique_ptr, so ultima
            // must not be followed once the request has let the dialog go.
            ultima = ventana.get();
            return ventana;
        });
    }
    void TearDown() override {
        // The factory captures this fixture, so it is removed before the fixture is destroyed; a
        // later call would otherwise reach a dead object.
        ModMediosDePago::setFabricaVentanaCotiz({});
        BaseDemoPagos::TearDown();
    }

    // Runs the quotation request for the dollar account; `mientras` drives the shown dialog.
    void pide(const std::function<void(FrmCotiz&)>& mientras) {
        // Forgets the dialog of an earlier call, since a test may call pide several times and the
        // timer would otherwise look at a destroyed one.
        ultima = nullptr;
        // Loading lets queued events run, so the dialog is driven once it is shown.
        QTimer espera;
        espera.setInterval(10);
        bool hecho = false;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            FrmCotiz* d = ultima;
            // Ticks can come before the factory has run (null pointer) or while the dialog is
            // still loading (not visible); both just wait for the next tick.
            if (hecho || !d || !d->isVisible()) return;
            // Marked and stopped before the steps run, because waiting for the window and
            // processing events inside them could let the timer fire again and start the steps a
            // second time.
            hecho = true;
            espera.stop();
            d->activateWindow();
            // The tests read QApplication::focusWidget(), which is meaningful only once the window
            // is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            mientras(*d);
            // A failed ASSERT returns from the callback only, leaving the dialog open and the
            // request blocked; rejecting it here asks it to close so that the test can go on.
            if (d->isVisible()) d->reject();
        });
        espera.start();
        ModMediosDePago::PideCotizacionMoneda(moneda, cotizacion, cantidad, importe,
                                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // Fails if the request returned without the dialog ever having been shown, as the checks
        // in the callback would then have been skipped silently.
        EXPECT_TRUE(hecho);
    }

    // Types as a user would: taking the focus makes the previous box lose it, which can trigger
    // its computation, and selecting everything makes the new text replace the old. Tests use
    // setText instead when they want the value changed without those effects.
    static void escribe(QLineEdit* caja, const QString& texto) {
        caja->setFocus();
        caja->selectAll();
        QTest::keyClicks(caja, texto);
    }

    QString moneda = QStringLiteral("2"), cotizacion, cantidad, importe;
    FrmCotiz* ultima = nullptr;
};

TEST_F(FrmCotizTest, StartUpRegistersTheDialog) {
    // Replaces the factory set by SetUp, so the cast below checks the one registered at start-up;
    // TearDown removes it too.
    ModMediosDePago::ui::registrarVentanas();
    const auto ventana = ModMediosDePago::crearVentanaCotiz();
    EXPECT_TRUE(dynamic_cast<FrmCotiz*>(ventana.get()));
}

TEST_F(FrmCotizTest, TheDollarAccountOpensOnItsCurrencyWithTodaysRate) {
    pide([&](FrmCotiz& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Cotizacion moneda"));
        EXPECT_EQ(d.CmbMoneda->count(), 3);
        // Currency "2" is the second of the three entries, hence index 1.
        EXPECT_EQ(d.CmbMoneda->currentIndex(), 1);
        EXPECT_EQ(d.CmbMoneda->currentText(), QStringLiteral("DOLARES ESTADOUNIDENSES"));
        EXPECT_FALSE(d.CmbMoneda->isEnabled());
        EXPECT_EQ(d.TxtCotiz->text(), QStringLiteral("1015,75"));
        EXPECT_EQ(d.TxtCantidad->text(), QString());
        EXPECT_EQ(d.TxtImporte->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), d.TxtCantidad);
        EXPECT_EQ(d.cajaTeclado(), d.TxtCantidad);
        EXPECT_EQ(d.TxtCantidad->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
        QTest::keyClicks(d.TxtCantidad, QStringLiteral("100"));
        EXPECT_EQ(d.UCTecladoNum1->Text(), QStringLiteral("100"));
        // Moving to the quotation leaves the quantity while the old rate is still in place: 100 x
        // 1015,75 = 101575,00. Typing 350,5 afterwards does not touch the amount, so that figure
        // is still there on the next line.
        escribe(d.TxtCotiz, QStringLiteral("350,5"));
        EXPECT_EQ(d.TxtImporte->text(), QStringLiteral("101575,00")) << "recomputed on leaving the quantity";
        EXPECT_EQ(d.TxtCantidad->palette().color(QPalette::Base), QColor(Qt::white));
        // Saves a picture of the dialog only when the variable names a folder; it has to happen
        // before Aceptar hides the window.
        if (const QByteArray carpeta = qgetenv("PAGOS_CAPTURAS"); !carpeta.isEmpty())
            d.grab().save(QDir(QString::fromLocal8Bit(carpeta)).filePath(QStringLiteral("frm_cotiz.png")));
        // Aceptar computes again from the boxes, 100 x 350,5, which is why 35050,00 comes back and
        // not the 101575,00 shown until now.
        d.CmdOK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(moneda, QStringLiteral("2"));
    EXPECT_EQ(cantidad, QStringLiteral("100"));
    EXPECT_EQ(cotizacion, QStringLiteral("350,5"));
    EXPECT_EQ(importe, QStringLiteral("35050,00"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(FrmCotizTest, AceptarRefusesAQuotationThatIsNoNumberOrZero) {
    const struct {
        const char* cotizacion;
        const char* mensaje;
    } casos[] = {
        {"", "El campo cotización debe ser numérico"},
        {"abc", "El campo cotización debe ser numérico"},
        {"0", "La cotización no puede ser un Cero (0)"},
        {"0,00", "La cotización no puede ser un Cero (0)"},
    };
    pide([&](FrmCotiz& d) {
        d.TxtCantidad->setText(QStringLiteral("100"));
        for (const auto& c : casos) {
            // Each case starts with no recorded message, so the count of one belongs to this click
            // and not to the case before.
            dialogos->clear();
            d.TxtCotiz->setText(QString::fromUtf8(c.cotizacion));
            d.CmdOK->click();
            // Must be an ASSERT, because the lines below index the first message.
            ASSERT_EQ(dialogos->calls().size(), 1u) << c.cotizacion;
            EXPECT_EQ(dialogos->calls()[0].text, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador"));
            EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
            EXPECT_TRUE(d.isVisible());
        }
        // A negative quotation passes.
        dialogos->clear();
        // Only zero and text that is no number are refused here; the sign carries into the amount,
        // 100 x -2,5 = -250,00.
        d.TxtCotiz->setText(QStringLiteral("-2,5"));
        d.CmdOK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(importe, QStringLiteral("-250,00"));
}

TEST_F(FrmCotizTest, TheKeypadServesTheLastBoxAndTheAmountFollows) {
    pide([&](FrmCotiz& d) {
        d.TxtCotiz->setText(QStringLiteral("2"));
        QTest::keyClicks(d.TxtCantidad, QStringLiteral("10"));
        // The digit is appended to what was typed on the keyboard, 10 becoming 105, and the amount
        // follows at once without the box losing the focus: 105 x 2 = 210,00.
        d.UCTecladoNum1->pressDigit(5);
        EXPECT_EQ(d.TxtCantidad->text(), QStringLiteral("105"));
        EXPECT_EQ(d.TxtImporte->text(), QStringLiteral("210,00"));
        // The quotation takes the keypad when it gets the focus.
        d.TxtCotiz->setFocus();
        EXPECT_EQ(d.cajaTeclado(), d.TxtCotiz);
        // On the change of box the keypad loads that box's text; its next keys therefore extend
        // "2" to "2,5" rather than start afresh, and the amount becomes 105 x 2,5 = 262,50.
        EXPECT_EQ(d.UCTecladoNum1->Text(), QStringLiteral("2"));
        d.UCTecladoNum1->pressDecimal();
        d.UCTecladoNum1->pressDigit(5);
        EXPECT_EQ(d.TxtCotiz->text(), QStringLiteral("2,5"));
        EXPECT_EQ(d.TxtImporte->text(), QStringLiteral("262,50"));
        // The keypad's Enter moves on like Enter does.
        d.UCTecladoNum1->pressEnter();
        // Pending events are run before the focus is read, so that a focus change left in the
        // queue has taken place.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.TxtCantidad);
        d.CmdOK->click();
    });
    EXPECT_EQ(cantidad, QStringLiteral("105"));
    EXPECT_EQ(cotizacion, QStringLiteral("2,5"));
}

TEST_F(FrmCotizTest, EnterInTheQuantityComputesAndMovesOn) {
    pide([&](FrmCotiz& d) {
        d.TxtCotiz->setText(QStringLiteral("350,5"));
        QTest::keyClicks(d.TxtCantidad, QStringLiteral("100"));
        // Enter computes 100 x 350,5 while still in the quantity, then passes the focus to the
        // amount, which also becomes the keypad's box.
        QTest::keyClick(d.TxtCantidad, Qt::Key_Return);
        EXPECT_EQ(d.TxtImporte->text(), QStringLiteral("35050,00"));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.TxtImporte);
        EXPECT_EQ(d.cajaTeclado(), d.TxtImporte);
        // An amount typed by hand is replaced by quantity x quotation on Aceptar.
        d.TxtImporte->setText(QStringLiteral("999"));
        d.CmdOK->click();
    });
    EXPECT_EQ(importe, QStringLiteral("35050,00"));
}

TEST_F(FrmCotizTest, CancelarAndTheFrameHandBackTheBoxesAsTheyStand) {
    for (bool marco : {false, true}) {
        // pide writes its results into these strings, so the second round must not start from
        // those of the first.
        moneda = QStringLiteral("2");
        cantidad.clear();
        importe.clear();
        pide([&](FrmCotiz& d) {
            d.TxtCotiz->setText(QStringLiteral("350,5"));
            QTest::keyClicks(d.TxtCantidad, QStringLiteral("100"));
            // Fixes the amount at 100 x 350,5. The later change to 200 is handed back beside it
            // unrecomputed, whereas Aceptar would have made 70100,00.
            QTest::keyClick(d.TxtCantidad, Qt::Key_Return);
            QCoreApplication::processEvents();
            // Typed after the last computation: the amount keeps that computation.
            d.TxtCantidad->setText(QStringLiteral("200"));
            if (marco)
                d.close();
            else
                d.CmdCancelar->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(moneda, QStringLiteral("2")) << marco;
        EXPECT_EQ(cantidad, QStringLiteral("200")) << marco;
        EXPECT_EQ(cotizacion, QStringLiteral("350,5")) << marco;
        EXPECT_EQ(importe, QStringLiteral("35050,00")) << marco;
    }
    EXPECT_TRUE(dialogos->calls().empty());
}

// Every way out that hands the quotation back refuses, as Aceptar does, one the entry could not
// store; once mended the same way out hands it back.
TEST_F(FrmCotizTest, EveryWayOutRefusesAQuotationTheEntryCannotStore) {
    enum Salida { Cancelar, Marco, Esc };
    const struct {
        // One value per limit: 350,12345 has a fifth decimal, and 100000000000000 is the smallest
        // whole number above the maximum.
        const char* cotizacion;
        const char* mensaje;
    } casos[] = {
        {"350,12345", "La cotización admite hasta 4 decimales"},
        {"100000000000000", "La cotización no puede superar 99.999.999.999.999,9999"},
    };
    for (Salida salida : {Cancelar, Marco, Esc})
        for (const auto& c : casos) {
            // Emptied so that the final check cannot be met by the value the previous round handed
            // back.
            cotizacion.clear();
            pide([&](FrmCotiz& d) {
                // The same way out is used twice, first refused and then accepted, which shows
                // that a refusal leaves it usable. The quantity is never filled, so these ways out
                // do not demand one.
                auto sale = [&] {
                    if (salida == Cancelar)
                        d.CmdCancelar->click();
                    else if (salida == Marco)
                        d.close();
                    else
                        QTest::keyClick(d.TxtCantidad, Qt::Key_Escape);
                };
                d.TxtCotiz->setText(QString::fromUtf8(c.cotizacion));
                dialogos->clear();
                sale();
                ASSERT_EQ(dialogos->calls().size(), 1u) << salida << c.cotizacion;
                EXPECT_EQ(dialogos->calls()[0].text, QString::fromUtf8(c.mensaje));
                EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
                EXPECT_TRUE(d.isVisible()) << salida << c.cotizacion;
                // Four decimals are the most accepted, so this value sits exactly on the limit.
                d.TxtCotiz->setText(QStringLiteral("350,1234"));
                dialogos->clear();
                sale();
                EXPECT_TRUE(dialogos->calls().empty());
                EXPECT_FALSE(d.isVisible());
            });
            EXPECT_EQ(cotizacion, QStringLiteral("350,1234")) << salida << c.cotizacion;
        }
}

// The amount is made from the quantity read at four decimals: 3,33333 at 1015,75 showed 3385,83
// and made 3385,80. Every way out that hands the quantity back refuses a fifth decimal, the
// quantity box keeping the focus; 3,3333 then goes through.
TEST_F(FrmCotizTest, EveryWayOutRefusesAQuantityWithAFifthDecimal) {
    enum Salida { Aceptar, Cancelar, Marco, Esc };
    for (Salida salida : {Aceptar, Cancelar, Marco, Esc}) {
        cantidad.clear();
        importe.clear();
        pide([&](FrmCotiz& d) {
            // Esc goes to whichever box has the focus, since the focus differs between the two
            // attempts.
            auto sale = [&] {
                if (salida == Aceptar)
                    d.CmdOK->click();
                else if (salida == Cancelar)
                    d.CmdCancelar->click();
                else if (salida == Marco)
                    d.close();
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            };
            escribe(d.TxtCantidad, QStringLiteral("3,33333"));
            // Typing the quotation last leaves the focus there, so finding it on the quantity
            // after the refusal shows that the dialog moved it back.
            escribe(d.TxtCotiz, QStringLiteral("1015,75"));
            dialogos->clear();
            sale();
            ASSERT_EQ(dialogos->calls().size(), 1u) << salida;
            EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("La cantidad admite hasta 4 decimales"));
            EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
            EXPECT_TRUE(d.isVisible()) << salida;
            EXPECT_EQ(QApplication::focusWidget(), d.TxtCantidad) << salida;
            escribe(d.TxtCantidad, QStringLiteral("3,3333"));
            // Enter recomputes the amount from the mended quantity: 3,3333 x 1015,75 =
            // 3385,799475, rounded to 3385,80. Cancelar, the frame and Esc hand back the amount as
            // it stands, so they rely on this step.
            QTest::keyClick(d.TxtCantidad, Qt::Key_Return);
            dialogos->clear();
            sale();
            EXPECT_TRUE(dialogos->calls().empty()) << salida;
            EXPECT_FALSE(d.isVisible()) << salida;
        });
        EXPECT_EQ(cantidad, QStringLiteral("3,3333")) << salida;
        EXPECT_EQ(importe, QStringLiteral("3385,80")) << salida;
    }
}

} // namespace
