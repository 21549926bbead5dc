// Every amount reaches the order through its rule, however the clerk leaves the cell or box and
// whether it was typed or pasted: refused values stay where they were typed with their message,
// and nothing of them reaches the grid, the totals or the saved rows.
#include "camino_fixture.h"

#include "formkit/status_bar.h"
#include "payment/form/edicion_grillas.h"
#include "widgets/grid_cell_editor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>

namespace caminotest {
namespace {

const QString kMasDecimales = QStringLiteral("Campo Importe: Se admiten hasta 2 decimales");
const QString kNoNumerico = QStringLiteral("Campo Importe: Se requiere un valor numerico");

// Supplier 2.1.01.101 with its voucher FCC 0003-00000500 (balance 48.400) ticked, a cash line and
// the manual withholdings switch on.
class Compuerta : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00000500")));
        ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
        frm->ChkManual()->setChecked(true);
        dialogos->clear();
        // The code search that the means code opened took the activation with it.
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    }

    static void espera() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    // The box of a grid cell opened on its text, the text replaced by a paste.
    QLineEdit* pegaEnCelda(int grilla, int fila, int col, const QString& texto) {
        irA(grilla, fila, col);
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        QLineEdit* caja = grilla == 1 ? frm->TxtEditBox() : frm->txtEdit2Box();
        QTest::keyClick(g, Qt::Key_Space);
        EXPECT_FALSE(caja->isHidden());
        pega(caja, texto);
        return caja;
    }

    void pega(QLineEdit* caja, const QString& texto) {
        caja->setFocus();
        caja->selectAll();
        QGuiApplication::clipboard()->setText(texto);
        QTest::keySequence(caja, QKeySequence::Paste);
        espera();
    }

    void clic(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        espera();
    }
    void clicCelda(int grilla, int fila, int col) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        const QPoint p = g->visualRect(g->model()->index(fila - 1, col)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        espera();
    }

    bool barraEstadoGrabado() {
        QLabel* panel = ModGlobal::PanelBarraEstado(frm->sbStatusBar(), QStringLiteral("MENSAJE"));
        return panel && panel->text().startsWith(QStringLiteral("Grabado: "));
    }

    QString ultimoMensaje() {
        return dialogos->calls().empty() ? QString() : dialogos->calls().back().text;
    }
};

struct Valor {
    const char* texto;
    QString mensaje; // empty: taken
    const char* queda; // what the cell or box holds when taken
};

struct Camino {
    const char* nombre;
    std::function<void(QLineEdit*)> deja;
    // Leaves for a control outside the grid: a refused means box stays open there, without the
    // focus, for the clerk to come back to.
    bool fuera = false;
};

TEST_F(Compuerta, AGridCellRefusesOrTakesItsValueOnEveryRoad) {
    const QString saldo = QStringLiteral("No puede superar el Saldo del Comprobante!!!");
    const struct {
        int grilla, fila, col;
        std::vector<Valor> valores;
    } celdas[] = {
        {1, 1, 5,
         {{"60500", saldo, ""},
          {"12.345,678", kMasDecimales, ""},
          {"5-00", QStringLiteral("Se requiere un valor numerico!!!"), ""},
          {"1,2,3", QStringLiteral("Se requiere un valor numerico!!!"), ""},
          {"x", QStringLiteral("Debe informar el importe!!!"), ""},
          {"12.345,67", {}, "12345,67"}}},
        {2, 1, 7,
         {{"12.345,678", kMasDecimales, ""},
          {"5-00", kNoNumerico, ""},
          {"x", kNoNumerico, ""},
          {"1.234,56", {}, "1234,56"}}},
    };
    for (const auto& celda : celdas) {
        widgets::FlexGrid* g = celda.grilla == 1 ? frm->grid1() : frm->grid2();
        const int otraFila = celda.grilla == 1 ? 1 : 2;
        const Camino caminos[] = {
            {"Enter", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Return); }},
            {"Tab", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Tab); }, true},
            {"Abajo", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Down); }},
            {"clic en otra celda", [&](QLineEdit*) { clicCelda(celda.grilla, otraFila, 0); }},
            {"clic en otra caja", [&](QLineEdit*) { clic(frm->TxtTot(TotalPago::Descuentos)); }, true},
            {"Shift+Enter", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier); }},
            {"pestana", [&](QLineEdit*) { frm->setTab(celda.grilla == 1 ? 1 : 0); }, true},
        };
        for (const auto& camino : caminos)
            for (const Valor& v : celda.valores) {
                const QString caso = QStringLiteral("%1,%2 %3 %4")
                                         .arg(celda.grilla)
                                         .arg(celda.col)
                                         .arg(QLatin1String(camino.nombre), QLatin1String(v.texto));
                const QString antes = g->TextMatrix(celda.fila, celda.col);
                const QString debitos = total(TotalPago::Debitos), cobrado = total(TotalPago::Cobrado);
                QLineEdit* caja = pegaEnCelda(celda.grilla, celda.fila, celda.col, QString::fromLatin1(v.texto));
                dialogos->clear();
                camino.deja(caja);
                espera();
                if (v.mensaje.isEmpty()) {
                    EXPECT_EQ(ultimoMensaje(), QString()) << caso.toStdString();
                    EXPECT_TRUE(caja->isHidden()) << caso.toStdString();
                    EXPECT_EQ(g->TextMatrix(celda.fila, celda.col), QLatin1String(v.queda)) << caso.toStdString();
                    continue;
                }
                EXPECT_EQ(ultimoMensaje(), v.mensaje) << caso.toStdString();
                EXPECT_FALSE(caja->isHidden()) << caso.toStdString();
                if (celda.grilla == 2 && camino.fuera) {
                    EXPECT_NE(QApplication::focusWidget(), caja) << caso.toStdString();
                    EXPECT_TRUE(frm->editor2()->parked()) << caso.toStdString();
                } else {
                    EXPECT_EQ(QApplication::focusWidget(), caja) << caso.toStdString();
                    EXPECT_EQ(frm->Tab(), celda.grilla - 1) << caso.toStdString();
                }
                EXPECT_EQ(celdaActual(celda.grilla), QStringLiteral("%1,%2").arg(celda.fila).arg(celda.col))
                    << caso.toStdString();
                EXPECT_EQ(g->TextMatrix(celda.fila, celda.col), antes) << caso.toStdString();
                EXPECT_EQ(total(TotalPago::Debitos), debitos) << caso.toStdString();
                EXPECT_EQ(total(TotalPago::Cobrado), cobrado) << caso.toStdString();
                // The clerk gives up on it: the box closes without its text.
                caja->hide();
            }
    }
}

TEST_F(Compuerta, ADiscountOrWithholdingBoxRefusesOrTakesItsValueOnEveryRoad) {
    const std::vector<Valor> valores = {
        {"10,555", kMasDecimales, ""}, {"5-00", kNoNumerico, ""}, {"x", kNoNumerico, ""}, {"10,50", {}, "10,50"}};
    for (TotalPago t : {TotalPago::Descuentos, TotalPago::RetGan}) {
        QLineEdit* caja = frm->TxtTot(t);
        QLineEdit* otra = frm->TxtTot(t == TotalPago::Descuentos ? TotalPago::RetGan : TotalPago::Descuentos);
        std::vector<Camino> caminos = {
            {"Tab", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Tab); }},
            {"clic en otra caja", [&](QLineEdit*) { clic(otra); }},
            {"clic en la grilla", [&](QLineEdit*) { clicCelda(2, 2, 0); }},
            {"Shift+Enter", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier); }},
        };
        if (t == TotalPago::RetGan) caminos.push_back({"Enter", [](QLineEdit* c) { QTest::keyClick(c, Qt::Key_Return); }});
        for (const auto& camino : caminos)
            for (const Valor& v : valores) {
                const QString caso = QStringLiteral("%1 %2 %3").arg(int(t)).arg(QLatin1String(camino.nombre),
                                                                          QLatin1String(v.texto));
                frm->setTab(1);
                caja->setFocus();
                espera();
                const QString cobrado = total(TotalPago::Cobrado);
                pega(caja, QString::fromLatin1(v.texto));
                dialogos->clear();
                camino.deja(caja);
                espera();
                if (v.mensaje.isEmpty()) {
                    EXPECT_EQ(ultimoMensaje(), QString()) << caso.toStdString();
                    EXPECT_EQ(gFunciones().TextoAImporte(caja->text()), importe("10.50")) << caso.toStdString();
                } else {
                    EXPECT_EQ(ultimoMensaje(), v.mensaje) << caso.toStdString();
                    EXPECT_EQ(QApplication::focusWidget(), caja) << caso.toStdString();
                    EXPECT_EQ(total(TotalPago::Cobrado), cobrado) << caso.toStdString();
                }
                // Back to a plain amount for the next case.
                caja->setFocus();
                caja->setText(QStringLiteral("0"));
                otra->setFocus();
                espera();
            }
    }
}

// A key that cannot open an amount cell leaves the amount it held, whatever road follows.
TEST_F(Compuerta, ARefusedOpeningKeyKeepsTheCellsAmount) {
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("7")));
    for (const QChar tecla : {QChar(u'x'), QChar(0xFF11) /* a full-width 1 */}) {
        irA(2, 1, 7);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(tecla));
        QApplication::sendEvent(frm->grid2(), &press);
        espera();
        clicCelda(2, 2, 0);
        EXPECT_TRUE(frm->txtEdit2Box()->isHidden()) << int(tecla.unicode());
        EXPECT_EQ(gFunciones().TextoAImporte(frm->MSFlexGrid2().TextMatrix(1, 7)), importe("7")) << int(tecla.unicode());
    }
}

// F2 with a refused value still in its box or cell saves nothing; corrected, the order is saved
// with exactly what the boxes showed.
TEST_F(Compuerta, TheSaveRunsTheSameRulesAndStoresWhatWasTaken) {
    const auto antes = foto();
    struct {
        const char* nombre;
        std::function<void()> prepara;
        QString mensaje;
    } casos[] = {
        {"pagado sobre el saldo", [&] { pegaEnCelda(1, 1, 5, QStringLiteral("60500")); },
         QStringLiteral("No puede superar el Saldo del Comprobante!!!")},
        {"pagado con tres decimales", [&] { pegaEnCelda(1, 1, 5, QStringLiteral("12.345,678")); }, kMasDecimales},
        {"efectivo con tres decimales", [&] { pegaEnCelda(2, 1, 7, QStringLiteral("12.345,678")); }, kMasDecimales},
        // Already in the cell, as if a road had let it through: the save's own check refuses it.
        {"celda pagado sobre el saldo", [&] { frm->MSFlexGrid1().setTextMatrix(1, 5, QStringLiteral("60500")); },
         QStringLiteral("No puede superar el Saldo del Comprobante!!!")},
        {"celda pagado con tres decimales",
         [&] { frm->MSFlexGrid1().setTextMatrix(1, 5, QStringLiteral("12345,678")); }, kMasDecimales},
        {"descuento con tres decimales",
         [&] {
             frm->setTab(1);
             frm->TxtTot(TotalPago::Descuentos)->setText(QStringLiteral("10,555"));
         },
         kMasDecimales},
    };
    for (auto& c : casos) {
        c.prepara();
        dialogos->clear();
        grabar();
        espera();
        EXPECT_EQ(ultimoMensaje(), c.mensaje) << c.nombre;
        EXPECT_TRUE(foto() == antes) << c.nombre;
        frm->TxtEditBox()->hide();
        frm->txtEdit2Box()->hide();
        frm->TxtTot(TotalPago::Descuentos)->setText(QStringLiteral("0,00"));
        frm->MSFlexGrid1().setTextMatrix(1, 5, QStringLiteral("48400,00"));
    }

    // Corrected: 12.345,67 paid on the voucher, cash closing the order.
    pegaEnCelda(1, 1, 5, QStringLiteral("12.345,67"));
    QTest::keyClick(frm->TxtEditBox(), Qt::Key_Return);
    espera();
    ASSERT_EQ(frm->MSFlexGrid1().TextMatrix(1, 5), QStringLiteral("12345,67"));
    Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos));
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        resto -= gFunciones().TextoAImporte(total(t));
    ASSERT_TRUE(escribe(2, 1, 7, resto.toString(2, false)));
    aceptaCentrosDeCosto();
    dialogos->clear();
    grabar();
    espera();
    EXPECT_TRUE(barraEstadoGrabado()) << ultimoMensaje().toStdString();
    EXPECT_EQ(monto(QStringLiteral("SELECT Importe FROM MV_APLICACION WHERE Tco_Origen = 'FCC' AND "
                                   "IDCOMPROBANTE_ORIGEN = '000300000500A'")),
              importe("12345.67"));
}

// A supplier confirmed and nothing else, or only a credit ticked (it pays nothing by itself): F2
// is refused, no voucher, entry or number is used.
TEST_F(CaminoPago, AnOrderWithNothingPaidIsNotSavedNorNumbered) {
    FrmMvPagos& f = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    for (const bool credito : {false, true}) {
        SCOPED_TRACE(credito);
        if (credito) {
            f.setTab(1);
            widgets::ListView* l = f.lvwCreditos();
            for (int i = 1; i <= l->ListItemsCount(); ++i)
                if (l->ListItems(i)->Text().trimmed() == QLatin1String("NCC") &&
                    l->ListItems(i)->SubItems(2) == QLatin1String("00000321"))
                    l->ListItems(i)->setCheckState(0, Qt::Checked);
            ASSERT_EQ(f.MSFlexGrid2().TextMatrix(1, 0), QStringLiteral("NCC"));
        }
        const auto antes = foto();
        dialogos->clear();
        dialogos->answer(platform::mb::Ok); // the supplier's alerts, shown again by the save's check
        grabar();
        ASSERT_FALSE(dialogos->calls().empty());
        EXPECT_EQ(dialogos->calls().back().text,
                  QStringLiteral("La orden no tiene comprobantes pagados, medios de pago ni retenciones: no se "
                                 "graba."));
        EXPECT_TRUE(foto() == antes);
    }
}

// Two cash lines whose sum passes what an amount holds: the second is refused with what the
// limit is, and the totals never show a wrapped figure.
TEST_F(Compuerta, ALineWhoseSumWouldOverflowIsRefusedAndNoTotalWraps) {
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("900000000000000")));
    const QString cobrado = total(TotalPago::Cobrado);
    ASSERT_FALSE(cobrado.startsWith(u'-')) << cobrado.toStdString();
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    dialogos->clear();
    const QString antes = frm->MSFlexGrid2().TextMatrix(2, 7);
    EXPECT_FALSE(escribe(2, 2, 7, QStringLiteral("900000000000000")));
    EXPECT_EQ(ultimoMensaje(), QStringLiteral("La suma de los medios de pago, retenciones y descuentos supera el "
                                              "mayor importe posible (922.337.203.685.477,58)."));
    espera();
    EXPECT_EQ(total(TotalPago::Cobrado), cobrado);
    EXPECT_EQ(frm->MSFlexGrid2().TextMatrix(2, 7), antes);
}

} // namespace
} // namespace caminotest

namespace caminotest {
namespace {

// The date the supplier's Enter leaves selected is typed over, digit after digit at a clerk's
// pace: the field takes the date typed, whatever the calendar search opened by the first digit.
TEST_F(CaminoPago, ADateTypedOverTheSelectedOneIsTheDateTyped) {
    abreVentana();
    const QDate hoy = platform::Date();
    const QDate dia = hoy.day() == 1 ? hoy.addDays(-1) : QDate(hoy.year(), hoy.month(), 1);
    for (int vez = 0; vez < 2; ++vez) {
        eligeProveedor(QStringLiteral("2.1.01.101"));
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
        QLineEdit* fecha = nullptr;
        for (int i = 0; i < 40 && !fecha; ++i)
            if (frm->campo(i)->property("DataField").toString().compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
                fecha = frm->campo(i);
        ASSERT_NE(fecha, nullptr);
        fecha->setFocus();
        fecha->selectAll();
        QApplication::processEvents();
        for (const QChar c : dia.toString(QStringLiteral("ddMMyyyy"))) {
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco ? foco : fecha, c.toLatin1());
            QApplication::processEvents();
        }
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : fecha, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(fecha->text().toStdString(), dia.toString(QStringLiteral("dd/MM/yyyy")).toStdString()) << vez;
        frm->BusquedaCodigo1()->hide();
    }
}

} // namespace
} // namespace caminotest

namespace caminotest {
namespace {

// The means grid's only line holds a credit: the clerk's Enter on it goes on to a new line, where
// the cash that closes the order is typed. In the payment mode (a credit ticked before any means)
// and in the liquidation of an order whose credit the grid shows first.
TEST_F(CaminoPago, AfterACreditLineEnterGivesANewMeansLine) {
    for (const char* modo : {"", "OPGLiquidacion"}) {
        if (*modo) {
            // The new session asks the agency for the supplier's rate again.
            rentas.answers.push_back({200, respuestaRentas("2.50")});
            ASSERT_TRUE(reinicia(QString::fromLatin1(modo)));
        }
        FrmMvPagos& f = abreVentana();
        eligeProveedor(QStringLiteral("2.1.01.101"));
        dialogos->clear();
        if (*modo) {
            eligeOrden(QStringLiteral("000200000001X"));
        } else {
            ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
            f.setTab(1);
            widgets::ListView* l = f.lvwCreditos();
            for (int i = 1; i <= l->ListItemsCount(); ++i)
                if (l->ListItems(i)->Text().trimmed() == QLatin1String("ND"))
                    l->ListItems(i)->setCheckState(0, Qt::Checked);
        }
        f.setTab(1);
        widgets::FlexGrid* g = f.grid2();
        ASSERT_TRUE(edicion::EsLineaCredito(g->TextMatrix(1, 0))) << modo;
        ASSERT_EQ(g->Rows(), 2) << modo;
        g->setFocus();
        g->setRow(1);
        g->setCol(0);
        QTest::keyClick(g, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(celdaActual(2), QStringLiteral("2,0")) << modo;
        EXPECT_TRUE(teclea(2, QStringLiteral("CAJA"))) << modo;
        EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("CAJA")) << modo;
        frm->BusquedaCodigo2()->hide();
    }
}

} // namespace
} // namespace caminotest

namespace caminotest {
namespace {

QLineEdit* campoDe(FrmMvPagos& f, const char* dataField) {
    for (int i = 0; i < 60; ++i) {
        QLineEdit* c = f.campo(i);
        if (c->property("DataField").toString().compare(QLatin1String(dataField), Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

// A withholding code cleared and confirmed with Enter stays empty: the code search opened by its
// keys never brings back what an earlier search (the supplier's) held.
TEST_F(CaminoPago, AClearedWithholdingCodeStaysEmpty) {
    abreVentana();
    frm->campo(0)->setFocus();
    frm->campo(0)->selectAll();
    for (const char c : QByteArray("2.1.01.101")) {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : frm->campo(0), c);
    }
    eligeProveedor(QStringLiteral("2.1.01.101"));
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    QLineEdit* suss = campoDe(*frm, "RETSUSS_IdRetencion");
    ASSERT_NE(suss, nullptr);
    suss->setFocus();
    suss->selectAll();
    QTest::keyClick(suss, Qt::Key_Delete);
    QApplication::processEvents();
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : suss, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(suss->text().trimmed().toStdString(), "");
}

// Before a supplier is confirmed the means grid takes no line; a new order's withholding boxes
// start on their normal colours whatever the last order showed.
TEST_F(CaminoPago, NoLineBeforeTheSupplierAndANewOrderStartsOnNormalColours) {
    abreVentana();
    frm->setTab(1);
    widgets::FlexGrid* g = frm->grid2();
    g->setFocus();
    g->setRow(1);
    g->setCol(0);
    QTest::keyClick(g, 'C');
    QTest::keyClick(g, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(frm->txtEdit2Box()->isHidden());
    EXPECT_TRUE(g->TextMatrix(1, 0).isEmpty());

    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(escribe(2, 1, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
    ASSERT_EQ(frm->FondoTotal(TotalPago::RetIVA), QColor(Qt::black));
    dialogos->answer(platform::mb::Yes); // leave the order
    pulsa(QStringLiteral("CANCELAR"));
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS})
        EXPECT_EQ(frm->FondoTotal(t), QColor(Qt::white)) << int(t);
}

} // namespace
} // namespace caminotest

namespace caminotest {
namespace {

// The cell a grid shows as current ("row,column"), as the clerk sees it.
QString celdaEnVista(widgets::FlexGrid* g) {
    const QModelIndex i = g->currentIndex();
    return QStringLiteral("%1,%2").arg(i.row() + g->FixedRows()).arg(i.column() + g->FixedCols());
}

// Every dialog reaches the test's own, and what each grid shows as current when it opens is kept.
class MiraAlMostrar : public platform::DialogService {
public:
    MiraAlMostrar(FrmMvPagos& f) : m_f(f) {}
    int msgBox(const QString& text, int style, const QString& title) override {
        mira();
        return previo->msgBox(text, style, title);
    }
    std::optional<QString> inputBox(const QString& p, const QString& t, const QString& d) override {
        mira();
        return previo->inputBox(p, t, d);
    }
    void timedNotice(const QString& text, const QString& title, int ms) override {
        mira();
        previo->timedNotice(text, title, ms);
    }
    QString fileDialog(const platform::FileDialogRequest& r) override { return previo->fileDialog(r); }
    std::shared_ptr<platform::DialogService> previo;
    QStringList vistas; // "grid1 | grid2 | editor of the means"

private:
    void mira() {
        vistas << celdaEnVista(m_f.grid1()) + QStringLiteral(" | ") + celdaEnVista(m_f.grid2()) +
                      QStringLiteral(" | ") + m_f.txtEdit2Box()->text();
    }
    FrmMvPagos& m_f;
};

// The save's check reads every line through the current cell and the editor boxes: the grids on
// screen move once, to where the check ended, and each box gets its last text once. A refused
// cell is shown current, with the refused text in its box, while its message shows and after.
TEST_F(CaminoPago, TheSavesCheckMovesTheCellsOnScreenOnceAndShowsTheRefusedOne) {
    auto ultimoMensaje = [&] { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; };
    abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001302")));
    for (int fila = 1; fila <= 3; ++fila) {
        ASSERT_TRUE(escribe(2, fila, 0, QStringLiteral("CAJA")));
        ASSERT_TRUE(escribe(2, fila, 7, QStringLiteral("1000")));
    }
    // The code search that the means code opened took the activation with it.
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm));
    widgets::FlexGrid* g1 = frm->grid1();
    widgets::FlexGrid* g2 = frm->grid2();
    g1->setRow(1);
    g1->setCol(0);
    g2->setRow(1);
    g2->setCol(0);
    QApplication::processEvents();
    int movidas1 = 0, movidas2 = 0, textos1 = 0, textos2 = 0;
    QObject::connect(g1->selectionModel(), &QItemSelectionModel::currentChanged, frm, [&] { ++movidas1; });
    QObject::connect(g2->selectionModel(), &QItemSelectionModel::currentChanged, frm, [&] { ++movidas2; });
    QObject::connect(frm->TxtEditBox(), &QLineEdit::textChanged, frm, [&] { ++textos1; });
    QObject::connect(frm->txtEdit2Box(), &QLineEdit::textChanged, frm, [&] { ++textos2; });
    dialogos->clear();
    frm->estado().mGrabando = true;
    EXPECT_TRUE(frm->serviciosPago().DatosValidos(*frm)) << ultimoMensaje().toStdString();
    frm->estado().mGrabando = false;
    EXPECT_LE(movidas1, 1);
    EXPECT_LE(movidas2, 1);
    EXPECT_LE(textos1, 1);
    EXPECT_LE(textos2, 1);
    // Where the check left each grid is what each shows; the boxes hold the last cells read.
    EXPECT_EQ(celdaEnVista(g1), celdaActual(1));
    EXPECT_EQ(celdaEnVista(g2), celdaActual(2));
    EXPECT_EQ(celdaActual(1), QStringLiteral("2,5"));
    EXPECT_EQ(frm->TxtEditBox()->text(), g1->TextMatrix(2, 5));
    EXPECT_EQ(celdaActual(2), QStringLiteral("%1,%2").arg(g2->Rows() - 1).arg(g2->TextMatrix(g2->Rows() - 1, 0).isEmpty() ? 0 : 6));

    // The second cash line's amount is no number: F2 stops on it.
    g2->setTextMatrix(2, 7, QStringLiteral("abc"));
    auto mirada = std::make_shared<MiraAlMostrar>(*frm);
    mirada->previo = platform::DialogService::install(mirada);
    dialogos->clear();
    grabar();
    platform::DialogService::install(mirada->previo);
    EXPECT_EQ(ultimoMensaje(), QStringLiteral("Campo Importe: Se requiere un valor numerico"));
    // The supplier's alerts show first, then the refusal over its cell.
    ASSERT_FALSE(mirada->vistas.isEmpty());
    EXPECT_EQ(mirada->vistas.back(), QStringLiteral("2,5 | 2,7 | abc"));
    EXPECT_EQ(celdaActual(2), QStringLiteral("2,7"));
    EXPECT_EQ(celdaEnVista(g2), QStringLiteral("2,7"));
    EXPECT_TRUE(g2->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
    EXPECT_EQ(frm->txtEdit2Box()->text(), QStringLiteral("abc"));
}

} // namespace
} // namespace caminotest
