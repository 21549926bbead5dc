// Saved views on the grid control: configuration rows, lists, a view's SQL and its check.
#include "controls/datagrid/filters/sql_vista.h"
#include "core/login_context.h"
#include "../traza_sql.h"
#include "vistas_fixture.h"

#include "platform/paths.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

using namespace datagrid::filtros;

namespace {

// Separates the parts of a stored item. "@FA" + P + "=" + P + "5" + P is a criterion on field A,
// with operator =, value 5 and an empty last part.
const QString P = QStringLiteral("\u00FE");

// Reads and writes TA_CONFIGURACION directly, so what the grid stores is checked without its own
// reader, and what it reads is prepared without its own writer.
class Vistas : public vistastest::ConGrilla {
protected:
    // VALOR, GRUPO, PoliticaNegocio as a number and VALORAUX, in that order; a null
    // PoliticaNegocio reads as "0". A missing key gives an empty list, on which value(3) is an
    // empty string.
    QStringList fila(const QString& clave) {
        db::Recordset rs = gDB().gCnn.Execute(
            QStringLiteral(
                "SELECT VALOR, GRUPO, PoliticaNegocio, VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = '%1'")
                .arg(clave));
        if (rs.Eof()) return {};
        return {rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString(),
                QString::number(rs.Fields(2).Value().toInt()), rs.Fields(3).Value().toString()};
    }
    int filas() { return columna(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")).value(0).toInt(); }
    // The four values go in through a single arg call, which replaces all markers in one pass, so
    // a "%1" inside a value is not replaced again. SQLValue does the quoting.
    void guarda(const QString& clave, const QString& valor, const QString& grupo, const QString& aux = {}) {
        ejecuta(QStringLiteral(
                    "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, GRUPO, VALORAUX) VALUES (%1, %2, %3, %4)")
                    .arg(gDB().SQLValue(clave, "'").toString(), gDB().SQLValue(valor, "'").toString(),
                         gDB().SQLValue(grupo, "'").toString(), gDB().SQLValue(aux, "'").toString()));
    }
    QStringList combo() {
        QStringList r;
        for (int i = 0; i < grilla->cboVista->count(); ++i)
            r << grilla->cboVista->itemText(i);
        return r;
    }
};

} // namespace

TEST_F(Vistas, FilasDeConfiguracion) {
    const int antes = filas();
    // With no value given, the process name goes into both VALOR and GRUPO. The text holds a quote
    // and a line break to show that both survive the SQL.
    grilla->GrabaCfgEsp(QStringLiteral("CC_Mi vista"), {}, QStringLiteral("@AT'x\r\n"));
    EXPECT_EQ(grilla->TablaConfiguracion(), QStringLiteral("v_ta_configuracion"));
    EXPECT_EQ(filas(), antes + 1);
    EXPECT_EQ(fila(QStringLiteral("CC_Mi vista")),
              QStringList({"pagos_PRUEBA", "pagos_PRUEBA", "0", "@AT'x\r\n"}));
    // Saving under an existing key updates its row: the count stays at antes + 1.
    grilla->GrabaCfgEsp(QStringLiteral("CC_Mi vista"), {}, QStringLiteral("@AU\r\n"));
    EXPECT_EQ(filas(), antes + 1);
    EXPECT_EQ(fila(QStringLiteral("CC_Mi vista")).value(3), QStringLiteral("@AU\r\n"));
    // An empty text does not overwrite the stored one.
    grilla->GrabaCfgEsp(QStringLiteral("CC_Mi vista"), {}, QString());
    EXPECT_EQ(fila(QStringLiteral("CC_Mi vista")).value(3), QStringLiteral("@AU\r\n"));
    // With the last flag set the call deletes the key, as the later call on "CC_Mi vista" shows.
    // For a key that does not exist, nothing is removed or added.
    grilla->GrabaCfgEsp(QStringLiteral("CC_No existe"), {}, QString(), false, {}, true, true);
    EXPECT_EQ(filas(), antes + 1);

    // The starting text shows whether the reader touches its output argument. For a missing key it
    // returns a single space and empties aux; the key is trimmed before the search, so " CC_Mi
    // vista " is found.
    QString aux = QStringLiteral("sin tocar");
    EXPECT_EQ(grilla->CfgEspecial(QStringLiteral("CC_Otra"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(grilla->CfgEspecial(QStringLiteral(" CC_Mi vista "), aux), QStringLiteral("pagos_PRUEBA"));
    EXPECT_EQ(aux, QStringLiteral("@AU\r\n"));
    grilla->GrabaCfgEsp(QStringLiteral("CC_Mi vista"), {}, QString(), false, {}, true, true);
    EXPECT_EQ(filas(), antes);
    EXPECT_TRUE(dialogos->calls().empty());

    // With the open flag down the result is an empty string and aux keeps its text, so a caller
    // can tell "no database" from "no such key".
    gDB().gOpenFlag = false;
    aux = QStringLiteral("sin tocar");
    EXPECT_EQ(grilla->CfgEspecial(QStringLiteral("CC_Otra"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("sin tocar"));
    gDB().gOpenFlag = true;
}

// The first access decides the table for the calls after it: a read picks TA_CONFIGURACION and the
// later save stays there, while in the test above a save came first and picked v_ta_configuracion.
TEST_F(Vistas, UnaLecturaPrimeroFijaLaTablaDelSistema) {
    QString aux;
    grilla->CfgEspecial(QStringLiteral("CC_X"), aux);
    grilla->GrabaCfgEsp(QStringLiteral("CC_X"), {}, QStringLiteral("@AT"));
    EXPECT_EQ(grilla->TablaConfiguracion(), QStringLiteral("TA_CONFIGURACION"));
    EXPECT_EQ(fila(QStringLiteral("CC_X")).value(3), QStringLiteral("@AT"));
}

TEST_F(Vistas, ListasDeVistas) {
    const QString p = grilla->Proceso;
    guarda(QStringLiteral("CC_Uno"), p, p);
    // Must not show up as a second "General", which the list already has as its first entry.
    guarda(QStringLiteral("CC_general"), p, p);
    // Starts like a favourite mark but lacks the underscore after FAV, so it is an ordinary view
    // called FAVORITOS.
    guarda(QStringLiteral("CC_FAVORITOS"), p, p);
    // Marks "Uno" as the favourite: it is not listed as a view, but decides which one is selected
    // when no name is given.
    guarda(QStringLiteral("CC_FAV_Uno"), p, p);
    // Would match LIKE 'CC_%' if the underscore were taken as a wildcard; it must stay out of the
    // list.
    guarda(QStringLiteral("CCXfoo"), p, p);
    guarda(QStringLiteral("CC_Ajena"), QStringLiteral("otro"), QStringLiteral("otro"));
    grilla->setConfigurarVistaVisible(false);
    grilla->CargarVista(QString());
    EXPECT_EQ(combo(), QStringList({"General", "FAVORITOS", "Uno"}));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("Uno"));
    // A name passed in wins over the favourite, even when no such view is stored.
    grilla->CargarVista(QStringLiteral("No guardada"));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("No guardada"));
    grilla->CargarFiltros();
    EXPECT_EQ(grilla->ListaFiltros, QStringList({"General", "FAVORITOS", "Uno"}));

    // With no favourite left, an empty name falls back to General.
    ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'CC_FAV_Uno'"));
    grilla->setConfigurarVistaVisible(true);
    grilla->CargarVista(QString());
    EXPECT_EQ(combo().last(), QStringLiteral("CONFIGURAR VISTA"));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("General"));
}

TEST_F(Vistas, CrearValorAuxDelControl) {
    ModGlobal::gUsuarioSistema = QStringLiteral("ana@empresa");
    grilla->Filtro.Columnas = {QStringLiteral("ID")};
    // "@" starts each item of a stored text, so a comment containing one is refused: the result is
    // empty, ConsultaRechazada is set and one dialog is shown.
    grilla->Filtro.Comentario = QStringLiteral("x@y");
    EXPECT_TRUE(grilla->CrearValorAux().isEmpty());
    EXPECT_TRUE(grilla->ConsultaRechazada);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ATENCION"));
    grilla->Filtro.Comentario.clear();
    const QString t = grilla->CrearValorAux();
    EXPECT_FALSE(grilla->ConsultaRechazada);
    EXPECT_TRUE(t.startsWith(QStringLiteral("@AT_VISTA\r\n@CID\r\n")));
    // The note takes its time from the clock fixed by the fixture, and the "@" of the user name is
    // written as "(at)" instead of being refused.
    EXPECT_TRUE(
        t.contains(QStringLiteral("@IUltimo cambio: 17/03/2024 12:00:00\r\nusuario: ana(at)empresa\r\n")));
    ModGlobal::gUsuarioSistema.clear();
}

TEST_F(Vistas, SqlDeVistaGuardadaConPedidoYGeneral) {
    // Tracing must be on before the first VTP_Sql call, because the log read further down has to
    // hold the labels of those calls.
    const datagridtest::TrazaSql trazaActiva;
    const QString p = grilla->Proceso;
    guarda(QStringLiteral("CC_Visual"), p, p,
           QStringLiteral("@AT_VISTA\r\n@CID\r\n@CB\r\n@FA") + P + "=" + P + "5" + P + "\r\n@OB" + P +
               "desc\r\n@DNO\r\n@GB@TA" + P + "MAX\r\n@Y\r\n");
    guarda(QStringLiteral("CC_Pide"), p, p,
           QStringLiteral("@AT_VISTA\r\n@CID\r\n@FB") + P + "Like" + P + "" + P + "\r\n@DNO\r\n@DSI\r\n");
    // Has both a query with its own WHERE and ORDER BY and a separate criterion and order, to show
    // how they are merged.
    guarda(QStringLiteral("CC_Avanzada"), p, p,
           QStringLiteral("@AT_VISTA\r\n@FB") + P + "=" + P + "x" + P + "\r\n@OID" + P +
               "asc\r\n@DSI\r\n@XAvanzado\r\n@ZSELECT * FROM T_VISTA\r\nWHERE A = 1\r\nORDER BY A DESC\r\n");
    guarda(QStringLiteral("CC_Editable"), p, p,
           QStringLiteral("@AT_VISTA\r\n@ZSELECT \"a\" FROM T EDITABLE\r\n"));

    // The 5 is not quoted because A is an int column; the text column B gets quotes in the "Pide"
    // case below.
    EXPECT_EQ(grilla->VTP_Sql(QStringLiteral("Visual"), p),
              QStringLiteral(
                  "SELECT \r\n[ID] , \r\n[B] \r\n from T_VISTA \r\n where   [A] = 5 \r\n ORDER BY [B] DESC"));
    EXPECT_EQ(grilla->retOrderBy, QStringLiteral(" ORDER BY [B] DESC"));
    EXPECT_EQ(grilla->CampoGrupoVista, QStringLiteral("B"));
    EXPECT_EQ(grilla->CamposTotal, QStringList({"A"}));
    // The stored function name MAX is read as number 4.
    EXPECT_EQ(grilla->FuncionesTotal, std::vector<int>({4}));
    EXPECT_TRUE(grilla->ModoEjecucion);

    // Asks for filters: "@D" NO then SI asks, in both readers; the prompt's answers stay.
    EXPECT_TRUE(grilla->VistaPideFiltros(QStringLiteral("Pide"), p));
    grilla->VTP_Sql(QStringLiteral("Pide"), p);
    // Loading "Pide" must drop the totals and the order left by "Visual".
    EXPECT_TRUE(grilla->CamposTotal.isEmpty());
    EXPECT_TRUE(grilla->Filtro.CampoOrden.isEmpty());
    grilla->Filtro.Criterios[0].Valor = QStringLiteral("ab");
    // While this flag is set, VTP_Sql builds from the criteria in Filtro instead of restoring the
    // stored ones, whose value is empty. The answer "ab" with Like becomes '%ab%'.
    grilla->pRespondiendoParametros = true;
    EXPECT_EQ(grilla->VTP_Sql(QStringLiteral("Pide"), p),
              QStringLiteral("SELECT \r\n[ID] \r\n from T_VISTA \r\n where   [B] like '%ab%' \r\n"));
    EXPECT_EQ(grilla->retWhere, QStringLiteral(" where   [B] like '%ab%' "));
    grilla->pRespondiendoParametros = false;

    // The query's WHERE is put in parentheses and joined to the criterion with AND, so an OR
    // inside it could not change the meaning. Its ORDER BY A DESC gives way to the view's order on
    // ID.
    EXPECT_EQ(grilla->VTP_Sql(QStringLiteral("Avanzada"), p),
              QStringLiteral("SELECT * FROM T_VISTA\r\nWHERE (A = 1) AND ([B] = 'x') ORDER BY [ID] ASC"));

    grilla->setSql(QStringLiteral("SELECT * FROM T_VISTA ORDER BY A"));
    // General returns the grid's own query with a space added. Its ORDER BY stays inside the text,
    // so retOrderBy is empty, and the state of the last saved view is cleared.
    EXPECT_EQ(grilla->VTP_Sql(QStringLiteral("general"), p),
              QStringLiteral("SELECT * FROM T_VISTA ORDER BY A "));
    EXPECT_TRUE(grilla->retOrderBy.isEmpty());
    EXPECT_TRUE(grilla->CampoGrupoVista.isEmpty());
    EXPECT_TRUE(grilla->CamposTotal.isEmpty());
    EXPECT_TRUE(grilla->Filtro.Criterios.empty());

    QFile traza(QDir(platform::paths::dataFolder()).filePath(QStringLiteral("bxdbgrid_sql_trace.log")));
    ASSERT_TRUE(traza.open(QIODevice::ReadOnly));
    const QString registro = QString::fromUtf8(traza.readAll());
    for (const char* etiqueta : {"VTP_Sql.Guardada.Visual", "VTP_Sql.Parametros.Visual",
                                 "VTP_Sql.Parametros.Avanzada", "VTP_Sql.General"})
        EXPECT_TRUE(registro.contains(QLatin1String(etiqueta))) << etiqueta;

    // A text ending in EDITABLE yields no SQL: it goes to TextoEditable without that word and with
    // double quotes turned into single ones.
    EXPECT_EQ(grilla->VTP_Sql(QStringLiteral("Editable"), p), QString());
    EXPECT_EQ(grilla->TextoEditable, QStringLiteral("SELECT 'a' FROM T"));
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Vistas, ElOrdenDeLaListaReemplazaElDeLaConsultaGeneral) {
    DefinicionVista d;
    d.Tabla = QStringLiteral("T_VISTA");
    d.CampoOrden = QStringLiteral("B");
    const TiposColumnas t = SondearColumnas(d.Tabla);
    // The column types are passed as a function returning a reference, so t has to outlive the
    // call. With no direction given, the order comes out as ASC.
    const SqlVista r = ArmarSqlVista(
        true, {}, d, [&]() -> const TiposColumnas& { return t; }, {},
        QStringLiteral("SELECT * FROM T_VISTA ORDER BY A"));
    EXPECT_EQ(r.sql, QStringLiteral("SELECT * FROM T_VISTA ORDER BY [B] ASC"));
    EXPECT_EQ(r.etiqueta, QStringLiteral("VTP_Sql.General"));
}

TEST_F(Vistas, ValidarConsulta) {
    grilla->Filtro.Tabla = QStringLiteral("T_VISTA");
    grilla->Filtro.Avanzada = true;
    // An advanced view with no query gets its own message and title, different from those for an
    // error in the SQL.
    EXPECT_FALSE(grilla->ValidarConsultaSQL());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("La consulta esta vacia. Configure los campos a mostrar antes de grabar."));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Validacion"));

    grilla->Filtro.Consulta = QStringLiteral("SELECT ID, B FROM T_VISTA ORDER BY B");
    EXPECT_TRUE(grilla->ValidarConsultaSQL());
    // A query that starts with WITH and ends in an ORDER BY has to pass as well.
    grilla->Filtro.Consulta =
        QStringLiteral("WITH x AS (SELECT ID FROM T_VISTA) SELECT ID FROM x ORDER BY ID");
    EXPECT_TRUE(grilla->ValidarConsultaSQL());
    grilla->Filtro.Consulta = QStringLiteral("SELEC ID FROM T_VISTA");
    EXPECT_FALSE(grilla->ValidarConsultaSQL());
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[1].text.startsWith(QStringLiteral("La consulta SQL tiene errores:\r\n")));
    // The heading with its line break is 32 characters long, so anything above that means an error
    // description follows it.
    EXPECT_GT(dialogos->calls()[1].text.size(), 32);
    EXPECT_EQ(dialogos->calls()[1].title, QStringLiteral("Error de validacion"));

    grilla->Filtro.Avanzada = false;
    EXPECT_FALSE(grilla->ValidarConsultaSQL()); // no columns
    EXPECT_TRUE(dialogos->calls().back().text.startsWith(QStringLiteral("La consulta SQL tiene errores:")));
    grilla->Filtro.Columnas = {QStringLiteral("ID")};
    grilla->Filtro.CampoOrden = QStringLiteral("ID");
    // The criterion has no value yet because the view asks for it, so the check passes and the
    // query carries no where clause.
    grilla->Filtro.Criterios = {{"A", "=", "", ""}};
    grilla->Filtro.PideFiltros = true;
    EXPECT_TRUE(grilla->ValidarConsultaSQL());
    EXPECT_FALSE(grilla->Filtro.Consulta.contains(QStringLiteral("where"), Qt::CaseInsensitive));
    // One dialog for each of the three refusals: the empty query, the misspelt SELECT and the view
    // without columns.
    EXPECT_EQ(dialogos->calls().size(), 3u);
}

TEST_F(Vistas, ComboDeVistasCompletaYAvisa) {
    const QString p = grilla->Proceso;
    guarda(QStringLiteral("CC_Vencen este mes"), p, p);
    guarda(QStringLiteral("CC_Vencidos"), p, p);
    grilla->setConfigurarVistaVisible(false);
    grilla->CargarVista(QString());
    QStringList oidas;
    QObject::connect(grilla, &BxDbGridCFiltros::VistaChange, grilla, [&](const QString& v) { oidas << v; });
    // Three typed letters complete to the first match in the list, ignoring case. The added part
    // "cen este mes" is selected with the cursor at 3, so the next key typed replaces it.
    // VistaChange fires once, with the completed name rather than "ven".
    grilla->cboVista_Change(QStringLiteral("ven"));
    EXPECT_EQ(grilla->VistaSeleccionada(), QStringLiteral("Vencen este mes"));
    EXPECT_EQ(grilla->cboVista->lineEdit()->selectedText(), QStringLiteral("cen este mes"));
    EXPECT_EQ(grilla->cboVista->lineEdit()->cursorPosition(), 3);
    EXPECT_EQ(oidas, QStringList({"Vencen este mes"}));
}
