// Own cheques against the cheque books and the issued cheques, the portfolio, and the bank
// accounts of a bank code.
#include "base_demo_pagos.h"
#include "configuracion_prueba.h"

#include "payment/accounts/chequeras.h"

namespace {

using pagostest::BaseDemoPagos;
using pagostest::fijaClave;
using pagostest::fijaDigitos;
using platform::Currency;

// The dialog texts are compared whole, so each line break in an expected message must be exactly
// this pair.
const QString kCrLf = QStringLiteral("\r\n");

// Fixture for the cheque tests. The base supplies the demo data and `dialogos`, which records each
// message box; the helpers here switch the account plan, add cheque books and check one recorded
// message.
class Chequeras : public BaseDemoPagos {
protected:
    // Counts 1, 1, 2, 2, 2, 4: a heading of six characters has two below it.
    void planNumerico() {
        // The counts add up to level ends at 1, 2, 4, 6, 8 and 12 characters. A six-character
        // heading therefore ends at the fourth level, and the bank code takes the two digits of
        // the fifth: 111102 plus 03 gives 11110203.
        fijaDigitos({"1", "1", "2", "2", "2", "4"});
        // One heading serves current accounts and the other deferred ones. They differ so that a
        // test can tell which of the two an account was built from.
        fijaClave(QStringLiteral("TituloBancos"), QStringLiteral("111102"));
        fijaClave(QStringLiteral("TITULOBANCOSDIFERIDO"), QStringLiteral("211113"));
    }
    // Adds one cheque book. The bank code is stored exactly as passed, leading spaces included,
    // and some tests expect that padding back.
    void chequera(const char* banco, const char* serie, int desde, int hasta, const char* cuenta,
                  const char* diferido) {
        // Each `arg` call fills the lowest-numbered markers still left, so the calls must stay in
        // the order of %1 to %6.
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO V_TA_CTRL_CHEQUERAS (IDBANCO, SERIE, Numero_Desde, "
                           "Numero_Hasta, CuentaBanco, CuentaBancoDiferido) VALUES ('%1', '%2', "
                           "%3, %4, '%5', '%6')")
                .arg(QLatin1String(banco), QLatin1String(serie))
                .arg(desde)
                .arg(hasta)
                .arg(QLatin1String(cuenta), QLatin1String(diferido)));
    }
    // Expects exactly one message since the last clear, then empties the record so that the next
    // check starts from zero. The count is an ASSERT because the lines after it read element 0.
    void unMensaje(const QString& texto) {
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_EQ(dialogos->calls()[0].text, texto);
        EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion!"));
        EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Information);
        dialogos->clear();
    }
};

// The demo's Banco Nacion books: A 1-500, A 501-1000, B 1-250.
TEST_F(Chequeras, BothLimitsOfEveryBookOfTheSeriesAreInside) {
    // 500 and 501 are the end of one A book and the start of the next, so both books must be
    // searched. The spaces around the series are ignored.
    for (double n : {1.0, 250.0, 500.0, 501.0, 1000.0})
        EXPECT_TRUE(ast::ValidaNumeroChequera(QStringLiteral("1"), QStringLiteral(" A "), n, true)) << n;
    // Leading zeros in the bank code make no difference: "0001" finds the books of bank 1.
    EXPECT_TRUE(ast::ValidaNumeroChequera(QStringLiteral("0001"), QStringLiteral("B"), 250, true));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Chequeras, ANumberInNoBookOfTheSeriesListsEveryRange) {
    // The series has books but 1001 is past the last one, so the message lists the ranges of that
    // series only, in ascending order and with no line break after the last.
    EXPECT_FALSE(ast::ValidaNumeroChequera(QStringLiteral("1"), QStringLiteral("A"), 1001, true));
    unMensaje(QStringLiteral("Rangos Habilitados: ") + kCrLf +
              QStringLiteral("Serie: A Desde: 1 Hasta: 500") + kCrLf +
              QStringLiteral("Serie: A Desde: 501 Hasta: 1000"));
    // The number is a double and is not rounded into range: 0.5 stays below the book's first
    // number, 1.
    EXPECT_FALSE(ast::ValidaNumeroChequera(QStringLiteral("1"), QStringLiteral("B"), 0.5, true));
    unMensaje(QStringLiteral("Rangos Habilitados: ") + kCrLf +
              QStringLiteral("Serie: B Desde: 1 Hasta: 250"));
    // With the last argument false the number is still refused, but silently.
    EXPECT_FALSE(ast::ValidaNumeroChequera(QStringLiteral("1"), QStringLiteral("A"), 1001, false));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Chequeras, ABankWithoutThatSeriesListsItsBooksLastFirstWhateverShowMessageSays) {
    // Unlike the range message, this one covers every series of the bank, runs in reverse order
    // and ends each book with a line break, the last included.
    const QString lista = QStringLiteral("Chequeras Habilitadas:") + kCrLf +
                          QStringLiteral("Serie: B Desde: 1 Hasta: 250") + kCrLf +
                          QStringLiteral("Serie: A Desde: 501 Hasta: 1000") + kCrLf +
                          QStringLiteral("Serie: A Desde: 1 Hasta: 500") + kCrLf;
    for (bool mostrar : {true, false}) {
        EXPECT_FALSE(ast::ValidaNumeroChequera(QStringLiteral("1"), QStringLiteral("C"), 10, mostrar));
        unMensaje(lista);
    }
    // A bank with no books at all gets a different text, whose trailing space is part of the
    // comparison.
    EXPECT_FALSE(ast::ValidaNumeroChequera(QStringLiteral("2"), QStringLiteral("A"), 10, false));
    unMensaje(QStringLiteral("No hay Chequeras Habilitadas "));
    // A series with an apostrophe stays a value.
    EXPECT_FALSE(ast::ValidaNumeroChequera(QStringLiteral("2"), QStringLiteral("A' OR '1'='1"), 10, false));
    unMensaje(QStringLiteral("No hay Chequeras Habilitadas "));
}

TEST_F(Chequeras, IssuedCheques) {
    // The demo's deferred cheque A-12 of Banco Nacion, found through the book's deferred account.
    const QString diferida = ast::ObtieneCuentaBancoCheque(QStringLiteral("1"), true, false);
    EXPECT_EQ(diferida, QStringLiteral("2.1.02.001"));
    EXPECT_TRUE(ast::ExisteChequeEmitido(diferida, QStringLiteral(" A-12 ")));
    EXPECT_FALSE(ast::ExisteChequeEmitido(diferida, QStringLiteral("A-13")));
    // The same book through its current account: one number is issued once.
    EXPECT_TRUE(ast::ExisteChequeEmitido(QStringLiteral("1.1.02.001"), QStringLiteral("A-12")));
    // The same number under another bank account does not count as issued.
    EXPECT_FALSE(ast::ExisteChequeEmitido(QStringLiteral("1.1.02.002"), QStringLiteral("A-12")));
}

TEST_F(Chequeras, AnIssuedChequeIsFoundWhateverZerosEitherNumberHolds) {
    const QString diferida = QStringLiteral("2.1.02.001");
    // Leading zeros of the number and the case of the series are both ignored.
    for (const char* pedido : {"A-012", "A-0012", "a-12"})
        EXPECT_TRUE(ast::ExisteChequeEmitido(diferida, QString::fromLatin1(pedido))) << pedido;
    // Now the stored number holds the zeros and the requested one does not, so normalising the
    // request alone would not find it.
    gDB().gCnn.Execute(
        QStringLiteral("UPDATE MV_ASIENTOS SET NroComprobanteBancario = 'A-0012' WHERE NroComprobanteBancario = 'A-12'"));
    EXPECT_TRUE(ast::ExisteChequeEmitido(diferida, QStringLiteral("A-12")));
    // Only leading zeros are dropped; the final zero makes 120 a different number from 12.
    EXPECT_FALSE(ast::ExisteChequeEmitido(diferida, QStringLiteral("A-120")));
    EXPECT_FALSE(ast::ExisteChequeEmitido(diferida, QStringLiteral("B-12")));
    // The series stays a value, wildcards included.
    EXPECT_FALSE(ast::ExisteChequeEmitido(diferida, QStringLiteral("%-12")));
    EXPECT_FALSE(ast::ExisteChequeEmitido(diferida, QStringLiteral("_-12")));

    // Zeros are dropped only when the whole text is digits: "14a" and "014a" differ. Other texts
    // still match regardless of case, and an empty number is not zero.
    const struct {
        const char *a, *b;
        bool uno;
    } casos[] = {{"14", "014", true}, {" 0 ", "000", true}, {"14", "140", false},
                 {"14a", "014a", false}, {"X1", "x1", true}, {"", "0", false}};
    for (const auto& c : casos)
        EXPECT_EQ(ast::MismoNumeroCheque(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.uno)
            << c.a << " " << c.b;
    EXPECT_TRUE(ast::MismoCheque(QStringLiteral("A-014"), QStringLiteral(" a-14")));
    EXPECT_FALSE(ast::MismoCheque(QStringLiteral("A-014"), QStringLiteral("B-14")));
}

TEST_F(Chequeras, BankOfAnAccount) {
    planNumerico();
    // No book names this account yet, so the code comes from what follows the heading: "03" loses
    // its zero and gives "3".
    EXPECT_EQ(ast::ObtieneBancoDeCuenta(QStringLiteral("11110203")), QStringLiteral("3"));
    // Shorter than the digits below the heading: already a bank code.
    EXPECT_EQ(ast::ObtieneBancoDeCuenta(QStringLiteral("7")), QStringLiteral("7"));
    // Once a book names the account, its bank wins over the digits: 12 instead of 3, with the
    // stored padding. The deferred account leads to the same book.
    chequera("  12", "A", 1, 100, "11110203", "21111303");
    EXPECT_EQ(ast::ObtieneBancoDeCuenta(QStringLiteral("11110203")), QStringLiteral("  12"));
    EXPECT_EQ(ast::ObtieneBancoDeCuenta(QStringLiteral("21111303")), QStringLiteral("  12"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Chequeras, AccountOfABankCode) {
    planNumerico();
    // With no book for bank 3, the account is the heading followed by the code filled to two
    // digits.
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("3"), false, false), QStringLiteral("11110203"));
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("3"), true, false), QStringLiteral("21111303"));
    // These accounts end in 99, which bank 3 could not yield from a heading, so the results below
    // must come from the book.
    chequera("   3", "A", 1, 100, "11110299", "21111399");
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("3"), false, false), QStringLiteral("11110299"));
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("03"), true, false), QStringLiteral("21111399"));
    // A code longer than the heading is an account: itself when a book names it, else "".
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("11110299"), false, false),
              QStringLiteral("11110299"));
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("21111399"), true, false),
              QStringLiteral("21111399"));
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("11110288"), false, false), QString());
    // The book for bank 3 is still there, yet with the last argument true the result is empty.
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("3"), false, true), QString());
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Chequeras, ABankCodeIsFilledWithZerosAndNeverCut) {
    // Codes are trimmed and then filled on the left. One already as long as the level comes back
    // whole, and an empty one becomes all zeros.
    const struct {
        const char* codigo;
        int digitos;
        const char* esperado;
    } casos[] = {
        {"3", 2, "03"},      {" 7 ", 3, "007"}, {"12", 2, "12"},
        {"1234", 2, "1234"}, {"abc", 2, "abc"}, {"", 3, "000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ast::RellenaCodigoBanco(QString::fromLatin1(c.codigo), c.digitos),
                  QString::fromLatin1(c.esperado))
            << c.codigo;
    planNumerico();
    // Bank 123 under a two-digit level is not cut into bank 12's account.
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("123"), false, false),
              QStringLiteral("111102123"));
}

TEST_F(Chequeras, TheDemoChartGivesDottedAccounts) {
    // `planNumerico` is not called here, so the demo's own plan applies, and its accounts carry
    // dots.
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("3"), false, false), QStringLiteral("1.1.02.003"));
    EXPECT_EQ(ast::ObtieneCuentaBancoCheque(QStringLiteral("1"), false, false), QStringLiteral("1.1.02.001"));
    EXPECT_EQ(ast::ObtieneBancoDeCuenta(QStringLiteral("1.1.02.003")), QStringLiteral("3"));
    EXPECT_EQ(ast::ObtieneBancoDeCuenta(QStringLiteral("1.1.02.001")), QStringLiteral("   1"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Chequeras, PortfolioChequeByBankNumberAndAmount) {
    // A second cheque with the same bank and number, of another amount.
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO MV_ASIENTOS (Cuenta, [DEBE-HABER], Importe, IdBanco, "
                       "NroComprobanteBancario, TC, CuentaOrigen) VALUES ('1.1.03.001', 'D', 12000, "
                       "'   1', '0001-00012345', 'REC', '1.1.04.101')"));
    // An amount picks between cheques sharing bank and number: 12000 finds the row added above. A
    // zero amount, or one matching neither row such as 999, falls back to the 35000 cheque. Bank 2
    // has no cheque with that number.
    const struct {
        const char* banco;
        Currency importe;
        bool hallado;
        Currency importeFila;
    } casos[] = {
        {"1", Currency(), true, Currency::fromInt(35000)},
        {"01", Currency::fromInt(12000), true, Currency::fromInt(12000)},
        {"1", Currency::fromInt(999), true, Currency::fromInt(35000)},
        {"2", Currency(), false, Currency()},
    };
    for (const auto& c : casos) {
        // A new recordset for each case keeps an earlier result from satisfying the open check.
        db::Recordset rs;
        EXPECT_EQ(ast::BuscaChequeEnCartera(QString::fromLatin1(c.banco), QStringLiteral(" 0001-00012345 "),
                                            rs, c.importe),
                  c.hallado);
        if (c.hallado) {
            ASSERT_EQ(rs.State(), db::adStateOpen);
            EXPECT_EQ(rs[QStringLiteral("Importe")].toCurrency(), c.importeFila) << c.banco;
            EXPECT_EQ(rs[QStringLiteral("CuentaOrigen")].toString(), QStringLiteral("1.1.04.101"));
        }
    }
    db::Recordset rs;
    EXPECT_TRUE(
        ast::BuscaChequeEnCartera(QStringLiteral("2"), QStringLiteral("0002-00054321"), rs, Currency()));
    EXPECT_EQ(rs[QStringLiteral("Importe")].toCurrency(), Currency::fromRaw(185005000));
}

} // namespace
