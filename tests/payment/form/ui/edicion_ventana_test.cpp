// Editing the cells of the payment window's grids: the editor box over the cell, the moves after
// Enter, the write-back when the grid takes the focus back, the input rules, lines inserted and
// removed, and the code search of the means grid's box.
#include "consulta_falsa.h"
#include "frm_mvpagos_fixture.h"

#include "controls/codesearch/busquedacodigo.h"
#include "formkit/dll_texto.h"
#include "widgets/flexgrid.h"
#include "widgets/grid_cell_editor.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace {

// Refuses the values listed (and marks them as the validation does); the header fields get the
// real check.
class ServiciosEdicion : public pagostest::ServiciosFalsos {
public:
    bool CampoValida(FormularioPago& f, CajaTexto& caja) override {
        if (caja.Name() == QLatin1String("txtfields")) return ServiciosPago::CampoValida(f, caja);
        validadas << caja.DataField() + QLatin1Char('=') + caja.Text();
        if (!rechazos.contains(caja.Text())) return true;
        caja.setText(caja.Text() + QLatin1Char('?'));
        f.estado().mErrorValidacion = true;
        return false;
    }
    void ObtieneTotales(FormularioPago&, platform::Currency&) override { ++totales; }
    QStringList rechazos, validadas;
    int totales = 0;
};

class EdicionVentana : public pagostest::VentanaPagos {
protected:
    FrmMvPagos& abreVentana(int tab) {
        frm = new FrmMvPagos(&serv);
        frm->setLineaComando(QString());
        frm->resize(1000, 700);
        frm->Form_Load();
        // The grids take lines only for a confirmed supplier.
        frm->estado().mCuentaCargada = QStringLiteral("2.1.01.101");
        frm->show();
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm));
        frm->setTab(tab);
        g1 = frm->grid1();
        g2 = frm->grid2();
        box1 = frm->TxtEditBox();
        box2 = frm->txtEdit2Box();
        (tab == 0 ? g1 : g2)->setFocus();
        QApplication::processEvents();
        // Counted from here: the load computes them too.
        serv.totales = 0;
        return *frm;
    }
    void TearDown() override {
        if (frm) frm->hide();
        VentanaPagos::TearDown();
    }
    // A means line: account in column 0, optional bank and currency.
    void lineaMedio(int fila, const char* cuenta, const char* banco = "", const char* moneda = "") {
        if (g2->Rows() <= fila) g2->setRows(fila + 1);
        g2->setTextMatrix(fila, 0, QString::fromLatin1(cuenta));
        g2->setTextMatrix(fila, 2, QString::fromLatin1(banco));
        g2->setTextMatrix(fila, 16, QString::fromLatin1(moneda));
    }
    void irA(widgets::FlexGrid* g, int fila, int col) {
        g->setRow(fila);
        g->setCol(col);
    }
    // The box lies exactly over the cell.
    void cubreCelda(widgets::FlexGrid* g, QLineEdit* box, int fila, int col) {
        const QRect enGrilla(g->mapFrom(box->parentWidget(), box->pos()), box->size());
        EXPECT_EQ(enGrilla, g->cellRect(fila, col));
        EXPECT_LE(enGrilla.bottom(), g->viewport()->geometry().bottom());
    }
    // A control of the window that takes the focus whatever the header's state.
    QLineEdit* otroControl() {
        if (!otro) {
            otro = new QLineEdit(frm->FrmMediosDePago());
            otro->setObjectName(QStringLiteral("Otro"));
            otro->show();
        }
        return otro;
    }
    static bool blanco(const QLineEdit* box) {
        return box->palette().color(QPalette::Base) == QColor(Qt::white);
    }
    static bool cian(const QLineEdit* box) {
        return box->palette().color(QPalette::Base) == QColor(0, 255, 255);
    }

    ServiciosEdicion serv;
    widgets::FlexGrid* g1 = nullptr;
    widgets::FlexGrid* g2 = nullptr;
    QLineEdit* box1 = nullptr;
    QLineEdit* box2 = nullptr;
    QLineEdit* otro = nullptr;
};

TEST_F(EdicionVentana, TheDocumentsGridOpensOnlyItsAmountAndTypingReplacesSpaceEditsTheOldText) {
    abreVentana(0);
    for (int c = 0; c < 6; ++c)
        g1->setTextMatrix(1, c, QStringList{"FCC", "0001", "00001234", "A", "1.000,00", "250,00"}[c]);
    irA(g1, 1, 4);
    QTest::keyClick(g1, '1');
    EXPECT_TRUE(box1->isHidden());

    irA(g1, 1, 5);
    QTest::keyClick(g1, '1');
    ASSERT_FALSE(box1->isHidden());
    EXPECT_EQ(box1->text(), QStringLiteral("1"));
    EXPECT_EQ(box1->cursorPosition(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box1);
    EXPECT_TRUE(cian(box1));
    EXPECT_EQ(box1->property("DataField").toString(), QStringLiteral("AP_Cobrado"));
    cubreCelda(g1, box1, 1, 5);
    // A refused value stays in the box, as the validation left it, and nothing moves.
    serv.rechazos << QStringLiteral("1");
    QTest::keyClick(box1, Qt::Key_Return);
    EXPECT_FALSE(box1->isHidden());
    EXPECT_EQ(box1->text(), QStringLiteral("1?"));
    EXPECT_EQ(g1->TextMatrix(1, 5), QStringLiteral("250,00"));
    EXPECT_EQ(g1->Row(), 1);
    EXPECT_EQ(g1->Col(), 5);
    // Accepted: the text lands in its cell and Enter in the last column opens a new line.
    box1->setText(QStringLiteral("100"));
    QTest::keyClick(box1, Qt::Key_Return);
    EXPECT_TRUE(box1->isHidden());
    EXPECT_EQ(g1->TextMatrix(1, 5), QStringLiteral("100"));
    EXPECT_EQ(g1->Rows(), 3);
    EXPECT_EQ(g1->Row(), 2);
    EXPECT_EQ(g1->Col(), 0);
    EXPECT_EQ(serv.totales, 0);
    EXPECT_EQ(serv.validadas.last(), QStringLiteral("AP_Cobrado=100"));

    // Space, Enter and a double-click edit the old text, caret at the end.
    const auto abreCon = [&](const std::function<void()>& accion) {
        irA(g1, 1, 5);
        g1->setFocus();
        accion();
        EXPECT_FALSE(box1->isHidden());
        EXPECT_EQ(box1->text(), QStringLiteral("100"));
        EXPECT_EQ(box1->cursorPosition(), 3);
        g1->setFocus();
        EXPECT_TRUE(box1->isHidden());
    };
    abreCon([&] { QTest::keyClick(g1, Qt::Key_Space); });
    abreCon([&] { QTest::keyClick(g1, Qt::Key_Return); });
    abreCon([&] {
        QTest::mouseDClick(g1->viewport(), Qt::LeftButton, {},
                           g1->visualRect(g1->model()->index(0, 5)).center());
    });
}

TEST_F(EdicionVentana, AMeansLineIsTypedThroughWithTheTotalsOncePerEntry) {
    FrmMvPagos& f = abreVentana(1);
    irA(g2, 1, 0);
    QTest::keyClick(g2, Qt::Key_Space);
    ASSERT_FALSE(box2->isHidden());
    EXPECT_EQ(box2->property("Tag").toString(), QStringLiteral("SERIE"));
    box2->setText(QStringLiteral("CAJA"));
    QTest::keyClick(box2, Qt::Key_Return);
    EXPECT_EQ(g2->TextMatrix(1, 0), QStringLiteral("CAJA"));
    EXPECT_EQ(g2->Col(), 7);
    EXPECT_EQ(serv.totales, 1);
    EXPECT_EQ(f.estado().mTextoActual, &f.txtEdit2());
    QTest::keyClick(g2, '7');
    QTest::keyClick(box2, '5');
    QTest::keyClick(box2, Qt::Key_Return);
    EXPECT_EQ(g2->TextMatrix(1, 7), QStringLiteral("75"));
    EXPECT_EQ(g2->Rows(), 3);
    EXPECT_EQ(g2->Row(), 2);
    EXPECT_EQ(g2->Col(), 0);
    EXPECT_EQ(serv.totales, 2);

    // An own-bank cheque line: Enter goes 0, 4, 5, 6, 7, 8, then to a new line.
    lineaMedio(2, "BNA", "   1");
    QList<int> columnas;
    irA(g2, 2, 0);
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(g2, Qt::Key_Space);
        ASSERT_FALSE(box2->isHidden()) << g2->Col();
        QTest::keyClick(box2, Qt::Key_Return);
        columnas << g2->Col();
    }
    EXPECT_EQ(columnas, (QList<int>{4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(g2->Row(), 3);
    EXPECT_EQ(g2->Rows(), 4);

    const QByteArray captura = qgetenv("PAGOS_CAPTURA");
    if (!captura.isEmpty()) {
        f.resize(1500, 950);
        f.Form_Resize();
        QApplication::processEvents();
        g2->setFocus();
        irA(g2, 2, 7);
        QTest::keyClick(g2, '1');
        QTest::keyClicks(box2, QStringLiteral("500,50"));
        f.grab().save(QString::fromLocal8Bit(captura) + QStringLiteral("_edicion_medios.png"));
        g2->setFocus();
    }

    // Up on line 1 and Down on the last line leave the cursor alone.
    irA(g2, 1, 7);
    QTest::keyClick(g2, Qt::Key_Space);
    QTest::keyClick(box2, Qt::Key_Up);
    EXPECT_EQ(g2->Row(), 1);
    irA(g2, 3, 0);
    QTest::keyClick(g2, Qt::Key_Space);
    QTest::keyClick(box2, Qt::Key_Down);
    EXPECT_EQ(g2->Row(), 3);
    EXPECT_EQ(g2->Rows(), 4);
}

// The key typed over a foreign-currency amount was meant for a line of its own: it is typed there,
// as on a credit's line, never lost.
TEST_F(EdicionVentana, AForeignCurrencyAmountOpensNothingAndGoesToANewLine) {
    abreVentana(1);
    lineaMedio(1, "USD", "", "2");
    irA(g2, 1, 7);
    QTest::keyClick(g2, 'S');
    EXPECT_EQ(g2->Rows(), 3);
    EXPECT_EQ(g2->Row(), 2);
    EXPECT_EQ(g2->Col(), 0);
    EXPECT_FALSE(box2->isHidden());
    EXPECT_EQ(box2->text(), QStringLiteral("S"));
    box2->hide();
    // Never the description or the bank's name.
    for (int c : {1, 3}) {
        irA(g2, 1, c);
        QTest::keyClick(g2, Qt::Key_Space);
        EXPECT_TRUE(box2->isHidden()) << c;
    }
}

// Every way of leaving an open box but its own keys and Esc runs the cell's rule once: refused,
// the box stays open on its cell with the focus and nothing reaches the cell or the totals; taken,
// the text lands in the cell the box was opened on.
TEST_F(EdicionVentana, EveryWayOfLeavingTheBoxRunsItsRule) {
    FrmMvPagos& f = abreVentana(1);
    lineaMedio(1, "CAJA");
    lineaMedio(2, "BNA");
    serv.datosValidos = false;
    // Where the other cell is when the clerk clicks it: a refused box brings its own cell into
    // view, which may scroll the grid.
    auto otraCelda = [&] { return g2->visualRect(g2->model()->index(1, 8)).center(); };
    // Left for a control outside the grid (`fuera`), a refused box stays open on its cell without
    // the focus, for the clerk to come back to; on the grid, Shift+Enter or GRABAR it keeps him.
    const struct {
        const char* camino;
        std::function<void()> deja;
        bool fuera;
    } caminos[] = {
        {"otro control", [&] { otroControl()->setFocus(); }, true},
        {"clic en otra celda", [&] { QTest::mouseClick(g2->viewport(), Qt::LeftButton, {}, otraCelda()); }, false},
        {"otro control y clic en la grilla",
         [&] {
             otroControl()->setFocus();
             QApplication::processEvents();
             QTest::mouseClick(g2->viewport(), Qt::LeftButton, {}, otraCelda());
         },
         true},
        {"Shift+Enter", [&] { QTest::keyClick(box2, Qt::Key_Return, Qt::ShiftModifier); }, false},
        {"pestana", [&] { f.setTab(0); }, true},
        {"GRABAR", [&] { f.UtilBrix1_click(QStringLiteral("GRABAR")); }, false},
    };
    for (const auto& c : caminos) {
        f.setTab(1);
        g2->setFocus();
        g2->setTextMatrix(1, 7, QString());
        irA(g2, 1, 7);
        QApplication::processEvents();
        serv.totales = 0;
        serv.validadas.clear();
        serv.rechazos = QStringList{QStringLiteral("7")};
        QTest::keyClick(g2, '7');
        ASSERT_FALSE(box2->isHidden()) << c.camino;
        c.deja();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(serv.validadas, QStringList{QStringLiteral("MP_Importe=7")}) << c.camino;
        EXPECT_FALSE(box2->isHidden()) << c.camino;
        EXPECT_EQ(frm->editor2()->openedCell(), (widgets::GridCellEditor::Cell{1, 7})) << c.camino;
        EXPECT_TRUE(g2->TextMatrix(1, 7).isEmpty()) << c.camino;
        EXPECT_EQ(serv.totales, 0) << c.camino;
        if (c.fuera) {
            EXPECT_NE(QApplication::focusWidget(), box2) << c.camino;
            EXPECT_TRUE(frm->editor2()->parked()) << c.camino;
            // Back in the box: the clerk mends it.
            f.setTab(1);
            box2->setFocus();
        } else {
            EXPECT_EQ(QApplication::focusWidget(), box2) << c.camino;
            EXPECT_EQ(f.Tab(), 1) << c.camino;
            EXPECT_EQ(QStringLiteral("%1,%2").arg(g2->Row()).arg(g2->Col()), QStringLiteral("1,7")) << c.camino;
        }

        // Corrected in the box, the same road takes it into the cell it was opened on.
        box2->setText(QStringLiteral("8"));
        serv.validadas.clear();
        c.deja();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(serv.validadas, QStringList{QStringLiteral("MP_Importe=8")}) << c.camino;
        EXPECT_TRUE(box2->isHidden()) << c.camino;
        EXPECT_EQ(g2->TextMatrix(1, 7), QStringLiteral("8")) << c.camino;
        EXPECT_TRUE(g2->TextMatrix(2, 8).isEmpty()) << c.camino;
    }

    // While saving, the write-back leaves the totals alone.
    const int antes = serv.totales;
    f.estado().mGrabando = true;
    box2->hide();
    irA(g2, 2, 7);
    g2->setFocus();
    QTest::keyClick(g2, '9');
    otroControl()->setFocus();
    g2->setFocus();
    EXPECT_EQ(g2->TextMatrix(2, 7), QStringLiteral("9"));
    EXPECT_EQ(serv.totales, antes);
}

TEST_F(EdicionVentana, SavingWithTheBoxOpenTakesWhatWasTyped) {
    FrmMvPagos& f = abreVentana(1);
    lineaMedio(1, "CAJA");
    irA(g2, 1, 7);
    QTest::keyClick(g2, '5');
    ASSERT_FALSE(box2->isHidden());
    QString visto;
    serv.datosValidos = false;
    serv.alValidar = [&] { visto = g2->TextMatrix(1, 7); };
    f.UtilBrix1_click(QStringLiteral("GRABAR"));
    EXPECT_EQ(visto, QStringLiteral("5"));
    EXPECT_TRUE(box2->isHidden());
    EXPECT_EQ(serv.totales, 1);
}

TEST_F(EdicionVentana, InputRulesOfTheBoxes) {
    FrmMvPagos& f = abreVentana(0);
    ASSERT_EQ(Dll_Texto::SimboloDec(), QStringLiteral(","));
    irA(g1, 1, 5);
    QTest::keyClick(g1, '1');
    QTest::keyClick(box1, '2');
    QTest::keyClick(box1, '.');
    EXPECT_EQ(box1->text(), QStringLiteral("12."));
    for (char c : {'5', '0', '0', ',', '5', ',', '.'})
        QTest::keyClick(box1, c);
    EXPECT_EQ(box1->text(), QStringLiteral("12.500,5"));
    // Letters are no part of an amount: refused.
    QTest::keyClick(box1, 'x');
    EXPECT_EQ(box1->text(), QStringLiteral("12.500,5"));
    // Column 0 is not filtered.
    g1->setFocus();
    irA(g1, 1, 0);
    int punto = '.';
    f.TxtEdit_KeyPress(punto);
    EXPECT_EQ(punto, '.');

    // The means grid's date column: the first digit comes up inside the mask.
    f.setTab(1);
    lineaMedio(1, "BNA", "   1");
    g2->setFocus();
    irA(g2, 1, 6);
    QTest::keyClick(g2, '1');
    ASSERT_FALSE(box2->isHidden());
    EXPECT_EQ(box2->text(), QStringLiteral("1 /  /    "));
    QTest::keyClick(box2, '5');
    EXPECT_EQ(box2->text(), QStringLiteral("15/  /    "));
    // Amounts: only keys that keep an amount ("3.5," is none: the keypad's point is its decimal).
    g2->setFocus();
    irA(g2, 1, 7);
    QTest::keyClick(g2, '3');
    for (char c : {'a', '.', '.', '5', ','})
        QTest::keyClick(box2, c);
    EXPECT_EQ(box2->text(), QStringLiteral("3.5"));
}

TEST_F(EdicionVentana, InsertAddsALineBelowAndDeleteGivesTheLineBack) {
    FrmMvPagos& f = abreVentana(0);
    QLineEdit* cuenta = f.campo(0);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.101"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    frm->BusquedaCodigo1()->hide();
    widgets::ListView* pend = f.lvwPendientes();
    widgets::ListItem* factura = nullptr;
    for (int i = 1; i <= pend->ListItemsCount(); ++i)
        if (pend->ListItems(i)->SubItems(2) == QLatin1String("00001234")) factura = pend->ListItems(i);
    ASSERT_TRUE(factura);
    factura->setCheckState(0, Qt::Checked);
    ASSERT_EQ(g1->TextMatrix(1, 2), QStringLiteral("00001234"));

    g1->setFocus();
    irA(g1, 1, 3);
    QTest::keyClick(g1, Qt::Key_Insert);
    EXPECT_EQ(g1->Rows(), 3);
    EXPECT_TRUE(g1->TextMatrix(2, 0).isEmpty());
    EXPECT_EQ(g1->Row(), 1);
    EXPECT_EQ(g1->Col(), 3);
    QTest::keyClick(g1, Qt::Key_Delete);
    EXPECT_FALSE(factura->Checked());
    EXPECT_NE(g1->TextMatrix(1, 2), QStringLiteral("00001234"));

    // Means grid: a credit line gives its credit back to the list.
    f.setTab(1);
    widgets::ListView* cred = f.lvwCreditos();
    widgets::ListItem* ncc = nullptr;
    for (int i = 1; i <= cred->ListItemsCount(); ++i)
        if (cred->ListItems(i)->Text().trimmed() == QLatin1String("NCC")) ncc = cred->ListItems(i);
    ASSERT_TRUE(ncc);
    ncc->setCheckState(0, Qt::Checked);
    ASSERT_EQ(g2->TextMatrix(1, 0), QStringLiteral("NCC"));
    g2->setFocus();
    irA(g2, 1, 5);
    QTest::keyClick(g2, Qt::Key_Delete);
    EXPECT_FALSE(ncc->Checked());
    EXPECT_TRUE(g2->TextMatrix(1, 0).trimmed().isEmpty());

    // A cash line just goes; Delete inside an open box deletes a character.
    lineaMedio(1, "CAJA");
    lineaMedio(2, "BNA");
    g2->setTextMatrix(2, 7, QStringLiteral("123"));
    g2->setFocus();
    irA(g2, 2, 7);
    QTest::keyClick(g2, Qt::Key_Space);
    QTest::keyClick(box2, Qt::Key_Left);
    QTest::keyClick(box2, Qt::Key_Delete);
    EXPECT_EQ(box2->text(), QStringLiteral("12"));
    EXPECT_EQ(g2->Rows(), 3);
    g2->setFocus();
    irA(g2, 1, 0);
    QTest::keyClick(g2, Qt::Key_Delete);
    EXPECT_EQ(g2->TextMatrix(1, 0), QStringLiteral("BNA"));
    EXPECT_EQ(g2->TextMatrix(1, 7), QStringLiteral("12"));
    EXPECT_TRUE(box2->isHidden());
}

TEST_F(EdicionVentana, TypingAnAccountOpensTheCodeSearchAndTheChoiceMovesOnAsEnter) {
    FrmMvPagos& f = abreVentana(1);
    irA(g2, 1, 0);
    QTest::keyPress(g2, 'C');
    ASSERT_FALSE(box2->isHidden());
    QTest::keyRelease(box2, 'C');
    BusquedaCodigo* b = f.BusquedaCodigo2();
    ASSERT_FALSE(b->isHidden());
    EXPECT_EQ(b->Tabla(), QStringLiteral("VT_MP_PAGOS"));
    EXPECT_EQ(box2->text(), QStringLiteral("C"));
    b->codigo = QStringLiteral(" CAJA ");
    emit b->CodigoSeleccionado();
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(box2->isHidden());
    EXPECT_EQ(g2->TextMatrix(1, 0), QStringLiteral("CAJA"));
    EXPECT_EQ(g2->Col(), 7);
    EXPECT_EQ(serv.validadas.last(), QStringLiteral("MP_Cuenta=CAJA"));
}

TEST_F(EdicionVentana, AMeansCodeThatDoesNotFitTheBoxIsRefusedNeverCut) {
    pagostest::VentanaListaFalsa lista;
    // An account whose means code is longer than the column's four characters.
    gDB().gCnn.Execute(QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago, Moneda) VALUES "
        "('1.1.01.009', 'CAJAUS', 'Caja en dolares vieja', 'EF', 2)"));
    FrmMvPagos& f = abreVentana(1);
    auto avisos = [&] {
        int n = 0;
        for (const auto& c : dialogos->calls())
            n += c.text.contains(QStringLiteral("4 caracteres"));
        return n;
    };

    // Typed: the fifth character is refused with the message and the box starts again empty.
    irA(g2, 1, 0);
    QTest::keyClick(g2, 'C');
    ASSERT_FALSE(box2->isHidden());
    for (char c : {'A', 'J', 'A', 'U'})
        QTest::keyClick(box2, c);
    EXPECT_EQ(avisos(), 1);
    EXPECT_EQ(box2->text(), QString());
    f.BusquedaCodigo2()->hide();

    // Chosen in the code search: refused whole, and nothing of it stays (the box shows its cell).
    box2->setText(QStringLiteral("C"));
    BusquedaCodigo* b = f.BusquedaCodigo2();
    b->codigo = QStringLiteral("CAJAUS");
    emit b->CodigoSeleccionado();
    EXPECT_EQ(avisos(), 2);
    EXPECT_EQ(box2->text(), QString());
    EXPECT_EQ(g2->TextMatrix(1, 0), QString());
    box2->hide();

    // Chosen with F5: refused the same way; the demo's dollar cash fits and goes in whole.
    irA(g2, 1, 0);
    f.MSFlexGrid2_Click();
    dialogos->answer(platform::mb::No);
    pagostest::guion().elegir = pagostest::donde("CodigoOpcional", {QStringLiteral("CAJAUS")});
    f.CmdConsultar();
    EXPECT_EQ(avisos(), 3);
    EXPECT_EQ(g2->TextMatrix(1, 0), QString());
    dialogos->answer(platform::mb::No);
    pagostest::guion().elegir = pagostest::donde("Descripcion", {QStringLiteral("Caja en dolares")});
    f.CmdConsultar();
    const QString dolares = g2->TextMatrix(1, 0);
    EXPECT_FALSE(dolares.isEmpty());
    EXPECT_LE(dolares.size(), 4);
    EXPECT_EQ(gDB()
                  .DatosTabla(QStringLiteral("MA_CUENTAS"), dolares, QStringLiteral("CODIGO"),
                              QStringLiteral("CodigoOpcional"), 8, QString(), true, false)
                  .toString()
                  .trimmed(),
              QStringLiteral("1.1.01.002"));
    EXPECT_EQ(avisos(), 3);
}

TEST_F(EdicionVentana, CellsBelowTheEdgeScrollIntoSight) {
    abreVentana(1);
    g2->setRows(40);
    for (int r = 1; r < 40; ++r)
        lineaMedio(r, "BNA", "   1");
    // A bank-cheque line that is last: Enter in the clearing adds a line, scrolled into sight.
    irA(g2, 39, 8);
    QTest::keyClick(g2, Qt::Key_Space);
    ASSERT_FALSE(box2->isHidden());
    cubreCelda(g2, box2, 39, 8);
    QTest::keyClick(box2, Qt::Key_Return);
    EXPECT_EQ(g2->Rows(), 41);
    EXPECT_EQ(g2->Row(), 40);
    EXPECT_LE(g2->cellRect(40, 0).bottom(), g2->viewport()->geometry().bottom());
    // A cell far below the edge (as after several cheques) comes into sight before the box opens.
    g2->setTopRow(1);
    irA(g2, 30, 7);
    QTest::keyClick(g2, '4');
    ASSERT_FALSE(box2->isHidden());
    cubreCelda(g2, box2, 30, 7);
}

TEST_F(EdicionVentana, ClosingWithAnOpenBoxReachesNoHandlerOfTheGoneForm) {
    abreVentana(1);
    lineaMedio(1, "CAJA");
    irA(g2, 1, 7);
    QTest::keyClick(g2, Qt::Key_5);
    ASSERT_TRUE(box2->hasFocus());
    // What watches the boxes for the form goes before any box does.
    QStringList orden;
    for (const char* nombre : {"FiltroEditores", "FiltroTotales", "EventosCampos"}) {
        QObject* filtro = frm->findChild<QObject*>(QString::fromLatin1(nombre));
        ASSERT_TRUE(filtro) << nombre;
        QObject::connect(filtro, &QObject::destroyed, [&orden, nombre] { orden << QString::fromLatin1(nombre); });
    }
    for (QObject* caja : {static_cast<QObject*>(box1), static_cast<QObject*>(box2),
                          static_cast<QObject*>(frm->campo(0))})
        QObject::connect(caja, &QObject::destroyed, [&orden] { orden << QStringLiteral("caja"); });
    const QStringList validadasAntes = serv.validadas;
    delete frm;
    frm = nullptr;
    ASSERT_EQ(orden.size(), 6);
    EXPECT_EQ(orden.indexOf(QStringLiteral("caja")), 3) << orden.join(u',').toStdString();
    EXPECT_EQ(serv.validadas, validadasAntes);
}

// Keys as the window system hands them out: each to whichever control has the focus when it
// arrives, with no turn of the event loop between them.
void teclea(QWindow* w, const QString& texto) {
    for (QChar c : texto)
        QTest::keyClick(w, c.toLatin1());
}

// Esc or the close image on the means code's list takes back what was typed for the cell: nothing
// is checked or written, the cell keeps its value, and the next key opens the box afresh.
TEST_F(EdicionVentana, ClosingTheMeansSearchTakesBackWhatWasTyped) {
    FrmMvPagos& f = abreVentana(1);
    QWindow* w = f.windowHandle();
    BusquedaCodigo* b = f.BusquedaCodigo2();
    for (const bool conImagen : {false, true}) {
        SCOPED_TRACE(conImagen ? "close image" : "Esc");
        lineaMedio(1, "CV");
        g2->setFocus();
        irA(g2, 1, 0);
        serv.validadas.clear();
        serv.totales = 0;
        teclea(w, QStringLiteral("VALT"));
        ASSERT_FALSE(b->isHidden());
        ASSERT_EQ(QApplication::focusWidget(), b->TxtBusqueda);
        EXPECT_EQ(b->TxtBusqueda->text(), QStringLiteral("VALT"));
        ASSERT_GT(b->LstBusqueda->count(), 0);
        if (conImagen)
            QTest::mouseClick(b->ImgX, Qt::LeftButton);
        else
            QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(b->isHidden());
        EXPECT_TRUE(box2->isHidden());
        EXPECT_EQ(g2->TextMatrix(1, 0), QStringLiteral("CV"));
        EXPECT_TRUE(g2->TextMatrix(1, 1).isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), g2);
        EXPECT_EQ(QStringLiteral("%1,%2").arg(g2->Row()).arg(g2->Col()), QStringLiteral("1,0"));
        EXPECT_TRUE(serv.validadas.isEmpty()) << serv.validadas.join(u',').toStdString();
        EXPECT_TRUE(dialogos->calls().empty()) << dialogos->calls().front().text.toStdString();
        EXPECT_FALSE(f.estado().mErrorValidacion);
        EXPECT_EQ(serv.totales, 0);
        // Esc reached neither the window's cancel nor the toolbar.
        EXPECT_TRUE(f.isVisible());

        // Typed again, the first key replaces the cell's value; the choice goes through as Enter.
        teclea(w, QStringLiteral("CAJA"));
        ASSERT_FALSE(b->isHidden());
        EXPECT_EQ(b->TxtBusqueda->text(), QStringLiteral("CAJA"));
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(b->isHidden());
        EXPECT_EQ(g2->TextMatrix(1, 0), QStringLiteral("CAJA"));
        EXPECT_EQ(serv.validadas, QStringList{QStringLiteral("MP_Cuenta=CAJA")});
        EXPECT_EQ(g2->Col(), 7);
    }
}

// A code longer than the means box, typed in its search and handed back with Enter, is refused
// with the reason; nothing of it stays in the box, so the next code typed is that code alone.
TEST_F(EdicionVentana, ARefusedMeansCodeLeavesNothingOfItInTheBox) {
    FrmMvPagos& f = abreVentana(1);
    QWindow* w = f.windowHandle();
    BusquedaCodigo* b = f.BusquedaCodigo2();
    lineaMedio(1, "");
    g2->setFocus();
    irA(g2, 1, 0);
    teclea(w, QStringLiteral("1.1.01.003"));
    ASSERT_FALSE(b->isHidden());
    ASSERT_EQ(QApplication::focusWidget(), b->TxtBusqueda);
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().back().text.contains(QStringLiteral("tiene mas de 4 caracteres")))
        << dialogos->calls().back().text.toStdString();
    EXPECT_TRUE(b->isHidden());
    ASSERT_FALSE(box2->isHidden());
    EXPECT_FALSE(box2->text().contains(u'1')) << box2->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), box2);
    serv.validadas.clear();
    teclea(w, QStringLiteral("CAJA"));
    ASSERT_FALSE(b->isHidden());
    EXPECT_EQ(b->TxtBusqueda->text(), QStringLiteral("CAJA"));
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(g2->TextMatrix(1, 0), QStringLiteral("CAJA"));
    EXPECT_EQ(serv.validadas, QStringList{QStringLiteral("MP_Cuenta=CAJA")});
}

// A credit's line opens no box: a key typed on it sends the cursor on to the next line (added
// when it was the last), and that key is the first one typed there, never lost.
TEST_F(EdicionVentana, TypingOnACreditLineGoesOnToTheNextLineWithEveryKey) {
    FrmMvPagos& f = abreVentana(1);
    QWindow* w = f.windowHandle();
    BusquedaCodigo* b = f.BusquedaCodigo2();
    const struct {
        const char* caso;
        int filas;
    } casos[] = {{"credit followed by an empty line", 4}, {"credit on the last line", 3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        box2->hide();
        g2->setRows(c.filas);
        lineaMedio(1, "CAJA");
        g2->setTextMatrix(1, 7, QStringLiteral("1000"));
        lineaMedio(2, "ND");
        if (c.filas > 3) lineaMedio(3, "");
        g2->setFocus();
        irA(g2, 1, 0);
        QApplication::processEvents();
        serv.validadas.clear();
        // Clicked, then typed at once.
        g2->scrollTo(g2->model()->index(1, 0));
        QTest::mouseClick(w, Qt::LeftButton, {},
                          g2->viewport()->mapTo(&f, g2->visualRect(g2->model()->index(1, 0)).center()));
        teclea(w, QStringLiteral("CAJA"));
        EXPECT_EQ(g2->Rows(), 4);
        EXPECT_EQ(QStringLiteral("%1,%2").arg(g2->Row()).arg(g2->Col()), QStringLiteral("3,0"));
        ASSERT_FALSE(b->isHidden());
        EXPECT_EQ(b->TxtBusqueda->text(), QStringLiteral("CAJA"));
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(g2->TextMatrix(3, 0), QStringLiteral("CAJA"));
        EXPECT_EQ(g2->TextMatrix(2, 0), QStringLiteral("ND"));
        EXPECT_EQ(serv.validadas, QStringList{QStringLiteral("MP_Cuenta=CAJA")});
        EXPECT_TRUE(dialogos->calls().empty());
    }
    // A double-click on the credit's line only moves on; the next key opens the box where it
    // arrives, once.
    box2->hide();
    g2->setFocus();
    irA(g2, 2, 0);
    f.MSFlexGrid2_Click();
    emit g2->DblClick();
    EXPECT_TRUE(box2->isHidden());
    EXPECT_EQ(g2->Row(), 3);
    QTest::keyClick(w, 'B');
    ASSERT_FALSE(box2->isHidden());
    EXPECT_EQ(b->TxtBusqueda->text(), QStringLiteral("B"));
    EXPECT_EQ(g2->Row(), 3);
}

} // namespace
