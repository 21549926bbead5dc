// The window's load: modes, toolbar, workstation switches, the reset and the supplier field.
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "controls/toolbar/modutilbrixbar.h"
#include "ext/ext_ini.h"
#include "formkit/dll_texto.h"
#include "widgets/flexgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

using pagostest::VentanaPagos;

// Opens the payment window under different command lines, globals and workstation INI contents,
// then checks what the load leaves: caption, fields, toolbar, switches, size and supplier account.
// A test either calls abre(), which hands back a loaded form, or builds the form itself and sets
// the command line before Form_Load. Globals and INI keys are likewise put in place before the
// window is opened. The current form is kept in the fixture's frm, so a test that needs a second
// window deletes the first one.
class CargaPagos : public VentanaPagos {};

// Each row pairs a command-line parameter with the look it must give. With both order parameters
// present, as in "OPGConMedios;OPGLiquidacion", the liquidation wins, and the lower-case
// "opgconmedios" shows that case does not matter. The liquidation shows the total but keeps it
// closed, while the two order modes let it be typed.
TEST_F(CargaPagos, EachModeGetsItsCaptionFieldsAndVoucherType) {
    const struct {
        const char* parametro;
        const char* titulo;
        bool combo, total, totalHabilitado, vencimiento;
        const char* tc;
        const char* lbl4;
    } casos[] = {
        {"", "Pago a Proveedores", false, false, false, false, "PG", "Pago Nro:"},
        {"OPGLiquidacion", "Liquidacion de Ordenes de Pago", true, true, false, false, "PG", "Pago Nro:"},
        {"OPGConMedios;OPGLiquidacion", "Liquidacion de Ordenes de Pago", true, true, false, false, "PG",
         "Pago Nro:"},
        {"opgconmedios", "Carga de Ordenes de Pago", false, true, true, true, "OPG", "O.de Pago:"},
        {"OPGSinMedios", "Carga de Ordenes de Pago", false, true, true, true, "OPG", "O.de Pago:"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametro);
        FrmMvPagos& f = abre(QString::fromLatin1(c.parametro));
        EXPECT_EQ(f.windowTitle(), QLatin1String(c.titulo));
        // isHidden() reads the widget's own flag. isVisible() would also be false for a child of a
        // window that is not on screen, so the check would depend on the window having been shown.
        EXPECT_EQ(!f.CmbOrden()->isHidden(), c.combo);
        CajaTexto* total = f.Campo(QStringLiteral("Total"));
        EXPECT_EQ(total->Visible(), c.total);
        EXPECT_EQ(total->Enabled(), c.totalHabilitado);
        EXPECT_EQ(f.Campo(QStringLiteral("Vencimiento"))->Visible(), c.vencimiento);
        // The order's due date is the date it is to be paid on, as its messages call it.
        const auto* venc = f.findChild<QLabel*>(QStringLiteral("LblVencimiento"));
        ASSERT_NE(venc, nullptr);
        EXPECT_EQ(!venc->isHidden(), c.vencimiento);
        EXPECT_EQ(venc->text(), QStringLiteral("Fecha Pago"));
        EXPECT_EQ(f.estado().mTC, QLatin1String(c.tc));
        EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 4), QLatin1String(c.lbl4));
        // The next row needs a window loaded from scratch, and the pointer is cleared so that
        // nothing is left holding the deleted form.
        delete frm;
        frm = nullptr;
    }
}

// The same argument is used twice and only the global differs. Without the right, "@PGFP" is
// ignored and the voucher type stays PG; with it, the box is shown and already ticked.
TEST_F(CargaPagos, ProformaPaymentsNeedTheRightToSeeThem) {
    FrmMvPagos& f = abre(QStringLiteral("@PGFP"));
    EXPECT_TRUE(f.chkProforma()->isHidden());
    EXPECT_FALSE(f.chkProforma()->isChecked());
    EXPECT_FALSE(f.estado().mProforma);
    EXPECT_EQ(servicios.FNTC(f), QStringLiteral("PG"));
    // A reset must not bring the refused request back from the command line.
    f.Inicializa();
    EXPECT_FALSE(f.chkProforma()->isChecked());
    delete frm;
    ModGlobal::gUsaFacturaProforma = true;
    FrmMvPagos& g = abre(QStringLiteral("@PGFP"));
    EXPECT_FALSE(g.chkProforma()->isHidden());
    EXPECT_TRUE(g.chkProforma()->isChecked());
}

// The position of a button is part of what is checked: CERRAR is at index 8, and the two switches
// after the break are at 9 and 10. A button inserted or moved shifts the later indexes and fails
// here, so the list and the count change together.
TEST_F(CargaPagos, ElevenButtonsAndTheSwitchesStandApart) {
    FrmMvPagos& f = abre();
    UtilBrix* b = f.UtilBrix1();
    ASSERT_EQ(b->itemCount(), 11);
    const char* claves[] = {"NUEVO",           "CONSULTAR",     "Planilla", "Comprobante",
                            "CuentaCorriente", "UNIDADNEGOCIO", "CANCELAR", "GRABAR",
                            "CERRAR",          "IMPRESORA",     "COMPARTIR"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(b->FindItem(QString::fromLatin1(claves[i])), i) << claves[i];
    EXPECT_EQ(b->GroupBreakAfterTag(), QStringLiteral("CERRAR"));
    EXPECT_EQ(b->GroupGap(), 300);
    EXPECT_TRUE(b->ItemAttention(QStringLiteral("Planilla")));
    EXPECT_TRUE(b->ItemCheckable(QStringLiteral("IMPRESORA")));
    EXPECT_TRUE(b->ItemCheckable(QStringLiteral("COMPARTIR")));
    // A missing key reads as off.
    EXPECT_FALSE(b->ImpresoraChecked());
    EXPECT_FALSE(b->CompartirChecked());
}

// The key is the workstation's name followed by the switch's name, so each workstation has its own
// pair. The two values also show two spellings: "1" reads as on and "False" as off.
TEST_F(CargaPagos, TheSwitchesComeFromTheWorkstationIni) {
    gIni().GrabarClave(FrmMvPagos::ArchivoIni(), FrmMvPagos::SeccionIni(),
                       ModGlobal::gPuestoTrabajo + QStringLiteral("ImprimeReciboPago"), QStringLiteral("1"));
    gIni().GrabarClave(FrmMvPagos::ArchivoIni(), FrmMvPagos::SeccionIni(),
                       ModGlobal::gPuestoTrabajo + QStringLiteral("MensajeReciboPago"),
                       QStringLiteral("False"));
    FrmMvPagos& f = abre();
    EXPECT_TRUE(f.UtilBrix1()->ImpresoraChecked());
    EXPECT_FALSE(f.UtilBrix1()->CompartirChecked());
    // Pressing the print button writes both keys.
    f.UtilBrix1()->setImpresoraChecked(false);
    // The second key goes from "False" to "0" although its button was not touched: the command
    // stores the state of both switches, in its own spelling.
    f.UtilBrix1_click(QStringLiteral("impresora"));
    EXPECT_EQ(ini(QStringLiteral("ImprimeReciboPago")), QStringLiteral("0"));
    EXPECT_EQ(ini(QStringLiteral("MensajeReciboPago")), QStringLiteral("0"));
}

// The workstation's INI is shared with the suite's other programs, which may write it with a BOM or
// in UTF-16: the first keeps its switches and its form through a closing; the second is named and
// left byte for byte as it was.
TEST_F(CargaPagos, TheWorkstationIniKeepsItsFormOrIsLeftAlone) {
    const QString ruta = ExtIni::RutaEscritura(FrmMvPagos::ArchivoIni());
    // The data folder outlives the test: the next ones find no file of this one's.
    const std::unique_ptr<const QString, void (*)(const QString*)> quita(&ruta, [](const QString* r) { QFile::remove(*r); });
    // The bytes go to disk as given: without QIODevice::Text no line ending is translated, which
    // the comparisons below depend on. The file is closed when the lambda returns, so the form
    // opened next reads it complete.
    auto graba = [&](const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    };
    // A file that cannot be opened gives an empty array, which fails the checks below instead of
    // passing for an unchanged file.
    auto contenido = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The byte order mark stands right before the first section's bracket. A reader that took it
    // as part of the line would miss the section, and both switches would read as off.
    graba("\xEF\xBB\xBF[Configuraciones Personales]\r\nPC1|USUARIOImprimeReciboPago=1\r\n"
          "PC1|USUARIOMensajeReciboPago=1\r\n[PC1Styles]\r\nStyles=3\r\n");
    {
        FrmMvPagos& f = abre();
        f.show();
        EXPECT_TRUE(f.UtilBrix1()->ImpresoraChecked());
        EXPECT_TRUE(f.UtilBrix1()->CompartirChecked());
        EXPECT_EQ(ModUtilBrixBar::BuscarSeccionStyles(FrmMvPagos::ArchivoIni()), QStringLiteral("PC1Styles"));
        // The end of the program reaches the test as an exception. The window's place must have
        // been written before it is thrown, as the VentanaPagos key below shows.
        EXPECT_THROW(f.Form_Unload(), platform::ProgramExitRequested);
    }
    const QByteArray despues = contenido();
    EXPECT_TRUE(despues.startsWith("\xEF\xBB\xBF[Configuraciones Personales]\r\n")) << despues.toStdString();
    // A writer that did not recognise the section behind the mark would append a second one with
    // the same name.
    EXPECT_EQ(despues.count("[Configuraciones Personales]"), 1);
    EXPECT_TRUE(despues.contains("PC1|USUARIOImprimeReciboPago=1\r\n"));
    EXPECT_TRUE(despues.contains("PC1|USUARIOVentanaPagos="));
    // Doubled line ends would show a file read with its carriage returns and written with another
    // set added, or blank lines growing at each save.
    EXPECT_FALSE(despues.contains("\r\r") || despues.contains("\n\n"));
    delete frm;
    frm = nullptr;

    // The size is given because the text is binary: each ASCII character is followed by a zero
    // byte, so '[' becomes 5B 00, and a plain C string would end at the first zero.
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("[Configuraciones Personales]\r\nPC1|USUARIOImprimeReciboPago=1\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    graba(utf16);
    // Only the messages of the load that follows may count as naming the file.
    dialogos->clear();
    FrmMvPagos& f = abre();
    f.show();
    bool nombrado = false;
    for (const auto& c : dialogos->calls())
        nombrado = nombrado || (c.text.contains(ruta) && c.text.contains(QStringLiteral("UTF-16")));
    EXPECT_TRUE(nombrado);
    EXPECT_FALSE(f.UtilBrix1()->ImpresoraChecked());
    // The print button and the unload both write to the INI in the earlier tests, so together they
    // try the file's protection from two sides before the bytes are compared.
    f.UtilBrix1_click(QStringLiteral("impresora"));
    EXPECT_THROW(f.Form_Unload(), platform::ProgramExitRequested);
    EXPECT_EQ(contenido(), utf16);
}

TEST_F(CargaPagos, AfterTheLoadOnlyTheSupplierCanBeTyped) {
    FrmMvPagos& f = abre();
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01."));
    // The account prefix "2.1.01." has seven characters, so the caret stands after it and the
    // clerk's digits complete the account.
    EXPECT_EQ(f.campo(0)->cursorPosition(), 7);
    EXPECT_TRUE(f.campo(0)->isEnabled());
    // Fields 1 to 12 stay closed until a supplier is accepted.
    for (int i = 1; i < 13; ++i)
        EXPECT_FALSE(f.campo(i)->isEnabled()) << i;
    EXPECT_EQ(f.Total(TotalPago::RetGan).Text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.grid1()->Rows(), 2);
    EXPECT_EQ(f.grid2()->Cols(), 18);
    EXPECT_TRUE(f.BotonHabilitado(QStringLiteral("NUEVO")));
    EXPECT_FALSE(f.BotonHabilitado(QStringLiteral("GRABAR")));
    // The field sizes come from the form's table.
    EXPECT_EQ(f.campo(1)->maxLength(), 100);
    // Nobody withholds: the withholding boxes stay closed; the manual box is an administrator's.
    EXPECT_FALSE(f.Total(TotalPago::RetGan).Enabled());
    EXPECT_TRUE(f.ChkManual()->isEnabled());
}

TEST_F(CargaPagos, TypingTheSupplierAndEnterFillsItsName) {
    ServiciosPago reales;
    ModGlobal::gParametroAdicional.clear();
    frm = new FrmMvPagos(&reales);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    QLineEdit* cuenta = frm->campo(0);
    cuenta->setFocus();
    cuenta->setCursorPosition(cuenta->text().size());
    QTest::keyClicks(cuenta, QStringLiteral("101"));
    // The code search is put away first, so that Enter ends the typed account and is not a choice
    // from its list.
    frm->BusquedaCodigo1()->hide();
    QTest::keyClick(cuenta, Qt::Key_Return);
    EXPECT_EQ(cuenta->text(), QStringLiteral("2.1.01.101"));
    EXPECT_EQ(frm->TextoCampo(QStringLiteral("CABNOMBRE")),
              QStringLiteral("Ferreteria Industrial del Norte S.A."));
    EXPECT_TRUE(frm->BotonHabilitado(QStringLiteral("GRABAR")));
    frm->hide();
}

// An account under the right prefix is not enough. The refusal gives exactly one message, raises
// the error flag and leaves GRABAR closed, so nothing can be saved for it.
TEST_F(CargaPagos, EnterOnAnAccountThatIsNoSupplierRefusesIt) {
    ServiciosPago reales;
    frm = new FrmMvPagos(&reales);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    QLineEdit* cuenta = frm->campo(0);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.9"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, MensajeCuentaNoValida());
    EXPECT_TRUE(frm->estado().mErrorValidacion);
    EXPECT_FALSE(frm->BotonHabilitado(QStringLiteral("GRABAR")));
    frm->hide();
}

// The preset is found behind another option and a space, with no semicolon after it. The name is
// there as soon as Form_Load returns, without the window being shown or Enter pressed.
TEST_F(CargaPagos, AClientPresetShowsThatSupplierAtOnce) {
    ServiciosPago reales;
    frm = new FrmMvPagos(&reales);
    frm->setLineaComando(QStringLiteral("@Server=SQLITE; @CLIENTE=2.1.01.101"));
    frm->Form_Load();
    EXPECT_EQ(frm->estado().mCuentaInicial, QStringLiteral("2.1.01.101"));
    EXPECT_EQ(frm->TextoCampo(QStringLiteral("CABNOMBRE")),
              QStringLiteral("Ferreteria Industrial del Norte S.A."));
}

// A full identifier has 13 characters: branch 0001, number 00001234 and letter A. Without the
// letter the call changes nothing.
TEST_F(CargaPagos, TheDataSheetOpensAVoucherOnlyWithAFullIdentifier) {
    FrmMvPagos& f = abre();
    // A text no account could have, so any write by the incomplete call would show.
    f.campo(0)->setText(QStringLiteral("sin tocar"));
    f.AbrirComprobanteDesdePlanilla(QStringLiteral("fcc"), QStringLiteral("2.1.01.101"),
                                    QStringLiteral("000100001234"));
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("sin tocar"));
    // The spaces around the account are trimmed and the type is put in capitals before they are
    // kept as the preselection.
    f.AbrirComprobanteDesdePlanilla(QStringLiteral("fcc"), QStringLiteral(" 2.1.01.101 "),
                                    QStringLiteral("000100001234A"));
    EXPECT_EQ(f.campo(0)->text(), QStringLiteral("2.1.01.101"));
    EXPECT_EQ(f.estado().mTCPreseleccion, QStringLiteral("FCC"));
    EXPECT_EQ(f.estado().mCptePreseleccion, QStringLiteral("000100001234A"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("CABNOMBRE")),
              QStringLiteral("Ferreteria Industrial del Norte S.A."));
    f.hide();
}

TEST_F(CargaPagos, TheProformaSwitchAsksAndNoPutsTheTickBack) {
    ModGlobal::gUsaFacturaProforma = true;
    FrmMvPagos& f = abre();
    // Without a supplier nothing is asked.
    f.chkProforma()->click();
    EXPECT_TRUE(dialogos->calls().empty());
    // Back to unticked, so that the next click is again a change from Pagos to Pagos Proforma.
    f.chkProforma()->setChecked(false);
    f.setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("Ferreteria"));
    dialogos->answer(platform::mb::No);
    f.chkProforma()->click();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("¿esta seguro de cambiar Pagos a Pagos Proforma?"));
    // The click has already ticked the box when the question comes up, so a No has to undo the
    // tick as well as leave the mode alone.
    EXPECT_FALSE(f.chkProforma()->isChecked());
    EXPECT_FALSE(f.estado().mProforma);
    dialogos->answer(platform::mb::Yes);
    f.campo(0)->setText(QStringLiteral("2.1.01.101"));
    f.chkProforma()->click();
    EXPECT_TRUE(f.estado().mProforma);
    EXPECT_EQ(servicios.FNTC(f), QStringLiteral("PGFP"));
}

TEST_F(CargaPagos, TheWindowOpensAtTheScreensHeightThenWhereItWasLeft) {
    ModGlobal::gParametroAdicional.clear();
    frm = new FrmMvPagos(&servicios);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    const QRect util = frm->screen()->availableGeometry();
    EXPECT_EQ(frm->frameGeometry().height(), util.height());
    // The minimum width gives way on a small screen: with 800 pixels available, 800 is enough.
    EXPECT_GE(frm->frameGeometry().width(), std::min(util.width(), 1000));

    EXPECT_TRUE(util.contains(frm->frameGeometry()));
    // Moved and made lower by the clerk (still inside the screen), kept for this workstation when
    // the program ends.
    const QRect dejada(util.left() + 10, util.top() + 30, frm->width() - 20, util.height() - 100);
    // With an available height of 1024 the window is left 924 high. setGeometry() and the
    // geometry() compared later both leave out the frame, while the checks above use the frame's
    // size.
    frm->setGeometry(dejada);
    EXPECT_THROW(frm->Form_Unload(), platform::ProgramExitRequested);
    delete frm;
    frm = new FrmMvPagos(&servicios);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    EXPECT_EQ(frm->geometry(), dejada);
    // Another workstation still opens at the screen's height.
    delete frm;
    // The place is kept under the workstation's name, so under this one none is found and the
    // default height applies.
    ModGlobal::gPuestoTrabajo = QStringLiteral("PC2|USUARIO");
    frm = new FrmMvPagos(&servicios);
    frm->setLineaComando(QString());
    frm->Form_Load();
    frm->show();
    EXPECT_EQ(frm->frameGeometry().height(), util.height());
}

} // namespace
