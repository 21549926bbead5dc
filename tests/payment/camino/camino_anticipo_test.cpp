// Road 2: a credit note applied and means above the debts: the excess stays as an advance of the
// supplier and the entry balances. With the manual withholdings the note leaves the base alone.
#include "camino_fixture.h"

#include <QCheckBox>

namespace caminotest {
namespace {

widgets::ListItem* itemCredito(FrmMvPagos& f, const QString& tc, const QString& numero) {
    widgets::ListView* l = f.lvwCreditos();
    for (int i = 1; i <= l->ListItemsCount(); ++i)
        if (l->ListItems(i)->Text().trimmed() == tc && l->ListItems(i)->SubItems(2) == numero)
            return l->ListItems(i);
    return nullptr;
}

TEST_F(CaminoPago, ACreditNoteAndMeansAboveTheDebtsLeaveAnAdvance) {
    FrmMvPagos& f = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    f.setTab(1);
    widgets::ListItem* nota = itemCredito(f, QStringLiteral("NCC"), QStringLiteral("00000321"));
    ASSERT_TRUE(nota);
    nota->setCheckState(0, Qt::Checked);
    ASSERT_EQ(f.MSFlexGrid2().TextMatrix(1, 0), QStringLiteral("NCC"));
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("250000")));
    // Means above the debts: the base is the means (250.000,00), so the withholdings are road 1's
    // (5.000 + 5.850 + 26.250 + 5.000 = 42.100,00); paid 250.000 + 42.100 with the note's 12.100
    // against 242.000 of debts leaves 62.200,00.
    const Currency anticipo = importe("250000") + importe("42100") + importe("12100") - importe("242000");
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Genera Anticipo"));
    EXPECT_EQ(total(TotalPago::Anticipo), enPantalla(anticipo));
    EXPECT_EQ(total(TotalPago::Creditos), enPantalla(importe("12100")));

    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    dialogos->answer(platform::mb::Ok);  // the supplier's alerts, shown again by the save's check
    dialogos->answer(platform::mb::Yes); // "Se genera un anticipo por: ..."
    grabar();
    bool pregunta = false;
    for (const auto& c : dialogos->calls())
        pregunta = pregunta || (c.text.startsWith(QStringLiteral("Se genera un anticipo por: ")) &&
                                c.text.contains(QStringLiteral("62.200,00")));
    EXPECT_TRUE(pregunta);
    const QString asiento =
        QStringLiteral(" FROM MV_ASIENTOS WHERE TC = 'PG' AND Sucursal + Numero + Letra = ") +
        db::sqlLiteral(id);
    ASSERT_NE(valor(QStringLiteral("SELECT COUNT(*)") + asiento), QStringLiteral("0"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN Importe ELSE -Importe END)") +
              asiento)
            .toDouble(),
        0.0);
    // The invoice is settled by the note and the payment together.
    EXPECT_EQ(monto(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE "
                                   "Tco_Origen = 'FCC' AND numero_Origen = '00001301'")),
              importe("242000"));
    // What the payment did not apply is the supplier's advance, offered as a credit next time.
    EXPECT_EQ(monto(QStringLiteral("SELECT Saldo FROM co_cptes_creditos_pendientes WHERE "
                                   "TC = 'PG' AND Sucursal + Numero + Letra = ") +
                    db::sqlLiteral(id)),
              anticipo);
}

// Withholdings typed by an administrator stand: the credit note applied afterwards changes neither
// the typed amount nor the base, and the save stores the invoice's base (200.000,00) for each tax,
// not the base less the note that the computation would have worked out.
TEST_F(CaminoPago, ManualWithholdingsKeepTheVouchersBaseWhateverTheCredits) {
    FrmMvPagos& f = abreVentana();
    f.ChkManual()->setChecked(true);
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    f.setTab(1);
    QLineEdit* ib = f.TxtTot(TotalPago::RetIB);
    ib->setFocus();
    ib->selectAll();
    QTest::keyClicks(ib, QStringLiteral("1000"));
    QTest::keyClick(ib, Qt::Key_Tab);
    QApplication::processEvents();
    widgets::ListItem* nota = itemCredito(f, QStringLiteral("NCC"), QStringLiteral("00000321"));
    ASSERT_TRUE(nota);
    nota->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("228900")));
    EXPECT_EQ(total(TotalPago::RetIB), QStringLiteral("1.000,00")) << "typed, it stays, shown as the others";
    EXPECT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));

    const QString id = idEnPantalla();
    aceptaCentrosDeCosto();
    dialogos->answer(platform::mb::Ok); // the supplier's alerts, shown again by the save's check
    grabar();
    const QString donde =
        QStringLiteral(" FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + db::sqlLiteral(id);
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*)") + donde), QStringLiteral("1"));
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_Importe") + donde), importe("1000"));
    EXPECT_EQ(monto(QStringLiteral("SELECT RETIBR_BaseImponible") + donde), importe("200000"));
    EXPECT_EQ(monto(QStringLiteral("SELECT RETGAN_BaseImponible") + donde), importe("200000"));
}

} // namespace
} // namespace caminotest
