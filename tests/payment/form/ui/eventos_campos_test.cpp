// The header fields' own events on the window: Enter, Up and Down validate and move on only when
// the value passed; Tab and the mouse validate nothing.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "payment/form/ui/eventos_campos.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using pagostest::VentanaPagos;

constexpr int Cuenta = 0, Nombre = 1, Concepto = 6;

class EventosCamposPagos : public VentanaPagos {
protected:
    FrmMvPagos& abreReal() {
        frm = new FrmMvPagos(&reales);
        frm->setLineaComando(QString());
        frm->Form_Load();
        frm->show();
        return *frm;
    }
    // Accepts the demo supplier so the other header fields open.
    void aceptaProveedor() {
        QLineEdit* cuenta = frm->campo(Cuenta);
        cuenta->setFocus();
        cuenta->setText(QStringLiteral("2.1.01.101"));
        QTest::keyClick(cuenta, Qt::Key_Return);
        QApplication::processEvents();
        frm->BusquedaCodigo1()->hide();
        ASSERT_FALSE(frm->estado().mErrorValidacion);
    }
    QWidget* foco() { return QApplication::focusWidget(); }
    void TearDown() override {
        if (frm) frm->hide();
        VentanaPagos::TearDown();
    }
    ServiciosPago reales;
};

// The reset sizes the header from the table's columns by the shared rule: a date column gives its
// box the length 10 and the date mask, whatever the box carried before.
TEST_F(EventosCamposPagos, TheResetGivesDateColumnsTheDateMask) {
    abreReal();
    constexpr int Fecha = 5, Vencimiento = 8;
    for (int i : {Fecha, Vencimiento})
        frm->campo(i)->setProperty("Tag", QString());
    frm->Inicializa();
    for (int i : {Fecha, Vencimiento}) {
        EXPECT_EQ(frm->campo(i)->property("Tag").toString(), QStringLiteral("FECHA")) << i;
        EXPECT_EQ(frm->campo(i)->maxLength(), 10) << i;
    }
}

// Delete as X11 sends it (text DEL) and Backspace delete in the date and amount boxes of the header
// as in any other: editing keys stay with the box. In the order mode, where the amount to pay shows;
// the date last, as a date typed in is judged when the next box is worked in.
TEST_F(EventosCamposPagos, DeleteAndBackspaceDeleteInTheDateAndAmountBoxes) {
    ModGlobal::gParametroAdicional = QStringLiteral("OPGConMedios");
    abreReal();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    aceptaProveedor();
    const struct {
        const char* campo;
        const char* texto;
        const char* sinPrimero;
    } casos[] = {{"Concepto", "abc", "bc"}, {"TOTAL", "123", "23"}, {"Fecha", "01/02/2025", "1/02/2025"}};
    for (const auto& c : casos) {
        QLineEdit* caja = nullptr;
        for (int i = 0; i < frm->txtfieldsCount(); ++i)
            if (frm->campo(i)->property("DataField").toString().compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0)
                caja = frm->campo(i);
        ASSERT_TRUE(caja) << c.campo;
        caja->setFocus();
        ASSERT_TRUE(caja->hasFocus()) << c.campo;
        caja->setText(QLatin1String(c.texto));
        caja->setCursorPosition(0);
        QKeyEvent suprimir(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(caja, &suprimir);
        EXPECT_EQ(caja->text(), QLatin1String(c.sinPrimero)) << c.campo;
        caja->setCursorPosition(int(caja->text().size()));
        const QString antes = caja->text();
        QTest::keyClick(caja, Qt::Key_Backspace);
        EXPECT_NE(caja->text(), antes) << c.campo;
        frm->BusquedaCodigo1()->hide();
    }
}

TEST_F(EventosCamposPagos, EnterOnARefusedValueKeepsTheFocusOnAGoodOneMovesIt) {
    abreReal();
    QLineEdit* cuenta = frm->campo(Cuenta);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.9"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(foco(), cuenta);
    EXPECT_EQ(frm->estado().IndiceCampoActual, Cuenta);

    cuenta->setText(QStringLiteral("2.1.01.101"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    EXPECT_FALSE(frm->estado().mErrorValidacion);
    QApplication::processEvents();
    EXPECT_NE(foco(), cuenta);
    // Only the demo supplier's alerts, no refusal.
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[1].text.startsWith(QStringLiteral("El cliente tiene alertas")));
    // No validation is left pending for the moment the field is left.
    EXPECT_FALSE(frm->eventosCampos()->CausesValidation(Cuenta));
}

TEST_F(EventosCamposPagos, DownSendsTabUpSendsShiftTabAndTheNextFieldComesUpSelected) {
    abreReal();
    aceptaProveedor();
    QLineEdit* concepto = frm->campo(Concepto);
    concepto->setFocus();
    QTest::keyClick(concepto, Qt::Key_Down);
    QApplication::processEvents();
    QWidget* siguiente = foco();
    concepto->setFocus();
    QTest::keyClick(concepto, Qt::Key_Up);
    QApplication::processEvents();
    QWidget* anterior = foco();
    EXPECT_NE(siguiente, concepto);
    EXPECT_NE(anterior, concepto);
    EXPECT_NE(siguiente, anterior);

    // A header field reached by Tab comes up with its text selected as far as its trimmed length.
    concepto->setText(QStringLiteral("  Pago: x "));
    concepto->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(foco(), concepto);
    EXPECT_EQ(frm->estado().IndiceCampoActual, Concepto);
    EXPECT_EQ(concepto->selectionStart(), 0);
    // From the start, as many characters as the trimmed text has: leading blanks count.
    EXPECT_EQ(concepto->selectedText(), QStringLiteral("  Pago:"));
    EXPECT_EQ(concepto->palette().color(QPalette::Base), QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(frm->campo(Cuenta)->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(EventosCamposPagos, LeavingAWrongValueByTabShowsNothing) {
    abreReal();
    aceptaProveedor();
    QLineEdit* cuenta = frm->campo(Cuenta);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.9"));
    frm->BusquedaCodigo1()->hide();
    const size_t antes = dialogos->calls().size();
    QTest::keyClick(cuenta, Qt::Key_Tab);
    EXPECT_NE(foco(), cuenta);
    EXPECT_EQ(dialogos->calls().size(), antes);
    EXPECT_FALSE(frm->estado().mErrorValidacion);
}

TEST_F(EventosCamposPagos, AMousePressSetsTheCurrentBoxOnly) {
    abreReal();
    aceptaProveedor();
    frm->campo(Concepto)->setFocus();
    // The name field takes no focus: the press alone reaches the form.
    QTest::mouseClick(frm->campo(Nombre), Qt::LeftButton);
    EXPECT_EQ(frm->estado().mTextoActual, &frm->txtfields(Nombre));
    EXPECT_EQ(frm->estado().IndiceCampoActual, Concepto);
}

TEST_F(EventosCamposPagos, TypingADigitInTheSupplierOpensTheCodeSearchNotInTheConcept) {
    abreReal();
    aceptaProveedor();
    QLineEdit* concepto = frm->campo(Concepto);
    concepto->setFocus();
    QTest::keyClicks(concepto, QStringLiteral("a1"));
    EXPECT_TRUE(frm->BusquedaCodigo1()->isHidden());

    QLineEdit* cuenta = frm->campo(Cuenta);
    cuenta->setFocus();
    cuenta->clear();
    QTest::keyClicks(cuenta, QStringLiteral("2"));
    EXPECT_FALSE(frm->BusquedaCodigo1()->isHidden());
}

TEST_F(EventosCamposPagos, CtrlASelectsTheSupplierWithoutOpeningTheSearchWhicheverKeyIsLetGoFirst) {
    abreReal();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    QLineEdit* cuenta = frm->campo(Cuenta);
    for (const bool ctrlPrimero : {false, true}) {
        SCOPED_TRACE(ctrlPrimero ? "Ctrl let go first" : "A let go first");
        frm->BusquedaCodigo1()->hide();
        cuenta->setFocus();
        cuenta->setText(QStringLiteral("2.1.01.101"));
        cuenta->setCursorPosition(3);
        QTest::keyPress(cuenta, Qt::Key_Control);
        QTest::keyPress(cuenta, Qt::Key_A, Qt::ControlModifier);
        if (ctrlPrimero) {
            QTest::keyRelease(cuenta, Qt::Key_Control);
            // The release of A then carries no modifier.
            QTest::keyRelease(cuenta, Qt::Key_A);
        } else {
            QTest::keyRelease(cuenta, Qt::Key_A, Qt::ControlModifier);
            QTest::keyRelease(cuenta, Qt::Key_Control);
        }
        QApplication::processEvents();
        EXPECT_EQ(cuenta->selectedText(), QStringLiteral("2.1.01.101"));
        EXPECT_TRUE(frm->BusquedaCodigo1()->isHidden());
        EXPECT_EQ(foco(), cuenta);
    }
}

// Esc, or the list's close image, only closes the supplier's search: the field keeps the prefix
// the clerk had not finished, and no refusal comes up for it.
TEST_F(EventosCamposPagos, ClosingTheSupplierSearchOnlyClosesIt) {
    abreReal();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    QLineEdit* cuenta = frm->campo(Cuenta);
    BusquedaCodigo* busqueda = frm->BusquedaCodigo1();
    for (const bool conImagen : {false, true}) {
        SCOPED_TRACE(conImagen ? "close image" : "Esc");
        cuenta->setFocus();
        cuenta->setText(QStringLiteral("2.1.01."));
        cuenta->end(false);
        QTest::keyClick(cuenta, Qt::Key_1);
        ASSERT_FALSE(busqueda->isHidden());
        ASSERT_EQ(foco(), busqueda->TxtBusqueda);
        if (conImagen)
            QTest::mouseClick(busqueda->ImgX, Qt::LeftButton);
        else
            QTest::keyClick(busqueda->TxtBusqueda, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(busqueda->isHidden());
        EXPECT_EQ(cuenta->text(), QStringLiteral("2.1.01.1"));
        EXPECT_EQ(foco(), cuenta);
        EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
        EXPECT_FALSE(frm->estado().mErrorValidacion);
    }
    // Enter in the field still checks what it holds.
    QTest::keyClick(cuenta, Qt::Key_Return);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(frm->estado().mErrorValidacion);
}

} // namespace
