// Applying a view on the grid: General, saved views with their totals, the parameter prompt.
#include "controls/datagrid/filters/aplicar_vista.h"
#include "controls/datagrid/filters/prompt_parametros.h"
#include "db/session.h"
#include "lookup/lib_clscons3.h"
#include "lookup/mask_files.h"
#include "vistas_fixture.h"
#include "widgets/flexgrid.h"

#include <QComboBox>
#include <QFrame>

using namespace datagrid::filtros;

namespace {

class PromptGuionado : public PromptParametros {
public:
    std::function<bool(DefinicionVista&)> responder;
    QStringList abiertas;
    bool PedirParametros(const QString& vista, DefinicionVista& d) override {
        abiertas << vista;
        return responder ? responder(d) : false;
    }
};

} // namespace

class Aplicar : public vistastest::ConGrilla {
protected:
    void SetUp() override {
        ConGrilla::SetUp();
        if (HasFatalFailure()) return;
        ejecuta(
            QStringLiteral("INSERT INTO T_VISTA (ID, FECHA, IMPORTE, A, B, CUENTA) VALUES "
                           "(1, '2024-03-01', 100.5, 1, 'x', 'C1'), (2, '2024-03-08', 200, 2, 'y', 'C1'), "
                           "(3, '2024-03-15', 300, 3, 'x', 'C2')"));
        QObject::connect(grilla, &BxDbGridCFiltros::CargarPagina, grilla, [this](int&) { ++cargas; });
    }
    // Saves a view row of the grid's process, its text made by the writer.
    void guardaVista(const QString& nombre, DefinicionVista d) {
        d.Tabla = QStringLiteral("T_VISTA");
        const ResultadoEscritura r = CrearValorAux(d, {});
        ASSERT_FALSE(r.rechazada);
        guardaTexto(nombre, r.texto);
    }
    void guardaTexto(const QString& nombre, const QString& texto) {
        const QString p = grilla->Proceso;
        ejecuta(QStringLiteral(
                    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, GRUPO, VALORAUX) VALUES (%1, %2, %2, %3)")
                    .arg(gDB().SQLValue(QStringLiteral("CC_") + nombre, "'").toString(),
                         gDB().SQLValue(p, "'").toString(), gDB().SQLValue(texto, "'").toString()));
    }
    void elige(const QString& vista) { grilla->cboVista->setEditText(vista); }
    void general(const QString& sql) {
        grilla->setSql(sql);
        elige(QStringLiteral("General"));
        grilla->ProcesaFiltros();
    }
    QStringList combo() {
        QStringList r;
        for (int i = 0; i < grilla->cboVista->count(); ++i)
            r << grilla->cboVista->itemText(i);
        return r;
    }
    static DefinicionVista conTotales() {
        DefinicionVista d;
        d.Columnas = {QStringLiteral("ID"), QStringLiteral("CUENTA"), QStringLiteral("IMPORTE"),
                      QStringLiteral("A")};
        d.CampoOrden = QStringLiteral("CUENTA");
        d.CampoGrupo = QStringLiteral("CUENTA");
        // Written A first: the list's order (the selected columns) decides.
        d.Totales = {{QStringLiteral("A"), 2}, {QStringLiteral("IMPORTE"), 1}};
        return d;
    }
    static DefinicionVista pide() {
        DefinicionVista d;
        d.Columnas = {QStringLiteral("ID"), QStringLiteral("B")};
        d.Criterios = {{"B", "=", "", ""}};
        d.PideFiltros = true;
        return d;
    }
    int cargas = 0;
};

TEST(AplicarVista, CamposTotalizarSiguenLaListaDeColumnas) {
    DefinicionVista d;
    d.Columnas = {QStringLiteral("ID"), QStringLiteral(" importe "), QStringLiteral("SALDO"),
                  QStringLiteral("X")};
    d.Totales = {
        {QStringLiteral("SALDO"), 1}, {QStringLiteral("IMPORTE"), 2}, {QStringLiteral("NO_LISTADA"), 1}};
    EXPECT_EQ(CamposTotalizar(d), QStringList({"importe", "SALDO"}));
    d.Totales.clear();
    EXPECT_TRUE(CamposTotalizar(d).isEmpty());
}

TEST_F(Aplicar, GeneralDelHostSinTopYEnPaginasDe2000) {
    guardaTexto(QStringLiteral("Uno"), QStringLiteral("@AT_VISTA\r\n@CID\r\n"));
    ejecuta(QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, GRUPO) VALUES ('CC_FAV_Uno', 'pagos_PRUEBA', "
        "'pagos_PRUEBA')"));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("Combo1"));
    grilla->setPageSize(50);
    grilla->setSql(QStringLiteral("SELECT TOP 1000 * FROM T_VISTA"));
    grilla->ProcesaFiltros();
    // The favourite is listed, but the host's first call shows General.
    EXPECT_EQ(combo(), QStringList({"General", "Uno", "CONFIGURAR VISTA"}));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("General"));
    EXPECT_FALSE(grilla->sql().contains(QStringLiteral("TOP"), Qt::CaseInsensitive))
        << grilla->sql().toStdString();
    EXPECT_EQ(grilla->PageSize(), 2000);
    EXPECT_TRUE(grilla->Columnas());
    EXPECT_EQ(grilla->TotalRegistros(), 3);
    EXPECT_EQ(grilla->SqlBase(), QStringLiteral("SELECT TOP 1000 * FROM T_VISTA "));

    // "TopConsArt" decides which TOP goes: only the whole number it names.
    struct Caso {
        const char* top;
        const char* consulta;
        bool quitado;
    };
    const Caso casos[] = {{"0", "SELECT TOP 1000 * FROM T_VISTA", true},
                          {"1000", "SELECT TOP 10000 * FROM T_VISTA", false},
                          {"10000", "SELECT TOP 10000 * FROM T_VISTA", true},
                          {"10000", "SELECT TOP (10000) * FROM T_VISTA", true}};
    for (const Caso& c : casos) {
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'TopConsArt'"));
        ejecuta(QStringLiteral(
                    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, GRUPO) VALUES ('TopConsArt', '%1', 'DATOS')")
                    .arg(QLatin1String(c.top)));
        general(QString::fromLatin1(c.consulta));
        EXPECT_EQ(!grilla->sql().contains(QStringLiteral("TOP"), Qt::CaseInsensitive), c.quitado)
            << c.top << " " << c.consulta;
        EXPECT_EQ(grilla->TotalRegistros(), 3) << c.consulta;
    }
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Aplicar, ClientesYProveedores) {
    gConsultas().gRutaMascaraConsultas = dir.filePath(QStringLiteral("mascaras.bxw"));
    ModGlobal::CrearMascarasConsultas(gConsultas().gRutaMascaraConsultas);
    ejecuta(QStringLiteral(
        "CREATE TABLE VT_PL_Clientes_FacturacionAut (codigo varchar(10), importe decimal(18,2), "
        "importeanterior decimal(18,2))"));
    ejecuta(QStringLiteral("INSERT INTO VT_PL_Clientes_FacturacionAut VALUES ('C1', 10, 5), ('C2', 20, 7)"));

    grilla->Proceso.clear();
    grilla->Cliente = true;
    grilla->pCamposTotalizar = QStringLiteral("DEL_HOST");
    grilla->ProcesaFiltros();
    EXPECT_EQ(grilla->Proceso, db::session::nombreEjecutable() + QStringLiteral("_C"));
    EXPECT_TRUE(grilla->sql().contains(QStringLiteral("FROM VT_CLIENTES"))) << grilla->sql().toStdString();
    EXPECT_FALSE(grilla->sql().contains(QStringLiteral("TOP "), Qt::CaseInsensitive));
    EXPECT_EQ(grilla->PrimaryKey(), QStringLiteral("Codigo"));

    elige(QStringLiteral("datos de facturacion automatica"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(grilla->sql().trimmed(), QStringLiteral("SELECT * from VT_PL_Clientes_FacturacionAut"));
    EXPECT_EQ(grilla->pCamposTotalizar, QStringLiteral("importe,importeanterior"));
    EXPECT_EQ(grilla->TotalRegistros(), 2);
    // Back on General the host's totals return.
    elige(QStringLiteral("General"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(grilla->pCamposTotalizar, QStringLiteral("DEL_HOST"));

    grilla->Cliente = false;
    grilla->Proveedor = true;
    grilla->Proceso.clear();
    grilla->ProcesaFiltros();
    EXPECT_EQ(grilla->Proceso, db::session::nombreEjecutable() + QStringLiteral("_P"));
    EXPECT_TRUE(grilla->sql().contains(QStringLiteral("FROM VT_PROVEEDORES"))) << grilla->sql().toStdString();
    QFile::remove(gConsultas().gRutaMascaraConsultas);
}

TEST_F(Aplicar, ConfigurarVista) {
    general(QStringLiteral("SELECT * FROM T_VISTA"));
    const int antes = cargas;
    const QString consulta = grilla->sql();

    gDB().gEsAdmin = false;
    elige(QStringLiteral("CONFIGURAR VISTA"));
    grilla->ProcesaFiltros();
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Disponible solo para administradores"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("General"));
    EXPECT_EQ(cargas, antes);
    EXPECT_EQ(grilla->sql(), consulta);
    EXPECT_TRUE(grilla->frmFiltro->isHidden());

    gDB().gEsAdmin = true;
    grilla->ModoEjecucion = true;
    elige(QStringLiteral("CONFIGURAR VISTA"));
    grilla->ProcesaFiltros();
    EXPECT_FALSE(grilla->frmFiltro->isHidden());
    EXPECT_FALSE(grilla->ModoEjecucion);
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("CONFIGURAR VISTA"));
    EXPECT_EQ(cargas, antes);
    EXPECT_EQ(dialogos->calls().size(), 1u);
}

TEST_F(Aplicar, VistaConTotalesYVueltaAGeneral) {
    guardaVista(QStringLiteral("Totales"), conTotales());
    grilla->pCamposTotalizar = QStringLiteral("IMPORTE");
    grilla->gCampoAgrupar = QStringLiteral("FECHA");
    grilla->gCampoSubTotal = QStringLiteral("IMPORTE");
    grilla->gFuncionAgrupar = QStringLiteral("SEMANA");
    general(QStringLiteral("SELECT * FROM T_VISTA ORDER BY FECHA"));
    const QString semanas = grilla->FilasSubtotal; // one a week
    EXPECT_FALSE(semanas.isEmpty());

    elige(QStringLiteral("Totales"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(grilla->pCamposTotalizar, QStringLiteral("IMPORTE,A"));
    EXPECT_EQ(grilla->gCampoSubTotal, QStringLiteral("IMPORTE,A"));
    EXPECT_EQ(grilla->gCampoAgrupar, QStringLiteral("CUENTA"));
    EXPECT_TRUE(grilla->sql().contains(QStringLiteral("from T_VISTA"))) << grilla->sql().toStdString();
    EXPECT_EQ(grilla->SqlBase(), QStringLiteral("SELECT * FROM T_VISTA ORDER BY FECHA "));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("Totales"));
    // Subtotals by account: C1 (two rows) and C2.
    QStringList cuentas;
    const widgets::FlexGrid* g = grilla->MSFlexGrid1;
    for (int f = 1; f < g->Rows(); ++f)
        cuentas << g->TextMatrix(f, 2);
    EXPECT_TRUE(cuentas.contains(QStringLiteral("Total C1"))) << cuentas.join(u'|').toStdString();
    EXPECT_TRUE(cuentas.contains(QStringLiteral("Total C2")));

    // General by the run button: the host's query and totals, one ORDER BY.
    elige(QStringLiteral("General"));
    grilla->CmdProcesaFiltro_Click();
    EXPECT_EQ(grilla->pCamposTotalizar, QStringLiteral("IMPORTE"));
    EXPECT_EQ(grilla->gCampoAgrupar, QStringLiteral("FECHA"));
    EXPECT_EQ(grilla->gCampoSubTotal, QStringLiteral("IMPORTE"));
    EXPECT_EQ(grilla->gFuncionAgrupar, QStringLiteral("SEMANA"));
    EXPECT_EQ(grilla->sql().count(QStringLiteral("ORDER BY"), Qt::CaseInsensitive), 1)
        << grilla->sql().toStdString();
    EXPECT_EQ(grilla->FilasSubtotal, semanas);

    // The host's copy is taken again after General: a second round ends the same.
    elige(QStringLiteral("Totales"));
    grilla->ProcesaFiltros();
    general(QStringLiteral("SELECT * FROM T_VISTA ORDER BY FECHA"));
    EXPECT_EQ(grilla->gCampoAgrupar, QStringLiteral("FECHA"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Aplicar, VistaQuePideFiltros) {
    guardaVista(QStringLiteral("Pide"), pide());
    const QString texto =
        columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Pide'")).value(0);
    general(QStringLiteral("SELECT * FROM T_VISTA"));
    const int antes = cargas;

    // No prompt installed: nothing is asked and nothing stays half answered.
    elige(QStringLiteral("Pide"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(cargas, antes);
    EXPECT_FALSE(grilla->pRespondiendoParametros);
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("General"));

    // Dismissed: the grid keeps its rows.
    auto prompt = std::make_shared<PromptGuionado>();
    grilla->setPromptParametros(prompt);
    elige(QStringLiteral("Pide"));
    grilla->ModoEjecucion = true;
    grilla->ProcesaFiltros();
    EXPECT_EQ(prompt->abiertas, QStringList({"Pide"}));
    EXPECT_EQ(cargas, antes);
    EXPECT_EQ(grilla->TotalRegistros(), 3);
    EXPECT_FALSE(grilla->ModoEjecucion);

    // Answered: the view runs once on the answers, with no second prompt.
    prompt->abiertas.clear();
    QString visto;
    prompt->responder = [&](DefinicionVista& d) {
        visto = d.Criterios.empty() ? QString() : d.Criterios[0].Campo;
        d.Criterios[0].Valor = QStringLiteral("x");
        return true;
    };
    // The dismissed prompt left the combo on what the grid shows: the view is chosen again.
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("General"));
    elige(QStringLiteral("Pide"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(prompt->abiertas, QStringList({"Pide"}));
    EXPECT_EQ(visto, QStringLiteral("B"));
    EXPECT_EQ(cargas, antes + 1);
    EXPECT_EQ(grilla->TotalRegistros(), 2);
    EXPECT_FALSE(grilla->pRespondiendoParametros);
    EXPECT_FALSE(grilla->pEjecutandoDesdeFiltro);
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("Pide"));
    EXPECT_EQ(
        columna(QStringLiteral("SELECT VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = 'CC_Pide'")).value(0),
        texto);

    // The program's factory serves a control without a prompt of its own.
    auto deFabrica = std::make_shared<PromptGuionado>();
    BxDbGridCFiltros::setFabricaPromptParametros([&](BxDbGridCFiltros&) { return deFabrica; });
    grilla->setPromptParametros(nullptr);
    grilla->ProcesaFiltros();
    BxDbGridCFiltros::setFabricaPromptParametros({});
    EXPECT_EQ(deFabrica->abiertas, QStringList({"Pide"}));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Aplicar, VistaEditableNoRecargaLaGrilla) {
    guardaTexto(QStringLiteral("Editable"),
                QStringLiteral("@AT_VISTA\r\n@ZSELECT \"a\" FROM T_VISTA EDITABLE\r\n"));
    general(QStringLiteral("SELECT * FROM T_VISTA"));
    const int antes = cargas;
    const QString consulta = grilla->sql();
    elige(QStringLiteral("Editable"));
    grilla->ProcesaFiltros();
    EXPECT_EQ(cargas, antes);
    EXPECT_EQ(grilla->sql(), consulta);
    EXPECT_EQ(grilla->TotalRegistros(), 3);
    EXPECT_EQ(grilla->TextoEditable, QStringLiteral("SELECT 'a' FROM T_VISTA"));
}
