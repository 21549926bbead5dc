// The window of a company that withholds: what the clerk sees in the totals boxes (colours,
// captions) and what the boxes take (keys, leaving them), on the demo's first supplier with the
// program's own withholding computation.
#include "frm_mvpagos_fixture.h"

#include "payment/withholdings/instalacion.h"

#include "controls/codesearch/busquedacodigo.h"
#include "ext/ext_funciones.h"
#include "widgets/flexgrid.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <vector>

namespace {

using platform::Currency;
namespace mb = platform::mb;

// Drives the payment window through real key events and reads results back from what the widgets
// show: text, palette, focus and recorded dialogs. The fixture swaps in the real withholding
// computation for the length of a test. A test normally opens the window, loads one invoice
// through the supplier field and the pending list, and then works on the totals boxes or the
// grids. Later tests compare rendered text widths with the room available, and a total with the
// sum of its lines. Demo data has to be altered before the step that reads it, and focus checks
// need the window active.
const QColor kVerde(0, 255, 0);
const QColor kRojo(255, 0, 0);

// The calculator is installed through free functions and so outlives a fixture object; SetUp and
// TearDown must stay paired or the next test would run with this one's computation.
class VentanaAgente : public pagostest::VentanaPagos {
protected:
    void SetUp() override {
        VentanaPagos::SetUp();
        // Installing null is done for its return value: it hands back the calculator in place
        // after the base SetUp, which TearDown needs in order to restore it.
        previo = instalaCalculoRetenciones(nullptr);
        retenciones::InstalaCalculoRetenciones();
        // Set before a test opens the window, so the window finds a withholding company from its
        // first question on.
        servicios.agente = servicios.agenteGanancias = true;
    }
    void TearDown() override {
        // A test can end before it has opened the window, hence the null check. Hiding comes
        // before the base TearDown, while the test's calculator is still installed.
        if (frm) frm->hide();
        VentanaPagos::TearDown();
        instalaCalculoRetenciones(previo);
    }

    // The window shown and active, as the clerk has it.
    FrmMvPagos& abreActiva() {
        FrmMvPagos& f = abre();
        f.resize(1300, 850);
        f.show();
        f.activateWindow();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a reference. Without an active window
        // QApplication::focusWidget() would not report the box the tests look for.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }

    // The demo supplier typed and accepted, invoice 1301 ticked (242.000,00 at 21 %).
    void cargaFactura(FrmMvPagos& f) {
        QLineEdit* campo = f.campo(0);
        campo->setFocus();
        campo->setText(QStringLiteral("2.1.01.101"));
        QTest::keyClick(campo, Qt::Key_Return);
        // The supplier's name appearing shows that Enter accepted the code; the pending list
        // searched below belongs to that supplier.
        ASSERT_EQ(f.TextoCampo(QStringLiteral("CABNOMBRE")).trimmed(),
                  QStringLiteral("Ferreteria Industrial del Norte S.A."));
        widgets::ListView* l = f.lvwPendientes();
        widgets::ListItem* factura = nullptr;
        // List items count from 1, unlike the column index given to setCheckState, which counts
        // from 0.
        for (int i = 1; i <= l->ListItemsCount(); ++i)
            if (l->ListItems(i)->SubItems(2) == QLatin1String("00001301")) factura = l->ListItems(i);
        ASSERT_TRUE(factura);
        factura->setCheckState(0, Qt::Checked);
        // The withholdings are looked at on the means tab, and entering it brings the totals up to
        // date for the invoice just ticked.
        f.setTab(1);
        QApplication::processEvents();
        // Dialogs raised while loading are dropped, so a test's calls()[0] and its call counts
        // refer only to what the test itself does.
        dialogos->clear();
    }

    // Parses the text shown in the box instead of asking the form for a value, so a total that is
    // computed but not displayed fails the test.
    Currency monto(FrmMvPagos& f, TotalPago t) { return gFunciones().TextoAImporte(f.TxtTot(t)->text()); }

    // Typed into a box whose text is selected first, then left with Tab.
    void tipea(QLineEdit* box, const QString& texto, Qt::Key salida = Qt::Key_Tab) {
        // Events are processed between taking the focus and selecting, so a focus handler that
        // moves the cursor or the selection runs first and the typed text still replaces the old
        // amount. The exit key comes last because leaving the box is what recomputes the totals.
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, texto);
        QTest::keyClick(box, salida);
        QApplication::processEvents();
    }

    std::shared_ptr<CalculoRetenciones> previo;
};

TEST_F(VentanaAgente, WithholdingsShowGreenOnBlackAndTheDifferenceItsState) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    // The header's address keeps postcode and city apart.
    EXPECT_TRUE(f.Etiqueta(QStringLiteral("LblDatos2")).contains(QRegularExpression(QStringLiteral("^\\d+ \\S"))))
        << f.Etiqueta(QStringLiteral("LblDatos2")).toStdString();

    // Amounts above zero are required first: the green on black colouring is only being checked
    // for boxes that hold a withholding.
    for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA}) {
        ASSERT_GT(monto(f, t), Currency()) << int(t);
        EXPECT_EQ(f.TxtTot(t)->palette().color(QPalette::Base), QColor(Qt::black)) << int(t);
        EXPECT_EQ(f.TxtTot(t)->palette().color(QPalette::Text), kVerde) << int(t);
    }
    // SUSS is never coloured.
    EXPECT_NE(f.TxtTot(TotalPago::RetSUSS)->palette().color(QPalette::Base), QColor(Qt::black));

    // Nothing paid yet: the difference is red with white text.
    QLineEdit* anticipo = f.TxtTot(TotalPago::Anticipo);
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Diferencia"));
    EXPECT_EQ(anticipo->palette().color(QPalette::Base), kRojo);
    EXPECT_EQ(anticipo->palette().color(QPalette::Text), QColor(Qt::white));
    if (qEnvironmentVariableIsSet("PAGOS_CAPTURAS"))
        f.grab().save(QDir(qEnvironmentVariable("PAGOS_CAPTURAS")).filePath(QStringLiteral("ventana_retenciones.png")));

    // A discount above the difference: the payment generates an advance, green on black.
    const Currency falta = monto(f, TotalPago::Anticipo);
    // Paying the missing amount plus 100 overshoots by 100. With 5.000 missing, a discount of
    // 5.100 leaves a difference of -100, which the box shows as 100 under the other caption,
    // without a sign.
    tipea(f.TxtTot(TotalPago::Descuentos), (falta + Currency::fromInt(100)).toString(2, false));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Genera Anticipo"));
    EXPECT_EQ(monto(f, TotalPago::Anticipo), Currency::fromInt(100));
    EXPECT_EQ(anticipo->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(anticipo->palette().color(QPalette::Text), kVerde);
}

TEST_F(VentanaAgente, LeavingADiscountOrTypedWithholdingRecomputesTheTotals) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    // Taken before any typing; the later expectations are written as changes from these two
    // figures, so they do not depend on the amounts the computation yields.
    const Currency pagado = monto(f, TotalPago::Cobrado), falta = monto(f, TotalPago::Anticipo);

    tipea(f.TxtTot(TotalPago::Descuentos), QStringLiteral("1000"));
    // A discount counts as payment: the paid total rises by 1000 and the difference falls by the
    // same 1000.
    EXPECT_EQ(monto(f, TotalPago::Cobrado), pagado + Currency::fromInt(1000));
    EXPECT_EQ(monto(f, TotalPago::Anticipo), falta - Currency::fromInt(1000));

    // With the manual switch, a typed "Otras Retenciones" stands and counts once the box is left
    // (Enter moves on to SUSS).
    f.ChkManual()->setChecked(true);
    // Read after the manual switch is set and before typing, since the typed 150 replaces this
    // amount in the sum.
    const Currency iva = monto(f, TotalPago::RetIVA);
    tipea(f.TxtTot(TotalPago::RetIVA), QStringLiteral("150"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.TxtTot(TotalPago::RetSUSS));
    EXPECT_EQ(monto(f, TotalPago::RetIVA), Currency::fromInt(150));
    // Withholdings count as payment too, so the computed one is given back and the typed one taken
    // off. If it had been 500, the difference would be falta - 1000 + 500 - 150, that is falta -
    // 650.
    EXPECT_EQ(monto(f, TotalPago::Anticipo), falta - Currency::fromInt(1000) + iva - Currency::fromInt(150));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(VentanaAgente, TheBoxesTheComputationWritesRefuseTyping) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    for (TotalPago t : {TotalPago::Debitos, TotalPago::Creditos, TotalPago::Cobrado, TotalPago::Anticipo}) {
        QLineEdit* box = f.TxtTot(t);
        const QString antes = box->text();
        box->setFocus();
        // With the whole text selected, an accepted 5 would replace the amount and an accepted
        // Backspace would empty the box, so either key getting through changes the text.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("5"));
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), antes) << int(t);
    }
}

TEST_F(VentanaAgente, EnterMovesBetweenTheWithholdingBoxes) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    // Built after loading because it holds pointers to the window's own widgets. Two of the boxes
    // lead to another box, the other two down to the means grid.
    const struct {
        TotalPago desde;
        QWidget* hacia;
    } casos[] = {{TotalPago::RetGan, f.TxtTot(TotalPago::RetIB)},
                 {TotalPago::RetIB, f.grid2()},
                 {TotalPago::RetIVA, f.TxtTot(TotalPago::RetSUSS)},
                 {TotalPago::RetSUSS, f.grid2()}};
    for (const auto& c : casos) {
        QLineEdit* box = f.TxtTot(c.desde);
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.hacia) << int(c.desde);
    }
}

TEST_F(VentanaAgente, AWithholdingWithoutItsCodeIsRefusedWithTheNotice) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    // Only the code is emptied; the computed amount stays in the box, which the next assertion
    // confirms, so the refusal starts from a filled box.
    f.setTextoCampo(QStringLiteral("RETIBR_IdRetencion"), QString());
    QLineEdit* ib = f.TxtTot(TotalPago::RetIB);
    ASSERT_FALSE(ib->text().isEmpty());
    ib->setFocus();
    QApplication::processEvents();
    // The cursor goes to the end without selecting, so an accepted 1 would be appended. The box is
    // expected empty instead: the refusal clears the amount as well as dropping the key.
    ib->end(false);
    QTest::keyClick(ib, Qt::Key_1);
    EXPECT_EQ(ib->text(), QString());
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls()[0].kind, testsupport::RecordedDialog::Kind::TimedNotice);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ATENCION"));
    // Typing goes on being refused, each key with the notice.
    QTest::keyClicks(ib, QStringLiteral("25"));
    EXPECT_EQ(ib->text(), QString());
    // One notice for the first key and one for each of the two keys in "25", three in all.
    ASSERT_EQ(dialogos->calls().size(), 3u);
    for (const auto& c : dialogos->calls())
        EXPECT_EQ(c.text, QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION"));
}

TEST_F(VentanaAgente, ACreditNoLongerPendingIsUntickedWithAWord) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    widgets::ListView* l = f.lvwCreditos();
    widgets::ListItem* adelanto = nullptr;
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        if (l->ListItems(i)->Text().trimmed() == QLatin1String("PG") &&
            l->ListItems(i)->SubItems(2) == QLatin1String("00000011"))
            adelanto = l->ListItems(i);
    ASSERT_TRUE(adelanto);
    // Another station applies the whole advance meanwhile.
    gDB().gCnn.Execute(QStringLiteral(
        "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, "
        "numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, IdComprobante_PRINT, Fecha) "
        "VALUES ('2.1.01.101', 'PG', '0001', '00000011', 'X', 'FCC', '0001', '00001234', 'A', "
        "'000100001234A', 15000, 'PG', '000100000011X', GETDATE())"));
    // Counted after the advance is used up in the database but before the tick. The list still
    // shows it from the earlier load, so only a fresh look at the moment of ticking can refuse it.
    const int lineas = f.grid2()->Rows();
    adelanto->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    EXPECT_FALSE(adelanto->Checked());
    EXPECT_EQ(f.grid2()->Rows(), lineas);
    // The row count alone would not reveal a credit written into the first, still blank line, so
    // that line is checked as well.
    EXPECT_TRUE(f.MSFlexGrid2().LineaVacia(1));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("El comprobante ya no figura entre los créditos pendientes."));
}

TEST_F(VentanaAgente, EveryColumnOfTheCreditsListShowsItsText) {
    FrmMvPagos& f = abreActiva();
    cargaFactura(f);
    widgets::ListView* l = f.lvwCreditos();
    ASSERT_GE(l->ListItemsCount(), 4);
    // The width is kept before resizeColumnToContents, which overwrites it; the column's new width
    // is then the least its content needs.
    for (int c = 0; c < l->columnCount(); ++c) {
        const int ancho = l->columnWidth(c);
        // What the content asks for, check box included.
        l->resizeColumnToContents(c);
        EXPECT_GE(ancho, l->columnWidth(c)) << l->headerItem()->text(c).toStdString();
    }
}
// Texts that are figures: the amount boxes, labels and cells to measure.
bool esCifra(const QString& t) {
    // A figure needs a digit before the comma and digits after it, anywhere in the text:
    // "1.234,50" matches, while a document number such as "00001301" does not.
    static const QRegularExpression cifra(QStringLiteral("\\d[\\d.]*,\\d+"));
    return cifra.match(t).hasMatch();
}

// Room across a line box for its text: contents less frame and the box's own 2 px each side.
int lugarCaja(const QLineEdit* c) {
    // The frame is taken off on both sides. With 100 px of contents and a 2 px frame, 100 - 4 - 4
    // leaves 92 px for the text.
    const int marco = c->hasFrame() ? c->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, c) : 0;
    return c->contentsRect().width() - 2 * marco - 4;
}

// The largest figures at 1366x768: a document of 999.999.999.999,99, a means line of the same, every
// withholding and the Ganancias breakdown computed on them, the pending list. Every amount's text
// fits its box, label or cell in the font it is drawn with.
TEST_F(VentanaAgente, TheLargestAmountsReadWholeAt1366x768) {
    // The net amount goes with the total at 21 %: 826446280991.73 x 1.21 rounds to
    // 999999999999.99. Both tables are changed before the window loads the supplier, or the list
    // and the computation would work on the old figures.
    gDB().gCnn.Execute(QStringLiteral("UPDATE V_MV_CPTE SET Importe = 999999999999.99, IMPORTE_S_IVA = "
                                      "826446280991.73 WHERE IdComprobante = '000100001301A'"));
    gDB().gCnn.Execute(QStringLiteral("UPDATE MV_ASIENTOS SET Importe = 999999999999.99, LIVA_TOTAL = "
                                      "999999999999.99, liva_impnetograv = 826446280991.73 WHERE TC = 'FCC' AND "
                                      "NUMERO = '00001301'"));
    FrmMvPagos& f = abreActiva();
    // The window's room on a 1366x768 screen, frame and panel aside.
    f.resize(1366 - 10, 768 - 60);
    // Called directly so that the layout is already that of the smaller size when the widths are
    // measured.
    f.Form_Resize();
    cargaFactura(f);
    widgets::FlexGrid* g2 = f.grid2();
    QLineEdit* box2 = f.txtEdit2Box();
    g2->setFocus();
    g2->setRow(1);
    g2->setCol(0);
    // Space on the code cell opens the grid's editor; Enter on the code then moves to the amount
    // in column 7.
    QTest::keyClick(g2, Qt::Key_Space);
    ASSERT_FALSE(box2->isHidden());
    box2->setText(QStringLiteral("CAJA"));
    QTest::keyClick(box2, Qt::Key_Return);
    ASSERT_EQ(g2->Col(), 7);
    // The first digit is sent to the grid, which opens the editor with it. The eleven nines typed
    // into the editor complete the twelve before the comma.
    QTest::keyClick(g2, '9');
    QTest::keyClicks(box2, QStringLiteral("99999999999,99"));
    QTest::keyClick(box2, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(gFunciones().TextoAImporte(g2->TextMatrix(1, 7)), *Currency::parseInvariant(QStringLiteral("999999999999.99")));
    ASSERT_GT(monto(f, TotalPago::RetGan), Currency());
    if (qEnvironmentVariableIsSet("PAGOS_CAPTURAS"))
        f.grab().save(QDir(qEnvironmentVariable("PAGOS_CAPTURAS")).filePath(QStringLiteral("cifras_1366.png")));

    int medidas = 0;
    // Texts that are not figures are passed over without being counted; medidas records the
    // measurements made, so the test cannot pass by having found nothing to measure.
    const auto cabe = [&](const QString& que, const QString& texto, const QFont& fuente, int lugar) {
        if (!esCifra(texto)) return;
        ++medidas;
        // Blanks that pad a figure may fall outside; its digits may not.
        EXPECT_LE(QFontMetrics(fuente).horizontalAdvance(texto.trimmed()), lugar) << que.toStdString() << ": " << texto.toStdString();
    };
    for (int t = 0; t < 9; ++t) {
        QLineEdit* c = f.TxtTot(TotalPago(t));
        cabe(c->objectName(), c->text(), c->font(), lugarCaja(c));
    }
    int detalle = 0;
    for (int i = 0; i < 8; ++i) {
        QLabel* l = f.lblTotRet(i);
        // Breakdown lines that are not in use stay hidden and would have no meaningful width. The
        // visible figures are counted apart, so an empty breakdown fails below.
        if (!l->isVisible()) continue;
        detalle += esCifra(l->text());
        cabe(f.lblDetalleRetencion(i)->text(), l->text(), l->font(), l->contentsRect().width());
    }
    EXPECT_GE(detalle, 3) << "the Ganancias breakdown shows its figures";
    for (const char* n : {"LblPendientes", "lblCreditosPendientes", "LblSaldo"}) {
        auto* l = f.findChild<QLabel*>(QString::fromLatin1(n));
        ASSERT_NE(l, nullptr);
        // Only the part after the colon decides whether there is a figure, but the whole text is
        // measured, since caption and amount share the label. Without a colon indexOf gives -1 and
        // the whole text is judged.
        const QString t = l->text().mid(l->text().indexOf(u':') + 1).trimmed();
        if (esCifra(t)) {
            ++medidas;
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width()) << n;
        }
    }
    // Cells: the delegate keeps 3 px at each side of a text.
    for (widgets::FlexGrid* g : {f.grid1(), f.grid2()})
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                if (g->ColWidth(c) > 0)
                    cabe(g->objectName() + QStringLiteral(" (%1,%2)").arg(r).arg(c), g->TextMatrix(r, c), g->font(),
                         g->cellRect(r, c).width() - 6);
    widgets::ListView* l = f.lvwPendientes();
    // A figure that had been cut short would fit its column easily, so one row must show the full
    // balance before the widths mean anything.
    bool grande = false;
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        grande = grande || l->ListItems(i)->SubItems(5).trimmed() == QStringLiteral("999999999999,99");
    EXPECT_TRUE(grande) << "the pending list keeps every digit of the balance";
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        for (int c = 1; c < l->columnCount(); ++c)
            if (!l->isColumnHidden(c))
                cabe(QStringLiteral("pendientes col %1").arg(c), l->ListItems(i)->SubItems(c), l->font(),
                     l->columnWidth(c) - 6);
    EXPECT_GE(medidas, 15);
}

// The debits box follows every tick, untick and amount typed over as reading every line would.
TEST_F(VentanaAgente, TheDebitsFollowEveryChangeOfTheDocumentsLines) {
    FrmMvPagos& f = abreActiva();
    QLineEdit* campo = f.campo(0);
    campo->setFocus();
    campo->setText(QStringLiteral("2.1.01.101"));
    QTest::keyClick(campo, Qt::Key_Return);
    GrillaPago& g = f.MSFlexGrid1();
    // The reference value: column 5 added up afresh from row 1, below the titles, each time it is
    // called.
    auto releido = [&] {
        Currency s;
        for (int r = 1; r < g.Rows(); ++r)
            s += gFunciones().TextoAImporte(g.TextMatrix(r, 5));
        return s;
    };
    widgets::ListView* l = f.lvwPendientes();
    std::vector<widgets::ListItem*> facturas;
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        if (l->ListItems(i)->Text().trimmed() == QLatin1String("FCC")) facturas.push_back(l->ListItems(i));
    ASSERT_GE(facturas.size(), 3u);
    for (widgets::ListItem* it : facturas) {
        it->setCheckState(0, Qt::Checked);
        QApplication::processEvents();
        // Compared after each tick rather than once at the end, so an error that a later change
        // would cancel out is still caught.
        EXPECT_EQ(monto(f, TotalPago::Debitos), releido()) << it->SubItems(2).toStdString();
    }
    const int lineas = g.Rows();
    // The second invoice is unticked, not the last, so a line between others has to go and the
    // ones after it move up.
    facturas[1]->setCheckState(0, Qt::Unchecked);
    QApplication::processEvents();
    ASSERT_EQ(g.Rows(), lineas - 1);
    EXPECT_EQ(monto(f, TotalPago::Debitos), releido());

    // An amount typed over in the second line, as the clerk does.
    widgets::FlexGrid* g1 = f.grid1();
    g1->setFocus();
    g1->setRow(2);
    g1->setCol(5);
    // The 1 goes to the grid and opens its editor, the 0 goes to the editor, and Enter writes 10
    // into the cell. At least three invoices were ticked and one removed, so row 2 still holds a
    // document.
    QTest::keyClick(g1, '1');
    QTest::keyClick(f.TxtEditBox(), '0');
    QTest::keyClick(f.TxtEditBox(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(gFunciones().TextoAImporte(g.TextMatrix(2, 5)), Currency::fromInt(10));
    EXPECT_EQ(monto(f, TotalPago::Debitos), releido());
    EXPECT_GT(monto(f, TotalPago::RetGan), Currency());
}

} // namespace
