// The open balance of a voucher: which view is read for which side of its type.
#include "base_demo_pagos.h"
#include "traza_sql.h"

#include "payment/accounts/saldo_comprobante.h"

namespace {

using pagostest::BaseDemoPagos;
using pagostest::TrazaSql;
using platform::Currency;

// Checks how the open balance of one voucher is found from its account, type, branch, number and
// letter. The side stored for the type in V_TA_CPTE decides whether the pending credits or the
// unpaid vouchers are queried, and a type of another system may need both. The tests compare the
// returned amount and also count the statements that named each view, since a 0 alone does not
// tell which one was read. Some tests use the demo's views, others swap them for plain tables
// before filling in rows.
const QString kCreditos = QStringLiteral("CO_Cptes_Creditos_Pendientes");
const QString kImpagos = QStringLiteral("CO_Cptes_Impagos");
const QString kProveedor = QStringLiteral("2.1.01.101");

Currency pesos(int64_t n) {
    return Currency::fromInt(n);
}

class SaldoComprobante : public BaseDemoPagos {
protected:
    // Both views replaced by tables the test fills, to hold any type and repeated rows.
    void vistasPropias() {
        // The script holds two statements, DROP and CREATE, and sqlite3_exec runs them both in one
        // call on the raw handle.
        sqlite3* base = gDB().gCnn.sqliteHandle();
        for (const QString& vista : {kCreditos, kImpagos}) {
            const QByteArray sql =
                QStringLiteral("DROP VIEW %1; CREATE TABLE %1 (Cuenta text, TC text, SUCURSAL "
                               "text, NUMERO text, LETRA text, Saldo numeric)")
                    .arg(vista)
                    .toUtf8();
            ASSERT_EQ(sqlite3_exec(base, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << vista.toStdString();
        }
    }
    void fila(const QString& vista, const char* tc, const char* numero, const char* saldo) {
        gDB().gCnn.Execute(QStringLiteral("INSERT INTO %1 VALUES ('2.1.01.101', '%2', '0001', '%3', 'X', %4)")
                               .arg(vista, QLatin1String(tc), QLatin1String(numero), QLatin1String(saldo)));
    }
};

TEST_F(SaldoComprobante, DemoVouchersAndCreditsGiveTheirBalance) {
    // Blanks around the type, branch and number must not stop the match.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("FCC "), QStringLiteral(" 0001"),
                                           QStringLiteral("00001240 "), QStringLiteral("A")),
              pesos(40500));
    EXPECT_EQ(ast::ObtieneSaldoComprobante(QStringLiteral(" 2.1.01.101 "), QStringLiteral("NCC"),
                                           QStringLiteral("0001"), QStringLiteral("00000321"),
                                           QStringLiteral("A")),
              pesos(12100));
    // Paid in part by PG 10, which has nothing left.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("PG"), QStringLiteral("0001"),
                                           QStringLiteral("00000010"), QStringLiteral("X")),
              Currency());
}

TEST_F(SaldoComprobante, EachSideReadsOnlyItsView) {
    // The trace starts here, after the fixture's setup, so only the statements of the lookups
    // below are counted.
    TrazaSql traza(gDB().gCnn.sqliteHandle());
    // A debt type missing from the unpaid vouchers: 0, the credits are not read.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("FCC"), QStringLiteral("0001"),
                                           QStringLiteral("00009999"), QStringLiteral("A")),
              Currency());
    EXPECT_EQ(traza.cuenta(kImpagos), 1);
    EXPECT_EQ(traza.cuenta(kCreditos), 0);
    // Without clearing, the unpaid view's count of 1 would carry over and fail the zero check of
    // the next lookup.
    traza.limpia();
    // A credit type missing from the credits: 0, the unpaid vouchers are not read.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("NCC"), QStringLiteral("0001"),
                                           QStringLiteral("00009999"), QStringLiteral("A")),
              Currency());
    EXPECT_EQ(traza.cuenta(kCreditos), 1);
    EXPECT_EQ(traza.cuenta(kImpagos), 0);
    traza.limpia();
    // A lower-case side is its capital.
    gDB().gCnn.Execute(QStringLiteral("UPDATE V_TA_CPTE SET DebeHaber = 'h' WHERE CODIGO = 'FCC'"));
    // The UPDATE above is traced as well but names neither balance view, so it does not disturb
    // the count below.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("FCC"), QStringLiteral("0001"),
                                           QStringLiteral("00001234"), QStringLiteral("A")),
              pesos(121000));
    EXPECT_EQ(traza.cuenta(kCreditos), 0);
}

TEST_F(SaldoComprobante, ATypeOfAnotherSystemTriesTheCreditsFirst) {
    vistasPropias();
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, DebeHaber) "
                       "VALUES ('REC', 1, 'RECIBO', 'VENTAS', 'D')"));
    // Number 1 is in both tables with different balances, so 700 can only come from the credits;
    // number 2 is only among the unpaid vouchers and forces the second read.
    fila(kCreditos, "REC", "00000001", "700");
    fila(kImpagos, "REC", "00000001", "900");
    fila(kImpagos, "REC", "00000002", "350.25");
    // Created after the rows are filled in, because those INSERT statements name both tables and
    // would be counted as reads.
    TrazaSql traza(gDB().gCnn.sqliteHandle());
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("REC"), QStringLiteral("0001"),
                                           QStringLiteral("00000001"), QStringLiteral("X")),
              pesos(700));
    EXPECT_EQ(traza.cuenta(kImpagos), 0);
    traza.limpia();
    // Currency keeps four decimals in its raw value, so 350.25 is 3502500.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("REC"), QStringLiteral("0001"),
                                           QStringLiteral("00000002"), QStringLiteral("X")),
              Currency::fromRaw(3502500));
    // This must hold before the order is compared: primera gives -1 for a view that was not read,
    // which would pass as coming first.
    ASSERT_EQ(traza.cuenta(kCreditos), 1);
    EXPECT_LT(traza.primera(kCreditos), traza.primera(kImpagos));
    // In neither view: 0.
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("REC"), QStringLiteral("0001"),
                                           QStringLiteral("00000003"), QStringLiteral("X")),
              Currency());
}

TEST_F(SaldoComprobante, TheFirstOfTwoRowsCounts) {
    vistasPropias();
    fila(kImpagos, "FCC", "00000005", "111");
    fila(kImpagos, "FCC", "00000005", "222");
    // The result is the first row inserted, neither the second (222) nor the sum (333).
    EXPECT_EQ(ast::ObtieneSaldoComprobante(kProveedor, QStringLiteral("FCC"), QStringLiteral("0001"),
                                           QStringLiteral("00000005"), QStringLiteral("X")),
              pesos(111));
}

TEST_F(SaldoComprobante, QuotesInTheKeyStayInsideTheLiteral) {
    TrazaSql traza(gDB().gCnn.sqliteHandle());
    EXPECT_EQ(ast::ObtieneSaldoComprobante(QStringLiteral("2.1.01.101' OR '1'='1"), QStringLiteral("FCC"),
                                           QStringLiteral("0001"), QStringLiteral("00001234"),
                                           QStringLiteral("A")),
              Currency());
    EXPECT_TRUE(dialogos->calls().empty());
}

} // namespace
