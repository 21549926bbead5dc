// Loading a payment order for its settlement, on the form without a window: the demo's open
// order and one of the test's own with a blocked voucher, a voucher still pending and a credit
// applied twice that is still pending too.
#include "base_demo_pagos.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/listas_pago.h"
#include "payment/form/sentencias_liquidacion.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"

namespace {

using platform::Currency;
namespace mb = platform::mb;

// Services that let a test see how often the form asks for work. Totals are counted but not
// computed and the taxable bases are logged as text, while the settlement load is counted and then
// passed to the real ServiciosPago. A test that needs figures in the total boxes must therefore
// write them itself.
class ServiciosContados : public ServiciosPago {
public:
    void ObtieneTotales(FormularioPago&, Currency&) override { ++totales; }
    void CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString&, const QString&,
                              const QString&, int fila, Currency monto) override {
        // Type, grid row and amount with two decimals and no thousands mark, so an FCC on row 1
        // for 36300 is logged as FCC@1:36300,00.
        bases << QStringLiteral("%1@%2:%3").arg(tco, QString::number(fila), monto.toString(2, false));
        f.MSFlexGrid1().setTextMatrix(fila, 6, QStringLiteral("base"));
    }
    void AsiganarDatosOPG(FormularioPago& f) override {
        ++cargas;
        ServiciosPago::AsiganarDatosOPG(f);
    }
    int totales = 0, cargas = 0;
    QStringList bases;
};

// Fixture for a form in settlement mode. Its combo has a placeholder at index 0, the demo's order
// at 1 and the test's own order at 2, which has no rows until a test inserts them.
class Liquidacion : public pagostest::BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        EstadoPago& e = f.estado();
        e.mLiquidacion = true;
        f.Inicializa();
        // With the automatic ticking off, a ticked item here comes from the order and not from the
        // checkbox.
        f.setMarcado(QStringLiteral("ChkMarcar"), false);
        e.mTC = QStringLiteral("OPG");
        e.mAgenteRetencion = true;
        f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
        f.setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("Ferreteria Industrial del Norte S.A."));
        ListaDesplegable& cmb = f.Desplegable(QStringLiteral("CmbOrden"));
        cmb.AddItem(QStringLiteral("Seleccione una O.de Pago"));
        cmb.AddItem(QStringLiteral("O.de Pago: 000200000001X"));
        cmb.AddItem(QStringLiteral("O.de Pago: 000100000050X"));
        cmb.setListIndex(0);
        // What a reset of the grids alone recomputes.
        servicios.totales = 0;
        // Measures how many totals a bare reset of the grids asks for. Loading an order resets the
        // grids first, so a count equal to this baseline means that the load stopped before asking
        // for totals of its own.
        f.InicializaGrids();
        totalesDelReset = servicios.totales;
        servicios.totales = 0;
    }
    void ejecuta(const QString& sql) { gDB().gCnn.Execute(sql); }
    void elige(int indice) {
        f.Desplegable(QStringLiteral("CmbOrden")).setListIndex(indice);
        f.CmbOrden_Click();
    }
    // The test's own order 0001-00000050-X: FCC 1234 (pending) in two rows of its own, FCC 1250
    // (blocked) in one, and the pending credit note NCC 321 applied in two rows.
    void ordenPropia() {
        // The amounts differ from one another, so a value written to the wrong box shows up. The
        // SUSS code is 9, unlike the 7 the test puts on the form, which would reveal a copy.
        ejecuta(QStringLiteral(
            "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, Cuenta, Nombre, Importe, sucursal, Numero, "
            "Letra, "
            "RETGAN_IdRetencion, RETGAN_Importe, RETIBR_IdRetencion, RETIBR_Importe, RETIVA_IdRetencion, "
            "RETIVA_Importe, ImpDescuento1, RETSUSS_IdRetencion) VALUES ('2026-12-01', 'OPG', "
            "'000100000050X', "
            "'2.1.01.101', 'Ferreteria', 7654.5, '0001', '00000050', 'X', '   1', 1234.5, '   2', 12.25, '   "
            "4', "
            "0, 1500, '   9')"));
        // FCC 1234 receives 1000 + 500 from the order itself and 2000 + 3000 through the credit
        // note, 6500 in all; FCC 1250 receives 700. The columns before origen name the document
        // that pays, origen the invoice paid.
        const struct {
            const char *tc, *suc, *nro, *letra, *origen, *importe;
        } filas[] = {
            {"OPG", "0001", "00000050", "X", "00001234", "1000"},
            {"OPG", "0001", "00000050", "X", "00001234", "500"},
            {"OPG", "0001", "00000050", "X", "00001250", "700"},
            {"NCC", "0001", "00000321", "A", "00001234", "2000"},
            {"NCC", "0001", "00000321", "A", "00001234", "3000"},
        };
        // The credit note's rows carry the order in TC_PRINT and IdComprobante_PRINT too. That
        // pair ties an application to the order, whatever document pays.
        for (const auto& a : filas)
            ejecuta(
                QStringLiteral("INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, "
                               "Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, "
                               "TC_PRINT, IdComprobante_PRINT) VALUES ('2.1.01.101', '%1', '%2', '%3', '%4', "
                               "'FCC', '0001', '%5', 'A', '0001%5A', %6, 'OPG', '000100000050X')")
                    .arg(QLatin1String(a.tc), QLatin1String(a.suc), QLatin1String(a.nro),
                         QLatin1String(a.letra), QLatin1String(a.origen), QLatin1String(a.importe)));
    }
    // Compares the first 17 characters, which hold type, branch, number and letter; a credit key
    // has a counter after them. Gives the first match, or -1, so check the result before using it
    // as an index.
    int item(ListaPago& l, const QString& clave) {
        for (int i = 0; i < l.Count(); ++i)
            if (l.Key(i).left(17) == clave) return i;
        return -1;
    }
    // Skips the heading in row 0. A blank row still gives an entry made of separators, five of
    // them for six columns.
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
    QString caja(TotalPago t) { return f.Total(t).Text(); }

    // Declared before the form, which gets a pointer to it: members are destroyed in reverse
    // order, so the services outlive the form.
    ServiciosContados servicios;
    FormularioMemoria f{&servicios};
    int totalesDelReset = 0;
};

TEST_F(Liquidacion, TheItemsOfTheCombo) {
    // An upper-case SELECCIONE is a placeholder too. The last text is no placeholder and still
    // yields no identifier, so the two answers have to be read separately.
    const struct {
        const char* texto;
        bool marcador;
        const char* id;
    } casos[] = {{"Seleccione una O.de Pago", true, ""},
                 {"sin O. de Pago", true, ""},
                 {"SELECCIONE la Orden a Liquidar", true, ""},
                 {"O.de Pago: 000200000001X ", false, "000200000001X"},
                 {"Orden", false, ""}};
    for (const auto& c : casos) {
        EXPECT_EQ(liquidacion::EsMarcador(QString::fromLatin1(c.texto)), c.marcador) << c.texto;
        EXPECT_EQ(liquidacion::IdDeItem(QString::fromLatin1(c.texto)), QLatin1String(c.id)) << c.texto;
    }
    // The identifier, taken from data, reaches SQL only as a literal.
    EXPECT_EQ(liquidacion::SentenciaCabecera(QStringLiteral("0001'X")),
              QStringLiteral("select * from v_mv_cpte where tc = 'OPG' and idcomprobante = '0001''X'"));
    // The query leaves out the rows in which the order itself is the payer; otherwise the order
    // would show up among the credits applied to it.
    EXPECT_TRUE(liquidacion::SentenciaCreditos(QStringLiteral("000200000001X"))
                    .endsWith(QStringLiteral(
                        "AND NOT (TC = 'OPG' AND SUCURSAL + NUMERO + LETRA = '000200000001X')")));
}

// The demo figures fit together: the invoices take 36300 + 24200 = 60500, the credit note covers
// 6050, and the order's total is the remaining 54450.
TEST_F(Liquidacion, TheDemoOrderLoadsHeaderVouchersAndCredit) {
    elige(1);
    EstadoPago& e = f.estado();
    EXPECT_EQ(e.mIdOrdenALiquidar, QStringLiteral("000200000001X"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Total")), QStringLiteral("54450,00"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Concepto")),
              QStringLiteral("S/O.de Pago:000200000001X a Ferreteria Industrial del Norte S.A."));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("RETGAN_IdRetencion")), QStringLiteral("   1"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("RETIBR_IdRetencion")), QStringLiteral("   2"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("RETIVA_IdRetencion")), QStringLiteral("   4"));
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("1.200,00"));
    EXPECT_EQ(caja(TotalPago::RetIB), QStringLiteral("1.361,25"));
    // One line per paid voucher, the invoice paid in two rows (and by the credit) summed; both
    // are no longer pending and come into the list as the order's own items.
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {0, 1, 2, 3, 4, 5}),
              (QStringList{"FCC|0001|00001260|A|36300,00|36300,00", "FCC|0001|00001270|A|24200,00|24200,00",
                           "|||||"}));
    ListaPago& p = f.LvwPendientes();
    const int i = item(p, QStringLiteral("FCC 000100001260A"));
    ASSERT_GE(i, 0);
    EXPECT_TRUE(p.Checked(i));
    // The key names the invoice, but the text is the order's type. This tells an item added by the
    // load from one that was already in the pending list and keeps its own type.
    EXPECT_EQ(p.Text(i), QStringLiteral("OPG "));
    EXPECT_EQ(p.SubItem(i, 4), QString());
    EXPECT_EQ(p.SubItem(i, 5), QStringLiteral("  36300,00"));
    EXPECT_EQ(servicios.bases, (QStringList{"FCC@1:36300,00", "FCC@2:24200,00"}));
    EXPECT_EQ(lineas(f.MSFlexGrid2(), {0, 4, 5, 7}), (QStringList{"NCC|A|000100000330|6050,00"}));
    // The order fixes which vouchers are paid, so their grid and list are locked, while the
    // credits list stays open.
    EXPECT_FALSE(f.MSFlexGrid1().Enabled());
    EXPECT_FALSE(f.Habilitado(QStringLiteral("LvwPendientes")));
    EXPECT_TRUE(f.Habilitado(QStringLiteral("LvwCreditos")));
    EXPECT_GE(servicios.totales, 1);
}

// Applications to one invoice are summed in a single line, while the applications of one credit
// stay separate lines. This case has both, next to a blocked invoice that gets its line but no
// tick.
TEST_F(Liquidacion, BlockedPendingAndATwiceAppliedCredit) {
    ordenPropia();
    f.setTextoCampo(QStringLiteral("RETSUSS_IdRetencion"), QStringLiteral("   7"));
    f.Total(TotalPago::RetSUSS).setText(QStringLiteral("99"));
    elige(2);
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Total")), QStringLiteral("7654,50"));
    EXPECT_EQ(caja(TotalPago::RetGan), QStringLiteral("1.234,50"));
    EXPECT_EQ(caja(TotalPago::Descuentos), QStringLiteral("1.500,00"));
    EXPECT_EQ(caja(TotalPago::RetIVA), QStringLiteral("0,00"));
    // The SUSS code is not the order's business; its amount box is emptied.
    EXPECT_EQ(f.TextoCampo(QStringLiteral("RETSUSS_IdRetencion")), QStringLiteral("   7"));
    EXPECT_EQ(caja(TotalPago::RetSUSS), QString());

    // FCC 1234 adds up to 1000 + 500 + 2000 + 3000 = 6500,00. The blocked FCC 1250 keeps its
    // 700,00 because the order includes it.
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {0, 1, 2, 3, 5}),
              (QStringList{"FCC|0001|00001234|A|6500,00", "FCC|0001|00001250|A|700,00", "||||"}));
    ListaPago& p = f.LvwPendientes();
    const int pendiente = item(p, QStringLiteral("FCC 000100001234A"));
    const int bloqueado = item(p, QStringLiteral("FCC 000100001250A"));
    ASSERT_GE(pendiente, 0);
    ASSERT_GE(bloqueado, 0);
    EXPECT_TRUE(p.Checked(pendiente));
    EXPECT_EQ(p.Text(pendiente).trimmed(), QStringLiteral("FCC"));
    EXPECT_FALSE(p.Checked(bloqueado));
    // Stops the test on a different count, since the next lines index the first call. The blocked
    // voucher is the one cause of a notice here.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Comprobante Bloqueado para su pago"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dialogos->calls()[0].icon(), mb::Information);

    // The credit still pending was loaded by the list; its two rows get keys of their own.
    ListaPago& c = f.LvwCreditos();
    QStringList claves;
    for (int i = 0; i < c.Count(); ++i)
        if (c.Key(i).left(17) == QLatin1String("NCC 000100000321A") && c.Checked(i)) claves << c.Key(i);
    EXPECT_EQ(claves.size(), 2);
    // removeDuplicates returns how many entries it took out, so zero means that the counters
    // behind the equal first 17 characters differ.
    EXPECT_EQ(claves.removeDuplicates(), 0);
    EXPECT_EQ(lineas(f.MSFlexGrid2(), {0, 5, 7}),
              (QStringList{"NCC|000100000321|2000,00", "NCC|000100000321|3000,00"}));
}

// The payer of this application is the order itself, so there is an invoice line to build but no
// credit for the means grid. The order has no header row either, and the vouchers must load all
// the same.
TEST_F(Liquidacion, AnOrderApplyingOnlyItselfAddsNoMeansLine) {
    ejecuta(QStringLiteral(
        "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, "
        "Sucursal_Origen, numero_Origen, Letra_Origen, IDCOMPROBANTE_ORIGEN, Importe, TC_PRINT, "
        "IdComprobante_PRINT) VALUES ('2.1.01.101', 'OPG', '0001', '00000050', 'X', 'FCC', "
        "'0001', '00001234', 'A', '000100001234A', 100, 'OPG', '000100000050X')"));
    f.setHabilitado(QStringLiteral("LvwCreditos"), false);
    elige(2);
    // No header row: the fields keep what they held.
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Total")), QString());
    EXPECT_EQ(lineas(f.MSFlexGrid1(), {2, 5}), (QStringList{"00001234|100,00", "|"}));
    EXPECT_TRUE(f.MSFlexGrid2().LineaVacia(1));
    EXPECT_TRUE(f.Habilitado(QStringLiteral("LvwCreditos")));
}

TEST_F(Liquidacion, LeavingTheComboReloadsOnlyAnotherOrder) {
    elige(1);
    GrillaPago& g = f.MSFlexGrid2();
    // Added by hand after the load. A reload would reset the grid and wipe this line, so its
    // survival proves that leaving the combo changed nothing.
    g.AddItem(QStringLiteral("CAJA\tCaja en pesos"));
    const int filas = g.Rows();
    servicios.cargas = 0;
    f.CmbOrden_LostFocus();
    EXPECT_EQ(servicios.cargas, 0);
    EXPECT_EQ(g.Rows(), filas);
    EXPECT_EQ(g.TextMatrix(filas - 1, 0), QStringLiteral("CAJA"));
    // Another order chosen with the keys and then left: that one is loaded.
    f.Desplegable(QStringLiteral("CmbOrden")).setListIndex(2);
    f.CmbOrden_LostFocus();
    EXPECT_EQ(servicios.cargas, 1);
    EXPECT_EQ(f.estado().mIdOrdenALiquidar, QStringLiteral("000100000050X"));

    // Enter moves on; nothing typed stays.
    for (int tecla : {13, int('a'), int('1')}) {
        // The handler takes the key by reference and sets it to zero, so it gets a copy that can
        // be checked afterwards.
        int k = tecla;
        f.CmbOrden_KeyPress(k);
        EXPECT_EQ(k, 0);
    }
}

// Going back to the placeholder has to clear the identifier along with the grids, or a later save
// could settle an order that is no longer shown.
TEST_F(Liquidacion, APlaceholderAfterAnOrderForgetsIt) {
    elige(1);
    const QString concepto = f.TextoCampo(QStringLiteral("Concepto"));
    servicios.totales = 0;
    elige(0);
    EXPECT_TRUE(f.estado().mIdOrdenALiquidar.isEmpty());
    EXPECT_TRUE(f.MSFlexGrid1().LineaVacia(1));
    EXPECT_EQ(f.MSFlexGrid1().Rows(), 2);
    EXPECT_TRUE(f.MSFlexGrid2().LineaVacia(1));
    EXPECT_EQ(servicios.totales, totalesDelReset + 1);
    // What the order wrote into the header stays, as the lists stay disabled.
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Concepto")), concepto);
    EXPECT_FALSE(f.MSFlexGrid1().Enabled());
    // Leaving the combo on the placeholder loads nothing more.
    servicios.cargas = 0;
    f.CmbOrden_LostFocus();
    EXPECT_EQ(servicios.cargas, 0);
}

TEST_F(Liquidacion, AFailingStepIsAskedAbout) {
    // The header's read fails: its view is gone.
    ejecuta(QStringLiteral("ALTER TABLE V_MV_CPTE RENAME TO V_MV_CPTE_APARTE"));
    const auto preguntas = [&] {
        int n = 0;
        for (const auto& c : dialogos->calls())
            if (c.title.contains(QLatin1String("Asignar Datos")) && c.buttons() == mb::AbortRetryIgnore) ++n;
        return n;
    };
    // Retry repeats the header's read; Abort leaves before the totals.
    dialogos->answer(mb::Retry);
    dialogos->answer(mb::Abort);
    // The view is still missing on the retry, so the read fails twice: the first question takes
    // Retry and the second Abort.
    elige(1);
    EXPECT_EQ(preguntas(), 2);
    // No more than the baseline: the grids were reset, and the load stopped before its own totals.
    EXPECT_EQ(servicios.totales, totalesDelReset);
    EXPECT_FALSE(f.llamadas.contains(QStringLiteral("CargaLvwPendientes")));

    // Ignore goes on with the next action: the vouchers and credits are loaded, the totals follow.
    dialogos->clear();
    f.llamadas.clear();
    servicios.totales = 0;
    dialogos->answer(mb::Ignore);
    elige(1);
    EXPECT_EQ(preguntas(), 1);
    EXPECT_TRUE(f.llamadas.contains(QStringLiteral("CargaLvwCreditos")));
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(2, 2), QStringLiteral("00001270"));
    EXPECT_GT(servicios.totales, totalesDelReset);
}

// The save settles the order loaded, and only that one.
TEST_F(Liquidacion, SavingTheLoadedOrderSettlesItAndAPlaceholderSettlesNone) {
    // Gives the payment its number and today's date, and sets withholdings and discounts to zero.
    // A loaded order fills those boxes, RetGan with 1.200,00 for instance, which would upset the
    // balance of cash and credit against the invoices.
    const auto preparaPago = [&](const char* numero) {
        f.setTextoCampo(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        f.setTextoCampo(QStringLiteral("NUMERO"), QLatin1String(numero));
        f.setTextoCampo(QStringLiteral("LETRA"), QStringLiteral("X"));
        f.setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS,
                            TotalPago::Descuentos})
            f.Total(t).setText(QStringLiteral("0"));
        f.estado().mAgenteRetencion = false;
    };
    // Appends below what the grid holds, so a loaded order's credit line stays beside the cash.
    const auto cajaPor = [&](const char* importe) {
        GrillaPago& g = f.MSFlexGrid2();
        g.AddItem(QString());
        g.setTextMatrix(g.Rows() - 1, 0, QStringLiteral("CAJA"));
        g.setTextMatrix(g.Rows() - 1, 7, QLatin1String(importe));
    };
    const auto valor = [](const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        return rs.Eof() ? QString() : rs.Fields(0).Value().toString();
    };
    const QString aplicadas =
        QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE TC_PRINT = 'OPG' AND IdComprobante_PRINT = "
                       "'000200000001X'");
    // Origin type and finished flag in one text. Without IFNULL a null origin would turn the whole
    // concatenation into null.
    const QString orden =
        QStringLiteral("SELECT IFNULL(TCOrigen, '') || '|' || Finalizada FROM V_MV_CPTE WHERE TC = 'OPG' "
                       "AND IdComprobante = '000200000001X'");

    // A placeholder after the order, then a plain payment of another voucher: the order stays open.
    elige(1);
    elige(0);
    preparaPago("00000012");
    GrillaPago& docs = f.MSFlexGrid1();
    docs.setTextMatrix(1, 0, QStringLiteral("FCC"));
    docs.setTextMatrix(1, 1, QStringLiteral("0001"));
    docs.setTextMatrix(1, 2, QStringLiteral("00001234"));
    docs.setTextMatrix(1, 3, QStringLiteral("A"));
    docs.setTextMatrix(1, 5, QStringLiteral("100"));
    cajaPor("100");
    // ServiciosContados computes no totals, so the boxes are filled by hand and must balance: 100
    // paid against 100 of vouchers.
    f.Total(TotalPago::Cobrado).setText(QStringLiteral("100"));
    f.Total(TotalPago::Debitos).setText(QStringLiteral("100"));
    f.Total(TotalPago::Creditos).setText(QStringLiteral("0"));
    pago::ActualizarDatos(f);
    // A save refused by the validation would leave the order open too, so the checks below mean
    // something only once it has passed.
    ASSERT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(valor(aplicadas), QStringLiteral("4"));
    EXPECT_EQ(valor(orden), QStringLiteral("|0"));

    // The order loaded and paid in cash beside its credit: a "PG" settling it, in one go.
    elige(1);
    preparaPago("00000013");
    cajaPor("54450");
    // 54450 in cash and 6050 of credit cover the 60500 of the invoices.
    f.Total(TotalPago::Cobrado).setText(QStringLiteral("54450"));
    f.Total(TotalPago::Debitos).setText(QStringLiteral("60500"));
    f.Total(TotalPago::Creditos).setText(QStringLiteral("6050"));
    pago::ActualizarDatos(f);
    ASSERT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT TCOrigen || '|' || ComprobanteOrigen FROM V_MV_CPTE WHERE TC = 'PG' "
                             "AND IdComprobante = '000100000013X'")),
        QStringLiteral("OPG|000200000001X"));
    // Settling takes the applications away from the order; the sum below finds the same 60500
    // under the payment's number.
    EXPECT_EQ(valor(aplicadas), QStringLiteral("0"));
    // Origin type 0 and finished flag 1 are what a settled order shows.
    EXPECT_EQ(valor(orden), QStringLiteral("0|1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Importe) FROM MV_APLICACION WHERE IdComprobante_PRINT = "
                                   "'000100000013X'"))
                  .toDouble(),
              60500.0);
}

} // namespace
