/*
 * Runs lookup searches from the typed text to the returned code, against the demo database and
 * with the fixture's fake windows. A test scripts the user's choice in guion(), calls
 * SubConsultaLike, ConsultarTabla or a query builder, then compares the SQL, the rows and the
 * values handed back through reference arguments. SQL is compared as exact text, so even a doubled
 * space counts. The fixture resets the script, configuration and mask path before each test; the
 * error handler and the remembered file notices are outside that reset, so the tests that touch
 * them restore them.
 */
#include "request_fixture.h"

#include "lookup/consultas_like.h"
#include "lookup/def_qconsulta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/safe_files.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace lookuptest;

namespace {

// Gives the position of the first match. When no row matches, the -1 is what the fake window takes
// as a cancel, so a missing row shows up as an empty result and not as a crash.
int porValor(const std::vector<Fila>& filas, const QString& columna, const QString& valor) {
    for (size_t i = 0; i < filas.size(); ++i)
        if (filas[i].valor(columna) == valor) return static_cast<int>(i);
    return -1;
}

// The text is taken by value because SubConsultaLike may rewrite it through its reference. The
// starting value "sin tocar" separates a search that stopped early, which leaves it alone, from a
// cancelled one, which empties it.
QString busca(const QString& vista, QString texto, const QString& where = {}, bool porCodigo = false) {
    QString valor = QStringLiteral("sin tocar");
    ModGlobal::SubConsultaLike(vista, texto, valor, 0, porCodigo, where);
    return valor;
}

} // namespace

TEST_F(LookupTest, SupplierLikeSearchFindsTheDemoSupplier) {
    // The script's default choice is row 0, so the first supplier found is accepted.
    EXPECT_EQ(busca("VT_PROVEEDORES", "ferreteria"), "2.1.01.101");
    EXPECT_EQ(guion().sql,
              "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock) WHERE RAZON_SOCIAL LIKE "
              "'%ferreteria%' AND Dada_De_Baja = 0");
    EXPECT_EQ(guion().filas.size(), 1u); // the removed one is not offered
    EXPECT_EQ(guion().campoDevuelto, "CODIGO");

    // The title account counts as no text; the caller's condition keeps the active filter.
    lookup::valoresInicio().tituloProveedores = QStringLiteral("PROVEEDORES");
    QString texto = QStringLiteral("proveedores"), valor;
    ModGlobal::SubConsultaLike("VT_PROVEEDORES", texto, valor);
    // The caller's own variable is emptied too, and the query then has no LIKE part.
    EXPECT_EQ(texto, "");
    EXPECT_EQ(
        guion().sql,
        "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0");
    busca("VT_PROVEEDORES", "ferreteria", "CtaCodigo = '2.1.01.001'");
    EXPECT_TRUE(guion().sql.endsWith(" AND CtaCodigo = '2.1.01.001' and Dada_De_Baja = 0"));
    EXPECT_EQ(guion().filas.size(), 1u);

    // The row limit comes from configuration, 250 in place of 1000, and applies to this customer
    // search as well. With no text, the caller's condition opens the WHERE.
    config["TOPCONSART"] = QStringLiteral("250");
    busca("VT_CLIENTES", "", "CtaCodigo = '1.1.04.001'");
    EXPECT_EQ(guion().sql,
              "SELECT top 250 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)   WHERE CtaCodigo = "
              "'1.1.04.001' and Dada_De_Baja = 0");
}

TEST_F(LookupTest, TypedTextCannotCloseTheLiteral) {
    // Picks by code, so the test does not depend on the order of the rows.
    guion().elegir = [](const std::vector<Fila>& f) { return porValor(f, "CODIGO", "2.1.01.102"); };
    EXPECT_EQ(busca("VT_PROVEEDORES", "o'higgins"), "2.1.01.102");
    EXPECT_TRUE(guion().sql.contains("LIKE '%o''higgins%'"));

    guion().elegir = [](const std::vector<Fila>&) { return -1; };
    // The quote is doubled, so the whole text stays inside the literal and matches no name. Had it
    // ended the literal, OR 1=1 would have returned every row.
    busca("VT_PROVEEDORES", "x' OR 1=1 --");
    EXPECT_TRUE(guion().filas.empty());
    // The choice of -1 is still in force: rows are found, yet the value comes back empty instead
    // of untouched.
    EXPECT_EQ(busca("VT_PROVEEDORES", "ferreteria"), ""); // cancelled
}

TEST_F(LookupTest, MaskFilterComesBeforeTheCallerCondition) {
    // The last argument is the mask's own filter, which has to be joined with the LIKE and with
    // the caller's condition.
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "P", "V_PRUEBA", "|RAZON_SOCIAL|CODIGO|",
                          "Dada_De_Baja = 0");
    // The fake window really runs the query, so the view has to exist in the database.
    exec("CREATE VIEW V_PRUEBA AS SELECT * FROM MA_PROVEEDORES");
    busca("V_PRUEBA", "ferre", "CODIGO <> ''");
    EXPECT_EQ(guion().sql,
              "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM V_PRUEBA with(nolock)    WHERE RAZON_SOCIAL LIKE "
              "'%ferre%' AND Dada_De_Baja = 0 and CODIGO <> ''");
    // For a view known only through its mask no return field is set, unlike the suppliers' CODIGO.
    EXPECT_EQ(guion().campoDevuelto, "");
    EXPECT_EQ(guion().filas.size(), 1u);
}

TEST_F(LookupTest, ViewsWithoutColumnsSayWhichLookupNeedsThem) {
    QFile::remove(gConsultas().gRutaMascaraConsultas);
    for (const char* vista : {"VT_PROVEEDORES", "MA_CONTACTOS"}) {
        dialogs->clear();
        EXPECT_EQ(busca(vista, "x"), "sin tocar");
        ASSERT_EQ(dialogs->calls().size(), 1u);
        EXPECT_EQ(dialogs->calls()[0].icon(), platform::mb::Critical);
    }
    // The suite's sentence, then the file and what to do.
    const QString ruta = QDir::toNativeSeparators(gConsultas().gRutaMascaraConsultas);
    // The dialog list was cleared on each pass, so this is the one shown for MA_CONTACTOS, the
    // last view of the loop.
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("No hay seleccionados campos personalizados para la consulta de Articulos\r\n"
                             "No existe el archivo de máscaras de consulta %1; el programa lo hace con las "
                             "consultas de fábrica al iniciar: cierre el programa y vuelva a abrirlo.")
                  .arg(ruta));
    EXPECT_EQ(guion().mostradas, 0);
    // A file without the lookup's mask names it with the remedy.
    {
        // Opening for writing creates an empty file, and the inner block closes it before the
        // search reads it.
        QFile f(gConsultas().gRutaMascaraConsultas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    dialogs->clear();
    EXPECT_EQ(busca("VT_PROVEEDORES", "x"), "sin tocar");
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("No hay seleccionados campos personalizados para la consulta de Proveedores\r\n"
                             "El archivo de máscaras de consulta %1 no tiene campos elegidos para esta consulta. "
                             "Para volver a las consultas de fábrica, cierre el programa y cambie el nombre de ese "
                             "archivo: al iniciar se hace de nuevo.")
                  .arg(ruta));
    QFile::remove(gConsultas().gRutaMascaraConsultas);

    // Clients still show every column, to be looked at: a row chosen there sets nothing.
    dialogs->clear();
    // The chosen row does exist, so the untouched value comes from the search and not from a
    // failed pick.
    guion().elegir = [](const std::vector<Fila>& f) { return porValor(f, "CODIGO", "1.1.04.101"); };
    EXPECT_EQ(busca("VT_CLIENTES", "valle"), "sin tocar");
    EXPECT_EQ(guion().mostradas, 1);
    EXPECT_TRUE(dialogs->calls()[0].text.startsWith(
        QStringLiteral("No hay seleccionados campos personalizados para la consulta de Clientes\r\n")));
    // The typed text is left out as well: without mask columns there is no field to compare it
    // with.
    EXPECT_EQ(guion().sql, "SELECT top 1000 * FROM VT_CLIENTES  with(nolock) ");
}

// The mask file as a pipe, a device, a folder, a loop or a link that leads nowhere: a search never
// waits on it, and says once what the file is, naming it with the remedy, instead of blaming its
// content; what is under the name stays as it was.
TEST_F(LookupTest, AMaskFileThatIsNoPlainFileIsNamedOnceAndLeftAsItIs) {
    const QString ruta = gConsultas().gRutaMascaraConsultas;
    // The POSIX calls need the path in the file system's encoding, hence encodeName. ASSERT_EQ is
    // allowed here because the lambda returns nothing.
    const auto enlace = [&](const QString& a) {
        ASSERT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(ruta).constData()), 0);
    };
    // Each case has a name for the trace, a step that puts the special file in place and the words
    // the dialog must contain. The words have accents, so they are read as UTF-8 further down.
    const struct {
        const char* caso;
        std::function<void()> prepara;
        const char* dice;
    } casos[] = {
        {"tuberia", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0); }, "es una tubería"},
        {"dispositivo", [&] { enlace(QStringLiteral("/dev/zero")); }, "es un dispositivo"},
        {"carpeta", [&] { ASSERT_TRUE(QDir().mkdir(ruta)); }, "es una carpeta"},
        {"ciclo", [&] { enlace(ruta); }, "un ciclo de enlaces"},
        {"enlace roto", [&] { enlace(ruta + QStringLiteral(".falta")); }, "a un archivo que no existe"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The first pass removes the normal mask file made by SetUp; symlink, mkfifo and mkdir all
        // fail when the name is taken.
        QFile::remove(ruta);
        // All the cases share one path and a notice is given once, so a remembered notice would
        // silence the next case.
        platform::files::olvidaAvisos();
        c.prepara();
        // Empty for anything but a link, so the comparison after the searches matters for the
        // three link cases only.
        const QString antes = QFileInfo(ruta).symLinkTarget();
        dialogs->clear();
        // Two searches against one expected dialog: the second must stay quiet.
        for (int vez = 0; vez < 2; ++vez)
            busca("VT_PROVEEDORES", "ferreteria");
        ASSERT_EQ(dialogs->calls().size(), 1u);
        EXPECT_TRUE(dialogs->calls()[0].text.contains(ruta)) << dialogs->calls()[0].text.toStdString();
        EXPECT_TRUE(dialogs->calls()[0].text.contains(QString::fromUtf8(c.dice)))
            << dialogs->calls()[0].text.toStdString();
        EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("Se deja como está")));
        EXPECT_EQ(QFileInfo(ruta).symLinkTarget(), antes);
        // Writing through the broken link would create its target, so the target must still be
        // absent.
        EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral(".falta")));
        // QFile::remove does not delete a folder. The link test is needed because isDir follows
        // links, and a linked folder must not be emptied.
        if (QFileInfo(ruta).isDir() && !QFileInfo(ruta).isSymLink()) QDir(ruta).removeRecursively();
        QFile::remove(ruta);
    }
    // Leaves no remembered notice behind for the tests that follow.
    platform::files::olvidaAvisos();
}

TEST_F(LookupTest, ArticleSearchesByDescriptionAndCode) {
    // With SI the text may stand anywhere and its blanks become wildcards: "tornillo 8" turns into
    // "tornillo%8" and is searched as '%tornillo%8%'. The changed text also goes back to the
    // caller.
    config["USACONSULTALIKE"] = QStringLiteral("SI");
    QString texto = QStringLiteral("tornillo 8"), valor;
    ModGlobal::SubConsultaLike("V_MA_ARTICULOS", texto, valor);
    EXPECT_EQ(texto, "tornillo%8");
    EXPECT_EQ(guion().sql,
              "SELECT top 1000 VT_MA_ARTICULOS.DESCRIPCION,VT_MA_ARTICULOS.IDARTICULO FROM VT_MA_ARTICULOS "
              "with(nolock)   WHERE VT_MA_ARTICULOS.DESCRIPCION LIKE '%tornillo%8%' ");
    EXPECT_EQ(valor, "T-0008");

    // With NO the text is a plain prefix and keeps its blank: 'tornillo 8%'.
    config["USACONSULTALIKE"] = QStringLiteral("NO");
    busca("V_MA_ARTICULOS", "tornillo 8");
    EXPECT_TRUE(guion().sql.endsWith(" LIKE 'tornillo 8%' ")) << guion().sql.toStdString();
    EXPECT_EQ(guion().filas.size(), 1u);

    // The last argument searches by code, here as a prefix, so "T-001" finds T-0010. The caller's
    // SUSPENDIDO = 1 is expected to arrive in the SQL as SUSPENDIDO = 0.
    EXPECT_EQ(busca("V_MA_ARTICULOS", "T-001", "SUSPENDIDO = 1", true), "T-0010");
    EXPECT_TRUE(guion().sql.endsWith(" WHERE IdArticulo LIKE 'T-001%'  AND SUSPENDIDO = 0"));

    // An empty text may be refused.
    lookup::valoresInicio().exigeClaveArticulos = true;
    // Starts the window count again from zero, since the searches above have already shown some.
    guion() = Guion{};
    EXPECT_EQ(busca("STK_MA_ARTICULOS", ""), "sin tocar");
    EXPECT_EQ(guion().mostradas, 0);
    EXPECT_EQ(dialogs->calls().back().icon(), platform::mb::Question);
}

TEST_F(LookupTest, StockArticleQueryIsExactAndRunsAfterItsSetOptions) {
    // The builder translates what it is given: the prefix STK_MA_ARTICULOS becomes the alias A,
    // Deposito and Stock become expressions over the joined table S, and the caller's DEPOSITO = 3
    // becomes S.IdDeposito = 3.
    const QString esperado = "SELECT TOP 1000 A.DESCRIPCION,A.IDARTICULO,S.IdDeposito AS "
                             "Deposito,ISNULL(CAST(S.CantidadUD AS decimal(15,2)),0) AS "
                             "Stock,A.PuntoPedido AS PuntoPedido FROM V_MA_ARTICULOS A WITH(NOLOCK)  LEFT "
                             "JOIN Stk_Stock_UDKG S WITH(NOEXPAND) ON "
                             "A.IDARTICULO = S.IDArticulo WHERE (S.IdDeposito = 3) AND A.DESCRIPCION LIKE "
                             "'%tornillo%' AND Activo = 1";
    QString campos, campo;
    lookup::valoresInicio().mostrarStock = true;
    // The list has the two columns of the articles' mask plus Deposito, Stock and PuntoPedido,
    // which no default mask holds. The last argument receives the column to search in.
    ModGlobal::ObtieneCamposMascara("STK_MA_ARTICULOS", campos, campo);
    EXPECT_EQ(campos, "STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito,Stock,PuntoPedido");
    EXPECT_EQ(campo, "STK_MA_ARTICULOS.DESCRIPCION");
    EXPECT_EQ(ModGlobal::ArmaConsultaArticuloStock(1000, campos, "", campo, "tornillo",
                                                   "(DEPOSITO = 3) AND Activo = 1", true),
              esperado);
    // The final flag chooses between '%text%' and 'text%'. The quote in "3'" is doubled, and an
    // empty condition adds nothing after the literal.
    EXPECT_TRUE(ModGlobal::ArmaConsultaArticuloStock(1000, campos, "", campo, "tubo 3'", "", false)
                    .endsWith("WHERE A.DESCRIPCION LIKE 'tubo 3''%'"));

    config["USACONSULTALIKE"] = QStringLiteral("SI");
    // The full search has to arrive at the same SQL as the direct call above, and here the query
    // also runs.
    EXPECT_EQ(busca("STK_MA_ARTICULOS", "tornillo", "(DEPOSITO = 3) AND Activo = 1"), "T-0008");
    EXPECT_EQ(guion().sql, esperado);
    ASSERT_EQ(guion().filas.size(), 1u);
    EXPECT_EQ(guion().filas[0].valor("Stock").toDouble(), 250);
}

// The adapter still refuses SET NUMERIC_ROUNDABORT; enable once it takes it as a no-op.
TEST_F(LookupTest, SetOptionsBatchRunsOnTheAdapter) {
    gDB().EjecutaConsultaSQL(ModGlobal::OpcionesSetNoExpand());
    // Failures are read from the connection's error list, so each one is reported with its own
    // text.
    for (const auto& e : gDB().gCnn.errors())
        ADD_FAILURE() << e.description.toStdString();
}

TEST_F(LookupTest, GeneralViewQuery) {
    // Both are variables because the builder writes to them: the view comes back under the name it
    // queried, the order as the column it sorted by.
    QString vista = QStringLiteral("vt_clientes"), orden = QStringLiteral("CtaCodigo");
    // CtaCodigo is not among the mask's columns, so it is added to the select list as well as to
    // the ORDER BY.
    EXPECT_EQ(ModGlobal::ArmarConsultaVistaGeneral(vista, orden),
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO,CtaCodigo FROM VT_CLIENTES  with(nolock)  WHERE "
              "Dada_De_Baja = 0 "
              "ORDER BY CtaCodigo");
    EXPECT_EQ(vista, "VT_CLIENTES");

    vista = QStringLiteral("VT_PROVEEDORES");
    // The match ignores case, so CODIGO serves for Codigo and no column is added.
    orden = QStringLiteral("Codigo"); // found inside the column list
    EXPECT_EQ(ModGlobal::ArmarConsultaVistaGeneral(vista, orden),
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0 "
              "ORDER BY Codigo");
    // No order was asked for, so there is no ORDER BY; the articles get ID as an extra column, and
    // the view changes to VT_MA_ARTICULOS.
    orden.clear();
    vista = QStringLiteral("V_MA_ARTICULOS");
    EXPECT_EQ(
        ModGlobal::ArmarConsultaVistaGeneral(vista, orden),
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO,ID FROM VT_MA_ARTICULOS with(nolock)  WHERE SUSPENDIDO = 0");
    EXPECT_EQ(vista, "VT_MA_ARTICULOS");

    // No mask names this table, so the column list is made from the table itself and the order
    // falls to DESCRIPCION, which therefore appears twice.
    exec("CREATE TABLE V_PRUEBA (ID int, CODIGO varchar(4), DESCRIPCION varchar(20), ALTA datetime)");
    vista = QStringLiteral("V_PRUEBA");
    EXPECT_EQ(ModGlobal::ArmarConsultaVistaGeneral(vista, orden),
              "SELECT TOP 1000 ALTA,DESCRIPCION,CODIGO,DESCRIPCION FROM V_PRUEBA  ORDER BY DESCRIPCION");
    EXPECT_EQ(orden, "DESCRIPCION");

    // Every query runs (the grid drops the TOP part itself).
    vista = QStringLiteral("VT_CLIENTES");
    orden = QStringLiteral("CtaCodigo");
    db::Recordset rs;
    gDB().AbrirRecordset(ModGlobal::ArmarConsultaVistaGeneral(vista, orden), rs);
    EXPECT_GE(rs.RecordCount(), 1);

    // A mask file without the deposits' record: their fixed columns.
    gConsultas().gRutaMascaraConsultas = dir.filePath(QStringLiteral("otras.bxw"));
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "X", "V_X", "|A|B|", "");
    // The order still holds CtaCodigo from the customers' query; it is replaced by the deposits'
    // own key.
    vista = QStringLiteral("V_TA_DEPOSITO");
    EXPECT_EQ(ModGlobal::ArmarConsultaVistaGeneral(vista, orden),
              "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio,IDDEPOSITO FROM V_TA_DEPOSITO  ORDER BY "
              "IDDEPOSITO");
    EXPECT_EQ(orden, "IDDEPOSITO");

    QFile::remove(gConsultas().gRutaMascaraConsultas);
    vista = QStringLiteral("VT_CLIENTES");
    // With no mask file at all the result is the bare view name and not a SELECT, so a caller has
    // to tell the two apart.
    EXPECT_EQ(ModGlobal::ArmarConsultaVistaGeneral(vista, orden), "VT_CLIENTES");
}

TEST_F(LookupTest, LookupByTableNameRules) {
    // One row for each table rule: the display column, the key column and the item expected back.
    // An empty item means that it was cleared.
    struct Caso {
        const char* tabla;
        const char* display;
        const char* clave;
        const char* item;
    } casos[] = {
        {"vt_proveedores", "Razon_Social", "Codigo", ""},
        {"V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
        {"V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_TA_Grupos", "Descripcion", "IDGrupo", ""},
        {"P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_CPRA_VTA", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"MA_CONTACTOS", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CLIENTES2", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"ta_codigospostales", "LOCALIDAD", "cp", "LOCALIDAD"},
        {"V_OTRA", "d", "k", "i"},
    };
    for (const Caso& c : casos) {
        // The starting values d, k and i show whether a column was set. V_OTRA has no rule and
        // must return all three as they were.
        QString tabla = c.tabla, display = "d", clave = "k", item = "i";
        Def_QConsulta::ColumnasDeTabla(tabla, display, clave, item);
        EXPECT_EQ(display, c.display) << c.tabla;
        EXPECT_EQ(clave, c.clave) << c.tabla;
        EXPECT_EQ(item, c.item) << c.tabla;
    }
}

TEST_F(LookupTest, LookupByTableNameReturnsTheChosenCode) {
    // The clave and item arguments work both ways: they carry column names into the query and come
    // back with the chosen row's values.
    QString tabla = QStringLiteral("ta_codigospostales"), display, clave, item, condicion;
    guion().elegir = [](const std::vector<Fila>& f) { return porValor(f, "cp", "4000"); };
    Def_QConsulta::ConsultarTabla(tabla, display, clave, item, true, condicion);
    EXPECT_EQ(guion().sql, "select LOCALIDAD,cp from ta_codigospostales ");
    EXPECT_EQ(clave, "4000");
    EXPECT_EQ(item, "San Miguel de Tucuman");

    tabla = QStringLiteral("ta_comprobantes");
    // The window only records the SQL and loads no rows. The choice set above then finds no "4000"
    // in the empty list, returns -1 and so cancels.
    guion().ejecutaConsulta = false;
    Def_QConsulta::ConsultarTabla(tabla, display, clave, item, true, condicion);
    EXPECT_EQ(tabla, "VT_TA_Cpte");
    EXPECT_EQ(guion().sql, "select Descripcion,Codigo from VT_TA_Cpte ");
    EXPECT_EQ(clave, ""); // nothing chosen
    EXPECT_EQ(item, "");

    // Suppliers through their mask; cancelled gives empty code and item.
    guion().ejecutaConsulta = true;
    guion().elegir = [](const std::vector<Fila>&) { return -1; };
    tabla = QStringLiteral("VT_PROVEEDORES");
    Def_QConsulta::ConsultarTabla(tabla, display, clave, item, true, condicion);
    // The upper-case SELECT TOP tells the mask road from the plain lower-case "select" used for
    // the tables above.
    EXPECT_TRUE(guion().sql.startsWith("SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES"));
    EXPECT_EQ(guion().campoDevuelto, "CODIGO");
    EXPECT_EQ(clave, "");

    // Without the mask file: the plain road, or nothing when it is not allowed.
    QFile::remove(gConsultas().gRutaMascaraConsultas);
    guion().elegir = [](const std::vector<Fila>& f) { return porValor(f, "Codigo", "2.1.01.102"); };
    // The condition is assigned inside the call because the parameter needs a variable; it keeps
    // its value for the second call below.
    Def_QConsulta::ConsultarTabla(tabla, display, clave, item, true,
                                  condicion = QStringLiteral(" WHERE Dada_De_Baja = 0"));
    EXPECT_EQ(guion().sql, "select Razon_Social,Codigo from VT_PROVEEDORES  WHERE Dada_De_Baja = 0");
    EXPECT_EQ(clave, "2.1.01.102");
    guion() = Guion{};
    // With the flag off no window opens, and clave keeps the key column's name, "Codigo", where a
    // chosen code would be. A caller must not take it for a code.
    Def_QConsulta::ConsultarTabla(tabla, display, clave, item, false, condicion);
    EXPECT_EQ(guion().mostradas, 0);
    EXPECT_EQ(clave, "Codigo");
}

TEST_F(LookupTest, RecipientsSplitTheChosenIdentifier) {
    exec("CREATE TABLE ma_destinatarios (Cliente varchar(4), Codigo varchar(16), Sucursal varchar(6), Nombre "
         "varchar(50), "
         "Domicilio varchar(50))");
    // The identifier is cut by position, so each part fills its width: 4 for Cliente, 16 for
    // Codigo and 6 for Sucursal.
    exec("INSERT INTO ma_destinatarios VALUES ('0001', 'CLI-000000000042', 'SUC001', 'Deposito Norte', 'Ruta "
         "9 km 1300')");
    QString texto = QStringLiteral("norte"), valor, aux1 = "x", aux2 = "x", aux3 = "x";
    ModGlobal::SubConsultaLike("MA_DESTINATARIOS", texto, valor, 0, false, {}, aux1, aux2, aux3);
    EXPECT_EQ(
        guion().sql,
        "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios WHERE Nombre "
        "LIKE '%norte%'  ");
    // From '0001' + 'CLI-000000000042' + 'SUC001', characters 5 to 20 are the value, 21 to 26 go
    // to aux1 and 1 to 4 to aux3. aux2 has no part and is emptied.
    EXPECT_EQ(valor, "CLI-000000000042");
    EXPECT_EQ(aux1, "SUC001");
    EXPECT_EQ(aux2, "");
    EXPECT_EQ(aux3, "0001");
}

TEST_F(LookupTest, LivestockLoadsGetTheirMaskOnFirstSearch) {
    Lib_ClsCons3& c = gConsultas();
    // The livestock mask is written at the module's own path, so the search has to read its masks
    // there and not in the fixture's folder.
    c.gRutaMascaraConsultas = lookup::rutaMascaras();
    QFile::remove(c.gRutaMascaraConsultas);
    // The default masks have no V_MV_TROPA record; the search below has to add it before it can
    // build its column list.
    ModGlobal::CrearMascarasConsultas(c.gRutaMascaraConsultas);
    exec("CREATE TABLE V_MV_TROPA (id int, FechaDte datetime, Dte varchar(20), IdTropa int, Patente "
         "varchar(10), "
         "Chofer varchar(50), NroGuia varchar(20), CuitVendedor varchar(13))");
    exec(
        "INSERT INTO V_MV_TROPA VALUES (77, '2026-03-01', 'DTE-123', 5, 'AB123CD', 'Perez', 'G1', '20-1-1')");
    QString texto = QStringLiteral("123"), valor, aux1 = "sin tocar", aux2, aux3;
    ModGlobal::SubConsultaLike("V_MV_TROPA", texto, valor, 0, false, {}, aux1, aux2, aux3);
    // The id is added after the mask's seven columns so that the chosen row can hand it back in
    // aux1, next to the Dte in the value.
    EXPECT_EQ(guion().sql,
              "SELECT top 1000 FechaDte,Dte,IdTropa,Patente,Chofer,NroGuia,CuitVendedor, id FROM V_MV_TROPA  "
              "with(nolock) WHERE DTe LIKE '%123%'");
    EXPECT_EQ(valor, "DTE-123");
    EXPECT_EQ(aux1, "77");

    guion().elegir = [](const std::vector<Fila>&) { return -1; };
    // Set again because the first search left 77 here. A cancel empties the value but must not
    // touch aux1.
    aux1 = QStringLiteral("sin tocar");
    ModGlobal::SubConsultaLike("V_MV_TROPA", texto, valor, 0, false, {}, aux1, aux2, aux3);
    EXPECT_EQ(valor, "");
    EXPECT_EQ(aux1, "sin tocar");
    // This file is outside the fixture's temporary folder, so nothing else in this test removes
    // it.
    QFile::remove(c.gRutaMascaraConsultas);
}

TEST_F(LookupTest, UnusableMaskGoesToTheErrorTreatment) {
    // A filter holding a second statement must be stopped before any window opens.
    lookup::agregaMascara(gConsultas().gRutaMascaraConsultas, "M", "V_MALA", "|A|B|",
                          "1 = 1; DROP TABLE MA_PROVEEDORES");
    std::vector<QString> rutinas;
    // Answers Retry the first time and Abort the second. Two recorded names therefore prove that
    // Retry ran the search again and that Abort ended it.
    lookup::setTratamientoErrores([&](const platform::VbError&, const QString& rutina) {
        rutinas.push_back(rutina);
        return rutinas.size() == 1 ? platform::mb::Retry : platform::mb::Abort;
    });
    QString valor = QStringLiteral("sin tocar");
    QString texto = QStringLiteral("x");
    ModGlobal::SubConsultaLike("V_MALA", texto, valor);
    // The handler refers to the local list of names, so it has to be taken out before the test
    // returns.
    lookup::setTratamientoErrores({});
    EXPECT_EQ(rutinas, (std::vector<QString>{"SubConsultaLike", "SubConsultaLike"}));
    EXPECT_EQ(guion().mostradas, 0);
    EXPECT_EQ(valor, "sin tocar");
}
