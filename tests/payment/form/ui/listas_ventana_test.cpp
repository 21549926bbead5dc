// The pending-vouchers and credits lists of the window on the demo company: what the user sees
// and what the user's ticks, clicks and heading clicks do.
#include "frm_mvpagos_fixture.h"

#include "payment/form/listas_pago.h"
#include "payment/modelo/controles_pago.h"
#include "platform/text.h"

#include "widgets/flexgrid.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

namespace {

using pagostest::VentanaPagos;
using ListasVentana = VentanaPagos;

// Opens the window and accepts the demo supplier in the header, as the clerk does.
FrmMvPagos& conProveedor(FrmMvPagos& f) {
    // Shown first because a hidden box cannot take the keyboard focus. The text set by code only
    // counts as an entry once Return confirms it, and that is what fills both lists.
    f.show();
    QLineEdit* cuenta = f.campo(0);
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("2.1.01.101"));
    QTest::keyClick(cuenta, Qt::Key_Return);
    return f;
}

// Gives the first row with this type and number, or null when there is none, so callers assert the
// result before using it. Rows count from 1, and the type is trimmed because the list may pad it
// with spaces.
widgets::ListItem* buscar(widgets::ListView* l, const QString& tc, const QString& nro) {
    for (int i = 1; i <= l->ListItemsCount(); ++i) {
        widgets::ListItem* it = l->ListItems(i);
        if (it->Text().trimmed() == tc && it->SubItems(2) == nro) return it;
    }
    return nullptr;
}

// A tick as the user's click gives it.
void tildaComoUsuario(widgets::ListItem* it, bool on) {
    // The tick box belongs to column 0. The form reacts to the change itself and may take the tick
    // back, as it does for a blocked voucher.
    it->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Follows the vouchers into the first grid and the credits into the second, including one of each
// that the form refuses.
TEST_F(ListasVentana, TheDemoSupplierShowsColouredVouchersAndCreditsThatFillBothGrids) {
    FrmMvPagos& f = conProveedor(abre());
    // The demo supplier's active alerts are shown when it is accepted.
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls().front().text.startsWith(QStringLiteral("El cliente tiene alertas")));
    // Drops the alerts so that the count of exactly one message further down refers to the blocked
    // voucher alone.
    dialogos->clear();
    widgets::ListView* pend = f.lvwPendientes();
    widgets::ListView* cred = f.lvwCreditos();
    ASSERT_GE(pend->ListItemsCount(), 5);
    widgets::ListItem* bloqueado = buscar(pend, QStringLiteral("FCC"), QStringLiteral("00001250"));
    widgets::ListItem* dolares = buscar(pend, QStringLiteral("FCC"), QStringLiteral("00000077"));
    widgets::ListItem* proforma = buscar(pend, QStringLiteral("FPC"), QStringLiteral("00000015"));
    widgets::ListItem* comun = buscar(pend, QStringLiteral("FCC"), QStringLiteral("00001234"));
    widgets::ListItem* parcial = buscar(pend, QStringLiteral("FCC"), QStringLiteral("00001240"));
    // Stops here if a demo voucher is missing, since the checks below dereference all five.
    ASSERT_TRUE(bloqueado && dolares && proforma && comun && parcial);
    EXPECT_TRUE(listaspago::MismoColor(bloqueado->ForeColor(), listaspago::Rojo()));
    EXPECT_TRUE(listaspago::MismoColor(dolares->ForeColor(), listaspago::Verde()));
    EXPECT_EQ(dolares->ToolTipText(),
              QStringLiteral("Comprobante expresado en la siguiente moneda: DOLARES ESTADOUNIDENSES"));
    EXPECT_TRUE(listaspago::MismoColor(proforma->ForeColor(), listaspago::Amarillo()));
    EXPECT_EQ(comun->SubItems(4), QStringLiteral("1"));
    EXPECT_TRUE(f.Etiqueta(QStringLiteral("LblPendientes"))
                    .startsWith(QStringLiteral("Total Comprobantes Pendientes: ")));
    widgets::ListItem* ncpe = buscar(cred, QStringLiteral("NCPE"), QStringLiteral("00000001"));
    widgets::ListItem* ncc = buscar(cred, QStringLiteral("NCC"), QStringLiteral("00000321"));
    widgets::ListItem* anticipo = buscar(cred, QStringLiteral("PG"), QStringLiteral("00000011"));
    ASSERT_TRUE(ncpe && ncc && anticipo);

    tildaComoUsuario(bloqueado, true);
    tildaComoUsuario(comun, true);
    tildaComoUsuario(parcial, true);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Este comprobante ha sido bloqueado para su pago"));
    EXPECT_FALSE(bloqueado->Checked());
    widgets::FlexGrid* g1 = f.grid1();
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("00001234"));
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(2, 2), QStringLiteral("00001240"));
    // The partly paid voucher proposes what is left of it.
    EXPECT_EQ(gFunciones().TextoAImporte(f.MSFlexGrid1().TextMatrix(2, 5)),
              platform::Currency::fromInt(40500));
    (void)g1;

    f.setTab(1);
    tildaComoUsuario(ncpe, true);
    EXPECT_EQ(dialogos->calls().back().title, QStringLiteral("Aviso al Usuario"));
    EXPECT_FALSE(ncpe->Checked());
    tildaComoUsuario(ncc, true);
    tildaComoUsuario(anticipo, true);
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(1, 0), QStringLiteral("NCC"));
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(2, 0), QStringLiteral("PG"));
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(2, 1), QStringLiteral("Anticipos a proveedores"));
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(1, 1),
              QStringLiteral("Nota de Credito de Ferreteria Industrial del Norte S.A."));
    // Screenshots are taken only when PAGOS_CAPTURA is set; its value is the path prefix of the
    // two PNG files, one for each page.
    const QByteArray captura = qgetenv("PAGOS_CAPTURA");
    if (!captura.isEmpty()) {
        f.resize(1500, 950);
        f.Form_Resize();
        // Lets pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        f.setTab(0);
        f.grab().save(QString::fromLocal8Bit(captura) + QStringLiteral("_documentos.png"));
        f.setTab(1);
        f.grab().save(QString::fromLocal8Bit(captura) + QStringLiteral("_medios.png"));
    }
    // Unticking gives the line back.
    tildaComoUsuario(ncc, false);
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(1, 0), QStringLiteral("PG"));
    f.hide();
}

TEST_F(ListasVentana, ClicksTagTheVoucherHeadingsSortAndLabelsCannotBeEdited) {
    FrmMvPagos& f = conProveedor(abre());
    widgets::ListView* pend = f.lvwPendientes();
    widgets::ListItem* comun = buscar(pend, QStringLiteral("FCC"), QStringLiteral("00001234"));
    ASSERT_TRUE(comun);
    // Selecting by code is not a click, so the row is selected first and the signal is then
    // emitted by hand for the form to act on.
    pend->setSelectedItem(comun);
    emit pend->Click();
    EXPECT_EQ(f.TagReimprimir(), QStringLiteral("FCC 000100001234A"));
    EXPECT_TRUE(f.Habilitado(QStringLiteral("CmdReimprimir")));
    widgets::ListView* cred = f.lvwCreditos();
    cred->setSelectedItem(buscar(cred, QStringLiteral("ND"), QStringLiteral("00000005")));
    emit cred->Click();
    // The type fills four characters before branch, number and letter: "ND" takes two trailing
    // spaces, while "FCC" above takes one.
    EXPECT_EQ(f.TagReimprimir(), QStringLiteral("ND  000100000005X"));

    // Before any heading is clicked the list is already sorted by column 2, the voucher number
    // that buscar compares.
    EXPECT_EQ(pend->SortKey(), 2);
    EXPECT_TRUE(pend->Sorted());
    // Reads one column from top to bottom in the order now shown, so two calls can be compared to
    // detect a reordering.
    auto textos = [&](int col) {
        QStringList t;
        for (int i = 1; i <= pend->ListItemsCount(); ++i)
            t << pend->ListItems(i)->text(col);
        return t;
    };
    emit pend->header()->sectionClicked(5);
    EXPECT_EQ(pend->SortKey(), 5);
    const QStringList porSaldo = textos(5);
    QStringList ordenados = porSaldo;
    // Sorting a list that is already in order with a stable sort changes nothing, so equality
    // proves the order shown. The balances are compared as text, not as amounts.
    std::stable_sort(ordenados.begin(), ordenados.end(), [](const QString& a, const QString& b) {
        return platform::StrComp(a, b, platform::CompareMode::Text) < 0;
    });
    EXPECT_EQ(porSaldo, ordenados);
    // The same heading again keeps the order.
    emit pend->header()->sectionClicked(5);
    EXPECT_EQ(textos(5), porSaldo);
    for (int i = 1; i <= pend->ListItemsCount(); ++i)
        EXPECT_FALSE(pend->ListItems(i)->flags() & Qt::ItemIsEditable);
    f.hide();
}

// The lists the tests fill without a window sort as the window's lists do: in the regional order
// without case, an accented or lower-case name beside its plain one, not after "Z".
TEST(ListasOrden, TheListWithoutAWindowSortsAsTheWindow) {
    // By plain character code "Á" (U+00C1) and "ñ" (U+00F1) would both fall after "Z" (U+005A), so
    // these names tell a regional order from a raw one.
    const QStringList nombres = {"Zapata", "Álvarez", "ñandú", "Nube", "alvarez", "Oso", "Ávila", "Alvarez"};
    ListaMemoria memoria;
    widgets::ListView ventana;
    ventana.AddColumnHeader(QStringLiteral("Nombre"));
    for (int i = 0; i < nombres.size(); ++i) {
        // Both lists receive the same keys and names in the same sequence, so any difference at
        // the end comes from the sorting.
        memoria.Add(QStringLiteral("K%1").arg(i), nombres[i]);
        ventana.AddItem(QStringLiteral("K%1").arg(i), nombres[i]);
    }
    memoria.setSortKey(0);
    memoria.setSorted(true);
    ventana.setSortKey(0);
    ventana.setSorted(true);
    QStringList deMemoria, deVentana;
    // The memory list counts from 0 and the window's list from 1, hence the different loop bounds.
    for (int i = 0; i < memoria.Count(); ++i)
        deMemoria << memoria.Text(i);
    for (int i = 1; i <= ventana.ListItemsCount(); ++i)
        deVentana << ventana.ListItems(i)->text(0);
    // Equality only shows that both lists agree; the three checks after it pin the order itself.
    EXPECT_EQ(deMemoria, deVentana);
    EXPECT_LT(deMemoria.indexOf(QStringLiteral("Álvarez")), deMemoria.indexOf(QStringLiteral("Zapata")));
    EXPECT_LT(deMemoria.indexOf(QStringLiteral("ñandú")), deMemoria.indexOf(QStringLiteral("Oso")));
    // Shows that "ñ" sorts as a letter of its own after "n": read as a plain "n", "ñandú" would
    // come before "Nube", because "a" precedes "u".
    EXPECT_GT(deMemoria.indexOf(QStringLiteral("ñandú")), deMemoria.indexOf(QStringLiteral("Nube")));
}

TEST_F(ListasVentana, FortyThousandCreditsLoad) {
    // A table takes the name of the view the window reads, so the form loads these rows unchanged.
    // This has to be done before the supplier is accepted, which is when the credits are read.
    gDB().gCnn.Execute(QStringLiteral("DROP VIEW CO_cptes_creditos_pendientes"));
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE CO_cptes_creditos_pendientes (cuenta varchar(15) COLLATE "
                                      "TSQL, UNEGOCIO varchar(4) COLLATE "
                                      "TSQL, TC varchar(4) COLLATE TSQL, Sucursal varchar(4) COLLATE TSQL, "
                                      "Numero varchar(8) COLLATE TSQL, Letra "
                                      "varchar(1) COLLATE TSQL, Saldo money, fecha datetime)"));
    gDB().gCnn.Execute(QStringLiteral("CREATE TABLE digitos (x int)"));
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO digitos VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
    // Crossing the digits with themselves builds every number once: a runs from 0 to 3 and the
    // other four from 0 to 9, which gives 4 x 10000 = 40000 rows. The added 1 makes them run from
    // 1 to 40000, the last from 3, 9, 9, 9, 9.
    gDB().gCnn.Execute(QStringLiteral(
        "INSERT INTO CO_cptes_creditos_pendientes SELECT '2.1.01.101', '   1', 'NCC', '0001', "
        "a.x * 10000 + b.x * 1000 + c.x * 100 + d.x * 10 + e.x + 1, 'A', 1, '2026-11-01' FROM digitos a, "
        "digitos b, digitos c, digitos d, digitos e WHERE a.x < 4"));
    FrmMvPagos& f = conProveedor(abre());
    EXPECT_EQ(f.lvwCreditos()->ListItemsCount(), 40000);
    // Finding the highest number by its key shows that the load reached the last voucher and that
    // keys stay usable at this size.
    EXPECT_TRUE(f.lvwCreditos()->findKey(QStringLiteral("NCC 0001   40000A    40000")));
    // Each credit has a balance of 1, so the total equals the number of rows.
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblCreditosPendientes")),
              QStringLiteral("Total Anticipos/Créditos Pendientes: 40.000,00"));
    f.hide();
}

} // namespace
