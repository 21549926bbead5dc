// Which cells of the payment grids open the editor and where Enter, Up and Down go, by the kind
// of the means line that the demo's accounts give.
#include "base_demo_pagos.h"

#include "payment/form/edicion_grillas.h"
#include "payment/form/formulario_memoria.h"

namespace {

using edicion::Apertura;
using edicion::Celda;

class EdicionGrillas : public pagostest::BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        f.InicializaGrids();
    }
    // Line 1 of the means grid with this code in column 0 (and the bank in column 2).
    GrillaPago& medios(const char* codigo, const char* banco = "") {
        GrillaPago& g = f.MSFlexGrid2();
        g.setTextMatrix(1, 0, QString::fromLatin1(codigo));
        g.setTextMatrix(1, 2, QString::fromLatin1(banco));
        return g;
    }
    FormularioMemoria f;
};

TEST_F(EdicionGrillas, CellsThatOpenByLineKind) {
    const struct {
        const char* codigo;
        std::vector<int> abren; // among columns 0 to 12
    } casos[] = {
        {"CAJA", {0, 7, 9, 10, 11, 12}},               // cash
        {"RIVA", {0, 7, 9, 10, 11, 12}},               // withholding
        {"VALT", {0, 2, 4, 5, 9, 10, 11, 12}},         // cheque from the portfolio
        {"GAL", {0, 2, 4, 5, 7, 9, 10, 11, 12}},       // DB
        {"SANT", {0, 2, 4, 5, 7, 9, 10, 11, 12}},      // DC
        {"BNA", {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, // cheque of the company's bank
        {"VISA", {0, 7, 9, 10, 11, 12}},               // card: nothing keeps its cheque cells
        {"ncc", {9, 10, 11, 12}},                      // credit, any case
        {"", {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}},    // empty line
    };
    for (const auto& k : casos) {
        GrillaPago& g = medios(k.codigo);
        std::vector<int> abren;
        for (int col = 0; col <= 12; ++col)
            if (edicion::AperturaMedios(g, 1, col) == Apertura::Abre) abren.push_back(col);
        EXPECT_EQ(abren, k.abren) << k.codigo;
    }
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(edicion::AperturaDocumentos(col), col == 5 ? Apertura::Abre : Apertura::NoAbre) << col;
}

TEST_F(EdicionGrillas, AForeignCurrencyAmountOpensNothingAndGoesToTheNextLine) {
    GrillaPago& g = medios("USD");
    g.setTextMatrix(1, 16, QStringLiteral("2"));
    EXPECT_EQ(edicion::AperturaMedios(g, 1, 7), Apertura::SiguienteLinea);
    g.setTextMatrix(1, 16, QStringLiteral("1"));
    EXPECT_EQ(edicion::AperturaMedios(g, 1, 7), Apertura::Abre);

    // The next-line step adds a line only when the row is the last.
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(edicion::SiguienteLinea(g, 1), (Celda{2, 0}));
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(edicion::SiguienteLinea(g, 1), (Celda{2, 0}));
    EXPECT_EQ(g.Rows(), 3);
}

TEST_F(EdicionGrillas, EnterInTheMeansGridByLineKind) {
    const struct {
        const char* codigo;
        const char* banco;
        int desde;
        int hasta;                   // -1: column 0 of the next line
        // The move never judges the amount: the amount's own rule refused an empty or 0 one before.
        const char* importe = "100";
    } casos[] = {
        {"CAJA", "", 0, 7},     {"CAJA", "", 7, -1},       {"NCC", "", 0, 5},      {"NCC", "", 5, 7},
        {"NCC", "", 7, -1},     {"GAL", "", 0, 2},         {"GAL", "   1", 0, 5},  {"SANT", "", 0, 2},
        {"GAL", "", 5, 7},      {"GAL", "", 7, -1},        {"BNA", "", 0, 4},      {"BNA", "", 5, 6},
        {"BNA", "", 7, 8},      {"BNA", "", 8, -1},        {"VALT", "", 0, 2},     {"", "", 0, 2},
        {"VALT", "", 2, 4},     {"VALT", "", 4, 5},        {"VALT", "", 6, 7},     {"BNA", "", 12, 13},
        {"CAJA", "", 7, -1, ""}, {"GAL", "", 7, -1, "0,00"}, {"NCC", "", 7, -1, ""},
        {"VISA", "", 0, 7},     {"VISA", "", 7, -1},
    };
    for (const auto& k : casos) {
        f.InicializaGrids();
        GrillaPago& g = medios(k.codigo, k.banco);
        g.setTextMatrix(1, 7, QString::fromLatin1(k.importe));
        const auto a = edicion::ProximaCeldaMedios(g, 13, {1, k.desde});
        ASSERT_TRUE(a) << k.codigo << " " << k.desde;
        const Celda esperada = k.hasta < 0 ? Celda{2, 0} : Celda{1, k.hasta};
        EXPECT_EQ(*a, esperada) << k.codigo << " " << k.desde;
        // A line is added only by the next-line step.
        EXPECT_EQ(g.Rows(), k.hasta < 0 ? 3 : 2) << k.codigo << " " << k.desde;
    }
}

TEST_F(EdicionGrillas, EnterInTheDocumentsGrid) {
    GrillaPago& g = f.MSFlexGrid1();
    // A blank voucher type keeps the cursor where it is.
    g.setTextMatrix(1, 0, QStringLiteral("   "));
    EXPECT_FALSE(edicion::ProximaCeldaDocumentos(g, 13, {1, 0}));
    g.setTextMatrix(1, 0, QStringLiteral("FC"));
    EXPECT_EQ(edicion::ProximaCeldaDocumentos(g, 13, {1, 0}), (Celda{1, 1}));
    EXPECT_EQ(edicion::ProximaCeldaDocumentos(g, 13, {1, 1}), (Celda{1, 2}));
    EXPECT_EQ(edicion::ProximaCeldaDocumentos(g, 13, {1, 3}), (Celda{1, 5}));
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(edicion::ProximaCeldaDocumentos(g, 13, {1, 5}), (Celda{2, 0}));
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(edicion::ProximaCeldaDocumentos(g, 13, {1, 5}), (Celda{2, 0}));
    EXPECT_EQ(g.Rows(), 3);
}

TEST_F(EdicionGrillas, UpAndDownStopAtTheEndsAndAddNoLine) {
    for (GrillaPago* g : {&f.MSFlexGrid1(), &f.MSFlexGrid2()}) {
        g->setRows(4);
        const auto mueve = [&](int tecla, Celda desde) {
            return g == &f.MSFlexGrid1() ? edicion::ProximaCeldaDocumentos(*g, tecla, desde)
                                         : edicion::ProximaCeldaMedios(*g, tecla, desde);
        };
        EXPECT_FALSE(mueve(38, {1, 5}));
        EXPECT_EQ(mueve(38, {3, 5}), (Celda{2, 5}));
        EXPECT_EQ(mueve(40, {2, 5}), (Celda{3, 0}));
        EXPECT_FALSE(mueve(40, {3, 5}));
        EXPECT_EQ(g->Rows(), 4);
    }
}

} // namespace
