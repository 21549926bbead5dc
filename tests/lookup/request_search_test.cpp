/*
 * Checks how ConsultaSearch turns a table name or a SELECT into the query for the list or tree
 * window, and what it leaves in the request afterwards. A table with a mask takes its columns and
 * filter from the mask file, a table without one has its columns probed, and a SELECT gets the
 * caller's condition inserted. The scripted window records the query in guion().sql and runs it
 * unless ejecutaConsulta is off. CampoDevuelto and Checks are set before a call and are cleared
 * once a window has been shown, so a second request has to set them again.
 */
#include "request_fixture.h"

#include <QFile>

using namespace lookuptest;

namespace {

// Finds the first row whose column holds exactly this value and gives its zero-based index. The -1
// for no match is also what elegir returns for Cancelar, so a script looking for an absent row
// cancels instead of choosing a wrong one.
int porValor(const std::vector<Fila>& filas, const QString& columna, const QString& valor) {
    for (size_t i = 0; i < filas.size(); ++i)
        if (filas[i].valor(columna) == valor) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST_F(LookupTest, SupplierMaskGivesTheQueryRunsItAndResetsTheRequest) {
    Lib_ClsCons3& c = gConsultas();
    c.Checks = false;
    c.CampoDevuelto = QStringLiteral("CODIGO");
    // Names the columns handed back in Valores, while CampoDevuelto names the one for
    // ValorDevuelto. It is passed by address because the request empties it after use.
    std::optional<QStringList> propios = QStringList{QStringLiteral("RAZON_SOCIAL")};
    QString clave, campo, where, opcional, defecto;
    guion().elegir = [](const std::vector<Fila>& f) { return porValor(f, "CODIGO", "2.1.01.101"); };

    EXPECT_TRUE(c.ConsultaSearch(QStringLiteral("VT_PROVEEDORES"), &propios, clave, campo, where, opcional,
                                 false, defecto));

    EXPECT_EQ(guion().sql,
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0 "
              "ORDER BY RAZON_SOCIAL");
    // campo went in empty and comes back as the mask's first column, which is also the one the
    // query is ordered by.
    EXPECT_EQ(campo, "RAZON_SOCIAL");
    EXPECT_EQ(porValor(guion().filas, "CODIGO", "2.1.01.103"), -1); // the removed supplier is not offered
    // The query carries its own ORDER BY, so the window must not sort the rows again.
    EXPECT_FALSE(guion().ordenarPorLwv);
    EXPECT_EQ(c.ValorDevuelto.toString(), "2.1.01.101");
    ASSERT_TRUE(c.Valores.has_value());
    EXPECT_EQ(c.Valores->value(0).toString(), "Ferreteria Industrial del Norte S.A.");
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());
    EXPECT_FALSE(propios.has_value());
    // The list got the database object's connection text, and the request keeps it.
    EXPECT_EQ(guion().gConnString, gDB().gConnString);
    EXPECT_EQ(c.gConnString, gDB().gConnString);
}

TEST_F(LookupTest, CancelledCheckListResetsChecksAndReturnsNothing) {
    Lib_ClsCons3& c = gConsultas();
    // A value left by an earlier request must not look like a choice after Cancelar.
    c.ValorDevuelto = QStringLiteral("anterior");
    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("CODIGO");
    guion().elegir = [](const std::vector<Fila>&) { return -1; };
    c.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    EXPECT_TRUE(guion().checkBoxes);
    EXPECT_EQ(c.ValorDevuelto.toString(), "");
    EXPECT_FALSE(c.Valores.has_value());
    EXPECT_FALSE(c.Checks);
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());

    // A check list accepted with rows ticked returns them in list order.
    c.Checks = true;
    // Set again because the cancelled request above cleared both this field and Checks.
    c.CampoDevuelto = QStringLiteral("CODIGO");
    guion().elegir = [](const std::vector<Fila>&) { return 0; };
    // Rows 0 and 1 are ticked; the two values come from these ticks, not from the single index
    // elegir returns.
    guion().marcar = {0, 1};
    c.ConsultaSearch(QStringLiteral("VT_PROVEEDORES"));
    ASSERT_TRUE(c.Valores.has_value());
    EXPECT_EQ(c.Valores->size(), 2);
    EXPECT_FALSE(c.Checks);
}

TEST_F(LookupTest, RowLimitFromTopConsArt) {
    // Each pair holds the configured text and the row limit expected from it. Empty, zero and
    // non-numeric texts fall back to 1000, and 2.5 loses its fraction and gives 2.
    const std::pair<const char*, const char*> casos[] = {
        {"", "1000"}, {"0", "1000"}, {"abc", "1000"}, {"50", "50"}, {"2.5", "2"}};
    for (const auto& [valor, top] : casos) {
        config["TOPCONSART"] = QString::fromLatin1(valor);
        gConsultas().ConsultaSearch(QStringLiteral("v_ma_articulos"));
        EXPECT_TRUE(guion().sql.startsWith(QStringLiteral("SELECT TOP %1 ").arg(QLatin1String(top))))
            << valor;
    }
    // The script still holds the last case, 2.5, hence TOP 2. The requested v_ma_articulos has
    // become VT_MA_ARTICULOS.
    EXPECT_EQ(guion().sql,
              "SELECT TOP 2 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 "
              "ORDER BY DESCRIPCION");
}

TEST_F(LookupTest, CallerConditionReplacesTheActiveFilterOnlyWhenTheMaskHasNone) {
    QString clave, campo, opcional, defecto;
    QString where = QStringLiteral("CODIGO = '1.1.04.101'");
    gConsultas().ConsultaSearch(QStringLiteral("VT_CLIENTES"), nullptr, clave, campo, where, opcional, false,
                                defecto);
    // The caller's condition is put in parentheses and is the only one in the WHERE.
    EXPECT_EQ(guion().sql,
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE  "
              "(CODIGO = '1.1.04.101')  ORDER BY RAZON_SOCIAL");
    EXPECT_EQ(guion().filas.size(), 1u);

    // A mask with its own filter ignores the caller's condition.
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "X", "VT_PROVEEDORES_BAJAS",
                          "|RAZON_SOCIAL|CODIGO|", "Dada_De_Baja = 1");
    // The mask only shapes the query text; the view has to exist for the window to load rows.
    exec("CREATE VIEW VT_PROVEEDORES_BAJAS AS SELECT * FROM VT_PROVEEDORES");
    // A call writes the search column back into campo, so it is emptied to let the new mask choose
    // its own.
    campo.clear();
    where = QStringLiteral("1 = 0");
    gConsultas().ConsultaSearch(QStringLiteral("VT_PROVEEDORES_BAJAS"), nullptr, clave, campo, where,
                                opcional, false, defecto);
    EXPECT_TRUE(guion().sql.contains(" WHERE Dada_De_Baja = 1 ORDER BY RAZON_SOCIAL"));
    // The caller's 1 = 0 would have left no rows, so one row shows that the mask's filter was used
    // alone.
    EXPECT_EQ(guion().filas.size(), 1u);
}

TEST_F(LookupTest, SingleColumnMaskAsksForConfigurationAndChoosesNothing) {
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "UNA", "MA_UNACOLUMNA", "|DESCRIPCION|", "");
    Lib_ClsCons3& c = gConsultas();
    c.ValorDevuelto = QStringLiteral("de la consulta anterior");
    c.Checks = true;
    EXPECT_FALSE(c.ConsultaSearch(QStringLiteral("ma_unacolumna")));
    EXPECT_EQ(guion().mostradas, 0);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, "Debe configurar la consulta para esta tabla");
    EXPECT_EQ(dialogs->calls()[0].title, "Aviso al operador");
    EXPECT_EQ(dialogs->calls()[0].icon(), platform::mb::Information);
    // The old value is emptied even though no window opens, so the caller cannot take it for a new
    // choice.
    EXPECT_EQ(c.ValorDevuelto.toString(), "");
    EXPECT_TRUE(c.Checks); // untouched: no window was shown

    // With a search column given, the same mask is usable.
    guion().ejecutaConsulta = false;
    // This test creates no such table, so ejecutaConsulta is off and only the query text is
    // compared.
    c.ConsultaSearch(QStringLiteral("MA_UNACOLUMNA"), nullptr, {}, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(guion().sql,
              "SELECT TOP 1000 DESCRIPCION FROM MA_UNACOLUMNA  with(nolock)  ORDER BY DESCRIPCION");
}

TEST_F(LookupTest, DefaultRoadReversesTheProbedColumns) {
    exec("CREATE TABLE V_PRUEBA (ID int, CODIGO varchar(4), DESCRIPCION varchar(20), PRECIO decimal(10,2))");
    exec("INSERT INTO V_PRUEBA VALUES (1, '0001', 'Uno', 1.5)");
    QString clave, campo = QStringLiteral("OTRA"), where, opcional, defecto;
    gConsultas().CampoDevuelto = QStringLiteral("CODIGO");
    gConsultas().ConsultaSearch(QStringLiteral("V_PRUEBA"), nullptr, clave, campo, where, opcional, false,
                                defecto);
    // The table has ID, CODIGO, DESCRIPCION and PRECIO; the query lists the last three in reverse
    // and leaves ID out. OTRA is not a column of the table, so DESCRIPCION replaces it as search
    // column and order.
    EXPECT_EQ(guion().sql, "SELECT TOP 1000 PRECIO,DESCRIPCION,CODIGO FROM V_PRUEBA  ORDER BY DESCRIPCION");
    EXPECT_EQ(campo, "DESCRIPCION");
    EXPECT_EQ(gConsultas().ValorDevuelto.toString(), "0001");

    // With masks off even a masked view takes the probe.
    gConsultas().gUsarMascarasConsultas = false;
    // Still holds DESCRIPCION from the call before; emptied so that the probe picks the column,
    // here CODIGO.
    campo.clear();
    gConsultas().ConsultaSearch(QStringLiteral("VT_PROVEEDORES"), nullptr, clave, campo, where, opcional,
                                false, defecto);
    // Only the tail is compared. It has no WHERE, so switching masks off also drops the mask's
    // filter on removed suppliers.
    EXPECT_TRUE(
        guion().sql.endsWith("Dada_De_Baja,CtaCodigo,CONTACTO,NUMERO_DOCUMENTO,RAZON_SOCIAL,CODIGO FROM "
                             "VT_PROVEEDORES  ORDER BY CODIGO"))
        << guion().sql.toStdString();

    // Fixed columns of the status view, whatever search column was passed; the caller's SELECT wins.
    guion().ejecutaConsulta = false;
    campo = QStringLiteral("Otra");
    gConsultas().ConsultaSearch(QStringLiteral("V_TA_STATUS"), nullptr, clave, campo, where, opcional, false,
                                defecto);
    EXPECT_EQ(guion().sql,
              "SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS  ORDER BY CodigoEstado");
    opcional = QStringLiteral("select CODIGO from VT_PROVEEDORES");
    gConsultas().ConsultaSearch(QStringLiteral("V_OTRA"), nullptr, clave, campo, where, opcional, false,
                                defecto);
    // The text goes through unchanged: no TOP, no ORDER BY, and the name V_OTRA plays no part in
    // it.
    EXPECT_EQ(guion().sql, opcional);
}

TEST_F(LookupTest, MissingMaskFileGivesAWholeTableQuery) {
    QFile::remove(gConsultas().gRutaMascaraConsultas);
    gConsultas().CampoDevuelto = QStringLiteral("CODIGO");
    gConsultas().ConsultaSearch(QStringLiteral("VT_PROVEEDORES"));
    // A missing file differs from masks switched off: here there is no column probe, no row limit
    // and no order.
    EXPECT_EQ(guion().sql, "SELECT * FROM VT_PROVEEDORES");
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM VT_PROVEEDORES"), rs);
    // As many rows as the table has, so removed suppliers are listed too.
    EXPECT_EQ(static_cast<int>(guion().filas.size()), rs.Fields(0).toInt());
}

TEST_F(LookupTest, SelectRoadPlacesTheConditionBeforeOrderAndGroup) {
    struct Caso {
        const char* pedido;
        const char* where;
        // The condition goes at the end, or before ORDER BY or GROUP BY when there is one. A plain
        // SELECT on V_MA_ARTICULOS is sent to VT_MA_ARTICULOS, while the same view with an alias
        // and a join keeps its name.
        const char* esperado;
        // True when the query has no ORDER BY, which leaves the sorting to the window.
        bool ordena;
    } casos[] = {
        {"SELECT CODIGO FROM VT_PROVEEDORES", "Dada_De_Baja = 0",
         "SELECT CODIGO FROM VT_PROVEEDORES WHERE  (Dada_De_Baja = 0) ", true},
        {"SELECT CODIGO FROM VT_PROVEEDORES ORDER BY CODIGO", "Dada_De_Baja = 0",
         "SELECT CODIGO FROM VT_PROVEEDORES  WHERE  (Dada_De_Baja = 0) ORDER BY CODIGO", false},
        {"select Dada_De_Baja, count(*) AS N from VT_PROVEEDORES group by Dada_De_Baja", "WHERE CODIGO <> ''",
         "select Dada_De_Baja, count(*) AS N from VT_PROVEEDORES  (WHERE CODIGO <> '') group by Dada_De_Baja",
         true},
        {"SELECT IDARTICULO FROM V_MA_ARTICULOS", "", "SELECT IDARTICULO FROM VT_MA_ARTICULOS", true},
        {"SELECT A.IDARTICULO FROM V_MA_ARTICULOS A LEFT JOIN Stk_Stock_UDKG S ON A.IDARTICULO = "
         "S.IDArticulo",
         "",
         "SELECT A.IDARTICULO FROM V_MA_ARTICULOS A LEFT JOIN Stk_Stock_UDKG S ON A.IDARTICULO = "
         "S.IDArticulo",
         true},
    };
    for (const Caso& caso : casos) {
        QString clave, campo, opcional, defecto, where = QString::fromLatin1(caso.where);
        // The case whose condition starts with WHERE is compared as text and not run.
        guion().ejecutaConsulta = QByteArray(caso.where).startsWith("WHERE") ? false : true;
        gConsultas().ConsultaSearch(QString::fromLatin1(caso.pedido), nullptr, clave, campo, where, opcional,
                                    false, defecto);
        EXPECT_EQ(guion().sql, QString::fromLatin1(caso.esperado)) << caso.pedido;
        EXPECT_EQ(guion().ordenarPorLwv, caso.ordena) << caso.pedido;
    }
}

TEST_F(LookupTest, TreeRoadHandsTheQueryToTheTree) {
    Lib_ClsCons3& c = gConsultas();
    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("Codigo");
    // The last argument, true, chooses the tree instead of the list; the query reaches it without
    // TOP or any other change.
    c.ConsultaSearch(QStringLiteral("SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo"), nullptr, {},
                     {}, {}, {}, true);
    EXPECT_EQ(guion().sql, "SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo");
    EXPECT_EQ(guion().campoDevuelto, "Codigo");
    EXPECT_TRUE(guion().checkBoxes);
    EXPECT_EQ(c.ValorDevuelto.toString(), "nodo");
    EXPECT_FALSE(c.Checks);
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());
}

TEST_F(LookupTest, MaskThatIsNotOneConditionIsNotUsed) {
    // This filter holds a second statement after the condition, and the next mask holds one in its
    // column list. Both masks must be passed over, and the views treated as if they had none.
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "MALA", "V_MALA", "|CODIGO|RAZON_SOCIAL|",
                          "1 = 1; DELETE FROM MA_PROVEEDORES");
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "MALA2", "V_MALA2", "|CODIGO);DELETE FROM X--|",
                          "");
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MA_PROVEEDORES"), rs);
    const int antes = rs.Fields(0).toInt();
    exec("CREATE VIEW V_MALA AS SELECT CODIGO FROM MA_PROVEEDORES");
    exec("CREATE VIEW V_MALA2 AS SELECT CODIGO FROM MA_PROVEEDORES");
    for (const char* vista : {"V_MALA", "V_MALA2"}) {
        gConsultas().ConsultaSearch(QString::fromLatin1(vista));
        // This is the query the column probe gives for a view with the single column CODIGO.
        EXPECT_EQ(
            guion().sql,
            QStringLiteral("SELECT TOP 1000 CODIGO FROM %1  ORDER BY CODIGO").arg(QLatin1String(vista)));
    }
    gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MA_PROVEEDORES"), rs);
    // The same count as before the lookups shows that neither DELETE ran.
    EXPECT_EQ(rs.Fields(0).toInt(), antes);
}
