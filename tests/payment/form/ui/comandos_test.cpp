// The toolbar's commands: aliases, cancel, save with renumbering, close and the hidden buttons.
#include "frm_mvpagos_fixture.h"

#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {

using pagostest::VentanaPagos;
namespace mb = platform::mb;

// Sends toolbar keys and window closes to a loaded form and checks the effects through the
// fixture's fakes, which record launches, prints, saves and messages instead of carrying them out.
// The answers to questions and the results of saves are set before the command, because it runs to
// its end inside UtilBrix1_click. Entries in servicios.grabaciones are used up one per save, and
// once they run out the save succeeds. A program exit arrives as ProgramExitRequested and is
// counted in salida.
class ComandosPagos : public VentanaPagos {
protected:
    // Puts a supplier on the form, as an accepted account leaves it.
    void conProveedor(FrmMvPagos& f) {
        // The number on the form starts as 00000012. Branch, number and letter together make
        // 000100000012X, the 13-character form in which the messages below tell a number.
        f.campo(0)->setText(QStringLiteral("2.1.01.101"));
        f.setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("Ferreteria"));
        f.setTextoCampo(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        f.setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000012"));
        f.setTextoCampo(QStringLiteral("LETRA"), QStringLiteral("X"));
        f.DetalleOn(true);
    }
};

TEST_F(ComandosPagos, KeysWithoutAnActionOnlyEndTheCommand) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    for (const char* clave : {"BORRAR", "REPORTE", "NADA"}) {
        // The form is made to look busy first. Otherwise the checks would also pass if an unknown
        // key returned early and left the saving flag set and the toolbar closed.
        f.estado().mGrabando = true;
        f.UtilBrix1()->setCtlEnabled(false);
        f.UtilBrix1_click(QString::fromLatin1(clave));
        EXPECT_FALSE(f.estado().mGrabando) << clave;
        EXPECT_TRUE(f.UtilBrix1()->Enabled()) << clave;
        EXPECT_EQ(f.TextoCampo(QStringLiteral("CABNOMBRE")), QStringLiteral("Ferreteria")) << clave;
    }
    EXPECT_TRUE(dialogos->calls().empty());
}

// Each spelling must reach the same command as its toolbar key, so the two account keys give two
// launches.
TEST_F(ComandosPagos, AliasesAreAcceptedInAnyCase) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    f.UtilBrix1_click(QStringLiteral("cta.cte"));
    f.UtilBrix1_click(QStringLiteral("CuentaCorriente"));
    ASSERT_EQ(servicios.lanzados.size(), 2);
    EXPECT_EQ(servicios.lanzados[0], QStringLiteral("SHELL:BXCTACTEPROV.EXE|2.1.01.101"));
    f.UtilBrix1_click(QStringLiteral("imprimir"));
    EXPECT_EQ(ini(QStringLiteral("ImprimeReciboPago")), QStringLiteral("0"));
    // With No the change of business unit is dropped, and the form is still there for the commands
    // that follow.
    dialogos->answer(mb::No);
    f.UtilBrix1_click(QStringLiteral("unidad de negocio"));
    EXPECT_EQ(
        dialogos->calls().back().text,
        QStringLiteral("¿Realmente desea abandonar la carga de datos y cambiar la unidad de negocio...?"));
    f.UtilBrix1_click(QStringLiteral("consultar"));
    f.UtilBrix1_click(QStringLiteral("Planilla"));
    EXPECT_EQ(servicios.consultas, 1);
    EXPECT_EQ(servicios.planillas, 1);
}

TEST_F(ComandosPagos, TheVoucherCommandShowsTheOneLastClickedInAList) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    // Nothing chosen in either list: the command does nothing, and says nothing.
    f.UtilBrix1_click(QStringLiteral("COMPROBANTE"));
    EXPECT_TRUE(servicios.impresos.isEmpty());
    EXPECT_TRUE(dialogos->calls().empty());
    // The tag holds the type in four characters, padded with a space, and then the voucher. The
    // service receives "FCC " with its space kept, and the supplier comes from the form.
    f.setTagReimprimir(QStringLiteral("FCC 000100001234A"));
    f.UtilBrix1_click(QStringLiteral("Comprobante"));
    EXPECT_EQ(servicios.impresos, QStringList{QStringLiteral("FCC |000100001234A|2.1.01.101")});

    // A new order forgets the voucher: a reprint from the empty form prints nothing.
    f.UtilBrix1_click(QStringLiteral("NUEVO"));
    dialogos->clear();
    f.UtilBrix1_click(QStringLiteral("Comprobante"));
    // Still the one print from before: the reset cleared the tag, so the command had nothing to
    // show.
    EXPECT_EQ(servicios.impresos.size(), 1);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ComandosPagos, CancelAsksAndOnYesStartsANewPayment) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    dialogos->answer(mb::No);
    f.UtilBrix1_click(QStringLiteral("CANCELAR"));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("¿Realmente desea abandonar la carga de datos?"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Operador"));
    // The second button is the default, so an Enter pressed without reading answers No and keeps
    // the payment.
    EXPECT_EQ(dialogos->calls()[0].style, mb::YesNo + mb::Question + mb::DefaultButton2);
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01.101"));
    dialogos->answer(mb::Yes);
    f.UtilBrix1_click(QStringLiteral("CANCELAR"));
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
    // With no supplier given on the command line, a cancel goes back to an empty form and the
    // program keeps running.
    EXPECT_EQ(salida.calls(), 0);
}

// The account preset on the command line decides the ending: where a normal run would reset the
// form for the next payment, this one leaves the program.
TEST_F(ComandosPagos, ARunForOneSupplierEndsAfterACancelOrASave) {
    FrmMvPagos& f = abre(QString(), QStringLiteral("@CLIENTE=2.1.01.101;"));
    EXPECT_EQ(f.estado().mCuentaInicial, QStringLiteral("2.1.01.101"));
    dialogos->answer(mb::Yes);
    EXPECT_THROW(f.UtilBrix1_click(QStringLiteral("CANCELAR")), platform::ProgramExitRequested);
    EXPECT_EQ(salida.calls(), 1);
    delete frm;
    frm = nullptr;
    FrmMvPagos& g = abre(QString(), QStringLiteral("@CLIENTE=2.1.01.101;"));
    // No result is queued, so the save succeeds and the exit comes from the end of the command.
    EXPECT_THROW(g.UtilBrix1_click(QStringLiteral("GRABAR")), platform::ProgramExitRequested);
    EXPECT_EQ(salida.calls(), 2);
    EXPECT_EQ(servicios.confirmaciones.back(), true);
}

TEST_F(ComandosPagos, CloseRollsBackAndEnds) {
    FrmMvPagos& f = abre();
    EXPECT_THROW(f.UtilBrix1_click(QStringLiteral("CERRAR")), platform::ProgramExitRequested);
    // One entry only, recorded before the exit exception leaves the command.
    EXPECT_EQ(servicios.confirmaciones, QList<bool>{true});
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(ComandosPagos, ASaveThatGoesThroughResetsTheForm) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    EXPECT_EQ(servicios.guardados, 1);
    // The number shown was the one used, so there is nothing to tell the clerk.
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
    EXPECT_FALSE(f.estado().mGrabando);
}

TEST_F(ComandosPagos, ADuplicateNumberIsReplacedAndTold) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    // The first save is refused as a duplicate and the second, with the queue empty, goes through.
    // That makes two saves and a single request for a new number, of type PG.
    servicios.grabaciones = {2627};
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    EXPECT_EQ(servicios.guardados, 2);
    EXPECT_EQ(servicios.tipos, QStringList{QStringLiteral("PG")});
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("El numero asignado es: 000100000101X"));
    // The text must end right after the 13 characters, with no padding left from the fields.
    EXPECT_EQ(dialogos->calls()[0].text.size(), int(QStringLiteral("El numero asignado es: ").size()) + 13);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
}

TEST_F(ComandosPagos, TwentyOneRefusalsStopWithAnUntriedNumberInTheFields) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    // The first try uses 12 and the next twenty use 101 to 120. The last refusal still draws a
    // number, so 121 is left in the field without having been tried, and the clerk's next save
    // starts from it.
    servicios.grabaciones = std::vector<int>(21, 2627);
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    EXPECT_EQ(servicios.guardados, 21);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(
        dialogos->calls()[0].text,
        QStringLiteral("Se ha detectado la numeracion duplicada!\r\nCambie la misma y vuelva a intentarlo!"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000121"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("SUCURSAL")), QStringLiteral("0001"));
    EXPECT_FALSE(f.estado().mGrabando);
}

// The save draws the number again under its lock when the one shown was taken: the clerk is told
// it when the order is saved under it, and not when the save is then refused (the voucher or the
// credit taken by another station): that number was never this order's.
TEST_F(ComandosPagos, ANumberDrawnAgainByTheSaveIsToldOnlyWhenTheOrderIsSaved) {
    // The first pass has the save refused and the second has it accepted, with the number changed
    // in the same way in both.
    for (const int respuesta : {547, 0}) {
        SCOPED_TRACE(respuesta);
        FrmMvPagos& f = abre();
        conProveedor(f);
        servicios.grabaciones = {respuesta};
        // Stands for the save replacing the number while it runs: 12 becomes 13, without a
        // duplicate being reported.
        servicios.accionAlGrabar = [&] { f.setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000013")); };
        dialogos->clear();
        f.UtilBrix1_click(QStringLiteral("GRABAR"));
        // The action holds a reference to this pass's form, which is deleted below, so it is
        // dropped first.
        servicios.accionAlGrabar = nullptr;
        if (respuesta != 0) {
            EXPECT_TRUE(dialogos->calls().empty());
            EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01.101"));
        } else {
            ASSERT_EQ(dialogos->calls().size(), 1u);
            EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("El numero asignado es: 000100000013X"));
        }
        delete frm;
        frm = nullptr;
    }
}

TEST_F(ComandosPagos, AFailedSaveAfterARenumberingKeepsTheScreenAndTellsNoNumber) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    // A duplicate, then a refusal of another kind. Only the duplicate leads to another try, so the
    // saves stop at two.
    servicios.grabaciones = {2627, 547};
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    EXPECT_EQ(servicios.guardados, 2);
    // The fields hold the new number, but nothing was saved under it: no number is told.
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000101"));
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01.101"));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    dialogos->clear();
    // Refused validation: nothing is saved.
    servicios.datosValidos = false;
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    // The count has not moved, because validation comes before the save is tried.
    EXPECT_EQ(servicios.guardados, 2);
}

TEST_F(ComandosPagos, LeavingAnErrorQuestionStillEndsTheCommand) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    // The error is thrown from inside the save, so the end of the command has to be reached by the
    // error path too.
    servicios.accionAlGrabar = [] { throw platform::VbError(3021, QStringLiteral("Sin registro")); };
    dialogos->answer(mb::Abort);
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    EXPECT_FALSE(f.estado().mGrabando);
    EXPECT_TRUE(f.UtilBrix1()->Enabled());
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01.101"));
    // Error 5 is passed over without a question.
    servicios.accionAlGrabar = [] { throw platform::VbError(5, QStringLiteral("Llamada no valida")); };
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    // The one message is from the first error; the second save added none.
    EXPECT_EQ(dialogos->calls().size(), 1u);
}

// Unlike CANCELAR, this command empties the form with a supplier on it and puts no question.
TEST_F(ComandosPagos, NewDropsThePaymentWithoutAsking) {
    FrmMvPagos& f = abre();
    conProveedor(f);
    f.UtilBrix1_click(QStringLiteral("nuevo"));
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
    EXPECT_TRUE(f.estado().mAlta);
    EXPECT_TRUE(dialogos->calls().empty());
}

// The test's exit hook throws: the close event is sent straight to the window, so the exception
// leaves no frame of QWidget::close behind (its guards would never be released).
// The window's close, then the events after it: the program ends once the close is over.
void cierraHastaLaSalida(FrmMvPagos& f) {
    QCloseEvent evento;
    // sendEvent() delivers at once, so the close and its question are over before processEvents()
    // gives the pending exit its turn.
    QCoreApplication::sendEvent(&f, &evento);
    QCoreApplication::processEvents();
}

TEST_F(ComandosPagos, ClosingTheWindowOnAnOrderAsksAsCancel) {
    FrmMvPagos& f = abre();
    f.show();
    conProveedor(f);
    dialogos->answer(mb::No);
    // close() can be called directly here: the No refuses the event, it returns false and no exit
    // follows.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("¿Realmente desea abandonar la carga de datos?"));
    EXPECT_EQ(dialogos->calls()[0].style, mb::YesNo + mb::Question + mb::DefaultButton2);
    EXPECT_EQ(salida.calls(), 0);
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01.101"));
    dialogos->answer(mb::Yes);
    // A Yes leads to the exit, so the close goes through the helper. The exit is counted once,
    // although the window had already been asked to close before.
    EXPECT_THROW(cierraHastaLaSalida(f), platform::ProgramExitRequested);
    EXPECT_EQ(salida.calls(), 1);
}

// With no supplier on the form there is nothing to lose, so the close goes straight to the exit.
TEST_F(ComandosPagos, ClosingTheWindowWithNoOrderAsksNothing) {
    FrmMvPagos& f = abre();
    f.show();
    EXPECT_THROW(cierraHastaLaSalida(f), platform::ProgramExitRequested);
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
