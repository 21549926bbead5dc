// The pending-vouchers and credits lists, the grid lines they make and the cheques from the
// portfolio, on the form without a window, over fixture rows in place of the balance views.
#include "base_demo_pagos.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/listas_pago.h"
#include "payment/form/servicios_pago.h"

#include "core/login_context.h"

namespace {

using pagostest::BaseDemoPagos;
using platform::Currency;

// Counts the requests for totals and logs the taxable bases without touching the form. The cells a
// test reads afterwards were therefore written by the lists and grids themselves.
class ServiciosContados : public ServiciosPago {
public:
    void ObtieneTotales(FormularioPago&, Currency&) override { ++totales; }
    void CalculaBaseImponible(FormularioPago&, const QString& tco, const QString&, const QString&,
                              const QString&, int fila, Currency pagosACuenta) override {
        // The type is trimmed because the pending lines carry it padded to four characters, as in
        // "FCC ".
        bases << QStringLiteral("%1@%2:%3").arg(tco.trimmed()).arg(fila).arg(pagosACuenta.toString(2, false));
    }
    int totales = 0;
    QStringList bases;
};

// Fixture for the lists outside settlement mode. It replaces the two balance views with tables of
// the same names, so that a test can insert the exact balances it needs; the form's own queries
// then read those rows. Helpers insert vouchers and credits, find list items and repeat what a
// user's tick does.
class Listas : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        // The view has to go first, because the table takes over its name and the form's queries
        // look for that name.
        ejecuta("DROP VIEW CO_cptes_impagos");
        ejecuta(
            "CREATE TABLE CO_cptes_impagos (cuenta varchar(15) COLLATE TSQL, UNEGOCIO varchar(4) COLLATE "
            "TSQL, "
            "TC varchar(4) COLLATE TSQL, Sucursal varchar(4) COLLATE TSQL, Numero varchar(8) COLLATE TSQL, "
            "Letra varchar(1) COLLATE TSQL, Importe money, PAGO money, fecha datetime, vencimiento datetime, "
            "Moneda varchar(4) COLLATE TSQL, Estado varchar(2) COLLATE TSQL)");
        ejecuta("DROP VIEW CO_cptes_creditos_pendientes");
        ejecuta(
            "CREATE TABLE CO_cptes_creditos_pendientes (cuenta varchar(15) COLLATE TSQL, UNEGOCIO varchar(4) "
            "COLLATE TSQL, TC varchar(4) COLLATE TSQL, Sucursal varchar(4) COLLATE TSQL, Numero varchar(8) "
            "COLLATE TSQL, Letra varchar(1) COLLATE TSQL, Saldo money, fecha datetime)");
        // The code is padded to four characters, and the vouchers below use the same padded form
        // to get DOLARES in their tooltip.
        ejecuta("INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION) VALUES ('   9', 'DOLARES')");
        f.Inicializa();
        f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
        f.estado().mAgenteRetencion = true;
        // Inicializa may ask for totals as well, so the count starts after it.
        servicios.totales = 0;
    }
    void ejecuta(const char* sql) { gDB().gCnn.Execute(QString::fromUtf8(sql)); }
    // What is left to pay is importe less pago: 100 with 40 paid lists as 60,00. The defaults give
    // an unpaid voucher in currency 1, not blocked, of unit 1; the last three are passed when a
    // test needs a colour or the unit filter.
    void pendiente(const char* tc, const char* suc, const char* nro, const char* letra, const char* importe,
                   const char* pago = "0", const char* moneda = "1", const char* estado = "0",
                   const char* unidad = "   1") {
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO CO_cptes_impagos VALUES ('2.1.01.101', '%1', '%2', '%3', "
                           "'%4', '%5', %6, %7, '2026-11-01', '2026-12-01', '%8', '%9')")
                .arg(QLatin1String(unidad), QLatin1String(tc), QLatin1String(suc), QLatin1String(nro),
                     QLatin1String(letra), QLatin1String(importe), QLatin1String(pago), QLatin1String(moneda),
                     QLatin1String(estado)));
    }
    // A credit holds its open balance in one column, with no paid amount to subtract. Rows are not
    // merged here, so two calls with the same voucher make two credits.
    void credito(const char* tc, const char* suc, const char* nro, const char* letra, const char* saldo,
                 const char* unidad = "   1") {
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO CO_cptes_creditos_pendientes VALUES ('2.1.01.101', '%1', "
                           "'%2', '%3', '%4', '%5', %6, '2026-11-01')")
                .arg(QLatin1String(unidad), QLatin1String(tc), QLatin1String(suc), QLatin1String(nro),
                     QLatin1String(letra), QLatin1String(saldo)));
    }
    // Compares the visible cells and not the key, with the type trimmed. Gives the first match, so
    // of two credits with the same voucher it finds the upper one, and -1 when the voucher is not
    // listed.
    int item(ListaPago& l, const char* tc, const char* suc, const char* nro, const char* letra) {
        for (int i = 0; i < l.Count(); ++i)
            if (l.Text(i).trimmed() == QLatin1String(tc) && l.SubItem(i, 1) == QLatin1String(suc) &&
                l.SubItem(i, 2) == QLatin1String(nro) && l.SubItem(i, 3) == QLatin1String(letra))
                return i;
        return -1;
    }
    // The grid's lines as "cell0|cell1|...".
    static QStringList lineas(GrillaPago& g, std::initializer_list<int> columnas) {
        QStringList r;
        for (int fila = 1; fila < g.Rows(); ++fila) {
            QStringList celdas;
            for (int c : columnas)
                celdas << g.TextMatrix(fila, c);
            r << celdas.join(QLatin1Char('|'));
        }
        return r;
    }
    // Ticks an item as the user does.
    void tildaPendiente(int i, bool on) {
        // Without a window no event follows the tick, so the handler is called by hand. The state
        // is set first because the handler works on an item already ticked and may untick it
        // again.
        f.LvwPendientes().setChecked(i, on);
        f.LvwPendientes_ItemCheck(i);
    }
    // The same order as for a pending voucher: set the tick, then let the handler accept or refuse
    // it.
    void tildaCredito(int i, bool on) {
        f.LvwCreditos().setChecked(i, on);
        f.LvwCreditos_ItemCheck(i);
    }

    ServiciosContados servicios;
    FormularioMemoria f{&servicios};
};

// An empty result still has to set the label and ask for totals once, so that nothing from an
// earlier supplier stays on the form.
TEST_F(Listas, NoVouchersGiveAnEmptyListAndAZeroTotal) {
    f.CargaLvwPendientes();
    EXPECT_EQ(f.LvwPendientes().Count(), 0);
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblPendientes")),
              QStringLiteral("Total Comprobantes Pendientes: 0,00"));
    EXPECT_EQ(f.LvwPendientes().ColumnHeadersCount(), 8);
    EXPECT_EQ(servicios.totales, 1);
}

TEST_F(Listas, ThePendingLoadListsMergesAndColoursTheVouchers) {
    pendiente("FCC", "0001", "00000001", "A", "100");
    pendiente("FCC", "0001", "00000002", "A", "50", "50"); // nothing left to pay
    pendiente("FCC", "0001", "00000003", "A", "-20");      // owed back
    pendiente("FCC", "0001", "00000004", "A", "30");       // two rows of one voucher
    pendiente("fcc", "0001", "00000004", "a", "12.5");
    pendiente("FCC", "0002", "00000005", "A", "10", "0", "   9");
    pendiente("FCC", "0002", "00000006", "A", "10", "0", "");
    pendiente("FCC", "0002", "00000007", "A", "10", "0", "   9", "1"); // blocked in dollars
    pendiente("FPC", "0001", "00000008", "X", "7");
    pendiente("NCPE", "0001", "00000009", "X", "3");
    f.setMarcado(QStringLiteral("ChkMarcar"), true);
    f.CargaLvwPendientes();
    ListaPago& l = f.LvwPendientes();
    // Ten rows make eight items: the fully paid 00000002 is left out and the two rows of 00000004
    // become one. A negative balance does stay in the list.
    ASSERT_EQ(l.Count(), 8);
    EXPECT_EQ(item(l, "FCC", "0001", "00000002", "A"), -1);
    const int merged = item(l, "FCC", "0001", "00000004", "A");
    // 30 and 12,50 add up to 42,50, although the second row has its type and letter in lower case.
    // The amount is right-aligned in ten characters.
    EXPECT_EQ(l.SubItem(merged, 5), QStringLiteral("     42,50"));
    EXPECT_EQ(l.SubItem(item(l, "FCC", "0001", "00000003", "A"), 5), QStringLiteral("    -20,00"));
    EXPECT_EQ(l.Key(merged), QStringLiteral("FCC 000100000004A"));
    EXPECT_EQ(l.Text(merged), QStringLiteral("FCC "));
    for (int i = 0; i < l.Count(); ++i)
        EXPECT_EQ(l.Key(i).size(), 17);
    const int verde = item(l, "FCC", "0002", "00000005", "A");
    EXPECT_TRUE(listaspago::MismoColor(l.ForeColor(verde), listaspago::Verde()));
    EXPECT_EQ(l.ToolTipText(verde), QStringLiteral("Comprobante expresado en la siguiente moneda: DOLARES"));
    EXPECT_EQ(l.ToolTipText(item(l, "FCC", "0002", "00000006", "A")),
              QStringLiteral("Comprobante expresado en la siguiente moneda: "));
    const int rojo = item(l, "FCC", "0002", "00000007", "A");
    EXPECT_TRUE(listaspago::MismoColor(l.ForeColor(rojo), listaspago::Rojo()));
    const int amarillo = item(l, "FPC", "0001", "00000008", "X");
    EXPECT_TRUE(listaspago::MismoColor(l.ForeColor(amarillo), listaspago::Amarillo()));
    // "Marcar" ticks the payable ones; the blocked, NCPE and proforma ones are left.
    EXPECT_FALSE(l.Checked(rojo));
    EXPECT_FALSE(l.Checked(amarillo));
    EXPECT_FALSE(l.Checked(item(l, "NCPE", "0001", "00000009", "X")));
    EXPECT_TRUE(l.Checked(merged));
    EXPECT_TRUE(l.Checked(verde));
    // The merged voucher's line carries its first row's balance.
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {0, 1, 2, 3, 4, 5}),
              (QStringList{"FCC |0001|00000001|A|100,00|100,00", "FCC |0001|00000003|A|-20,00|-20,00",
                           "FCC |0001|00000004|A|30,00|30,00", "FCC |0002|00000005|A|10,00|10,00",
                           "FCC |0002|00000006|A|10,00|10,00"}));
    // One base for each ticked line: eight items less the blocked, the NCPE and the FPC one.
    EXPECT_EQ(servicios.bases.size(), 5);
    // The load asks for totals once at its end and not for each line it writes.
    EXPECT_EQ(servicios.totales, 1);
    // The total covers the listed items whether ticked or not, so the blocked 10, the FPC 7 and
    // the NCPE 3 count as well: 120 + 42,50 = 162,50.
    EXPECT_EQ(f.estado().mTotalPendientes,
              Currency::fromInt(100 - 20 + 10 + 10 + 10 + 7 + 3) + *Currency::parseInvariant("42.5"));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblPendientes")),
              QStringLiteral("Total Comprobantes Pendientes: 162,50"));
    // Sorted by number.
    EXPECT_EQ(l.SubItem(0, 2), QStringLiteral("00000001"));
    // The number decides before the branch: 00000009 of branch 0001 comes after 00000007 of branch
    // 0002.
    EXPECT_EQ(l.SubItem(l.Count() - 1, 2), QStringLiteral("00000009"));
}

// A balance with more decimals than configured is listed whole, one below a cent included: the
// grid applies it whole, so none stays open unseen.
TEST_F(Listas, ABalanceKeepsTheDecimalsItHolds) {
    pendiente("FCC", "0001", "00000001", "A", "100.1234");
    pendiente("FCC", "0001", "00000002", "A", "0.0034");
    pendiente("FCC", "0001", "00000003", "A", "10");
    // A second row for 00000003; the merge must not round its 0,0034 away, which gives 10,0034.
    pendiente("FCC", "0001", "00000003", "A", "0.0034");
    f.CargaLvwPendientes();
    ListaPago& l = f.LvwPendientes();
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.SubItem(item(l, "FCC", "0001", "00000001", "A"), 5), QStringLiteral("  100,1234"));
    EXPECT_EQ(l.SubItem(item(l, "FCC", "0001", "00000002", "A"), 5), QStringLiteral("    0,0034"));
    EXPECT_EQ(l.SubItem(item(l, "FCC", "0001", "00000003", "A"), 5), QStringLiteral("   10,0034"));
    // 100,1234 + 0,0034 + 10,0034 = 110,1302, with no rounding on the way.
    EXPECT_EQ(f.estado().mTotalPendientes, *Currency::parseInvariant("110.1302"));
}

// The same three vouchers are loaded in proforma mode and then with mixing allowed. The first load
// opens the FPC and closes the plain invoice; the second opens both and removes the currency mark
// too. The blocked one stays out in both.
TEST_F(Listas, ProformaModeAndMixingDecideTheYellowItems) {
    pendiente("FCC", "0001", "00000001", "A", "100");
    pendiente("FPC", "0001", "00000002", "X", "50", "0", "   9");
    pendiente("FCC", "0001", "00000003", "A", "10", "0", "1", "1");
    auto color = [&](const char* nro) {
        ListaPago& l = f.LvwPendientes();
        for (int i = 0; i < l.Count(); ++i)
            if (l.SubItem(i, 2) == QLatin1String(nro)) return l.ForeColor(i);
        return QColor();
    };
    f.setMarcado(QStringLiteral("chkProforma"), true);
    f.setMarcado(QStringLiteral("ChkMarcar"), true);
    f.CargaLvwPendientes();
    // The state flag follows the checkbox during the load, so setting the checkbox is enough.
    EXPECT_TRUE(f.estado().mProforma);
    EXPECT_TRUE(listaspago::MismoColor(color("00000001"), listaspago::Amarillo()));
    EXPECT_TRUE(listaspago::MismoColor(color("00000002"), listaspago::Verde()));
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {0, 2}), QStringList{"FPC |00000002"});

    // The lines of the first load have to go before the second, or they would mix with the new
    // ones.
    f.InicializaGrids();
    f.setMarcado(QStringLiteral("chkProforma"), false);
    f.estado().mMezclarProformas = true;
    f.CargaLvwPendientes();
    EXPECT_FALSE(f.estado().mProforma);
    EXPECT_TRUE(listaspago::MismoColor(color("00000001"), Qt::black));
    EXPECT_TRUE(listaspago::MismoColor(color("00000002"), Qt::black));
    EXPECT_TRUE(listaspago::MismoColor(color("00000003"), listaspago::Rojo()));
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {2}), (QStringList{"00000001", "00000002"}));
}

// A voucher preselected by type and number is ticked although the automatic ticking is off, and
// the lower-case letter does not matter. It belongs to unit 2, so the unit filter then hides it.
TEST_F(Listas, TheDataSheetsVoucherIsTickedWithoutMarcarAndTheUnitFilters) {
    pendiente("FCC", "0001", "00000001", "A", "100");
    pendiente("FCC", "0001", "00000002", "A", "50", "0", "1", "0", "   2");
    f.estado().mTCPreseleccion = QStringLiteral("FCC");
    f.estado().mCptePreseleccion = QStringLiteral("000100000002a");
    f.CargaLvwPendientes();
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {2}), QStringList{"00000002"});
    f.InicializaGrids();
    f.estado().mChequesXUNegocio = true;
    f.CargaLvwPendientes();
    // Just the voucher of unit 1 is left. The preselection no longer finds its voucher, so the
    // grid stays blank.
    ASSERT_EQ(f.LvwPendientes().Count(), 1);
    EXPECT_EQ(f.LvwPendientes().SubItem(0, 2), QStringLiteral("00000001"));
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {0}), QStringList{""});
}

TEST_F(Listas, TheUsersTickMakesOrRefusesALine) {
    // 60 remain to be paid; the 40 already paid reach the base calculation further down.
    pendiente("FCC", "0001", "00000001", "A", "100", "40");
    pendiente("FCC", "0001", "00000002", "A", "50");
    pendiente("FCC", "0001", "00000003", "A", "10", "0", "1", "1");
    pendiente("NCPE", "0001", "00000004", "X", "3");
    pendiente("FPC", "0001", "00000005", "X", "7");
    f.CargaLvwPendientes();
    ListaPago& l = f.LvwPendientes();
    GrillaPago& g = f.MSFlexGrid1();

    tildaPendiente(item(l, "FCC", "0001", "00000003", "A"), true);
    tildaPendiente(item(l, "NCPE", "0001", "00000004", "X"), true);
    tildaPendiente(item(l, "FPC", "0001", "00000005", "X"), true);
    // Three refused ticks give two notices: the blocked voucher and the NCPE are explained, while
    // the FPC, yellow in this mode, is refused without a word.
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Este comprobante ha sido bloqueado para su pago"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Information);
    EXPECT_EQ(dialogos->calls()[1].text, listaspago::MensajeNCPE());
    for (int i = 0; i < l.Count(); ++i)
        EXPECT_FALSE(l.Checked(i)) << i;
    EXPECT_EQ(lineas(g, {0}), QStringList{""});

    // The blank current row takes the first; the next goes to a new last row.
    servicios.totales = 0;
    // Something left in column 6 of the blank row, to show that a reused row is cleared before the
    // voucher is written.
    g.setTextMatrix(1, 6, QStringLiteral("resto"));
    tildaPendiente(item(l, "FCC", "0001", "00000001", "A"), true);
    tildaPendiente(item(l, "FCC", "0001", "00000002", "A"), true);
    EXPECT_EQ(lineas(g, {2, 4, 5, 6}), (QStringList{"00000001|60,00|60,00|", "00000002|50,00|50,00|"}));
    // The amount handed over is what was paid before, 40,00 for the first voucher and 0,00 for the
    // second, and not the balance on the line.
    EXPECT_EQ(servicios.bases, (QStringList{"FCC@1:40,00", "FCC@2:0,00"}));
    EXPECT_EQ(servicios.totales, 2);
    // Ticking a voucher already on a line writes nothing.
    tildaPendiente(item(l, "FCC", "0001", "00000002", "A"), true);
    // The heading and the two lines, so the repeated tick found the voucher by itself and added no
    // row.
    EXPECT_EQ(g.Rows(), 3);

    // Unticking removes the line; the last one is blanked.
    tildaPendiente(item(l, "FCC", "0001", "00000001", "A"), false);
    // The line below moves up when one is removed, so a row number kept from before would point at
    // another voucher.
    EXPECT_EQ(lineas(g, {2}), QStringList{"00000002"});
    tildaPendiente(item(l, "FCC", "0001", "00000002", "A"), false);
    // The grid keeps its heading and one row, so the last line is emptied instead of removed.
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_TRUE(g.LineaVacia(1));
    // Two new ticks, the repeated one and two removals make five requests for totals.
    EXPECT_EQ(servicios.totales, 5);
    // Unticking a voucher with no line changes nothing.
    tildaPendiente(item(l, "FCC", "0001", "00000002", "A"), false);
    EXPECT_EQ(servicios.totales, 5);
}

// A tick reads the balance again from the database and does not rely on the list, so a voucher
// paid elsewhere since the load is refused. The item then loses its tick, or the list would
// disagree with the grid.
TEST_F(Listas, AVoucherNoLongerPendingIsUntickedWithAWord) {
    pendiente("FCC", "0001", "00000001", "A", "100");
    f.CargaLvwPendientes();
    ejecuta("DELETE FROM CO_cptes_impagos");
    tildaPendiente(0, true);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("El comprobante ya no figura como pendiente de pago."));
    EXPECT_FALSE(f.LvwPendientes().Checked(0));
    EXPECT_TRUE(f.MSFlexGrid1().LineaVacia(1));
}

// CpteVaciaLinea works from the grid back to the list: it takes the line out and unticks the
// voucher that was on it. During a save the totals are left alone, so clearing lines then does not
// recalculate them.
TEST_F(Listas, RemovingALineUnticksItsVoucherAndSavingSkipsTheTotals) {
    pendiente("FCC", "0001", "00000001", "A", "100");
    pendiente("FCC", "0001", "00000002", "A", "50");
    f.setMarcado(QStringLiteral("ChkMarcar"), true);
    f.CargaLvwPendientes();
    f.estado().mGrabando = true;
    servicios.totales = 0;
    f.CpteVaciaLinea(1);
    EXPECT_FALSE(f.LvwPendientes().Checked(item(f.LvwPendientes(), "FCC", "0001", "00000001", "A")));
    EXPECT_TRUE(f.LvwPendientes().Checked(item(f.LvwPendientes(), "FCC", "0001", "00000002", "A")));
    EXPECT_EQ(servicios.totales, 0);
    int fila = 0;
    EXPECT_TRUE(f.CpteDuplicado(QStringLiteral("fcc "), QStringLiteral("0001"), QStringLiteral("00000002"),
                                QStringLiteral("A"), fila));
    // The second voucher has moved up to row 1, and it is found in spite of the lower-case, padded
    // type.
    EXPECT_EQ(fila, 1);
    // The validation's form: another line than the one typed.
    EXPECT_FALSE(f.CpteDuplicado(QStringLiteral("FCC 000100000002A"), 1));
    // The second argument is the row being checked, which is skipped. Row 1 holds this voucher, so
    // asking from row 1 finds no other, while asking from row 2 does.
    EXPECT_TRUE(f.CpteDuplicado(QStringLiteral("FCC 000100000002A"), 2));
}

// A click with nothing selected must leave the earlier tag alone. With an item selected, the tag
// takes the voucher's key and the reprint button is enabled.
TEST_F(Listas, ClicksTagTheVoucherAndLabelsStay) {
    pendiente("FCC", "0001", "00000001", "A", "100");
    f.CargaLvwPendientes();
    f.setTagReimprimir(QStringLiteral("antes"));
    f.LvwPendientes_Click();
    EXPECT_EQ(f.TagReimprimir(), QStringLiteral("antes"));
    f.LvwPendientes().setSelectedIndex(0);
    f.LvwPendientes_Click();
    EXPECT_EQ(f.TagReimprimir(), QStringLiteral("FCC 000100000001A"));
    EXPECT_TRUE(f.Habilitado(QStringLiteral("CmdReimprimir")));
    bool cancel = false;
    // Setting the argument to true cancels the edit, both before it starts and after a text was
    // entered, so list texts stay as loaded.
    FormularioPago::BeforeLabelEdit(cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    FormularioPago::AfterLabelEdit(cancel, QStringLiteral("otro"));
    EXPECT_TRUE(cancel);
}

// Follows one load of credits from rows to list, labels and grid lines. The two NCC rows share a
// voucher but stay separate, and one credit belongs to unit 2 so that the filter at the end has
// something to hide.
TEST_F(Listas, ACreditLoadKeysMarksAndApplies) {
    credito("NCC", "0001", "00000321", "A", "12100");
    credito("NCC", "0001", "00000321", "A", "100");
    credito("NCCP", "0001", "00000400", "X", "500");
    credito("NCPE", "0001", "00000001", "X", "3000");
    credito("PG", "0001", "00000011", "X", "15000", "   2");
    pendiente("FCC", "0001", "00000001", "A", "100000");
    // The vouchers are loaded first because the current balance is their total less the credits.
    f.CargaLvwPendientes();
    f.setMarcado(QStringLiteral("ChkMarcar"), true);
    servicios.totales = 0;
    f.CargaLvwCreditos();
    ListaPago& l = f.LvwCreditos();
    ASSERT_EQ(l.Count(), 5);
    QStringList claves;
    for (int i = 0; i < l.Count(); ++i)
        claves << l.Key(i);
    // The counter behind the voucher keeps the keys of its two rows apart.
    EXPECT_TRUE(claves.contains(QStringLiteral("NCC 000100000321A    1")));
    EXPECT_TRUE(claves.contains(QStringLiteral("NCC 000100000321A    2")));
    const int nccp = item(l, "NCCP", "0001", "00000400", "X");
    EXPECT_EQ(l.ToolTipText(nccp),
              QStringLiteral("Solo puede seleccionar los comprobantes distintos a PGFP Y NCCP... "));
    EXPECT_FALSE(l.Checked(nccp));
    EXPECT_FALSE(l.Checked(item(l, "NCPE", "0001", "00000001", "X")));
    // In this list the balance is in column 4, not in column 5 as for the pending vouchers.
    EXPECT_EQ(l.SubItem(item(l, "PG", "0001", "00000011", "X"), 4), QStringLiteral("  15000,00"));
    // Every credit counts in the total, the NCPE and the yellow ones too.
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblCreditosPendientes")),
              QStringLiteral("Total Anticipos/Créditos Pendientes: 30.700,00"));
    // 12100 + 100 + 500 + 3000 + 15000 = 30700 of credits, and 100000 - 30700 = 69300.
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblSaldo")), QStringLiteral("SaldoActual: 69.300,00"));
    EXPECT_EQ(servicios.totales, 1);
    // The two rows of one NCC give two lines; the advance is described by the advances account.
    EXPECT_EQ(lineas(f.MSFlexGrid2(), {0, 4, 5, 7}),
              (QStringList{"NCC|A|000100000321|12100,00", "NCC|A|000100000321|100,00",
                           "PG|X|000100000011|15000,00"}));
    EXPECT_TRUE(f.MSFlexGrid2().TextMatrix(1, 1).startsWith(QStringLiteral("Nota de Credito de ")));

    // In proforma mode only proforma credits are open; with the unit filter only unit 1.
    f.InicializaGrids();
    f.setMarcado(QStringLiteral("chkProforma"), true);
    f.estado().mChequesXUNegocio = true;
    f.CargaLvwCreditos();
    // Five credits less the PG of unit 2. The proforma mode itself hides nothing; it just decides
    // which items may be ticked.
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.ToolTipText(item(l, "NCC", "0001", "00000321", "A")),
              QStringLiteral("Solo puede seleccionar los comprobantes PGFP Y NCCP... "));
    EXPECT_EQ(lineas(f.MSFlexGrid2(), {0, 5}), QStringList{"NCCP|000100000400"});
}

// An advance and an order paid on account are described by the advances account, in the means grid
// and so on the printed order.
TEST_F(Listas, AdvancesAndOrdersOnAccountAreDescribedByTheAdvancesAccount) {
    credito("PG", "0001", "00000011", "X", "15000");
    credito("OPG", "0001", "00000012", "X", "700");
    f.setMarcado(QStringLiteral("ChkMarcar"), true);
    f.CargaLvwCreditos();
    // Both types take the description of the advances account, where an NCC or ND is described by
    // the supplier.
    EXPECT_EQ(lineas(f.MSFlexGrid2(), {0, 1, 5}),
              (QStringList{"PG|Anticipos a proveedores|000100000011", "OPG|Anticipos a proveedores|000100000012"}));
}

// The credits load has to write the balance even when it finds no rows: 250 less nothing.
TEST_F(Listas, NoCreditsLeaveTheWholeBalance) {
    pendiente("FCC", "0001", "00000001", "A", "250");
    f.CargaLvwPendientes();
    f.CargaLvwCreditos();
    EXPECT_EQ(f.LvwCreditos().Count(), 0);
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblCreditosPendientes")),
              QStringLiteral("Total Anticipos/Créditos Pendientes: 0,00"));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblSaldo")), QStringLiteral("SaldoActual: 250,00"));
}

TEST_F(Listas, TheUsersTickOfACredit) {
    credito("NCC", "0001", "00000321", "A", "12100");
    credito("ND", "0001", "00000005", "X", "5000");
    credito("PGFP", "0001", "00000012", "X", "700");
    credito("NCPE", "0001", "00000001", "X", "3000");
    credito("PG", "0001", "00000011", "X", "15000");
    f.CargaLvwCreditos();
    ListaPago& l = f.LvwCreditos();
    GrillaPago& g = f.MSFlexGrid2();
    // Refused with the same text as in the vouchers list, but under the title "Aviso al Usuario".
    tildaCredito(item(l, "NCPE", "0001", "00000001", "X"), true);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(dialogos->calls()[0].text, listaspago::MensajeNCPE());
    tildaCredito(item(l, "PGFP", "0001", "00000012", "X"), true);
    // Still one notice: the PGFP is refused silently outside proforma mode, and the grid below
    // stays blank.
    EXPECT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(lineas(g, {0}), QStringList{""});

    // A reused row is blanked whole before the credit is written.
    g.setTextMatrix(1, 6, QStringLiteral("01/01/2027"));
    // A bank code left in the row; together with column 6 it shows whether the reuse clears cells
    // that a credit does not fill.
    g.setTextMatrix(1, 2, QStringLiteral("  11"));
    servicios.totales = 0;
    tildaCredito(item(l, "ND", "0001", "00000005", "X"), true);
    tildaCredito(item(l, "PG", "0001", "00000011", "X"), true);
    tildaCredito(item(l, "NCC", "0001", "00000321", "A"), true);
    tildaCredito(item(l, "NCC", "0001", "00000321", "A"), true);
    // The descriptions are read from the accounts table, so the expected texts follow the demo
    // data.
    const QString proveedor =
        valor(QStringLiteral("SELECT descripcion FROM MA_CUENTAS WHERE Codigo = '2.1.01.101'"));
    const QString anticipos =
        valor(QStringLiteral("SELECT descripcion FROM MA_CUENTAS WHERE Codigo = '1.1.05.'"));
    EXPECT_EQ(lineas(g, {0, 1, 2, 4, 5, 6, 7}),
              (QStringList{"ND|Debito proveedor " + proveedor.trimmed() + "||X|000100000005||5000,00",
                           "PG|" + anticipos.trimmed() + "||X|000100000011||15000,00",
                           "NCC|Nota de Credito de " + proveedor.trimmed() + "||A|000100000321||12100,00"}));
    // Four ticks, four requests for totals, although the second NCC tick adds no line.
    EXPECT_EQ(servicios.totales, 4);

    // Unticking takes the line away; Delete through CpteMPVaciaLinea unticks the item.
    tildaCredito(item(l, "PG", "0001", "00000011", "X"), false);
    EXPECT_EQ(lineas(g, {0}), (QStringList{"ND", "NCC"}));
    // The NCC is on row 2 now that the PG line is gone. Removing it here must also untick its
    // item, while the ND keeps its tick.
    EXPECT_TRUE(f.CpteMPVaciaLinea(2));
    EXPECT_FALSE(l.Checked(item(l, "NCC", "0001", "00000321", "A")));
    EXPECT_TRUE(l.Checked(item(l, "ND", "0001", "00000005", "X")));
    EXPECT_TRUE(f.CpteMPVaciaLinea(1));
    // As in the vouchers grid, the last line is blanked and its row kept.
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_TRUE(g.LineaVacia(1));
}

TEST_F(Listas, FindingMeansLines) {
    GrillaPago& g = f.MSFlexGrid2();
    g.AddItem(QString());
    g.AddItem(QString());
    // Type, bank, series, number and amount, written to columns 0, 2, 4, 5 and 7. The first two
    // differ by type alone among the cells that identify them, and the cheque has its bank code
    // padded.
    const char* filas[][5] = {{"NCC", "", "A", "000100000321", "100"},
                              {"ND", "", "A", "000100000321", "200"},
                              {"CH", "  11", "0001", "12345678", "1500"}};
    for (int r = 0; r < 3; ++r) {
        g.setTextMatrix(r + 1, 0, QString::fromLatin1(filas[r][0]));
        g.setTextMatrix(r + 1, 2, QString::fromLatin1(filas[r][1]));
        g.setTextMatrix(r + 1, 4, QString::fromLatin1(filas[r][2]));
        g.setTextMatrix(r + 1, 5, QString::fromLatin1(filas[r][3]));
        g.setTextMatrix(r + 1, 7, QString::fromLatin1(filas[r][4]));
    }
    int fila = -1;
    // An NCC and an ND of equal number are two credits.
    EXPECT_TRUE(f.CpteMPDuplicado(QStringLiteral("ND  "), QString(), QStringLiteral("A000100000321"), fila,
                                  QString()));
    // The key is the letter followed by branch and number, equal on rows 1 and 2, so the type has
    // to decide.
    EXPECT_EQ(fila, 2);
    // NCCP must not match the NCC line, although it begins with the same letters.
    EXPECT_FALSE(f.CpteMPDuplicado(QStringLiteral("NCCP"), QString(), QStringLiteral("a000100000321"), fila,
                                   QString()));
    // A portfolio cheque: dash removed, and the amount decides.
    EXPECT_TRUE(f.CpteMPDuplicado(QString(), QStringLiteral("11"), QStringLiteral("0001-12345678"), fila,
                                  QStringLiteral("1500")));
    EXPECT_EQ(fila, 3);
    // Bank and number still match row 3, but 1499,99 is not the 1500 on the line, so this is
    // another cheque.
    EXPECT_FALSE(f.CpteMPDuplicado(QString(), QStringLiteral("11"), QStringLiteral("0001-12345678"), fila,
                                   QStringLiteral("1499,99")));
    // An own cheque is never its own duplicate: the current row is skipped.
    g.setRow(3);
    // Row 3 is the current one and holds this very cheque, so the search passes over it and finds
    // no second one. With another row current, the same arguments do find it.
    EXPECT_FALSE(f.PagoCpteMPDuplicado(QStringLiteral("CH"), QStringLiteral("11"), QStringLiteral("0001"),
                                       QStringLiteral("12345678"), fila));
    g.setRow(1);
    // Bank and series trimmed; the number is one number whatever zeros lead it.
    for (const char* numero : {"12345678", "0012345678"}) {
        // Reset in each round, so a row found for the first number cannot pass for a result of the
        // second.
        fila = -1;
        EXPECT_TRUE(f.PagoCpteMPDuplicado(QStringLiteral("CH"), QStringLiteral(" 11"), QStringLiteral("0001 "),
                                          QString::fromLatin1(numero), fila))
            << numero;
        EXPECT_EQ(fila, 3);
    }
    // The same bank and number in another series is a different cheque.
    EXPECT_FALSE(f.PagoCpteMPDuplicado(QStringLiteral("CH"), QStringLiteral("11"), QStringLiteral("0002"),
                                       QStringLiteral("12345678"), fila));
}

// In settlement mode a credit's lines come from its applications under the order, not from its
// open balance, so one tick can write more than one line. Both applications here are printed under
// the order held in mIdOrdenALiquidar.
TEST_F(Listas, InLiquidationEachApplicationIsALineAndItsLineStays) {
    f.estado().mLiquidacion = true;
    f.estado().mIdOrdenALiquidar = QStringLiteral("000200000007X");
    for (const char* imp : {"300", "450"})
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, "
                           "Tco_Origen, Sucursal_Origen, numero_Origen, Letra_Origen, Importe, "
                           "TC_PRINT, IdComprobante_PRINT) VALUES ('2.1.01.101', 'NCC', '0001', "
                           "'00000999', 'A', 'FCC', '0001', '00000001', 'A', %1, 'OPG', "
                           "'000200000007X')")
                .arg(QLatin1String(imp)));
    credito("NCC", "0001", "00000321", "A", "50");
    f.CargaLvwCreditos();
    // The credit used by the order is not among the open ones, so its item is added by hand. The
    // loaded NCC is at index 0 and this one at index 1.
    f.LvwCreditos().Add(listaspago::ClaveCredito("NCC", "0001", "00000999", "A", 2), QStringLiteral("NCC "));
    tildaCredito(1, true);
    EXPECT_EQ(lineas(f.MSFlexGrid2(), {0, 5, 7}),
              (QStringList{"NCC|000100000999|300,00", "NCC|000100000999|450,00"}));
    // Without a due date the line may not leave, and its item stays ticked.
    tildaCredito(1, false);
    EXPECT_TRUE(f.LvwCreditos().Checked(1));
    // The heading and the two application lines, so the refused untick removed nothing.
    EXPECT_EQ(f.MSFlexGrid2().Rows(), 3);
}

} // namespace

// The duplicate check follows the lines as they are now: ticked one by one, a key typed over by
// hand, a line removed.
TEST_F(Listas, TheDuplicateCheckFollowsTheLinesWhateverChangedThem) {
    // The voucher lookup must not rely on rows remembered from the ticks. The lines are changed in
    // three ways, by the list, by writing a cell and by removing a row, and the lookup is repeated
    // after each.
    pendiente("FCC", "0001", "00000001", "A", "100");
    pendiente("FCC", "0001", "00000002", "A", "50");
    pendiente("FCC", "0001", "00000003", "A", "25");
    f.CargaLvwPendientes();
    for (const char* nro : {"00000001", "00000002", "00000003"})
        tildaPendiente(item(f.LvwPendientes(), "FCC", "0001", nro, "A"), true);
    GrillaPago& g = f.MSFlexGrid1();
    ASSERT_EQ(g.TextMatrix(3, 2), QStringLiteral("00000003"));
    // Gives the row of the voucher, or -1 when no line holds it. The letter is passed in lower
    // case on purpose, while the lines hold a capital A.
    auto filaDe = [&](const char* nro) {
        int fila = 0;
        return f.CpteDuplicado(QStringLiteral("FCC "), QStringLiteral("0001"), QString::fromLatin1(nro),
                               QStringLiteral("a"), fila)
                   ? fila
                   : -1;
    };
    EXPECT_EQ(filaDe("00000001"), 1);
    EXPECT_EQ(filaDe("00000003"), 3);
    EXPECT_EQ(filaDe("00000009"), -1);
    g.setTextMatrix(2, 2, QStringLiteral("00000009"));
    // The old number must be gone from the lookup at once, as the cell was changed without passing
    // through the list.
    EXPECT_EQ(filaDe("00000002"), -1);
    EXPECT_EQ(filaDe("00000009"), 2);
    f.CpteVaciaLinea(1);
    EXPECT_EQ(filaDe("00000001"), -1);
    // Both remaining lines have moved up by one row, and the lookup has to give their new places.
    EXPECT_EQ(filaDe("00000009"), 1);
    EXPECT_EQ(filaDe("00000003"), 2);
    // ticked again, the voucher takes a new line once
    tildaPendiente(item(f.LvwPendientes(), "FCC", "0001", "00000001", "A"), true);
    // Its old row is taken by now, so the voucher is appended below the two lines left.
    EXPECT_EQ(filaDe("00000001"), 3);
    // The heading and three lines: the voucher came back once.
    EXPECT_EQ(g.Rows(), 4);
}
