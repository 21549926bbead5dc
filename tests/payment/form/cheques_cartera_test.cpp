// Cheques held in portfolio filling the means lines, and the test of a cheque entered twice.
#include "base_demo_pagos.h"

#include "payment/form/formulario_memoria.h"

namespace {

using platform::Currency;

// Checks how the payment form fills a means line from a cheque in portfolio and how it finds a
// cheque already entered on another line. Each test starts with two cheques in MV_ASIENTOS that
// share bank and number. AgregaCheque reads such rows and writes to the current line of
// MSFlexGrid2, so tests set the row first when it matters. The duplicate tests write the grid's
// cells directly and need no cheque rows.
class ChequesCartera : public pagostest::BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        f.Inicializa();
        // Two cheques of one bank and number in portfolio, told apart by their amounts.
        cheque("1000", "2027-01-10", 24, "1.1.04.101");
        cheque("2500", "2027-02-20", 48, "1.1.01.001");
    }
    void cheque(const char* importe, const char* vence, int clearing, const char* origen) {
        // The amount goes in unquoted, as a number. The bank is stored padded to four characters,
        // while the first test asks for it as plain "3".
        gDB().gCnn.Execute(
            QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, Cuenta, [DEBE-HABER], Importe, IdBanco, "
                           "NroComprobanteBancario, Clearing, Vencimiento, CuentaOrigen, TC, "
                           "Sucursal, Numero, Letra) VALUES ('2026-12-01', '1.1.03.001', 'D', %1, "
                           "'   3', '0007-00000001', %2, '%3', '%4', 'REC', '0001', '00000999', 'X')")
                .arg(QLatin1String(importe))
                .arg(clearing)
                .arg(QLatin1String(vence), QLatin1String(origen)));
    }
    // Cells come back untrimmed, so a comparison also checks padding.
    QStringList linea(int fila, std::initializer_list<int> columnas) {
        QStringList r;
        for (int c : columnas)
            r << f.MSFlexGrid2().TextMatrix(fila, c);
        return r;
    }
    // Built before SetUp runs, which is why Inicializa is called there, after the base has done
    // its own setup.
    FormularioMemoria f;
};

TEST_F(ChequesCartera, TheAmountChoosesAmongChequesOfOneNumber) {
    const struct {
        const char* pedido;
        const char* importe;
        const char* clearing;
        const char* origen;
    } casos[] = {{"2500", "2500,00", "48", "1.1.01.001"},
                 {"0", "1000,00", "24", "1.1.04.101"},
                 {"999", "1000,00", "24", "1.1.04.101"}};
    // 2500 picks the second cheque by its amount. 0 and 999 match neither, and both fall to the
    // cheque of 1000.
    for (const auto& k : casos) {
        f.InicializaGrids();
        GrillaPago& g = f.MSFlexGrid2();
        f.AgregaCheque(QStringLiteral("3"), QStringLiteral("0007-00000001"),
                       *Currency::parseInvariant(QString::fromLatin1(k.pedido)));
        EXPECT_EQ(linea(1, {0, 2, 4, 5, 7, 8, 14}),
                  (QStringList{"VALT", "3", "0007", "00000001", QString::fromLatin1(k.importe),
                               QString::fromLatin1(k.clearing), QString::fromLatin1(k.origen)}))
            << k.pedido;
        EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("BANCO SANTANDER ARGENTINA"));
        EXPECT_FALSE(g.TextMatrix(1, 6).isEmpty());
        // The line filled was the last one: an empty line follows it.
        EXPECT_EQ(g.Rows(), 3);
        EXPECT_TRUE(g.LineaVacia(2));
    }
}

TEST_F(ChequesCartera, SplitAtTheFirstDashAndATrailingRowOnlyAfterTheLast) {
    // CuentaOrigen is left out of this row, so column 14 is expected empty.
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, Cuenta, [DEBE-HABER], Importe, IdBanco, "
                       "NroComprobanteBancario, Clearing, Vencimiento) VALUES ('2026-12-01', "
                       "'1.1.03.001', 'D', 300, '   1', 'A1-22-33', 0, '2027-01-01')"));
    GrillaPago& g = f.MSFlexGrid2();
    g.AddItem(QString());
    g.AddItem(QString());
    g.setRow(2);
    f.AgregaCheque(QStringLiteral("   1"), QStringLiteral("A1-22-33"), Currency());
    EXPECT_EQ(g.Rows(), 4);
    // Only the first dash separates: "A1-22-33" gives "A1" in column 4 and "22-33" in column 5.
    EXPECT_EQ(linea(2, {2, 4, 5, 7, 14}), (QStringList{"   1", "A1", "22-33", "300,00", ""}));
    // Not in portfolio: the line stays as it was, the trailing row is still added.
    g.setRow(3);
    f.AgregaCheque(QStringLiteral("1"), QStringLiteral("9-9"), Currency());
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_TRUE(g.LineaVacia(3));
}

TEST_F(ChequesCartera, ACheckAlreadyOnAnotherLine) {
    GrillaPago& g = f.MSFlexGrid2();
    int una = 1;
    EXPECT_FALSE(f.CH_YaCargado(una, QStringLiteral("123")));
    g.AddItem(QString());
    g.AddItem(QString());
    const char* filas[][3] = {{"  11", "a", "123"}, {"11", "A ", "123"}, {"12", "A", "123"}};
    for (int r = 0; r < 3; ++r) {
        g.setTextMatrix(r + 1, 2, QString::fromLatin1(filas[r][0]));
        g.setTextMatrix(r + 1, 4, QString::fromLatin1(filas[r][1]));
        g.setTextMatrix(r + 1, 5, QString::fromLatin1(filas[r][2]));
    }
    int fila = 1;
    EXPECT_TRUE(f.CH_YaCargado(fila, QStringLiteral(" 123 ")));
    EXPECT_TRUE(f.CH_YaCargado(fila, QStringLiteral("00123")));
    fila = 3;
    EXPECT_FALSE(f.CH_YaCargado(fila, QStringLiteral("123")));
    // The validation's form: bank and "series-number" against the lines other than the current one.
    g.setRow(1);
    EXPECT_TRUE(f.CH_YaCargado(QStringLiteral("11"), QStringLiteral("A-123")));
    g.setRow(3);
    // The only line with bank 12 is the current one, which does not count against itself.
    EXPECT_FALSE(f.CH_YaCargado(QStringLiteral("12"), QStringLiteral("A-123")));
    g.setTextMatrix(2, 4, QStringLiteral("B"));
    fila = 1;
    EXPECT_FALSE(f.CH_YaCargado(fila, QStringLiteral("123")));
}

} // namespace
