// The form's state interface without a window: the reset for a new payment, the grids' set-up,
// the detail switch and the default services on the demo company.
#include "base_demo_pagos.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"

#include "platform/dates.h"
#include "platform/errors.h"

namespace {

using pagostest::BaseDemoPagos;

// Counts what the form asks of the services, without saving anything.
class ServiciosContados : public ServiciosPago {
public:
    // Counts each request and then delegates to the base service, so the form still gets the
    // default amount; only the number of calls is added.
    void ObtieneTotales(FormularioPago& f, platform::Currency& importe) override {
        ++totales;
        ServiciosPago::ObtieneTotales(f, importe);
    }
    int totales = 0;
};

// The services object is declared before the form because the form is built with its address.
// Members are destroyed in reverse order, so the pointer stays valid for the form's whole life.
class FormularioEnMemoria : public BaseDemoPagos {
protected:
    ServiciosContados servicios;
    FormularioMemoria f{&servicios};
};

TEST_F(FormularioEnMemoria, TheResetLeavesAnEmptyPaymentForTheSupplierField) {
    // Turned on before the reset so that the check further down proves Inicializa clears it, not
    // just that it starts false.
    f.estado().mProforma = true;
    f.Inicializa();
    const EstadoPago& e = f.estado();
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Fecha")), platform::Date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(f.txtfields(0).Text(), QStringLiteral("2.1.01."));
    // The prefix "2.1.01." has seven characters, so position 7 puts the caret right after it and
    // the clerk types only the rest of the account.
    EXPECT_EQ(f.txtfields(0).SelStart(), 7);
    for (TotalPago t : {TotalPago::Cobrado, TotalPago::Creditos, TotalPago::RetIB, TotalPago::RetIVA,
                        TotalPago::RetGan, TotalPago::RetSUSS, TotalPago::Debitos, TotalPago::Descuentos})
        EXPECT_EQ(f.Total(t).Text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.Tab(), 0);
    EXPECT_EQ(f.LvwPendientes().Count(), 0);
    // Row 0 holds the headings, so an empty grid has two rows: the headings and one blank line to
    // type in.
    EXPECT_EQ(f.MSFlexGrid1().Rows(), 2);
    EXPECT_EQ(f.MSFlexGrid2().Rows(), 2);
    // Box 0 is the supplier's. The others stay disabled until a supplier is confirmed, which is
    // why the loop starts at 1.
    for (int i = 1; i < f.txtfieldsCount(); ++i)
        EXPECT_FALSE(f.txtfields(i).Enabled()) << i;
    EXPECT_TRUE(f.txtfields(0).Enabled());
    EXPECT_TRUE(f.BotonHabilitado(QStringLiteral("NUEVO")));
    EXPECT_TRUE(f.BotonHabilitado(QStringLiteral("CERRAR")));
    EXPECT_FALSE(f.BotonHabilitado(QStringLiteral("GRABAR")));
    EXPECT_FALSE(f.BotonHabilitado(QStringLiteral("CANCELAR")));
    EXPECT_EQ(e.mCodRetGan, QStringLiteral("    "));
    EXPECT_TRUE(e.mAlta);
    // Without the right to see proformas the box is hidden and the payment is a plain one.
    EXPECT_FALSE(f.Visible(QStringLiteral("chkProforma")));
    EXPECT_FALSE(e.mProforma);
    // Each code is preceded by " , ", the first one included, so the text begins with the
    // separator.
    EXPECT_EQ(e.mCodigosMedios,
              QStringLiteral(" , BNA , CAJA , GAL , RGAN , RIB , RIVA , ROTR , SANT , USD , VALT , VISA"));
    EXPECT_TRUE(e.mAyudaMedios.startsWith(QStringLiteral("BNA: ")));
    EXPECT_TRUE(e.mCuentaInicial.isEmpty());
    // The field sizes come from the table when one is given; here the designed ones stay.
    EXPECT_EQ(f.txtfields(0).MaxLength(), 15);
}

TEST_F(FormularioEnMemoria, InTheOrderModesTheTotalStaysOpen) {
    // Set before Inicializa, which reads the mode to decide that Total stays enabled while the
    // other detail boxes, such as Concepto, are closed.
    f.estado().mOrdenDePago = true;
    f.Inicializa();
    EXPECT_TRUE(f.Campo(QStringLiteral("Total"))->Enabled());
    EXPECT_FALSE(f.Campo(QStringLiteral("Concepto"))->Enabled());
    // Takes effect in the DetalleOn call that follows: the detail opens and saving becomes
    // possible, but the means grid stays disabled.
    f.estado().mSinMedios = true;
    f.DetalleOn(true);
    EXPECT_FALSE(f.MSFlexGrid2().Enabled());
    EXPECT_TRUE(f.Campo(QStringLiteral("Concepto"))->Enabled());
    EXPECT_FALSE(f.BotonHabilitado(QStringLiteral("NUEVO")));
    EXPECT_TRUE(f.BotonHabilitado(QStringLiteral("GRABAR")));
}

TEST_F(FormularioEnMemoria, AClientPresetIsValidatedAtOnce) {
    // Three ways to write the preset: closed by a semicolon, after other text with no semicolon,
    // and wrapped in bars. Each one must yield the bare account 2.1.01.101.
    for (const char* linea : {"@CLIENTE=2.1.01.101;", "x @CLIENTE=2.1.01.101", "@CLIENTE=|2.1.01.101|;"}) {
        // A new form for each line, because the command line has to be in place before Inicializa
        // and the recorded calls must start empty for the exact comparison at the end.
        FormularioMemoria g(&servicios);
        g.lineaComando = QString::fromLatin1(linea);
        g.Inicializa();
        SCOPED_TRACE(linea);
        EXPECT_EQ(g.estado().mCuentaInicial, QStringLiteral("2.1.01.101"));
        EXPECT_EQ(g.txtfields(0).Text(), QStringLiteral("2.1.01.101"));
        EXPECT_EQ(g.TextoCampo(QStringLiteral("CABNOMBRE")),
                  QStringLiteral("Ferreteria Industrial del Norte S.A."));
        EXPECT_TRUE(g.Campo(QStringLiteral("Concepto"))->Enabled());
        // Confirming the supplier loads the pending documents first and the credits second, once
        // each.
        EXPECT_EQ(g.llamadas,
                  (QStringList{QStringLiteral("CargaLvwPendientes"), QStringLiteral("CargaLvwCreditos")}));
    }
}

TEST_F(FormularioEnMemoria, AnAccountThatIsNoSupplierIsRefused) {
    f.Inicializa();
    f.txtfields(0).setText(QStringLiteral("2.1.01.999"));
    EXPECT_FALSE(servicios.CampoValida(f, f.txtfields(0)));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    // Exactly one message is shown for the refusal, and the error flag is raised as well as false
    // being returned.
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, MensajeCuentaNoValida());
    EXPECT_TRUE(MensajeCuentaNoValida().startsWith(QStringLiteral(
        "Atencion, para que la cuenta sea valida se debe cumplir que:\r\r* La CUENTA existe\r")));
    // Other fields pass; nobody withholds.
    f.estado().mErrorValidacion = false;
    EXPECT_TRUE(servicios.CampoValida(f, *f.Campo(QStringLiteral("Concepto"))));
    EXPECT_FALSE(servicios.EsAgenteRetencion());
    EXPECT_FALSE(servicios.EsAgenteRetencionGanancias());
    EXPECT_EQ(servicios.FNTC(f), QStringLiteral("PG"));
}

TEST_F(FormularioEnMemoria, TheGridsGetTheirColumnsAndOneEmptyLine) {
    // The grid is dirtied first, with six rows and a text in row 4, so that the return to two rows
    // shows the set-up drops old lines.
    f.grilla1().setRows(6);
    f.grilla1().setTextMatrix(4, 1, QStringLiteral("x"));
    f.InicializaGrids();
    GrillaPago& g1 = f.MSFlexGrid1();
    EXPECT_EQ(g1.Cols(), 9);
    EXPECT_EQ(g1.Rows(), 2);
    EXPECT_EQ(g1.TextMatrix(0, 6), QStringLiteral("Base Imponible"));
    EXPECT_EQ(g1.ColWidth(2), 9 * 120);
    // Columns 7 and 8 have width 0: they are hidden from the clerk but still count among the nine
    // and can hold values.
    EXPECT_EQ(g1.ColWidth(7), 0);
    EXPECT_EQ(g1.ColWidth(8), 0);
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(0, 1), QStringLiteral("Descripción"));
    EXPECT_FALSE(f.TxtEdit().Visible());
    EXPECT_FALSE(f.txtEdit2().Visible());
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblSaldo")), QStringLiteral("Saldo : 0,00"));
    EXPECT_EQ(servicios.totales, 1);
}

TEST_F(FormularioEnMemoria, EmptyingAMeansLineRemovesItUnlessItIsTheOnlyOne) {
    f.InicializaGrids();
    GrillaPago& g = f.MSFlexGrid2();
    for (int c = 0; c < 18; ++c)
        g.setTextMatrix(1, c, QStringLiteral("c%1").arg(c));
    // InicializaGrids has already asked for the totals once, so the counter restarts here to
    // measure only the emptying of the line.
    servicios.totales = 0;
    f.PagoCpteMPVaciaLinea(1);
    // The only line is blanked in place instead of removed, so the grid keeps its two rows and
    // there is still a line to type in.
    EXPECT_EQ(g.Rows(), 2);
    for (int c = 0; c < 18; ++c)
        EXPECT_EQ(g.TextMatrix(1, c), QString());
    EXPECT_EQ(servicios.totales, 1);
    g.AddItem(QStringLiteral("CAJA\tCaja"));
    g.AddItem(QStringLiteral("BNA\tBanco"));
    // While saving, the line is still removed but the totals are not asked for again, so the
    // counter stays at 1. The rows go from four to three and CAJA moves up to row 1.
    f.estado().mGrabando = true;
    f.PagoCpteMPVaciaLinea(1);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("CAJA"));
    EXPECT_EQ(servicios.totales, 1);
    // A line with only blanks in column 0 is empty.
    g.setTextMatrix(1, 0, QStringLiteral("   "));
    EXPECT_TRUE(g.LineaVacia(1));
}

TEST_F(FormularioEnMemoria, BlankingARowFromAColumnOn) {
    f.InicializaGrids();
    GrillaPago& g = f.MSFlexGrid1();
    for (int c = 0; c < 9; ++c)
        g.setTextMatrix(1, c, QStringLiteral("v"));
    // The grid has columns 0 to 8, so starting at 9 is past the end and must change nothing.
    f.BlanqueaFila(g, 1, 9);
    EXPECT_EQ(g.TextMatrix(1, 8), QStringLiteral("v"));
    // The starting column is blanked too: 4 keeps its text and 5 loses it.
    f.BlanqueaFila(g, 1, 5);
    EXPECT_EQ(g.TextMatrix(1, 4), QStringLiteral("v"));
    EXPECT_EQ(g.TextMatrix(1, 5), QString());
    f.BlanqueaFila(g, 1, 0);
    EXPECT_TRUE(g.LineaVacia(1));
}

TEST_F(FormularioEnMemoria, EditorsAreBoundToTheirColumns) {
    f.TextPropiedades(f.txtEdit2(), f.MSFlexGrid2(), 6);
    EXPECT_EQ(f.txtEdit2().DataField(), QStringLiteral("MP_Vencimiento"));
    EXPECT_EQ(f.txtEdit2().Tag(), QStringLiteral("FECHA"));
    EXPECT_EQ(f.txtEdit2().MaxLength(), 10);
    // The same editor is reused from column to column. Column 3 has no field, so the binding and
    // the length left by column 6 must be cleared, or the text would be treated as a due date.
    f.TextPropiedades(f.txtEdit2(), f.MSFlexGrid2(), 3);
    EXPECT_EQ(f.txtEdit2().DataField(), QString());
    EXPECT_EQ(f.txtEdit2().MaxLength(), 0);
    f.TextPropiedades(f.TxtEdit(), f.MSFlexGrid1(), 5);
    EXPECT_EQ(f.TxtEdit().DataField(), QStringLiteral("AP_Cobrado"));
}

} // namespace

namespace {

// The list without a window finds a key by its index, case aside, after removals and sorts as
// well as after adds; a key already there is still refused.
TEST(ListaEnMemoria, KeysAreFoundAfterAddsRemovalsAndSorts) {
    ListaMemoria lista;
    for (const char* k : {"FC  000100000003A", "FC  000100000001A", "NC  000100000002A"}) {
        // The first four characters are the voucher type, and the eight from position 8 are the
        // number kept in subitem 1: "FC  000100000003A" gives "FC  " and "00000003".
        const int i = lista.Add(QString::fromLatin1(k), QString::fromLatin1(k).left(4));
        lista.setSubItem(i, 1, QString::fromLatin1(k).mid(8, 8));
    }
    // Gives, for each position, the index found for its key and the last digit of its number. An
    // index left stale by a sort or a removal would show as a first figure that differs from the
    // position.
    auto claves = [&] {
        QStringList out;
        for (int i = 0; i < lista.Count(); ++i)
            out << QString::number(lista.IndexOf(lista.Key(i))) + u':' + lista.Key(i).mid(15, 1);
        return out;
    };
    EXPECT_EQ(lista.IndexOf(QStringLiteral("fc  000100000001a")), 1);
    EXPECT_EQ(lista.IndexOf(QStringLiteral("FC  000100000009A")), -1);
    EXPECT_EQ(lista.IndexOf(QString()), -1);
    // Sorting goes by the number in subitem 1, so the added order 3, 1, 2 becomes 1, 2, 3, with
    // the NC between the two FC.
    lista.setSortKey(1);
    lista.setSorted(true);
    EXPECT_EQ(claves(), QStringList({"0:1", "1:2", "2:3"}));
    // Removing the first item moves the other two up one place, so their indexes must be renewed:
    // number 2 is now at 0 and number 3 at 1.
    lista.Remove(0);
    EXPECT_EQ(claves(), QStringList({"0:2", "1:3"}));
    EXPECT_EQ(lista.IndexOf(QStringLiteral("FC  000100000001A")), -1);
    // Differs only in case from the NC key still in the list, so it counts as a duplicate.
    EXPECT_THROW(lista.Add(QStringLiteral("nc  000100000002a"), QStringLiteral("NC")), platform::VbError);
    // A removed key is free to be added again. It goes to the end, at index 2, although sorting
    // was turned on earlier.
    EXPECT_EQ(lista.Add(QStringLiteral("FC  000100000001A"), QStringLiteral("FC")), 2);
    EXPECT_EQ(lista.IndexOf(QStringLiteral("FC  000100000001A")), 2);
    // Clearing must empty the key index along with the items; otherwise the last Add would be
    // refused as a duplicate.
    lista.ClearItems();
    EXPECT_EQ(lista.IndexOf(QStringLiteral("FC  000100000003A")), -1);
    EXPECT_EQ(lista.Add(QStringLiteral("FC  000100000003A"), QStringLiteral("FC")), 0);
}

} // namespace
