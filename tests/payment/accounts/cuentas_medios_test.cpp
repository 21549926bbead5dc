// The five account-kind tests and the list of means accounts, on the demo database.
#include "base_demo_pagos.h"
#include "traza_sql.h"

#include "payment/accounts/cuentas_medios.h"
#include "payment/accounts/medios_de_pago.h"

namespace {

using pagostest::BaseDemoPagos;
using pagostest::TrazaSql;

// Adds nine accounts to the demo's own before each test. They cover the awkward cases: an optional
// code equal to another account's code, accounts without an optional code, kinds in lower case and
// kinds stored with trailing blanks.
class CuentasMedios : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        // The values follow the column order of the INSERT below: code, optional code,
        // description, kind of means, view type. Typing ZZ tells which search comes first, since
        // it is the optional code of a cash account and the code of a DC account.
        const char* filas[] = {
            // A: its optional code is the code of B.
            "('9.1.01.001', 'ZZ', 'Caja A', 'EF', NULL)",
            "('ZZ', NULL, 'Cuenta B', 'DC', NULL)",
            // Found only by their codes.
            "('ZE', NULL, 'Caja sin opcional', 'ef', NULL)",
            "('ZD', NULL, 'Transferencia sin opcional', 'DC', NULL)",
            "('ZH', NULL, 'Banco sin opcional', 'CH', 'BC')",
            // Codes stored with trailing blanks.
            "('9.1.02.001', 'DCX', 'Transferencias', 'DC  ', NULL)",
            "('9.1.02.002', 'DBX', 'Debitos', 'DB ', NULL)",
            "('9.1.03.001', 'CHB', '  Banco cheques  ', 'CH', 'BC ')",
            "('9.1.03.002', 'CHC', 'Cartera', 'ch', NULL)",
        };
        for (const char* f : filas)
            gDB().gCnn.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, "
                                              "MedioDePago, TIPOVISTA) VALUES ") +
                               QLatin1String(f));
    }
};

// Selects which account test corre() runs. Tarjeta is the card test, and the other five are the
// account-kind tests.
enum class Prueba { Efectivo, Cheque, BancoCheque, DC, DB, Tarjeta };

// One call and its expected result. The texts are plain literals, and "x" marks an output the call
// must leave alone.
struct Caso {
    Prueba prueba;
    const char* codigo; // typed or optional code
    const char* cuenta; // account code given
    bool esperado;
    const char* descripcion;  // "x" = left as it was
    const char* cuentaSalida; // account code output of the bank tests ("x" = left as it was)
};

// Gives the six functions one signature. They take their arguments in different orders, and three
// of them want an extra text, passed empty here. Both cuenta and descripcion are references that a
// call may overwrite.
bool corre(Prueba p, const QString& codigo, QString& cuenta, QString& descripcion) {
    switch (p) {
    case Prueba::Efectivo:
        return ast::EsCuentaEfectivoORetencion(codigo, descripcion, cuenta);
    case Prueba::Cheque:
        return ModMediosDePago::EsCuentaCheque(codigo, descripcion, cuenta);
    case Prueba::Tarjeta:
        return ModMediosDePago::EsCuentaTarjeta(codigo, descripcion, cuenta);
    case Prueba::BancoCheque:
        return ast::EsCuentaBancoCheque(codigo, cuenta, QString(), descripcion);
    case Prueba::DC:
        return ast::EsCuentaMedioDC(codigo, cuenta, QString(), descripcion);
    case Prueba::DB:
        return ast::EsCuentaMedioDB(codigo, cuenta, QString(), descripcion);
    }
    // Each enumerator returns above; this line only gives the function a value on every path.
    return false;
}

TEST_F(CuentasMedios, EachTestFindsItsAccountAndAnswersForItsCodes) {
    const Caso casos[] = {
        // Cash and withholdings; the cash test falls back to the code, found in any case.
        {Prueba::Efectivo, "ef", "", false, "", "x"},
        {Prueba::Efectivo, "ZZ", "", true, "Caja A", "x"},
        {Prueba::Efectivo, "ZE", "", true, "Caja sin opcional", "x"},
        {Prueba::Efectivo, "", "9.1.01.001", true, "Caja A", "x"},
        {Prueba::Efectivo, "CAJA", "9.1.03.001", false, "Banco cheques", "x"},
        {Prueba::Efectivo, "CHB", "", false, "Banco cheques", "x"},
        {Prueba::Efectivo, "NOEXISTE", "", false, "", "x"},
        {Prueba::Efectivo, "ROTR", "", true, "Otras retenciones a depositar", "x"},
        {Prueba::Efectivo, "RIVA", "", true, "Retenciones de IVA a depositar", "x"},
        {Prueba::Efectivo, "RGAN", "", true, "Retenciones de ganancias a depositar", "x"},
        {Prueba::Efectivo, "RIB", "", true, "Retenciones de ingresos brutos a depositar", "x"},
        {Prueba::Efectivo, "USD", "", true, "Caja en dolares", "x"},
        // The other four search the optional code only and never fall back to the code.
        {Prueba::Cheque, "ZZ", "", false, "Caja A", "x"},
        {Prueba::Cheque, "ZH", "", false, "x", "x"},
        {Prueba::Cheque, "", "ZH", true, "Banco sin opcional", "x"},
        {Prueba::Cheque, "CHB", "", true, "Banco cheques", "x"},
        {Prueba::Cheque, "CHC", "", true, "Cartera", "x"},
        {Prueba::Cheque, "VALT", "", true, "Valores de terceros en cartera", "x"},
        {Prueba::BancoCheque, "CHB", "", true, "Banco cheques", "9.1.03.001"},
        {Prueba::BancoCheque, "CHC", "", false, "Cartera", "9.1.03.002"},
        {Prueba::BancoCheque, "BNA", "", true, "Banco Nacion cuenta corriente", "1.1.02.001"},
        {Prueba::BancoCheque, "ZH", "", false, "x", "x"},
        {Prueba::BancoCheque, "", "ZH", true, "Banco sin opcional", "ZH"},
        {Prueba::DC, "ZZ", "", false, "Caja A", "9.1.01.001"},
        {Prueba::DC, "ZD", "", false, "x", "x"},
        {Prueba::DC, "", "ZD", true, "Transferencia sin opcional", "ZD"},
        {Prueba::DC, "SANT", "", true, "Banco Santander transferencias", "1.1.02.003"},
        // "DC  " is "DC" by the code and by the optional code alike.
        {Prueba::DC, "DCX", "", true, "Transferencias", "9.1.02.001"},
        {Prueba::DC, "", "9.1.02.001", true, "Transferencias", "9.1.02.001"},
        {Prueba::DB, "DBX", "", true, "Debitos", "9.1.02.002"},
        {Prueba::DB, "", "9.1.02.002", true, "Debitos", "9.1.02.002"},
        {Prueba::DB, "GAL", "", true, "Banco Galicia cuenta corriente", "1.1.02.002"},
        {Prueba::DB, "DCX", "", false, "Transferencias", "9.1.02.001"},
        {Prueba::Tarjeta, "VISA", "", true, "Tarjeta corporativa Visa", "x"},
        {Prueba::Tarjeta, "CAJA", "", false, "Caja en pesos", "x"},
    };
    // Row number, printed with a failure because the rows have no name of their own.
    int i = 0;
    for (const Caso& c : casos) {
        QString cuenta = QString::fromLatin1(c.cuenta);
        // Copied before the call, which may overwrite cuenta.
        const QString cuentaEntrada = cuenta;
        QString descripcion = QStringLiteral("x");
        EXPECT_EQ(corre(c.prueba, QString::fromLatin1(c.codigo), cuenta, descripcion), c.esperado) << i;
        EXPECT_EQ(descripcion, QString::fromLatin1(c.descripcion)) << i;
        // Only these three tests give back the account code. For the others cuentaSalida is not
        // compared.
        const bool banco =
            c.prueba == Prueba::BancoCheque || c.prueba == Prueba::DC || c.prueba == Prueba::DB;
        if (banco) {
            const QString esperada = QLatin1String(c.cuentaSalida) == QLatin1String("x")
                                         ? cuentaEntrada
                                         : QString::fromLatin1(c.cuentaSalida);
            EXPECT_EQ(cuenta, esperada) << i;
        }
        ++i;
    }
}

TEST_F(CuentasMedios, BlankInputsAnswerFalseWithoutReadingTheTable) {
    // Created after SetUp, so the inserts of the fixture are not in the trace.
    TrazaSql traza(gDB().gCnn.sqliteHandle());
    // Two blanks must count as empty, in the typed code as well as in the account code.
    for (const auto& [codigo, cuenta] : {std::pair{"", "  "}, std::pair{"  ", ""}, std::pair{"", ""}}) {
        for (Prueba p : {Prueba::Efectivo, Prueba::Cheque, Prueba::BancoCheque, Prueba::DC, Prueba::DB,
                         Prueba::Tarjeta}) {
            // Fresh copies for each call, since the functions write through them.
            QString c = QString::fromLatin1(cuenta);
            QString d = QStringLiteral("x");
            EXPECT_FALSE(corre(p, QString::fromLatin1(codigo), c, d));
            EXPECT_EQ(c, QString::fromLatin1(cuenta));
            // The cash test empties the description even when it has nothing to look for; the
            // other five do not touch it.
            EXPECT_EQ(d, p == Prueba::Efectivo ? QString() : QStringLiteral("x"));
        }
    }
    // Checked once at the end: none of the eighteen calls may have sent a statement.
    EXPECT_EQ(traza.sentencias(), QStringList());
}

TEST_F(CuentasMedios, ListHoldsExactlyTheAccountsWithAnOptionalCode) {
    // Clears every kind first, so that only the three accounts marked below can appear.
    gDB().gCnn.Execute(QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = NULL"));
    gDB().gCnn.Execute(QStringLiteral(
        "UPDATE MA_CUENTAS SET MedioDePago = 'EF' WHERE CODIGO IN ('1.1.01.001', '1.1.01.003')"));
    gDB().gCnn.Execute(
        QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = 'CH' WHERE CODIGO = '1.1.02.001'"));
    QString ayuda, codigos;
    EXPECT_EQ(ast::ListaMediosDePago(ayuda, codigos), QStringLiteral(" , BNA , CAJA"));
    EXPECT_EQ(ayuda, QStringLiteral("BNA: Banco Nacion cuenta corriente\r\nCAJA: Caja en pesos\r\n"));
    // The account codes keep the order of the optional codes, so the same position in both lists
    // means the same account.
    EXPECT_EQ(codigos, QStringLiteral(" , 1.1.02.001 , 1.1.01.001"));
    // One account alone still begins with the separator.
    gDB().gCnn.Execute(
        QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = NULL WHERE CODIGO = '1.1.02.001'"));
    // The variables still hold the previous result, so this also shows that the outputs are
    // replaced and not added to.
    EXPECT_EQ(ast::ListaMediosDePago(ayuda, codigos), QStringLiteral(" , CAJA"));
    EXPECT_EQ(codigos, QStringLiteral(" , 1.1.01.001"));
}

TEST_F(CuentasMedios, TheDemoOffersEveryKindOfMeans) {
    QString ayuda, codigos;
    // The demo's eleven accounts plus the five of the fixture that have an optional code. ZD, ZE
    // and ZH have none and are missing, while DCX, DBX and CHC appear despite trailing blanks or
    // lower case in their kind.
    EXPECT_EQ(
        ast::ListaMediosDePago(ayuda, codigos),
        QStringLiteral(" , BNA , CAJA , CHB , CHC , DBX , DCX , GAL , RGAN , RIB , RIVA , ROTR , "
                       "SANT , USD , VALT , VISA , ZZ"));
    EXPECT_FALSE(codigos.contains(QStringLiteral("1.1.01.003")));
    // Unlike the account tests, the help text keeps the stored blanks: one space after the colon,
    // then the two of the description itself.
    EXPECT_TRUE(ayuda.contains(QStringLiteral("\r\nCHB:   Banco cheques  \r\n")));
}

} // namespace
