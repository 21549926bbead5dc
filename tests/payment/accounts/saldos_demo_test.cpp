// The demo company's payment rows and the views that compute balances from them.
#include "base_demo_pagos.h"

#include "platform/errors.h"

namespace {

using pagostest::BaseDemoPagos;

// Pins down the demo company's data and the views that derive balances and cheque lists from it.
// Balances of one supplier are read into a map keyed by voucher and compared whole, so a missing
// or an extra voucher fails as a wrong amount does. Other tests insert applications, entry lines
// or vouchers and then query the views again, which shows that the views follow the rows. The
// expected figures rest on the demo data as the fixture leaves it, so a change to that data has to
// be matched here.
class SaldosDemo : public BaseDemoPagos {
protected:
    // Balance per voucher of a view for the demo supplier, "TC SUC-NUM L" -> balance text.
    std::map<QString, double> saldos(const QString& vista) {
        // The key does not include the account, which is enough because the query reads a single
        // supplier. Two rows with the same key would leave only the later balance.
        std::map<QString, double> m;
        db::Recordset rs;
        rs.Open(
            QStringLiteral("SELECT TC, Sucursal, Numero, Letra, Saldo FROM %1 WHERE cuenta = '2.1.01.101'")
                .arg(vista),
            gDB().gCnn);
        // Only the type is trimmed for the key; branch, number and letter must come back exactly
        // as the expected keys spell them.
        for (; !rs.Eof(); rs.MoveNext())
            m[QStringLiteral("%1 %2-%3 %4")
                  .arg(rs[QStringLiteral("TC")].Value().toString().trimmed(),
                       rs[QStringLiteral("Sucursal")].Value().toString(),
                       rs[QStringLiteral("Numero")].Value().toString(),
                       rs[QStringLiteral("Letra")].Value().toString())] =
                rs[QStringLiteral("Saldo")].Value().toDouble();
        rs.Close();
        return m;
    }
};

TEST_F(SaldosDemo, UnpaidVouchersShowTheirOpenBalance) {
    // The balances are compared as doubles without tolerance, which works because these amounts
    // are whole numbers.
    const std::map<QString, double> esperados = {
        {QStringLiteral("FCC 0001-00001234 A"), 121000}, {QStringLiteral("FCC 0001-00001240 A"), 40500},
        {QStringLiteral("FCC 0001-00001250 A"), 24200},  {QStringLiteral("FCC 0002-00000077 A"), 1500},
        {QStringLiteral("FPC 0001-00000015 X"), 30000},  {QStringLiteral("FCC 0003-00000500 A"), 48400},
        // The two invoices of this month that the first payment order pays.
        {QStringLiteral("FCC 0001-00001301 A"), 242000}, {QStringLiteral("FCC 0001-00001302 A"), 121000},
    };
    // The view's name is written in another case here than in other tests; SQLite ignores case in
    // table and view names.
    EXPECT_EQ(saldos(QStringLiteral("CO_cptes_impagos")), esperados);
    // The columns the pending list reads.
    EXPECT_EQ(valor("SELECT PAGO FROM CO_cptes_impagos WHERE Numero = '00001240'").toDouble(), 20000);
    EXPECT_EQ(valor("SELECT Estado FROM CO_cptes_impagos WHERE Numero = '00001250'"), QStringLiteral("1"));
    EXPECT_EQ(valor("SELECT Moneda FROM CO_cptes_impagos WHERE Numero = '00000077'"), QStringLiteral("2"));
    EXPECT_EQ(valor("SELECT UNEGOCIO FROM CO_cptes_impagos WHERE Numero = '00000500'"),
              QStringLiteral("   2"));
}

TEST_F(SaldosDemo, PendingCreditsLeaveOutWhatTheyAlreadyApplied) {
    // PG 0001-00000010 is absent because nothing of it is left to apply.
    const std::map<QString, double> esperados = {
        {QStringLiteral("NCC 0001-00000321 A"), 12100},
        {QStringLiteral("ND 0001-00000005 X"), 5000},
        {QStringLiteral("PG 0001-00000011 X"), 15000},
        {QStringLiteral("NCPE 0001-00000001 X"), 3000},
    };
    EXPECT_EQ(saldos(QStringLiteral("CO_cptes_creditos_pendientes")), esperados);
}

TEST_F(SaldosDemo, ApplicationsAndAnnulmentsMoveTheBalances) {
    // The advance pays the plain invoice in part: both balances go down.
    gDB().gCnn.Execute(QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, "
                                      "Tco_Origen, Sucursal_Origen, numero_Origen, "
                                      "Letra_Origen, Importe, TC_PRINT, IdComprobante_PRINT) VALUES "
                                      "('2.1.01.101', 'PG', '0001', '00000011', 'X', "
                                      "'FCC', '0001', '00001234', 'A', 10000, 'PG', '000100000011X')"));
    // The inserted row names the credit in its first columns and the invoice in the Origen ones.
    // Its 10000 lowers the invoice from 121000 to 111000.
    EXPECT_EQ(saldos(QStringLiteral("CO_cptes_impagos"))[QStringLiteral("FCC 0001-00001234 A")], 111000);
    // The same row takes the advance from 15000 to 5000, with no update to either voucher.
    EXPECT_EQ(saldos(QStringLiteral("CO_cptes_creditos_pendientes"))[QStringLiteral("PG 0001-00000011 X")],
              5000);
    // Applied beyond its amount, a credit shows among the debts.
    gDB().gCnn.Execute(QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, "
                                      "Tco_Origen, Sucursal_Origen, numero_Origen, "
                                      "Letra_Origen, Importe, TC_PRINT, IdComprobante_PRINT) VALUES "
                                      "('2.1.01.101', 'PG', '0001', '00000011', 'X', "
                                      "'FCC', '0001', '00001250', 'A', 7000, 'PG', '000100000011X')"));
    // The advance had 5000 left and 7000 more is applied, so it is overdrawn by 2000. Counting the
    // key tells a voucher that left the view from one listed with balance 0.
    EXPECT_EQ(
        saldos(QStringLiteral("CO_cptes_creditos_pendientes")).count(QStringLiteral("PG 0001-00000011 X")),
        0u);
    // The excess is shown as a positive debt: 10000 + 7000 - 15000 = 2000. A missing key would
    // read as 0 and fail.
    EXPECT_EQ(saldos(QStringLiteral("CO_cptes_impagos"))[QStringLiteral("PG 0001-00000011 X")], 2000);
    // An annulled voucher leaves both views.
    gDB().gCnn.Execute(QStringLiteral("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE TC = 'NCC'"));
    EXPECT_EQ(
        saldos(QStringLiteral("CO_cptes_creditos_pendientes")).count(QStringLiteral("NCC 0001-00000321 A")),
        0u);
}

TEST_F(SaldosDemo, CheckViewsFollowTheEntryLines) {
    // Two cheques received by the first business unit, one by the second, and the Santander
    // cheque C-778899 of another receipt.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_ChequesEnCartera").toInt(), 4);
    // The bank code is padded with blanks to four characters, and the comparison needs them.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_ChequesEnCartera WHERE IdBanco = '   2' AND "
                    "NroComprobanteBancario = '0002-00054321' AND Importe = 18500.5")
                  .toInt(),
              1);
    EXPECT_EQ(valor("SELECT CuentaOrigen FROM V_ChequesEnCartera WHERE IdBanco = '   1'"),
              QStringLiteral("1.1.04.101"));
    // The demo's deferred cheque A-12 of Banco Nacion, and the own cheque drawn by the demo order
    // 0001-00000124 A.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_ChequesFirmados").toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_ChequesFirmados WHERE NroComprobanteBancario = 'A-12'").toInt(),
              1);
    // A payment hands the first cheque over and draws an own cheque on Banco Nacion.
    gDB().gCnn.Execute(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (Cuenta, [DEBE-HABER], Importe, IdBanco, NroComprobanteBancario, TC) VALUES "
        "('1.1.03.001', 'H', 35000, '   1', '0001-00012345', 'PG')"));
    // ChPropio = 1 marks the cheque as an own one; the line above, for the received cheque, leaves
    // that column out.
    gDB().gCnn.Execute(QStringLiteral("INSERT INTO MV_ASIENTOS (Cuenta, [DEBE-HABER], Importe, IdBanco, "
                                      "NroComprobanteBancario, TC, ChPropio) "
                                      "VALUES ('1.1.02.001', 'H', 5000, '   1', 'A-00000001', 'PG', 1)"));
    // The credit line ('H') with the bank and number of a received cheque takes it out of the
    // portfolio, so 4 become 3. The own cheque does not count here.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_ChequesEnCartera").toInt(), 3);
    // An own cheque is listed under the bank account of its entry line.
    EXPECT_EQ(valor("SELECT CUENTA FROM V_ChequesFirmados WHERE NroComprobanteBancario = 'A-00000001'"),
              QStringLiteral("1.1.02.001"));
}

TEST_F(SaldosDemo, OwnNumbersAreUniquePerTypeAndSupplierNumbersPerSupplier) {
    // Every row built here has the same voucher id, 0001 + 00000010 + X, which the demo's payment
    // PG 10 already uses. Only the type and the account vary, so a clash depends on them alone.
    const auto inserta = [](const char* tc, const char* cuenta) {
        return QStringLiteral(
                   "INSERT INTO V_MV_CPTE (TC, IdComprobante, IdComplemento, Cuenta) VALUES ('%1', "
                   "'000100000010X', 0, '%2')")
            .arg(QLatin1String(tc), QLatin1String(cuenta));
    };
    // Starts at 0 so that an insert that wrongly succeeds, and so never reaches the handler, fails
    // the check below.
    long nativo = 0;
    try {
        gDB().gCnn.Execute(inserta("PG", "2.1.01.102"));
    } catch (const platform::VbError&) {
        // The native number is taken from the connection's error list; with several entries the
        // last one stays.
        for (const auto& e : gDB().gCnn.errors())
            nativo = e.nativeError;
    }
    // PG numbers are unique across suppliers, so another account does not avoid the clash.
    // Checking the number also tells the duplicate from an insert that failed for some other
    // reason.
    EXPECT_EQ(nativo, 2627);
    // The same number of a supplier's own voucher type is fine for another supplier.
    EXPECT_NO_THROW(gDB().gCnn.Execute(inserta("FCC", "2.1.01.101")));
    EXPECT_NO_THROW(gDB().gCnn.Execute(inserta("FCC", "2.1.01.102")));
    EXPECT_THROW(gDB().gCnn.Execute(inserta("FCC", "2.1.01.102")), platform::VbError);
}

TEST_F(SaldosDemo, UsersUnitsAndBoxesAreReady) {
    // Box and unit codes are kept right-aligned in four characters, so the expected text includes
    // the leading blanks.
    EXPECT_EQ(valor("SELECT IDCAJA FROM TA_USUARIOS WHERE NOMBRE = 'cajero'"), QStringLiteral("   1"));
    EXPECT_EQ(valor("SELECT UNegocio FROM TA_USUARIOS WHERE NOMBRE = 'admin'"), QStringLiteral("   1"));
    // Exactly one box belongs to no business unit, stored as NULL and not as a blank code.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_TA_Cajas WHERE UNIDADNEGOCIO IS NULL").toInt(), 1);
    // The heading keeps its final dot, so a supplier's account is this text plus three digits, as
    // in 2.1.01.102.
    EXPECT_EQ(valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TituloProveedores'"),
              QStringLiteral("2.1.01."));
    // The apostrophe in the name must come back as a single character, although an SQL literal has
    // to write it doubled.
    EXPECT_EQ(valor("SELECT RAZON_SOCIAL FROM VT_PROVEEDORES WHERE CODIGO = '2.1.01.102'"),
              QStringLiteral("Distribuidora O'Higgins SRL"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VT_MP_PAGOS").toInt(), 12);
}

} // namespace
