// The lookups of the payment form (F5) on the form without a window: a fake list window runs
// the query it gets and accepts the rows each test picks; the key handlers the lookups reach
// are recorded.
#include "base_demo_pagos.h"
#include "consulta_falsa.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/sentencias_consultas.h"
#include "payment/form/servicios_pago.h"

#include "lookup/lib_clscons3.h"
#include "lookup/mask_files.h"

#include "ext/ext_funciones.h"

namespace {

namespace mb = platform::mb;
using namespace pagostest;

class ServiciosAnotados : public ServiciosPago {
public:
    bool CampoValida(FormularioPago&, CajaTexto& caja) override {
        validados << caja.DataField() + QLatin1Char('=') + caja.Text();
        return true;
    }
    void ObtieneTotales(FormularioPago&, platform::Currency&) override {}
    QStringList validados;
};

// The editor's key handler as the in-cell editing gives it: Enter and Down write the editor's
// text into its cell; Down then moves one line.
class FormularioConsulta : public FormularioMemoria {
public:
    using FormularioMemoria::FormularioMemoria;
    void EditorTeclaAbajo(CajaTexto& editor, int KeyCode, int) override {
        GrillaPago& g = MSFlexGrid2();
        teclas
            << QStringLiteral("%1:%2@%3=%4").arg(editor.Name()).arg(KeyCode).arg(g.Row()).arg(editor.Text());
        g.setTextMatrix(g.Row(), 0, editor.Text());
        if (KeyCode == 40) g.setRow(g.Row() + 1);
    }
    void CampoTeclaAbajo(int indice, int KeyCode, int Shift) override {
        teclas << QStringLiteral("campo%1:%2").arg(indice).arg(KeyCode);
        FormularioMemoria::CampoTeclaAbajo(indice, KeyCode, Shift);
    }
    QStringList teclas;
};

class Consultas : public pagostest::BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        // The default query masks, as the program writes them at its first start.
        Lib_ClsCons3& c = gConsultas();
        c.gRutaMascaraConsultas = carpeta.filePath(QStringLiteral("consultas.bxw"));
        c.gUsarMascarasConsultas = true;
        ModGlobal::CrearMascarasConsultas(c.gRutaMascaraConsultas);
        f.Inicializa();
        f.setVisible(QStringLiteral("BusquedaCodigo1"), true);
        f.setVisible(QStringLiteral("BusquedaCodigo2"), true);
    }
    void config(const char* clave, const char* valor) {
        gDB().gCnn.Execute(
            QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(QLatin1String(clave)));
        gDB().gCnn.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, "
                                          "PoliticaNegocio) VALUES ('%1', 'DATOS', '%2', '', 0)")
                               .arg(QLatin1String(clave), QLatin1String(valor)));
        ModGlobal::CfgCacheQuitar({}, {});
    }
    // The header field of a column as the box the clerk is in.
    // The clerk in a header box, which a supplier confirmed has enabled.
    CajaTexto& enCampo(const char* campo) {
        CajaTexto* c = f.Campo(QLatin1String(campo));
        c->setEnabled(true);
        f.estado().mTextoActual = c;
        for (int i = 0; i < f.txtfieldsCount(); ++i)
            if (&f.txtfields(i) == c) f.estado().IndiceCampoActual = i;
        return *c;
    }
    // The means-grid editor on a column of the current line, a supplier confirmed.
    CajaTexto& enEditor(int columna) {
        f.estado().mCuentaCargada = QStringLiteral("2.1.01.101");
        GrillaPago& g = f.MSFlexGrid2();
        g.setCol(columna);
        f.TextPropiedades(f.txtEdit2(), g, columna);
        f.estado().mTextoActual = &f.txtEdit2();
        return f.txtEdit2();
    }
    int buscaCampo(const char* campo) {
        for (int i = 0; i < f.txtfieldsCount(); ++i)
            if (f.txtfields(i).DataField().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QStringList lineas(std::initializer_list<int> columnas) {
        QStringList r;
        GrillaPago& g = f.MSFlexGrid2();
        for (int fila = 1; fila < g.Rows(); ++fila) {
            QStringList celdas;
            for (int c : columnas)
                celdas << g.TextMatrix(fila, c).trimmed();
            r << celdas.join(QLatin1Char('|'));
        }
        return r;
    }

    VentanaListaFalsa ventana;
    QTemporaryDir carpeta;
    ServiciosAnotados servicios;
    FormularioConsulta f{&servicios};
};

TEST_F(Consultas, TheQueriesAsTheyAreAndTheirRows) {
    const QString unidad = consultaspago::SentenciaChequesUnidad(QStringLiteral("   2"));
    EXPECT_TRUE(unidad.startsWith(QStringLiteral(" SELECT dbo.V_ChequesEnCartera.VENCIMIENTO,")));
    EXPECT_TRUE(unidad.contains(QStringLiteral(
        "CONVERT(VARCHAR(20), V_ChequesEnCartera.IMPORTE)   AS Clave, dbo.MV_ASIENTOS.UNegocio FROM  "
        "dbo.V_ChequesEnCartera LEFT OUTER JOIN dbo.MV_ASIENTOS ON")));
    EXPECT_TRUE(unidad.endsWith(QStringLiteral(
        " WHERE dbo.MV_ASIENTOS.unegocio='   2' ORDER BY dbo.V_ChequesEnCartera.VENCIMIENTO")));
    EXPECT_TRUE(consultaspago::SentenciaChequesUnidad(QStringLiteral("1'"))
                    .contains(QStringLiteral("unegocio='1''' ORDER BY")));
    EXPECT_EQ(consultaspago::SentenciaCheques().left(60),
              QStringLiteral("SELECT V_ChequesEnCartera.VENCIMIENTO, V_ChequesEnCartera.Nr"));
    EXPECT_TRUE(
        consultaspago::SentenciaCheques().contains(QStringLiteral("ChPropio, (V_ChequesEnCartera.CUENTA")));

    // On the demo: four cheques in portfolio, three of unit 1; the key splits into its parts.
    const auto claves = [](const QString& sql) {
        QStringList r;
        db::Recordset rs;
        gDB().AbrirRecordset(sql, rs);
        for (; !rs.Eof(); rs.MoveNext())
            r << rs[QStringLiteral("Clave")].toString();
        return r;
    };
    const QStringList todas = claves(consultaspago::SentenciaCheques());
    EXPECT_EQ(todas.size(), 4);
    EXPECT_EQ(claves(consultaspago::SentenciaChequesUnidad(QStringLiteral("   1"))).size(), 3);
    EXPECT_EQ(claves(consultaspago::SentenciaChequesUnidad(QStringLiteral("   2"))).size(), 1);
    const QStringList delBanco1 = todas.filter(QStringLiteral("/0001-00012345/"));
    ASSERT_EQ(delBanco1.size(), 1);
    const consultaspago::ClaveCheque c = consultaspago::PartesClaveCheque(delBanco1.value(0));
    EXPECT_EQ(c.cuenta, QStringLiteral("1.1.03.001"));
    EXPECT_EQ(c.numero, QStringLiteral("0001-00012345"));
    EXPECT_EQ(c.banco, QStringLiteral("   1"));
    EXPECT_EQ(gFunciones().TextoAImporte(c.importe),
              *platform::Currency::parseInvariant(QStringLiteral("35000")));
    const consultaspago::ClaveCheque raro = consultaspago::PartesClaveCheque(QStringLiteral("a/b/c/1/2"));
    EXPECT_EQ(raro.banco + QLatin1Char('|') + raro.importe, QStringLiteral("c|1/2"));
}

TEST_F(Consultas, TheSupplierListStartsFromTheTypedTextOnlyWithLike) {
    const struct {
        const char* like;
        bool filtra;
    } casos[] = {{"SI", true}, {"NO", false}};
    for (const auto& k : casos) {
        config("UsaConsultaLIKE", k.like);
        CajaTexto& campo = enCampo("CABCUENTA");
        campo.setText(QStringLiteral("O'Higg"));
        f.teclas.clear();
        servicios.validados.clear();
        guion().elegir = donde("CODIGO", {QStringLiteral("2.1.01.102")});
        f.CmdConsultar();
        EXPECT_EQ(guion().sql.contains(QStringLiteral("Higg")), k.filtra) << guion().sql.toStdString();
        EXPECT_EQ(campo.Text(), QStringLiteral("2.1.01.102")) << k.like;
        EXPECT_EQ(f.teclas, (QStringList{QStringLiteral("campo%1:13").arg(buscaCampo("CABCUENTA"))}));
        EXPECT_EQ(servicios.validados, (QStringList{"CABCUENTA=2.1.01.102"}));
    }
    EXPECT_FALSE(f.Visible(QStringLiteral("BusquedaCodigo1")));
    EXPECT_FALSE(f.Visible(QStringLiteral("BusquedaCodigo2")));
}

TEST_F(Consultas, ACancelledLookupLeavesTheBoxAndConfirmsNothing) {
    config("UsaConsultaLIKE", "NO");
    const struct {
        const char* campo;
        const char* antes;
    } casos[] = {{"CABCUENTA", "2.1.01"}, {"RETGAN_IdRetencion", "   1"}, {"Fecha", "01/02/2024"}};
    for (const auto& k : casos) {
        CajaTexto& c = enCampo(k.campo);
        c.setText(QLatin1String(k.antes));
        if (QByteArray(k.campo) == "Fecha") dialogos->answerDate(std::nullopt);
        guion().elegir = nullptr;
        f.CmdConsultar();
        EXPECT_EQ(c.Text(), QLatin1String(k.antes)) << k.campo;
    }
    EXPECT_TRUE(f.teclas.isEmpty());
    EXPECT_TRUE(servicios.validados.isEmpty());
}

// A greyed box (after a save, all but the supplier's) is looked up for nothing and written nothing.
TEST_F(Consultas, AGreyedBoxIsLookedUpForNothing) {
    for (const char* campo : {"Fecha", "RETGAN_IdRetencion"}) {
        CajaTexto& c = enCampo(campo);
        c.setText(QStringLiteral("   1"));
        c.setEnabled(false);
        guion().elegir = donde("IDRETENCION", {QStringLiteral("3")});
        const int mostradas = guion().mostradas;
        f.CmdConsultar();
        EXPECT_EQ(c.Text(), QStringLiteral("   1")) << campo;
        EXPECT_EQ(guion().mostradas, mostradas) << campo;
    }
    EXPECT_TRUE(dialogos->calls().empty());
    EXPECT_TRUE(f.teclas.isEmpty());
    EXPECT_TRUE(servicios.validados.isEmpty());
}

TEST_F(Consultas, ChosenCodesDatesAndBanksAreConfirmed) {
    CajaTexto& ret = enCampo("RETGAN_IdRetencion");
    guion().elegir = donde("IDRETENCION", {QStringLiteral("3")});
    f.CmdConsultar();
    EXPECT_EQ(ret.Text(), QStringLiteral("3"));

    CajaTexto& fecha = enCampo("Fecha");
    dialogos->answerDate(QDate(2024, 3, 5));
    f.CmdConsultar();
    EXPECT_EQ(fecha.Text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(f.estado().mUltimaFecha, QStringLiteral("05/03/2024"));
    EXPECT_EQ(servicios.validados, (QStringList{"RETGAN_IdRetencion=3", "Fecha=05/03/2024"}));

    CajaTexto& banco = enEditor(2);
    EXPECT_EQ(banco.Tag(), QStringLiteral("V_TA_BANCOS"));
    guion().elegir = donde("IDBANCO", {QStringLiteral("3")});
    f.CmdConsultar();
    EXPECT_EQ(guion().sql, consultaspago::SentenciaBancos());
    EXPECT_EQ(f.teclas.last(), QStringLiteral("txtEdit2:13@1=3"));
    EXPECT_TRUE(f.txtEdit2().Visible());

    // A box without a Tag: only the code searches are hidden.
    f.setVisible(QStringLiteral("BusquedaCodigo1"), true);
    enCampo("Concepto");
    const int mostradas = guion().mostradas;
    f.CmdConsultar();
    EXPECT_FALSE(f.Visible(QStringLiteral("BusquedaCodigo1")));
    EXPECT_EQ(guion().mostradas, mostradas);
    EXPECT_EQ(f.teclas.size(), 3);
}

TEST_F(Consultas, MeansAccountsOrCheques) {
    config("chequesxunegocio", "NO");
    // "No": the accounts of means of payment; the card account without a "2" is left out.
    gDB().gCnn.Execute(
        QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                       "VALUES ('1.1.09.001', 'TJX1', 'Tarjeta', 'TJ')"));
    // Nor is an account without an optional code, which the box could never take.
    for (const char* opcional : {"NULL", "''", "'   '"})
        gDB().gCnn.Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, DESCRIPCION, MedioDePago) "
                                          "VALUES ('1.1.09.1%1', %2, 'Caja chica', 'EF')")
                               .arg(QString::number(qstrlen(opcional)), QLatin1String(opcional)));
    enEditor(0);
    dialogos->answer(mb::No);
    guion().elegir = donde("CodigoOpcional", {QStringLiteral("CAJA")});
    f.CmdConsultar();
    EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Desea Consultar los Cheques en Cartera?"));
    EXPECT_EQ(dialogos->calls().back().title, QStringLiteral("Responda"));
    bool tarjeta = false, cajaChica = false;
    for (const Fila& r : guion().filas) {
        tarjeta = tarjeta || r.valor(QStringLiteral("CodigoOpcional")) == QLatin1String("TJX1");
        cajaChica = cajaChica || r.valor(QStringLiteral("DESCRIPCION")) == QLatin1String("Caja chica");
    }
    EXPECT_FALSE(tarjeta);
    EXPECT_FALSE(cajaChica);
    EXPECT_FALSE(guion().filas.empty());
    EXPECT_EQ(f.teclas, (QStringList{"txtEdit2:13@1=CAJA"}));

    // "Yes" on the empty last line: three cheques ticked, one line each, the editor on the third.
    f.teclas.clear();
    f.InicializaGrids();
    enEditor(0);
    dialogos->answer(mb::Yes);
    guion().elegir =
        donde("NroComprobanteBancario", {QStringLiteral("0001-00012345"), QStringLiteral("0003-00077777"),
                                         QStringLiteral("0002-00054321")});
    f.CmdConsultar();
    EXPECT_TRUE(guion().checks);
    EXPECT_EQ(lineas({2, 4, 5}),
              (QStringList{"1|0001|00012345", "3|0003|00077777", "2|0002|00054321", "||"}));
    EXPECT_EQ(f.teclas.size(), 3);
    EXPECT_TRUE(f.teclas[0].startsWith(QStringLiteral("txtEdit2:40@1=")));
    EXPECT_TRUE(f.teclas[1].startsWith(QStringLiteral("txtEdit2:40@2=")));
    EXPECT_TRUE(f.teclas[2].startsWith(QStringLiteral("txtEdit2:13@3=")));

    // The first cheque again, ticked last: skipped silently; the line under the editor keeps its text.
    f.teclas.clear();
    GrillaPago& g = f.MSFlexGrid2();
    g.setRow(4);
    f.txtEdit2().setText(QString());
    dialogos->answer(mb::Yes);
    guion().elegir = donde("NroComprobanteBancario", {QStringLiteral("0001-00012345")});
    f.CmdConsultar();
    EXPECT_EQ(f.teclas, (QStringList{"txtEdit2:13@4="}));
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_TRUE(g.LineaVacia(4));
}

// A portfolio cheque whose series and origin pass the column that keeps them, ticked in the F5
// list: refused in the cell as the typed number is, its line left empty, the cheque ticked before
// it kept and the one after it not taken. It used to go on the line and be refused at the save.
TEST_F(Consultas, APortfolioChequeTheEntryCannotStoreIsRefusedInTheCell) {
    config("chequesxunegocio", "NO");
    gDB().gCnn.Execute(QStringLiteral("UPDATE MV_ASIENTOS SET CuentaOrigen = '1.1.04.1011' "
                                      "WHERE NroComprobanteBancario = '0003-00077777'"));
    f.InicializaGrids();
    enEditor(0);
    dialogos->answer(mb::Yes);
    guion().elegir =
        donde("NroComprobanteBancario", {QStringLiteral("0001-00012345"), QStringLiteral("0003-00077777"),
                                         QStringLiteral("0002-00054321")});
    f.CmdConsultar();
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls().back().text,
              QStringLiteral("Cheque en cartera: la serie y la cuenta de origen (0003-1.1.04.1011) admiten hasta 15 "
                             "caracteres y no pueden grabarse."));
    EXPECT_EQ(dialogos->calls().back().icon(), mb::Critical);
    EXPECT_EQ(lineas({2, 4, 5, 7, 14}).mid(0, 2).join(u'/').toStdString(), "1|0001|00012345|35000,00|1.1.04.101/||||");
    EXPECT_EQ(f.teclas, (QStringList{"txtEdit2:40@1=VALT"}));
    EXPECT_EQ(f.MSFlexGrid2().Row(), 2);
    EXPECT_TRUE(f.txtEdit2().Visible());
    EXPECT_TRUE(f.estado().mErrorValidacion);
}

TEST_F(Consultas, AMeansPickedOnACreditsLineGoesOnALineOfItsOwn) {
    config("chequesxunegocio", "NO");
    GrillaPago& g = f.MSFlexGrid2();
    g.setTextMatrix(1, 0, QStringLiteral("PG"));
    g.setTextMatrix(1, 4, QStringLiteral("X"));
    g.setTextMatrix(1, 5, QStringLiteral("000100000011"));
    g.setRow(1);
    enEditor(0);
    f.txtEdit2().setText(QStringLiteral("PG"));
    dialogos->answer(mb::No);
    guion().elegir = donde("CodigoOpcional", {QStringLiteral("CAJA")});
    f.CmdConsultar();
    EXPECT_EQ(f.teclas, (QStringList{"txtEdit2:13@2=CAJA"}));
    EXPECT_EQ(lineas({0, 4, 5}).value(0), QStringLiteral("PG|X|000100000011"));
    EXPECT_EQ(lineas({0}).value(1), QStringLiteral("CAJA"));
}

// The grids' lines belong to a supplier: with none confirmed F5 in a grid asks nothing, looks up
// nothing and shows no editor.
TEST_F(Consultas, WithoutASupplierTheGridsLookUpNothing) {
    for (int col : {0, 2}) {
        enEditor(col);
        f.estado().mCuentaCargada.clear();
        f.txtEdit2().setVisible(false);
        guion().elegir = donde("CodigoOpcional", {QStringLiteral("CAJA")});
        const int mostradas = guion().mostradas;
        f.CmdConsultar();
        EXPECT_TRUE(dialogos->calls().empty()) << col;
        EXPECT_EQ(guion().mostradas, mostradas) << col;
        EXPECT_TRUE(f.teclas.isEmpty()) << col;
        EXPECT_FALSE(f.txtEdit2().Visible()) << col;
    }
}

TEST_F(Consultas, ChequesOfTheFormsUnitOnly) {
    config("chequesxunegocio", "SI");
    f.setEtiqueta(QStringLiteral("LBLUNEG"), QStringLiteral("2"));
    enEditor(0);
    dialogos->answer(mb::Yes);
    guion().elegir = [](const std::vector<Fila>&) { return std::vector<int>{}; };
    f.CmdConsultar();
    ASSERT_EQ(guion().filas.size(), 1u);
    EXPECT_EQ(guion().filas[0].valor(QStringLiteral("NroComprobanteBancario")),
              QStringLiteral("0003-00077777"));
    EXPECT_TRUE(guion().sql.contains(QStringLiteral("unegocio='   2'")));
    // Cancelled: nothing added, the editor confirmed with its text.
    EXPECT_EQ(f.teclas, (QStringList{"txtEdit2:13@1="}));
    EXPECT_EQ(f.MSFlexGrid2().Rows(), 2);
}

} // namespace
