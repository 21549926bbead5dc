// Road 4: what the clerk cannot save. Each refusal shows its message and leaves every table the
// save writes as it was.
#include "camino_fixture.h"

namespace caminotest {
namespace {

// The order of road 1 up to its means, ready for F2: invoice 1301 whole, paid in cash less its
// withholdings.
class Rechazos : public CaminoPago {
protected:
    void SetUp() override {
        CaminoPago::SetUp();
        cargaOrdenContado();
        antes = foto();
    }

    // F2; the refusal is the last box (critical) and nothing is written.
    void rechazado(const QString& mensaje) {
        dialogos->clear();
        grabar();
        ASSERT_FALSE(dialogos->calls().empty()) << "nothing refused";
        EXPECT_EQ(dialogos->calls().back().text, mensaje);
        EXPECT_EQ(dialogos->calls().back().icon(), platform::mb::Critical);
        EXPECT_TRUE(foto() == antes) << "a table changed";
    }

    QMap<QString, QStringList> antes;
};

TEST_F(Rechazos, ASupplierChangedWithoutEnterIsRefused) {
    frm->campo(0)->setText(QStringLiteral("2.1.01.102"));
    rechazado(QStringLiteral("El proveedor fue cambiado sin confirmarlo; confirme la cuenta con Enter para "
                             "cargar sus comprobantes."));
}

TEST_F(Rechazos, ADayWhoseCashBoxIsClosedIsRefused) {
    // The demo closed cash box 1 yesterday.
    const QString ayer = platform::Date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    frm->setTextoCampo(QStringLiteral("FECHA"), ayer);
    rechazado(QStringLiteral("La caja 1 se encuentra cerrada para la fecha ") + ayer);
}

TEST_F(Rechazos, AChequeNumberOutsideTheBookIsRefused) {
    // Banco Nacion's books of series A run 1-500 and 501-1000; the cell is refused when typed,
    // and the save checks it again.
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("BNA")));
    ASSERT_TRUE(escribe(2, 2, 4, QStringLiteral("A")));
    dialogos->clear();
    EXPECT_FALSE(escribe(2, 2, 5, QStringLiteral("1500")));
    // The ranges of the series are shown first, then the refusal.
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls().front().text.startsWith(QStringLiteral("Rangos Habilitados: ")));
    const QString mensaje =
        QStringLiteral("El Numero informado no es valido, verifique el control de Chequeras");
    EXPECT_EQ(dialogos->calls().back().text, mensaje);
    frm->MSFlexGrid2().setTextMatrix(2, 5, QStringLiteral("1500"));
    frm->MSFlexGrid2().setTextMatrix(2, 6,
                                     platform::Date().addDays(5).toString(QStringLiteral("dd/MM/yyyy")));
    frm->MSFlexGrid2().setTextMatrix(2, 7, QStringLiteral("1"));
    antes = foto();
    rechazado(mensaje);
}

TEST_F(Rechazos, MeansThatDoNotCoverTheOrderAreRefused) {
    // A withholding agent pays the whole debt: 1.000,00 in cash does not.
    ASSERT_TRUE(escribe(2, 1, 7, QStringLiteral("1000")));
    EXPECT_EQ(frm->Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("Diferencia"));
    antes = foto();
    rechazado(QStringLiteral("La suma de los Debitos supera el Total Pagado!"));
}

// A screen that still carries the supplier's debit note after another station's order took it: F2
// is refused as a spent credit note is, nothing is written, and the note is not taken twice.
TEST_F(CaminoPago, ADebitNoteAnotherOrderTookWhileOnScreenIsRefused) {
    FrmMvPagos& f = abreVentana();
    eligeProveedor(QStringLiteral("2.1.01.101"));
    dialogos->clear();
    ASSERT_TRUE(tilda(QStringLiteral("FCC"), QStringLiteral("00001301")));
    f.setTab(1);
    widgets::ListView* l = f.lvwCreditos();
    widgets::ListItem* nota = nullptr;
    for (int i = 1; i <= l->ListItemsCount() && !nota; ++i)
        if (l->ListItems(i)->Text().trimmed() == QLatin1String("ND") &&
            l->ListItems(i)->SubItems(2) == QLatin1String("00000005"))
            nota = l->ListItems(i);
    ASSERT_TRUE(nota);
    nota->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    ASSERT_EQ(f.MSFlexGrid2().TextMatrix(1, 0), QStringLiteral("ND"));
    EXPECT_EQ(total(TotalPago::Creditos), QStringLiteral("5.000,00"));
    // Cash for the rest.
    ASSERT_TRUE(escribe(2, 2, 0, QStringLiteral("CAJA")));
    ASSERT_TRUE(escribe(2, 2, 7, QStringLiteral("1")));
    const Currency resto = gFunciones().TextoAImporte(total(TotalPago::Debitos)) -
                           gFunciones().TextoAImporte(total(TotalPago::Creditos)) -
                           gFunciones().TextoAImporte(total(TotalPago::Cobrado)) + importe("1");
    ASSERT_TRUE(escribe(2, 2, 7, resto.toString(2, false)));
    ASSERT_EQ(f.Etiqueta(QStringLiteral("lblTitulo"), 9), QStringLiteral("..."));
    f.BusquedaCodigo2()->hide();

    // Meanwhile another station's order applies the note to invoice 1302.
    ejecuta({QStringLiteral(
        "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, "
        "Sucursal_Origen, numero_Origen, Letra_Origen, Importe, TC_PRINT, IdComprobante_PRINT) "
        "VALUES ('2.1.01.101', 'ND', '0001', '00000005', 'X', 'FCC', '0001', '00001302', 'A', "
        "5000, 'PG', '000100000900X')")});
    const auto antes = foto();
    aceptaCentrosDeCosto();
    dialogos->clear();
    grabar();
    ASSERT_FALSE(dialogos->calls().empty()) << "nothing refused";
    EXPECT_EQ(dialogos->calls().back().text,
              QStringLiteral("El credito ND 0001-00000005 X tiene saldo 0,00: fue aplicado por otra orden."));
    EXPECT_EQ(dialogos->calls().back().icon(), platform::mb::Critical);
    EXPECT_TRUE(foto() == antes) << "a table changed";
    EXPECT_EQ(
        monto(QStringLiteral("SELECT Saldo FROM CO_creditos_saldos WHERE TC = 'ND' AND Numero = '00000005'")),
        Currency());
}

} // namespace
} // namespace caminotest
