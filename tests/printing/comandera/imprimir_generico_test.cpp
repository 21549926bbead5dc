// The reprint dispatcher by voucher kind, with recorders in place of the print routine and the
// print-data builders.
#include "../print_fixture.h"
#include "printing/imprimir_generico.h"

namespace printtest {
namespace {

// Checks which route a voucher type takes through the reprint dispatcher: the receipt routine, the
// print-data builder, or straight to the print call. The fixture installs lambdas that append
// their arguments to vectors, so a test calls imprime and then reads recibos, generados and
// impresiones. The receipt recorder hands back a formula list and the builder recorder rewrites
// the type, which shows whether the dispatcher passes those results on. The hooks are global, so
// SetUp keeps the former ones and TearDown puts them back.
struct LlamadaRecibo {
    QString tc, sucursal, numero, letra, cuenta;
    int32_t copias, lineas;
};
// The fields follow the parameter order of the print lambda, because push_back fills them by
// position. Swapping two QString fields would still compile and make the tests compare the wrong
// values.
struct LlamadaImpresion {
    QString tc, id, complemento, reporte;
    QStringList orden;
    QString seleccion;
    QStringList formulas;
    int16_t destino;
    bool seleccionDada;
    QString fecha, formulario;
    bool esAsiento, unaCopia;
};
// Keeps the type as it arrived, copied before the recorder overwrites it.
struct LlamadaGenerador {
    QString tc;
    printing::ArgumentosComprobantes a;
};

class DespachoTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        printing::ServiciosReimpresion s;
        s.generaRecibo = [this](const QString& tc, const QString& suc, const QString& num,
                                const QString& letra, const QString& cuenta, QStringList& formulas,
                                int32_t copias, int32_t lineas) {
            recibos.push_back({tc, suc, num, letra, cuenta, copias, lineas});
            // The list starts with an empty entry, and the print call is expected to receive both
            // entries unchanged.
            formulas = QStringList{QString(), QStringLiteral("TotalPagado = '10,00'")};
        };
        s.imprimir = [this](const QString& tc, const QString& id, const QString& comp, const QString& reporte,
                            QStringList& orden, QString& seleccion, const QStringList& formulas,
                            int16_t& destino, bool dada, const QString& fecha, const QString& formulario,
                            bool& esAsiento, bool unaCopia) {
            impresiones.push_back({tc, id, comp, reporte, orden, seleccion, formulas, destino, dada, fecha,
                                   formulario, esAsiento, unaCopia});
        };
        // What the setters return is kept, since TearDown needs it to restore the hooks.
        servicios = printing::EstableceServiciosReimpresion(s);
        generador = printing::EstableceGeneradorComprobantes(
            [this](QString& tc, const printing::ArgumentosComprobantes& a) {
                // The incoming type is stored first and then overwritten: generados keeps "FC"
                // while the dispatcher goes on with "FC  ".
                generados.push_back({tc, a});
                tc = QStringLiteral("FC  ");
                // Read through this at call time, so a test can fill fallas after SetUp.
                return fallas;
            });
    }
    void TearDown() override {
        // The installed lambdas hold this. Left in place, they would write into a destroyed
        // fixture.
        printing::EstableceServiciosReimpresion(servicios);
        printing::EstableceGeneradorComprobantes(generador);
        PrintTest::TearDown();
    }
    // Works on local copies because the dispatcher can change the type, and returns the type as it
    // stands after the call.
    QString imprime(const QString& tc, const QString& id,
                    const QString& cuenta = QStringLiteral("2.1.01.102")) {
        QString t = tc, i = id, c = cuenta, f;
        ModImprimirGenerico::ImprimeComprobanteSegunTipo(t, i, c, f);
        return t;
    }

    std::vector<LlamadaRecibo> recibos;
    std::vector<LlamadaImpresion> impresiones;
    std::vector<LlamadaGenerador> generados;
    QList<printing::FallaComprobantes> fallas;
    printing::ServiciosReimpresion servicios;
    printing::GeneraAuxiliarComprobantesFn generador;
};

TEST_F(DespachoTest, ReceiptsAndPaymentOrdersTakeTheirPrintDataReadingTheLineCountEachTime) {
    // For example "OPG " loses its trailing blank and comes back as "OPG", yet prints with LiqOPG;
    // the CB types use their own name as the report.
    const struct {
        const char* tc;
        const char* despues;
        const char* reporte;
    } casos[] = {
        // A type typed in any case is the stored one.
        {"cb", "CB", "CB"},         {"Cbfp", "CBFP", "CBFP"},  {"CBCT", "CBCT", "CBCT"},
        {"opg", "OPG", "LiqOPG"},   {"OPG ", "OPG", "LiqOPG"}, {"PG", "PG", "LiqOPG"},
        {"pgfp", "PGFP", "LiqOPG"},
    };
    // Rises by one per row, so the seven rows expect 10 to 16 and a count kept from an earlier row
    // would fail.
    int lineas = 10;
    for (const auto& c : casos) {
        recibos.clear();
        impresiones.clear();
        cfg(QStringLiteral("CobranzasItems"), QString::number(lineas));
        ModGlobal::CfgCacheQuitar({}, {});
        EXPECT_EQ(imprime(QString::fromUtf8(c.tc), QStringLiteral("000100000124X")),
                  QString::fromUtf8(c.despues));
        ASSERT_EQ(recibos.size(), 1u) << c.tc;
        const LlamadaRecibo& r = recibos[0];
        EXPECT_EQ(r.tc, QString::fromUtf8(c.despues));
        // The 13 characters are cut as 4 + 8 + 1: "000100000124X" gives "0001", "00000124" and
        // "X".
        EXPECT_EQ(QStringList({r.sucursal, r.numero, r.letra, r.cuenta}),
                  QStringList({"0001", "00000124", "X", "2.1.01.102"}));
        EXPECT_EQ(r.copias, 1);
        EXPECT_EQ(r.lineas, lineas) << c.tc;
        ASSERT_EQ(impresiones.size(), 1u);
        const LlamadaImpresion& i = impresiones[0];
        EXPECT_EQ(i.reporte, QString::fromUtf8(c.reporte));
        EXPECT_EQ(i.tc, QString::fromUtf8(c.despues));
        EXPECT_EQ(i.formulas, (QStringList{QString(), QStringLiteral("TotalPagado = '10,00'")}));
        EXPECT_TRUE(i.seleccion.isEmpty());
        EXPECT_TRUE(generados.empty());
        ++lineas;
    }
}

TEST_F(DespachoTest, PurchaseInvoicesRunNoBuilderAndNameTheAccount) {
    // The account arrives with blanks around it and must be trimmed in the selection formula.
    imprime(QStringLiteral("FCC"), QStringLiteral("000100000345A"), QStringLiteral(" 2.1.01.102 "));
    EXPECT_TRUE(recibos.empty());
    EXPECT_TRUE(generados.empty());
    ASSERT_EQ(impresiones.size(), 1u);
    EXPECT_EQ(impresiones[0].seleccion, QStringLiteral("{C_MV_CPTE.CUENTA}= '2.1.01.102'"));
    // With no routine to fill it, the list still holds one empty entry.
    EXPECT_EQ(impresiones[0].formulas, QStringList{QString()});
    EXPECT_EQ(impresiones[0].reporte, QStringLiteral("FCC"));
    // An apostrophe in the account is doubled inside the formula text.
    impresiones.clear();
    imprime(QStringLiteral("fcc"), QStringLiteral("000100000345A"), QStringLiteral("O'Brien"));
    EXPECT_EQ(impresiones[0].seleccion, QStringLiteral("{C_MV_CPTE.CUENTA}= 'O''Brien'"));
}

TEST_F(DespachoTest, OtherKindsRunTheBuilderAndPrintItsCodeForm) {
    EXPECT_EQ(imprime(QStringLiteral("FC"), QStringLiteral("000200000001A")), QStringLiteral("FC  "));
    ASSERT_EQ(generados.size(), 1u);
    const auto& g = generados[0];
    EXPECT_EQ(g.tc, QStringLiteral("FC"));
    EXPECT_EQ(QStringList({g.a.SucursalDesde, g.a.NumeroDesde, g.a.LetraDesde, g.a.IdComplementoDesde}),
              QStringList({"0002", "00000001", "A", "0"}));
    EXPECT_EQ(g.a.LineasSeccion, 3);
    // Joining the optional arguments lets one comparison prove that they are all empty.
    EXPECT_EQ(g.a.SucursalHasta + g.a.NumeroHasta + g.a.LetraHasta + g.a.IdComplementoHasta + g.a.ListaId +
                  g.a.ListaIdComprobante + g.a.IdTarea,
              QString());
    EXPECT_FALSE(g.a.ConservarFilas);
    ASSERT_EQ(impresiones.size(), 1u);
    EXPECT_EQ(impresiones[0].tc, QStringLiteral("FC  "));
    // The report name has no trailing blanks, although the type in the same call keeps the two the
    // builder added.
    EXPECT_EQ(impresiones[0].reporte, QStringLiteral("FC"));
    EXPECT_EQ(impresiones[0].formulas, QStringList{QString()});
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(DespachoTest, EveryKindPrintsWithTheFixedArguments) {
    // One type from each route above, plus RM and an empty type, which must also reach the print
    // call exactly once.
    for (const char* tc : {"CB", "PG", "FCC", "FC", "", "RM"}) {
        impresiones.clear();
        imprime(QString::fromUtf8(tc), QStringLiteral("000100000001A"));
        ASSERT_EQ(impresiones.size(), 1u) << tc;
        const LlamadaImpresion& i = impresiones[0];
        EXPECT_EQ(i.destino, 0) << tc;
        EXPECT_FALSE(i.seleccionDada) << tc;
        EXPECT_FALSE(i.esAsiento) << tc;
        EXPECT_FALSE(i.unaCopia) << tc;
        EXPECT_EQ(i.complemento, QStringLiteral("0"));
        EXPECT_EQ(i.orden, QStringList{QString()});
        EXPECT_EQ(i.id, QStringLiteral("000100000001A"));
        EXPECT_TRUE(i.formulario.isEmpty());
    }
}

TEST_F(DespachoTest, AShortIdentifierGivesShortPiecesWithoutAMessage) {
    // Five characters leave "0001", a single "0" and no letter: the pieces are cut without
    // padding.
    imprime(QStringLiteral("CB"), QStringLiteral("00010"));
    ASSERT_EQ(recibos.size(), 1u);
    EXPECT_EQ(QStringList({recibos[0].sucursal, recibos[0].numero, recibos[0].letra}),
              QStringList({"0001", "0", ""}));
    // A null identifier gives three empty pieces, and the builder still runs.
    imprime(QStringLiteral("FC"), QString());
    ASSERT_EQ(generados.size(), 1u);
    EXPECT_EQ(generados[0].a.SucursalDesde + generados[0].a.NumeroDesde + generados[0].a.LetraDesde,
              QString());
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(DespachoTest, BuilderFailuresShowTheFirstThenWhatWasBuiltPrints) {
    fallas = {{QStringLiteral("QR"), QStringLiteral("no se pudo leer el CAE")},
              {QStringLiteral("Insumos"), QStringLiteral("otra")}};
    imprime(QStringLiteral("FC"), QStringLiteral("000200000001A"));
    // Two failures give a single dialog, with the first one's description but not its group name.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(
        dialogos->calls()[0].text,
        QStringLiteral("No se pudieron preparar todos los datos del comprobante: no se pudo leer el CAE"));
    EXPECT_EQ(impresiones.size(), 1u);
}

TEST_F(DespachoTest, TheCommandsErrorGoesToTheCentralTreatmentAndStaysThere) {
    // Starts from the installed services and replaces only the print routine.
    auto s = printing::serviciosReimpresion();
    s.imprimir = [](const QString&, const QString&, const QString&, const QString&, QStringList&, QString&,
                    const QStringList&, int16_t&, bool, const QString&, const QString&, bool&,
                    bool) { throw platform::VbError(5, QStringLiteral("falla de prueba")); };
    printing::EstableceServiciosReimpresion(s);
    // Queued before the call, because the error dialog takes its answer from here.
    dialogos->answer(platform::mb::Abort);
    EXPECT_NO_THROW(ModImprimirGenerico::ImprimeComprobanteDesdeComando(
        QStringLiteral("FC"), QStringLiteral("000200000001A"), {}, QStringLiteral("CmdReimprimir")));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("falla de prueba")));
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("CmdReimprimir")));
}

} // namespace
} // namespace printtest
