// The card coupon form offscreen: the card reader's stripe, a number typed by hand, the
// confirmation of Aceptar and what Cancelar leaves.
#include "payment/accounts/ui/frm_datos_tarjeta.h"

#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Compared whole with the question Aceptar asks, so a change of wording in the form has to be
// repeated here. Yes means going back to complete the values, No means going on without them.
const QString kObligatorios = QStringLiteral(
    "Los Campos Nº de Socio, Nº de Cupón, Cantidad de Cuotas y Autorización son Obligatorios, deberá "
    "completarlos antes de iniciar la grabación en caso contrario se abortará la misma. ¿Desea completarlos "
    "ahora?");

// Keeps one card form open for the whole test. SetUp fills its public values before showing it,
// the tests type into boxes found by field name and press its buttons, and then read the public
// values back. Questions are answered by scripted dialogs, whose answers must be queued before the
// click that raises them.
class FrmDatosTarjetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        d.pCodigoCta = QStringLiteral("2.1.04.001");
        d.pDescripcionCta = QStringLiteral("Tarjeta corporativa Visa");
        // The blanks are deliberate: the box is expected to show "0042" without them. This also
        // gives each test a coupon number from the start.
        d.CuponNro = QStringLiteral(" 0042 ");
        d.show();
        d.activateWindow();
        // A failure here skips the test body, whose focus checks need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // An answer queued but never asked for fails the test, so a question that stops appearing is
    // noticed.
    void TearDown() override { EXPECT_TRUE(dialogos->allAnswersUsed()); }

    QLineEdit* caja(const char* campo) { return d.caja(QString::fromLatin1(campo)); }
    // Types into the card-number box and presses Enter, as the card reader does.
    void pasa(const QString& texto) {
        QLineEdit* socio = caja("SOCIO");
        socio->setFocus();
        // Emptied first because the box may hold the number left by an earlier pass, and the new
        // keys would be added to it.
        socio->clear();
        QTest::keyClicks(socio, texto);
        QTest::keyClick(socio, Qt::Key_Return);
        // Lets queued events finish so that callers can read the final focus.
        QCoreApplication::processEvents();
    }

    // Declared before the form so that it is built first and destroyed last, keeping the scripted
    // dialogs in place for the form's whole life.
    testsupport::ScopedDialogs dialogos;
    FrmDatosTarjeta d;
};

TEST_F(FrmDatosTarjetaTest, TheHeaderAndTheBoxesShowTheValuesSet) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Datos Tarjeta de Crédito"));
    EXPECT_EQ(d.lblTarjeta->text(), QStringLiteral("2.1.04.001 - Tarjeta corporativa Visa"));
    EXPECT_EQ(caja("CUPONNRO")->text(), QStringLiteral("0042"));
    // The box must take a whole stripe, far longer than the ten characters kept of a number typed
    // by hand.
    EXPECT_EQ(caja("SOCIO")->maxLength(), 200);
    EXPECT_EQ(caja("AUTORIZACION")->maxLength(), 20);
    // Text beyond the limit is cut even when set from code: 300 characters go in and 254 remain.
    d.txtObservaciones->setPlainText(QString(300, u'x'));
    EXPECT_EQ(d.txtObservaciones->toPlainText().size(), 254);
    if (const QByteArray carpeta = qgetenv("PAGOS_CAPTURAS"); !carpeta.isEmpty())
        d.grab().save(
            QDir(QString::fromLocal8Bit(carpeta)).filePath(QStringLiteral("frm_datos_tarjeta.png")));
}

TEST_F(FrmDatosTarjetaTest, AStripeFillsTheNumberAndTheRemarks) {
    // The number lies between "%B", in either case, and the first "&"; the holder lies between the
    // first and second "&", and what follows is dropped. The sixteen digits survive whole, unlike
    // those typed by hand.
    const struct {
        const char* banda;
        const char* numero;
        const char* observaciones;
    } casos[] = {
        {"%B4509123412341234&PEREZ/JUAN&2512101000", "4509123412341234", "PEREZ/JUAN"},
        {"%b4509999988887777&GOMEZ/ANA&", "4509999988887777", "GOMEZ/ANA"},
        // One "&" only: the rest is the holder's text.
        {"%b45&LOPEZ/CARLOS", "45", "LOPEZ/CARLOS"},
    };
    for (const auto& c : casos) {
        // Emptied so that the remarks checked come from this stripe.
        d.txtObservaciones->clear();
        pasa(QString::fromLatin1(c.banda));
        EXPECT_EQ(caja("SOCIO")->text(), QString::fromLatin1(c.numero)) << c.banda;
        EXPECT_EQ(d.txtObservaciones->toPlainText(), QString::fromLatin1(c.observaciones)) << c.banda;
        EXPECT_EQ(QApplication::focusWidget(), caja("CUPONNRO")) << c.banda;
    }
}

TEST_F(FrmDatosTarjetaTest, AStripeWithoutANumberChangesNothing) {
    // The first has a single digit before "&", where two were enough in the test above; the second
    // has no "&" at all. Both stay in the box as read, uncut even at 18 characters, and the focus
    // does not move on.
    for (const char* banda : {"%B4&PEREZ&", "%B4509123412341234"}) {
        d.txtObservaciones->setPlainText(QStringLiteral("previas"));
        pasa(QString::fromLatin1(banda));
        EXPECT_EQ(caja("SOCIO")->text(), QString::fromLatin1(banda));
        EXPECT_EQ(d.txtObservaciones->toPlainText(), QStringLiteral("previas"));
        EXPECT_EQ(QApplication::focusWidget(), caja("SOCIO"));
    }
}

TEST_F(FrmDatosTarjetaTest, ANumberTypedByHandKeepsTenCharactersAndMovesOn) {
    // Sixteen digits without the "%B" prefix are taken as typed by hand and cut to the first ten,
    // 4509123412; a shorter number stays as it is.
    pasa(QStringLiteral("4509123412341234"));
    EXPECT_EQ(caja("SOCIO")->text(), QStringLiteral("4509123412"));
    EXPECT_EQ(QApplication::focusWidget(), caja("CUPONNRO"));
    pasa(QStringLiteral("12345"));
    EXPECT_EQ(caja("SOCIO")->text(), QStringLiteral("12345"));
}

TEST_F(FrmDatosTarjetaTest, AceptarWithMissingInstalmentsAsksFirst) {
    // Only the instalments are missing, as SetUp supplied the coupon number. The blanks show that
    // the value taken is trimmed.
    caja("SOCIO")->setText(QStringLiteral(" 4509123412 "));
    caja("AUTORIZACION")->setText(QStringLiteral("A77"));
    dialogos->answer(platform::mb::Yes);
    d.cmdAceptar->click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, kObligatorios);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Confirmación"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Question);
    EXPECT_EQ(dialogos->calls()[0].buttons(), platform::mb::YesNo);
    // Yes: the dialog stays, with the values taken and the boxes as typed.
    EXPECT_TRUE(d.isVisible());
    // The values are copied even though the operator chose to stay, so they may be incomplete
    // while the form is still open.
    EXPECT_EQ(d.SocioNro, QStringLiteral("4509123412"));
    EXPECT_EQ(d.CuponNro, QStringLiteral("0042"));
    EXPECT_EQ(d.Cuotas, QString());
    EXPECT_EQ(caja("AUTORIZACION")->text(), QStringLiteral("A77"));
    // No: hidden with the values as typed.
    dialogos->answer(platform::mb::No);
    d.cmdAceptar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Autorizacion, QStringLiteral("A77"));
    // Going on without the instalments still counts as accepted, so the result alone does not tell
    // a caller that the four values are filled.
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(FrmDatosTarjetaTest, AceptarWithEveryValueHidesAtOnce) {
    caja("SOCIO")->setText(QStringLiteral("4509123412"));
    caja("CUOTAS")->setText(QStringLiteral("3"));
    caja("AUTORIZACION")->setText(QStringLiteral("A77"));
    d.txtObservaciones->setPlainText(QStringLiteral("  en tres cuotas "));
    // No answer is queued: with the coupon number from SetUp the four mandatory values are present
    // and no question is expected.
    d.cmdAceptar->click();
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Cuotas, QStringLiteral("3"));
    EXPECT_EQ(d.Observaciones, QStringLiteral("en tres cuotas"));
}

TEST_F(FrmDatosTarjetaTest, CancelarAndTheFrameEmptyTheFiveValues) {
    for (bool marco : {false, true}) {
        // Both rounds share the fixture's one form, which the first round has hidden.
        if (!d.isVisible()) d.show();
        caja("SOCIO")->setText(QStringLiteral("4509123412"));
        caja("CUOTAS")->setText(QStringLiteral("3"));
        // Copies the boxes into the public values first, so that there is something for the way
        // out to empty.
        d.TomarDatos();
        if (marco)
            d.close();
        else
            d.cmdCancelar->click();
        EXPECT_FALSE(d.isVisible());
        // The joined text is empty only if all five values are; the account code, checked next,
        // must survive.
        EXPECT_EQ(d.SocioNro + d.CuponNro + d.Cuotas + d.Autorizacion + d.Observaciones, QString()) << marco;
        EXPECT_EQ(d.pCodigoCta, QStringLiteral("2.1.04.001"));
    }
}

} // namespace

namespace {

// Delete as X11 sends it (text DEL) deletes in every box, the number box of the instalments too;
// Backspace too.
TEST_F(FrmDatosTarjetaTest, DeleteAndBackspaceDeleteInEveryBox) {
    for (const char* campo : {"SOCIO", "CUPONNRO", "CUOTAS", "AUTORIZACION"}) {
        QLineEdit* c = caja(campo);
        c->setFocus();
        c->setText(QStringLiteral("123"));
        c->setCursorPosition(0);
        // Built by hand to carry the DEL character as its text, which a number box could mistake
        // for input to filter. With the cursor at 0 it must remove the "1", leaving "23".
        QKeyEvent suprimir(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        // Delivered synchronously and without taking ownership, so an event on the stack is fine
        // and the text can be checked right after.
        QApplication::sendEvent(c, &suprimir);
        EXPECT_EQ(c->text(), QStringLiteral("23")) << campo;
        // The cursor goes to the end of "23", so Backspace removes the "3".
        c->setCursorPosition(2);
        QTest::keyClick(c, Qt::Key_Backspace);
        EXPECT_EQ(c->text(), QStringLiteral("2")) << campo;
    }
}

} // namespace
