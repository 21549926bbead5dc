// The grid's query texts without a database: aliases, page queries per dialect, count, sort.
#include "controls/datagrid/consulta/consulta_grilla.h"

#include <functional>

#include <gtest/gtest.h>

using datagrid::ConsultaGrilla;
using datagrid::Dialecto;

namespace {

// The shared query: one table, one condition, an order and two trailing blanks. OrderBy is filled
// last because OrdenNatural takes it from the ORDER BY in sql. PrimaryKey is not set here, and the
// expected texts below show that pages then use ID as the key.
ConsultaGrilla ejemplo() {
    ConsultaGrilla q;
    q.sql = QStringLiteral("SELECT * FROM VT_PROVEEDORES WHERE Activo = 1 ORDER BY Nombre  ");
    q.PageSize = 50;
    q.Campos = QStringLiteral("[ID], [Nombre]");
    q.OrderBy = q.OrdenNatural();
    return q;
}

// Converts to std::string so that results compare directly with literals and gtest prints them
// readably on a failure.
std::string s(const QString& t) {
    return t.toStdString();
}

} // namespace

// Each alias in the query gives a pair of source name and shown name, both bracketed, in the order
// they are written. A conversion is reduced to the column inside it, so
// CONVERT(decimal(14,2),[Saldo]) AS [Saldo] pairs [Saldo] with itself. A table alias makes a pair
// as well.
TEST(ConsultaAlias, TablaDeEquivalencias) {
    struct Caso {
        const char* sql;
        std::vector<std::pair<const char*, const char*>> pares;
    };
    const std::vector<Caso> casos = {
        {"SELECT Nombre as Cliente, Saldo as Importe FROM X ",
         {{"[Nombre]", "[Cliente]"}, {"[Saldo]", "[Importe]"}}},
        {"SELECT [Fecha Alta] as Alta FROM X ", {{"[Fecha Alta]", "[Alta]"}}},
        {"SELECT C.Nombre FROM X as C ", {{"[X]", "[C]"}}},
        {"SELECT Nombre  as Cliente FROM X ", {{"[Nombre]", "[Cliente]"}}},
        {"SELECT CONVERT(decimal(14,2),[Saldo]) AS [Saldo] FROM X ", {{"[Saldo]", "[Saldo]"}}},
        {"SELECT * FROM X ", {}},
    };
    for (const auto& c : casos) {
        ConsultaGrilla q;
        q.sql = QString::fromUtf8(c.sql);
        q.Equias();
        // The list ends with an entry whose first name is empty, hence the one extra. The size is
        // asserted rather than expected because the loop below indexes by it.
        ASSERT_EQ(q.Equivalencias.size(), c.pares.size() + 1) << c.sql;
        for (size_t i = 0; i < c.pares.size(); ++i) {
            EXPECT_EQ(s(q.Equivalencias[i].first), c.pares[i].first) << c.sql;
            EXPECT_EQ(s(q.Equivalencias[i].second), c.pares[i].second) << c.sql;
        }
        EXPECT_TRUE(q.Equivalencias.back().first.isEmpty());
    }
}

// With false the shown name leads to the source name, with true the source name leads to the shown
// one. Blanks around or inside the brackets are ignored, and a name without a pair comes back as
// it was given.
TEST(ConsultaAlias, EquiCampoEnAmbosSentidos) {
    ConsultaGrilla q;
    q.sql = QStringLiteral("SELECT Nombre as Cliente, Saldo as Importe FROM X ");
    q.Equias();
    EXPECT_EQ(s(q.EquiCampo(QStringLiteral("[Cliente]"), false)), "[Nombre]");
    EXPECT_EQ(s(q.EquiCampo(QStringLiteral(" [ Cliente ] "), false)), "[Nombre]");
    EXPECT_EQ(s(q.EquiCampo(QStringLiteral("[Nombre]"), true)), "[Cliente]");
    EXPECT_EQ(s(q.EquiCampo(QStringLiteral("[Otro]"), false)), "[Otro]");
}

// An alias is replaced only where it is a whole item of the list. [ID] becomes [CODIGO] as [ID],
// while [IDCOMPROBANTE], which starts with the same letters, stays. Both the comma and the bar
// part items.
TEST(ConsultaAlias, CamposSelectSoloItemsEnteros) {
    ConsultaGrilla q;
    q.sql = QStringLiteral("SELECT CODIGO as ID, IDCOMPROBANTE, Nombre as Cliente FROM X ");
    q.Equias();
    QString lista = QStringLiteral("[ID], [IDCOMPROBANTE], IDCOMPROBANTE|[Cliente]");
    const QString r = q.ArmarCamposSelect(lista);
    EXPECT_EQ(s(r), "[CODIGO] as [ID], [IDCOMPROBANTE], IDCOMPROBANTE|[Nombre] as [Cliente]");
    // The list is passed by reference and rewritten in place, so a caller that needs the original
    // has to copy it first.
    EXPECT_EQ(lista, r);
}

// Page 3 of 50 skips (3 - 1) * 50 = 100 rows: the inner TOP 100 names the keys of the earlier
// pages and the outer TOP 50 takes the next rows not among them. Both levels need the same order,
// closed by the key; with ties left open a row could show up on two pages or on none.
TEST(ConsultaPagina, EjemploSqlServer) {
    ConsultaGrilla q = ejemplo();
    // ArmarSqlPaginado is called directly here and uses the WHERE kept in WherePagina, so that has
    // to be composed first.
    q.ArmarWherePagina();
    EXPECT_EQ(s(q.WherePagina), "WHERE Activo = 1 ");
    EXPECT_EQ(
        s(q.ArmarSqlPaginado(Dialecto::SqlServer, 3)),
        " FROM (SELECT TOP 50 *  FROM VT_PROVEEDORES WHERE ID NOT IN (SELECT TOP 100 ID FROM VT_PROVEEDORES "
        "WHERE Activo = 1   ORDER BY Nombre, [ID] )  and Activo = 1   ORDER BY Nombre, [ID] ) AS "
        "Paginacion ");
    // The whole query repeats the order outside the derived table, since SQL promises no order for
    // the rows a derived table hands out. The key is qualified there with Paginacion.
    EXPECT_EQ(s(q.ArmarConsultaPagina(Dialecto::SqlServer, 3)),
              "SELECT  [ID], [Nombre]  FROM (SELECT TOP 50 *  FROM VT_PROVEEDORES WHERE ID NOT IN (SELECT "
              "TOP 100 ID "
              "FROM VT_PROVEEDORES WHERE Activo = 1   ORDER BY Nombre, [ID] )  and Activo = 1   ORDER BY "
              "Nombre, [ID] ) "
              "AS Paginacion  WHERE Activo = 1   ORDER BY Nombre, Paginacion.[ID] ");
}

// Oracle numbers rows before it sorts them, so each ROWNUM limit stands outside a subquery that is
// already ordered: 100 keys to skip, then 50 rows to keep. SQLite needs no derived table, as LIMIT
// 50 OFFSET 100 says the same.
TEST(ConsultaPagina, EjemploOracleYSqlite) {
    ConsultaGrilla q = ejemplo();
    q.ArmarWherePagina();
    EXPECT_EQ(
        s(q.ArmarSqlPaginado(Dialecto::Oracle, 3)),
        " FROM (SELECT * FROM (SELECT *  FROM VT_PROVEEDORES WHERE ID NOT IN (SELECT ID FROM (SELECT ID FROM "
        "VT_PROVEEDORES WHERE Activo = 1   ORDER BY Nombre, [ID] ) WHERE ROWNUM<=100)  and Activo = 1   "
        "ORDER "
        "BY Nombre, [ID] ) WHERE ROWNUM<=50)  Paginacion ");
    EXPECT_EQ(s(q.ArmarConsultaPagina(Dialecto::Sqlite, 3)),
              "SELECT  [ID], [Nombre] FROM VT_PROVEEDORES WHERE Activo = 1   ORDER BY Nombre, [ID]  LIMIT 50 "
              "OFFSET "
              "100");
}

// A date column is shown as dd/mm/yyyy text under its own name; ordering by that name must read
// the date, else 02/01 comes before 15/12 of the year before.
TEST(ConsultaPagina, LasFechasSeOrdenanPorLaFechaNoPorSuTexto) {
    // The order is written in lower case and names the column without brackets, while the list has
    // it bracketed inside the conversion. Both must be recognised as the same column.
    ConsultaGrilla q;
    q.sql = QStringLiteral("SELECT * FROM CO_VENC order by VENCIMIENTO ASC ");
    q.PageSize = 50;
    q.PrimaryKey = QStringLiteral("ID");
    q.Campos = QStringLiteral("[ID], CONVERT(NVARCHAR,[VENCIMIENTO],103) AS [VENCIMIENTO], [NOMBRE]");
    q.OrderBy = q.OrdenNatural();
    q.ArmarWherePagina();
    // SQLite reads straight from the table, so the table's name in front makes the order use the
    // stored column instead of the converted one of the same name in the select list.
    EXPECT_TRUE(q.ArmarConsultaPagina(Dialecto::Sqlite, 1)
                    .contains(QStringLiteral("order by CO_VENC.[VENCIMIENTO] ASC"), Qt::CaseInsensitive))
        << s(q.ArmarConsultaPagina(Dialecto::Sqlite, 1));
    // On the server the order passes through the given function, which puts Paginacion in front of
    // the columns it is told of. The derived table selects the columns unconverted, so
    // Paginacion.[VENCIMIENTO] is still the date.
    const QString servidor = q.ArmarConsultaPagina(Dialecto::SqlServer, 1, [&](const QString& o) {
        return datagrid::AdaptarOrdenPaginacion(o, {QStringLiteral("VENCIMIENTO"), QStringLiteral("ID")});
    });
    EXPECT_TRUE(servidor.endsWith(QStringLiteral("Paginacion.[VENCIMIENTO] ASC, Paginacion.[ID] ")))
        << s(servidor);
    // Other columns, dotted names and expressions stay as written.
    EXPECT_EQ(
        s(q.OrdenSobreFechasOrigen(QStringLiteral(" ORDER BY NOMBRE, X.VENCIMIENTO"), QStringLiteral("T."))),
        " ORDER BY NOMBRE, X.VENCIMIENTO");
    EXPECT_EQ(s(q.OrdenSobreFechasOrigen(QStringLiteral(" ORDER BY CONVERT(datetime, [VENCIMIENTO], 103)"),
                                         QStringLiteral("T."))),
              " ORDER BY CONVERT(datetime, [VENCIMIENTO], 103)");
    // The name matches whatever its case and is rewritten as the column list spells it.
    // VENCIMIENTO2 only begins with the same letters and stays.
    EXPECT_EQ(s(q.OrdenSobreFechasOrigen(QStringLiteral(" ORDER BY [Vencimiento] DESC, VENCIMIENTO2"),
                                         QStringLiteral("T."))),
              " ORDER BY T.[VENCIMIENTO] DESC, VENCIMIENTO2");
}

// Read from the end, a page takes the order with every term turned; commas inside a call, a
// bracketed name or a text do not part terms, and an order that places its nulls is not turned.
TEST(ConsultaPagina, OrdenInverso) {
    // A term without a direction is ascending in SQL, so turning it adds DESC. An empty result
    // means that the order cannot be turned: it places its nulls, leaves a parenthesis open or has
    // no terms at all.
    const struct {
        const char* orden;
        const char* inverso;
    } casos[] = {
        {" ORDER BY Nombre, [ID] ", " ORDER BY Nombre DESC, [ID] DESC "},
        {" Order by Grupo Desc , Nombre asc, [ID]", " ORDER BY Grupo ASC, Nombre DESC, [ID] DESC "},
        {" Order by CONVERT(datetime, [FechaAlta], 103) Asc , [ID] ",
         " ORDER BY CONVERT(datetime, [FechaAlta], 103) DESC, [ID] DESC "},
        {" ORDER BY [Saldo, neto] DESC, 'a,b' ", " ORDER BY [Saldo, neto] ASC, 'a,b' DESC "},
        {" ORDER BY Nombre COLLATE NOCASE, [ID] ", " ORDER BY Nombre COLLATE NOCASE DESC, [ID] DESC "},
        {" ORDER BY Grupo NULLS LAST, [ID] ", ""},
        {" ORDER BY CONVERT(datetime, [F], 103 ", ""},
        {" ORDER BY ", ""},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(s(ConsultaGrilla::OrdenInverso(QString::fromUtf8(c.orden))), c.inverso) << c.orden;
}

// Past the middle of the list the page is read from its end: the count decides, the rows asked
// for are the page's own (a short last page asks for its rows only), the first half is unchanged.
TEST(ConsultaPagina, PaginasDelFinalSeLeenDesdeElFinal) {
    // 320 rows at 50 a page make 7 pages, the last with 20 rows. Page 7 read from the end
    // therefore skips nothing and asks for 20.
    ConsultaGrilla q = ejemplo();
    q.TotalRegistros = 320;
    q.PageSize = 50;
    EXPECT_EQ(
        s(q.ArmarConsultaPagina(Dialecto::Sqlite, 7)),
        "SELECT  [ID], [Nombre] FROM VT_PROVEEDORES WHERE Activo = 1   ORDER BY Nombre DESC, [ID] DESC  "
        "LIMIT 20 OFFSET 0");
    // The rows of such a page arrive last first. PaginaAlReves tells the reader of the page so,
    // and has to be looked at after each composition.
    EXPECT_TRUE(q.PaginaAlReves);
    // Page 4 holds rows 151 to 200. From the end that leaves 320 - 200 = 120 rows to skip, against
    // 150 from the start.
    EXPECT_TRUE(
        q.ArmarConsultaPagina(Dialecto::Sqlite, 4).endsWith(QStringLiteral("DESC  LIMIT 50 OFFSET 120")));
    EXPECT_TRUE(q.PaginaAlReves);
    // Page 3 holds rows 101 to 150: 100 to skip from the start, 170 from the end, so it is read
    // forward and the flag goes back to false.
    EXPECT_EQ(s(q.ArmarConsultaPagina(Dialecto::Sqlite, 3)),
              "SELECT  [ID], [Nombre] FROM VT_PROVEEDORES WHERE Activo = 1   ORDER BY Nombre, [ID]  LIMIT 50 "
              "OFFSET 100");
    EXPECT_FALSE(q.PaginaAlReves);
    // Without a count the page goes forward; the other engines are sent what they always were.
    q.TotalRegistros = 0;
    // A total of 0 stands for a count not yet known, so no distance from the end can be worked
    // out. Page 7 skips 6 * 50 = 300 rows.
    EXPECT_TRUE(q.ArmarConsultaPagina(Dialecto::Sqlite, 7).endsWith(QStringLiteral("LIMIT 50 OFFSET 300")));
    EXPECT_FALSE(q.PaginaAlReves);
    q.TotalRegistros = 320;
    EXPECT_FALSE(q.ArmarConsultaPagina(Dialecto::SqlServer, 7).contains(QStringLiteral("DESC")));
    EXPECT_FALSE(q.PaginaAlReves);
}

// On SQLite a page sorted on a column no index holds reads the table straight when the filter keeps
// a tenth of it or more (through the filter's index each row was fetched by its rowid, then all
// sorted); a selective filter, an order an index gives, an expression or a small table keep
// SQLite's own choice. The choice follows the count it was made from.
TEST(ConsultaPagina, UnOrdenSinIndiceLeeLaTablaDerecho) {
    // Builds the example with what the choice depends on: the source's columns, those that an
    // index holds, the rows in the whole table (tabla) and the rows that pass the filter (filas).
    // The indexed names are in capitals, unlike the orders below, so they have to match without
    // regard to case.
    auto consulta = [](const char* orden, long filas, qint64 tabla) {
        ConsultaGrilla q = ejemplo();
        q.OrderBy = QString::fromUtf8(orden);
        q.ColumnasDe = QStringLiteral("VT_PROVEEDORES");
        q.ColumnasOrigen = {QStringLiteral("ID"), QStringLiteral("Nombre"), QStringLiteral("Importe"),
                            QStringLiteral("Activo")};
        q.ColumnasIndice = {QStringLiteral("ACTIVO"), QStringLiteral("NOMBRE")};
        q.FilasOrigen = tabla;
        q.TotalRegistros = filas;
        return q;
    };
    // The limits of the choice: 100000 rows of 1000000 are exactly a tenth and read the table
    // straight, 99999 do not. With 9000 of 9000 the filter keeps every row, but the table is too
    // small to matter. In the third case Nombre has an index, yet the order starts with Importe,
    // which has none.
    const struct {
        const char* orden;
        long filas;
        qint64 tabla;
        bool derecho;
    } casos[] = {
        {" ORDER BY Importe", 800000, 1000000, true},
        {" ORDER BY [Importe] DESC", 100000, 1000000, true},
        {" ORDER BY VT_PROVEEDORES.Importe, Nombre", 800000, 1000000, true},
        {" ORDER BY Importe", 99999, 1000000, false},
        {" ORDER BY Nombre", 800000, 1000000, false},
        {" ORDER BY Importe * 2", 800000, 1000000, false},
        {" ORDER BY Importe", 9000, 9000, false},
    };
    for (const auto& c : casos) {
        ConsultaGrilla q = consulta(c.orden, c.filas, c.tabla);
        const QString texto = q.ArmarConsultaPagina(Dialecto::Sqlite, 2);
        // NOT INDEXED is SQLite's own clause that forbids using an index on the table. The filter
        // after it stays the same.
        EXPECT_EQ(texto.contains(QStringLiteral(" FROM VT_PROVEEDORES NOT INDEXED WHERE Activo = 1")), c.derecho)
            << c.orden << " " << c.filas << ": " << s(texto);
        // SQL Server does not know this clause, so its text must never carry it.
        EXPECT_FALSE(q.ArmarConsultaPagina(Dialecto::SqlServer, 2).contains(QStringLiteral("NOT INDEXED")));
    }
    // The kept text follows a new count.
    ConsultaGrilla q = consulta(" ORDER BY Importe", 800000, 1000000);
    EXPECT_TRUE(q.ArmarConsultaPagina(Dialecto::Sqlite, 2).contains(QStringLiteral("NOT INDEXED")));
    // 20 rows of 1000000 are far below a tenth. The text kept from the previous call has to be
    // dropped, although neither the query nor the order changed.
    q.TotalRegistros = 20;
    EXPECT_FALSE(q.ArmarConsultaPagina(Dialecto::Sqlite, 1).contains(QStringLiteral("NOT INDEXED")));
}

// A page a fifth or more into a list read straight is read by its row ids, stepped in order
// without LIMIT; only where the order places every row (the key closes it), and never on the
// server.
TEST(ConsultaPagina, UnaPaginaHondaSinIndiceSeLeePorSusIds) {
    // 800000 rows at 50 a page are 16000 pages, and a fifth of the list is 160000 rows. Page 3200
    // skips 3199 * 50 = 159950 and stays below it; page 3201 skips exactly 160000 and is read by
    // ids. From the end the same limit holds: page 12800 leaves 800000 - 640000 = 160000 rows
    // behind it, page 12801 only 159950. Where porIds is false, saltar is not looked at.
    const struct {
        const char* orden;
        const char* clave;
        int pagina;
        bool porIds;
        qint64 saltar;
    } casos[] = {
        {" ORDER BY Importe", "ID", 2, false, 0},
        {" ORDER BY Importe", "ID", 3200, false, 0},
        {" ORDER BY Importe", "ID", 3201, true, 160000},
        {" ORDER BY Importe DESC", "ID", 8000, true, 399950},
        {" ORDER BY Importe", "ID", 8001, true, 399950}, // past the middle: from the end, turned
        {" ORDER BY Importe", "ID", 12800, true, 160000},
        {" ORDER BY Importe", "ID", 12801, false, 0},
        {" ORDER BY Importe", "Clave", 8000, false, 0}, // a key the source lacks: ties may move
        {" ORDER BY Nombre", "ID", 8000, false, 0},
    };
    for (const auto& c : casos) {
        ConsultaGrilla q = ejemplo();
        q.PrimaryKey = QString::fromUtf8(c.clave);
        q.OrderBy = QString::fromUtf8(c.orden);
        q.ColumnasDe = QStringLiteral("VT_PROVEEDORES");
        q.ColumnasOrigen = {QStringLiteral("ID"), QStringLiteral("Nombre"), QStringLiteral("Importe"),
                            QStringLiteral("Activo")};
        q.ColumnasIndice = {QStringLiteral("ACTIVO"), QStringLiteral("NOMBRE")};
        q.FilasOrigen = 1000000;
        q.TotalRegistros = 800000;
        const QString texto = q.ArmarConsultaPagina(Dialecto::Sqlite, c.pagina);
        // Asserted, not expected, because the optional is dereferenced below.
        ASSERT_EQ(q.PaginaPorIds.has_value(), c.porIds) << c.orden << " " << c.clave << " " << c.pagina << ": " << s(texto);
        if (!c.porIds) continue;
        // Saltar is how many ids to step over and Tomar how many to keep after them. Both are
        // counted in the direction in which the page is read, so a page from the end counts from
        // the last row.
        const auto& l = *q.PaginaPorIds;
        EXPECT_EQ(l.Saltar, c.saltar) << c.pagina;
        EXPECT_EQ(l.Tomar, 50);
        // The two statements read what the page's own text reads (spaces aside).
        const QString orden = c.pagina > 8000 ? QStringLiteral("ORDER BY Importe DESC, [ID] DESC")
                              : QString::fromUtf8(c.orden).contains(QStringLiteral("DESC"))
                                  ? QStringLiteral("ORDER BY Importe DESC, [ID]")
                                  : QStringLiteral("ORDER BY Importe, [ID]");
        // In the page's own text the ids come from a subquery with LIMIT and OFFSET. The Ids
        // statement is that subquery without them, as the reader does the stepping itself.
        const QString ids = QStringLiteral("SELECT rowid FROM VT_PROVEEDORES NOT INDEXED WHERE Activo = 1 ") + orden;
        EXPECT_EQ(s(texto.simplified()), s(QStringLiteral("SELECT [ID], [Nombre] FROM VT_PROVEEDORES WHERE rowid IN (") +
                                           ids + QStringLiteral(" LIMIT 50 OFFSET %1) ").arg(c.saltar) + orden));
        EXPECT_EQ(s(l.Ids.simplified()), s(ids));
        // IN does not keep the order of its list, so the statement that fetches the rows repeats
        // the ORDER BY. Here 7 and 3 go in as given, and the order decides which row comes first.
        EXPECT_EQ(s(l.Filas({QStringLiteral("7"), QStringLiteral("3")}).simplified()),
                  s(QStringLiteral("SELECT [ID], [Nombre] FROM VT_PROVEEDORES WHERE rowid IN (7,3) ") + orden));
        // Page 8000 skips 399950 rows from the start and 400000 from the end, so it goes forward.
        // Page 8001 is the first one to be turned.
        EXPECT_EQ(q.PaginaAlReves, c.pagina > 8000);
    }
    // The server's text is as it was.
    ConsultaGrilla q = ejemplo();
    q.TotalRegistros = 800000;
    q.ArmarConsultaPagina(Dialecto::SqlServer, 8000);
    EXPECT_FALSE(q.PaginaPorIds.has_value());
}

// Every page of a list is one text on SQLite, its LIMIT and OFFSET bound; a text with a "?" of
// its own, or no page at its end, is read as written.
TEST(ConsultaPagina, LaPaginaSeLigaASuLimiteYDesplazamiento) {
    // With its two numbers bound, one prepared statement can serve page after page. PaginaLigada
    // splits a finished text into the text with placeholders, the limit and the offset, and
    // returns false when the text cannot be split like that.
    ConsultaGrilla q = ejemplo();
    q.TotalRegistros = 320;
    QString ligado;
    qint64 limite = 0, desde = 0;
    ASSERT_TRUE(ConsultaGrilla::PaginaLigada(q.ArmarConsultaPagina(Dialecto::Sqlite, 3), ligado, limite, desde));
    EXPECT_EQ(s(ligado), "SELECT  [ID], [Nombre] FROM VT_PROVEEDORES WHERE Activo = 1   ORDER BY Nombre, [ID]  LIMIT ? OFFSET ?");
    EXPECT_EQ(limite, 50);
    EXPECT_EQ(desde, 100);
    QString otra;
    ASSERT_TRUE(ConsultaGrilla::PaginaLigada(q.ArmarConsultaPagina(Dialecto::Sqlite, 2), otra, limite, desde));
    // Page 2 gives the same text as page 3, and only the offset moves, from 100 to 50.
    EXPECT_EQ(otra, ligado);
    EXPECT_EQ(desde, 50);
    // A question mark already in the query rules out binding, even inside a quoted text as here.
    // The second text is refused because it does not end in LIMIT and OFFSET.
    EXPECT_FALSE(ConsultaGrilla::PaginaLigada(QStringLiteral("SELECT * FROM T WHERE N = '?' LIMIT 50 OFFSET 0"), ligado,
                                              limite, desde));
    EXPECT_FALSE(ConsultaGrilla::PaginaLigada(QStringLiteral("exec sp_lista 1"), ligado, limite, desde));
    // The page composed hands what PaginaLigada finds in its text, for the list and its end alike.
    for (int pagina : {3, 2, 7, 3}) {
        // Page 7 is read from the end, with another order and a limit of 20. Going back to page 3
        // afterwards shows that nothing of page 7's binding is left over.
        const QString texto = q.ArmarConsultaPagina(Dialecto::Sqlite, pagina);
        ASSERT_TRUE(ConsultaGrilla::PaginaLigada(texto, ligado, limite, desde));
        ASSERT_TRUE(q.PaginaLigadaSqlite.has_value()) << pagina;
        EXPECT_EQ(s(q.PaginaLigadaSqlite->texto), s(ligado)) << pagina;
        EXPECT_EQ(q.PaginaLigadaSqlite->limite, limite) << pagina;
        EXPECT_EQ(q.PaginaLigadaSqlite->desde, desde) << pagina;
    }
    q.sql = QStringLiteral("SELECT * FROM VT_PROVEEDORES WHERE Nombre <> '?' ORDER BY Nombre  ");
    q.WherePagina.clear();
    // The page itself is still composed and can be run as plain text; only the bound form is
    // missing.
    EXPECT_TRUE(q.ArmarConsultaPagina(Dialecto::Sqlite, 2).contains(QStringLiteral("'?'")));
    EXPECT_FALSE(q.PaginaLigadaSqlite.has_value());
    // The bound form belongs to SQLite, so composing for SQL Server leaves it empty too.
    EXPECT_FALSE(q.ArmarConsultaPagina(Dialecto::SqlServer, 2).isEmpty());
    EXPECT_FALSE(q.PaginaLigadaSqlite.has_value());
}

// Paging keeps the text of the last page composed: a grid whose query, search, columns, order,
// keys or aliases changed after a page composes exactly what a grid set up that way from the start
// does, with its WHERE and its reading direction.
TEST(ConsultaPagina, ElTextoGuardadoSigueAlEstado) {
    // Each case changes one thing that the composed text depends on. Anything new that
    // ArmarConsultaPagina reads needs a case here, or a page kept from before the change could be
    // served unnoticed. The first case changes nothing and covers plain paging.
    const struct {
        const char* caso;
        std::function<void(ConsultaGrilla&)> cambia;
    } casos[] = {
        {"nada", [](ConsultaGrilla&) {}},
        {"consulta", [](ConsultaGrilla& q) { q.sql = QStringLiteral("SELECT * FROM VT_CLIENTES WHERE Baja = 0"); }},
        {"consulta entera",
         [](ConsultaGrilla& q) { q.sql = QStringLiteral("SELECT * FROM A join B on A.ID = B.ID ORDER BY X"); }},
        {"busqueda", [](ConsultaGrilla& q) { q.FiltroBusqueda = QStringLiteral("Nombre LIKE 'A%'"); }},
        {"campos", [](ConsultaGrilla& q) { q.Campos = QStringLiteral("[ID], [Nombre], [Cuit]"); }},
        {"campos elegidos", [](ConsultaGrilla& q) { q.CamposSel = QStringLiteral("[ID],[Cuit]"); }},
        {"orden", [](ConsultaGrilla& q) { q.OrderBy = QStringLiteral(" ORDER BY Cuit DESC "); }},
        {"orden sin vuelta", [](ConsultaGrilla& q) { q.OrderBy = QStringLiteral(" ORDER BY Cuit NULLS LAST "); }},
        {"clave", [](ConsultaGrilla& q) { q.PrimaryKey = QStringLiteral("Codigo"); }},
        {"clave vacia", [](ConsultaGrilla& q) { q.PrimaryKey.clear(); }},
        {"claves de fila", [](ConsultaGrilla& q) { q.ClavesFila = QStringLiteral("Tipo, Numero"); }},
        {"alias",
         [](ConsultaGrilla& q) {
             // Equivalencias is filled by Equias, not by assigning sql, so a change of query that
             // brings aliases needs both steps.
             q.sql = QStringLiteral("SELECT ID, RazonSocial as Nombre FROM VT_PROVEEDORES WHERE Activo = 1");
             q.Equias();
         }},
        {"filas", [](ConsultaGrilla& q) { q.TotalRegistros = 90; }},
        {"tamano de pagina", [](ConsultaGrilla& q) { q.PageSize = 20; }},
    };
    for (const auto& c : casos)
        for (int pagina : {1, 2, 7}) {
            // The used grid composes page 7, read from the end, and then page 1, read forward. By
            // the time the change comes it holds a kept text, a WHERE and a direction that may all
            // be out of date.
            ConsultaGrilla usada = ejemplo();
            usada.TotalRegistros = 320;
            usada.ArmarConsultaPagina(Dialecto::Sqlite, 7);
            usada.ArmarConsultaPagina(Dialecto::Sqlite, 1);
            c.cambia(usada);
            // The new grid gets the same change before it composes anything, so nothing kept can
            // affect its text, which serves as the expected one.
            ConsultaGrilla nueva = ejemplo();
            nueva.TotalRegistros = 320;
            c.cambia(nueva);
            const QString esperado = nueva.ArmarConsultaPagina(Dialecto::Sqlite, pagina);
            EXPECT_EQ(s(usada.ArmarConsultaPagina(Dialecto::Sqlite, pagina)), s(esperado)) << c.caso << " " << pagina;
            // The text alone is not enough: a kept page must also restore the direction, or its
            // rows would be shown upside down.
            EXPECT_EQ(usada.PaginaAlReves, nueva.PaginaAlReves) << c.caso << " " << pagina;
            EXPECT_EQ(s(usada.WherePagina), s(nueva.WherePagina)) << c.caso << " " << pagina;
            // A second call finds it kept and says the same.
            EXPECT_EQ(s(usada.ArmarConsultaPagina(Dialecto::Sqlite, pagina)), s(esperado)) << c.caso << " " << pagina;
        }
}

// The first page has nothing to skip. TOP 0 and ROWNUM<=0 give an empty set of keys, and NOT IN
// over an empty set lets every row through, so page 1 needs no form of its own.
TEST(ConsultaPagina, PrimeraPaginaSinWhereYConBusqueda) {
    ConsultaGrilla q = ejemplo();
    q.ArmarWherePagina();
    EXPECT_TRUE(q.ArmarSqlPaginado(Dialecto::SqlServer, 1).contains(QStringLiteral("(SELECT TOP 0 ID ")));
    EXPECT_TRUE(q.ArmarSqlPaginado(Dialecto::Oracle, 1).contains(QStringLiteral("ROWNUM<=0)")));
    EXPECT_TRUE(q.ArmarConsultaPagina(Dialecto::Sqlite, 1).endsWith(QStringLiteral("OFFSET 0")));

    // Without a WHERE of its own the query gets the key condition as its only one, and no loose
    // "and" may follow it. Page 2 of 10 skips 10 rows.
    ConsultaGrilla sinWhere;
    sinWhere.sql = QStringLiteral("SELECT * FROM VT_PROVEEDORES  ");
    sinWhere.PageSize = 10;
    sinWhere.ArmarWherePagina();
    EXPECT_TRUE(sinWhere.WherePagina.isEmpty());
    EXPECT_EQ(
        s(sinWhere.ArmarSqlPaginado(Dialecto::SqlServer, 2)),
        " FROM (SELECT TOP 10 *  FROM VT_PROVEEDORES WHERE ID NOT IN (SELECT TOP 10 ID FROM VT_PROVEEDORES   "
        "ORDER BY [ID] )   ORDER BY [ID] ) AS Paginacion ");

    // WHERE and a search over all pages: the subquery has both, the derived table NOT IN, F and R.
    q.FiltroBusqueda = QStringLiteral("([Nombre] LIKE '%abc%')");
    // WherePagina does not follow FiltroBusqueda by itself when ArmarSqlPaginado is called
    // directly, so it is composed again after the search is set.
    q.ArmarWherePagina();
    EXPECT_EQ(s(q.WherePagina), "WHERE Activo = 1  AND ([Nombre] LIKE '%abc%')");
    EXPECT_EQ(
        s(q.ArmarSqlPaginado(Dialecto::SqlServer, 2)),
        " FROM (SELECT TOP 50 *  FROM VT_PROVEEDORES WHERE ID NOT IN (SELECT TOP 50 ID FROM VT_PROVEEDORES "
        "WHERE Activo = 1  AND ([Nombre] LIKE '%abc%')  ORDER BY Nombre, [ID] )  and ([Nombre] LIKE '%abc%') "
        "and Activo = 1   ORDER BY Nombre, [ID] ) AS Paginacion ");
    // Find 1 with a left-over search: the derived table still carries it.
    q.Find = 1;
    EXPECT_TRUE(q.ArmarSqlPaginado(Dialecto::SqlServer, 2)
                    .contains(QStringLiteral(")  and ([Nombre] LIKE '%abc%')")));

    ConsultaGrilla sinClave = ejemplo();
    sinClave.PrimaryKey.clear();
    sinClave.ArmarWherePagina();
    EXPECT_TRUE(
        sinClave.ArmarSqlPaginado(Dialecto::SqlServer, 2).contains(QStringLiteral("WHERE ID NOT IN")));
    // An empty key falls back to ID, and the fallback is written into the object, where later
    // calls will find it.
    EXPECT_EQ(s(sinClave.PrimaryKey), "ID");
}

// A row known by several columns cannot use NOT IN on SQL Server, which takes a single column
// there. The earlier rows become the derived table Previas, compared key by key. Oracle accepts
// the whole group of columns in one NOT IN.
TEST(ConsultaPagina, VariasClavesUsanNotExists) {
    ConsultaGrilla q;
    q.sql = QStringLiteral("SELECT * FROM V_PENDIENTES  ");
    q.PageSize = 20;
    q.PrimaryKey = QStringLiteral("IDCOMPROBANTE");
    // The uneven blanks are deliberate: the names come out trimmed and bracketed. All three close
    // the order, and IDCOMPROBANTE, which is PrimaryKey as well, appears in it once.
    q.ClavesFila = QStringLiteral("TC, CUENTA,IDCOMPROBANTE");
    q.OrderBy = QStringLiteral(" Order by [FECHA] Asc ");
    q.ArmarWherePagina();
    EXPECT_EQ(
        s(q.ArmarSqlPaginado(Dialecto::SqlServer, 2)),
        " FROM (SELECT TOP 20 *  FROM V_PENDIENTES WHERE NOT EXISTS (SELECT 1 FROM (SELECT TOP 20 [TC], "
        "[CUENTA], [IDCOMPROBANTE] FROM V_PENDIENTES   Order by [FECHA] Asc, [TC], [CUENTA], [IDCOMPROBANTE] "
        ") AS "
        "Previas WHERE Previas.[TC] = V_PENDIENTES.[TC] AND Previas.[CUENTA] = V_PENDIENTES.[CUENTA] AND "
        "Previas.[IDCOMPROBANTE] = V_PENDIENTES.[IDCOMPROBANTE])   Order by [FECHA] Asc, [TC], [CUENTA], "
        "[IDCOMPROBANTE] ) AS Paginacion ");
    EXPECT_TRUE(q.ArmarSqlPaginado(Dialecto::Oracle, 2)
                    .contains(QStringLiteral("WHERE ([TC], [CUENTA], [IDCOMPROBANTE]) NOT IN (SELECT")));
}

// A join, a grouping, a procedure call or a WITH is sent exactly as written, whatever page is
// asked for, and the column list is ignored. Such a result is not cut into pages by its text.
TEST(ConsultaPagina, ConsultasEnterasYWith) {
    for (const char* t :
         {"SELECT * FROM A inner join B on A.x = B.x ", "SELECT x, count(*) FROM A group by x ",
          "exec sp_algo 'A|B' ", "WITH c AS (SELECT 1 AS x) SELECT * FROM c "}) {
        ConsultaGrilla q;
        q.sql = QString::fromUtf8(t);
        q.Campos = QStringLiteral("[x]");
        EXPECT_EQ(s(q.ArmarConsultaPagina(Dialecto::SqlServer, 2)), t) << t;
    }
}

TEST(ConsultaConteo, TextoYPaginas) {
    ConsultaGrilla q = ejemplo();
    EXPECT_EQ(s(q.TextoConteo()), s(q.sql));
    // The closing ORDER BY is dropped because a count does not need it and SQL Server rejects it
    // inside a derived table. With TOP it is allowed and stays, as the text below shows.
    EXPECT_EQ(s(ConsultaGrilla::TextoCuenta(q.TextoConteo())),
              "SELECT COUNT(*) FROM (SELECT * FROM VT_PROVEEDORES WHERE Activo = 1 ) AS Conteo");
    EXPECT_EQ(s(ConsultaGrilla::TextoCuenta(QStringLiteral("SELECT TOP 5 * FROM X ORDER BY A"))),
              "SELECT COUNT(*) FROM (SELECT TOP 5 * FROM X ORDER BY A) AS Conteo");
    q.FiltroBusqueda = QStringLiteral("([Nombre] LIKE '%a%')");
    // With a search the count text loses its order and takes the filter after "and". The query
    // without a WHERE further down gets "where" instead, and its chosen columns change their bars
    // for commas.
    EXPECT_EQ(s(q.TextoConteo()), "SELECT * FROM VT_PROVEEDORES WHERE Activo = 1  and ([Nombre] LIKE '%a%')");
    ConsultaGrilla sinOrden;
    sinOrden.sql = QStringLiteral("SELECT * FROM X  ");
    sinOrden.CamposSel = QStringLiteral("[A]|[B]");
    sinOrden.FiltroBusqueda = QStringLiteral("A = 1");
    EXPECT_EQ(s(sinOrden.TextoConteo()), "SELECT [A],[B] FROM X   where A = 1");
    // A procedure call cannot stand inside SELECT COUNT(*) FROM (...), so its rows are counted by
    // opening it.
    EXPECT_TRUE(ConsultaGrilla::SeCuentaAbriendo(QStringLiteral("exec sp_x")));

    // The division rounds up, so 120 rows at 50 give 3 pages and 100 give exactly 2. An empty list
    // still has one page, so a current page always exists.
    struct {
        long registros, porPagina;
        int paginas;
    } casos[] = {{120, 50, 3}, {100, 50, 2}, {0, 50, 1}, {1, 50, 1}, {1500, 1000, 2}, {1000000, 5, 200000}};
    for (const auto& c : casos)
        EXPECT_EQ(ConsultaGrilla::Paginas(c.registros, c.porPagina), c.paginas) << c.registros;
}

// OrdenSent chooses the direction: 0 goes back to the query's own order, 1 is ascending and 2
// descending. When the query has no order either, 0 leaves OrderBy empty.
TEST(ConsultaOrden, NaturalYCabeceras) {
    ConsultaGrilla q = ejemplo();
    q.OrdenSent = 0;
    q.ArmarOrderByGrilla(2, QStringLiteral("Nombre"), {});
    EXPECT_EQ(s(q.OrderBy), " ORDER BY Nombre  ");
    q.sql = QStringLiteral("SELECT * FROM X  ");
    q.ArmarOrderByGrilla(2, QStringLiteral("Nombre"), {});
    EXPECT_TRUE(q.OrderBy.isEmpty());

    // Without a type lookup the date column is taken for dd/mm/yyyy text and converted, as sorting
    // the text itself would compare days before years.
    const auto fecha = datagrid::ExpresionOrden(QStringLiteral("Fecha"), true, q, {});
    q.OrdenSent = 1;
    q.ArmarOrderByGrilla(3, QStringLiteral("Fecha"), fecha);
    EXPECT_EQ(s(q.OrderBy), " Order by CONVERT(datetime, [Fecha], 103) Asc ");
    // A blank header keeps it.
    q.ArmarOrderByGrilla(0, QStringLiteral(" "), QString());
    EXPECT_EQ(s(q.OrderBy), " Order by CONVERT(datetime, [Fecha], 103) Asc ");

    // Several columns: A asc, B desc, A desc.
    q.Order = 2;
    q.OrderBy.clear();
    q.OrdenSent = 1;
    q.ArmarOrderByGrilla(1, QStringLiteral("A"), QStringLiteral("A"));
    q.OrdenSent = 2;
    q.ArmarOrderByGrilla(2, QStringLiteral("B"), QStringLiteral("B"));
    EXPECT_EQ(s(q.OrderBy), " Order by A Asc , B Desc ");
    // Clicking A again takes out its old ascending term and appends the new one at the end, so B
    // becomes the first criterion. OrdenSent is still 2 from the call before.
    q.ArmarOrderByGrilla(1, QStringLiteral("A"), QStringLiteral("A"));
    EXPECT_EQ(s(q.OrderBy), " Order by  B Desc , A Desc ");
}

// The alias is resolved first: Alta leads to FechaAlta, and the type is looked up under that
// source name in capitals. That type needs no conversion, while Vencimiento, with the type the
// lookup gives to other columns, is converted.
TEST(ConsultaOrden, ExpresionPorTipoYAlias) {
    ConsultaGrilla q;
    q.sql = QStringLiteral("SELECT FechaAlta as Alta, Vencimiento FROM X ");
    q.Equias();
    auto tipos = [](const QString& n) { return n == QStringLiteral("FECHAALTA") ? 135 : 200; };
    EXPECT_EQ(s(datagrid::ExpresionOrden(QStringLiteral("Alta"), true, q, tipos)), "[FechaAlta]");
    EXPECT_EQ(s(datagrid::ExpresionOrden(QStringLiteral("Vencimiento"), true, q, tipos)),
              "CONVERT(datetime, [Vencimiento], 103)");
    EXPECT_EQ(s(datagrid::ExpresionOrden(QStringLiteral("Importe"), true, q, tipos)), "[Importe]");
    // A column that already carries the prefix is not given a second one, so an adapted order can
    // be adapted again.
    EXPECT_EQ(s(datagrid::AdaptarOrdenPaginacion(QStringLiteral(" Order by [A] Asc , Paginacion.[B] Desc "),
                                                 {QStringLiteral("A"), QStringLiteral("B")})),
              " Order by Paginacion.[A] Asc , Paginacion.[B] Desc ");
}

TEST(ConsultaCampos, ListaDesdeLosCampos) {
    ConsultaGrilla q;
    q.sql =
        QStringLiteral("SELECT ID, Nombre, Notas, FechaAlta, Saldo, Total AS Total FROM X ORDER BY Nombre ");
    // Only the columns are wanted here, so one row is enough and the order is cut off. The same
    // text is then handed to CargarCamposConsulta along with the fields.
    EXPECT_EQ(s(q.TextoCampos()), "SELECT TOP 1 ID, Nombre, Notas, FechaAlta, Saldo, Total AS Total FROM X ");
    const std::vector<datagrid::CampoConsulta> campos = {{"ID", 3},          {"Nombre", 200}, {"Notas", 203},
                                                         {"FechaAlta", 135}, {"Saldo", 131},  {"Total", 6}};
    const auto r = q.CargarCamposConsulta(campos, q.TextoCampos());
    EXPECT_EQ(s(q.Campos), "[ID], [Nombre], CONVERT(NVARCHAR,[FechaAlta],103) AS [FechaAlta], "
                           "CONVERT(Decimal(19,2),[Saldo]) AS [Saldo], [Total]");
    // Each ordinal stands between its own bars, so a search for |3| cannot hit 13 or 30.
    EXPECT_EQ(s(q.ColumnasFecha), "|3|");
    EXPECT_EQ(s(q.ColumnasNumericas), "|4||5|");
    ASSERT_EQ(r.entradasBusqueda.size(), 5u);
    EXPECT_EQ(s(r.entradasBusqueda[2].first), "FechaAlta");
    EXPECT_EQ(r.entradasBusqueda[2].second, 3); // Notas skipped: the ordinal stays right
    EXPECT_TRUE(q.ColumnaNumerica(QStringLiteral("Saldo")));
    EXPECT_FALSE(q.ColumnaNumerica(QStringLiteral("FechaAlta")));

    // The page asks for money's four decimals and names the columns the grid rounds to two; a
    // saved list's conversions alike, an expression inside one included.
    EXPECT_EQ(s(q.ListaSelect()), "[ID], [Nombre], CONVERT(NVARCHAR,[FechaAlta],103) AS [FechaAlta], "
                                  "CONVERT(Decimal(19,4),[Saldo]) AS [Saldo], [Total]");
    EXPECT_EQ(q.ColumnasDosDecimales, QStringList{QStringLiteral("Saldo")});
    // The end of a conversion is found by matching parentheses, since the expression inside has
    // commas and parentheses of its own. The keyword matches in either case, decimal(14,2) widens
    // to (19,4) just like (19,2), and the column is listed under its alias without brackets.
    q.Campos = QStringLiteral("CONVERT(decimal(14,2), ISNULL([Debe], 0) - ([Haber])) AS Neto, "
                              "convert(DECIMAL(19,2),[Saldo]) as [Saldo Final], [Total]");
    EXPECT_EQ(s(q.ListaSelect()), "CONVERT(Decimal(19,4), ISNULL([Debe], 0) - ([Haber])) AS Neto, "
                                  "convert(Decimal(19,4),[Saldo]) as [Saldo Final], [Total]");
    EXPECT_EQ(q.ColumnasDosDecimales, (QStringList{QStringLiteral("Neto"), QStringLiteral("Saldo Final")}));

    ConsultaGrilla d;
    // TOP has to come after DISTINCT. The subquery gets TOP 1 too, which may change the rows found
    // but not the columns.
    d.sql = QStringLiteral("SELECT DISTINCT A FROM X WHERE B IN (SELECT B FROM Y) ");
    EXPECT_EQ(s(d.TextoCampos()), "SELECT DISTINCT TOP 1 A FROM X WHERE B IN (SELECT TOP 1 B FROM Y) ");
    ConsultaGrilla t;
    // A query with its own TOP is left whole, its order included, because the order decides which
    // rows TOP keeps.
    t.sql = QStringLiteral("SELECT TOP 10 A FROM X ORDER BY A ");
    EXPECT_EQ(s(t.TextoCampos()), s(t.sql));

    // The first column already needs a conversion, so the list must open without a comma before
    // it.
    ConsultaGrilla primera;
    primera.sql = QStringLiteral("SELECT * FROM X ");
    primera.CargarCamposConsulta({{"FechaAlta", 135}, {"Saldo", 131}}, primera.sql);
    EXPECT_EQ(s(primera.Campos),
              " CONVERT(NVARCHAR,[FechaAlta],103) AS [FechaAlta], CONVERT(Decimal(19,2),[Saldo]) "
              "AS [Saldo]");

    // A selected list keeps its items and gets dates converted; no search entries.
    ConsultaGrilla sel;
    sel.sql = QStringLiteral("SELECT * FROM X ");
    sel.CamposSel = QStringLiteral("[A]");
    sel.PrimaryKey = QStringLiteral("ID");
    const auto rs = sel.CargarCamposConsulta({{"ID", 3}, {"F", 135}}, sel.sql);
    EXPECT_TRUE(rs.entradasBusqueda.empty());
    EXPECT_TRUE(sel.ColumnasFecha.isEmpty());
    EXPECT_EQ(s(sel.Campos), "[ID],convert(nvarchar,[F],103) as [F]");
}

// Rectangles are given as left, top, width and height. The grid grows with the window, to 8430 -
// 1600 - 255 = 6575 high and 17970 - 100 = 17870 wide, and the command bar follows 100 below it,
// at 720 + 6575 + 100 = 7395.
TEST(ConsultaDisposicion, PasosDeLaDisposicion) {
    datagrid::DisposicionGrilla d;
    d.grilla = {0, 720, 17895, 5415};
    d.filtros = {0, -60, 17925, 780};
    d.comandos = {0, 5970, 17865, 600};
    d.cancelar = {9600, 120, 975, 330};
    const auto normal = datagrid::CalcularDisposicion(17970, 8430, 255, 2, 1, d);
    EXPECT_EQ(normal.grilla.height, 8430 - 1600 - 255);
    EXPECT_EQ(normal.grilla.width, 17870);
    EXPECT_EQ(normal.grilla.top, 720);
    EXPECT_EQ(normal.filtros.top, -60);
    EXPECT_EQ(normal.comandos.top, 720 + 6575 + 100);
    EXPECT_LT(normal.cancelar.left + normal.cancelar.width, normal.comandos.width);
    // The message area takes what is left beside the cancel button: it starts at 9600 + 975 + 80 =
    // 10655 and is 17870 - 10695 = 7175 wide.
    EXPECT_EQ(normal.picMsg.left, 9600 + 975 + 80);
    EXPECT_EQ(normal.picMsg.width, 17870 - (normal.picMsg.left + 40));

    // 7 leaves the grid to the filter bar's step; with 7 and 9 neither step touches it.
    const auto siete = datagrid::CalcularDisposicion(17970, 8430, 255, 7, 9, d);
    EXPECT_EQ(siete.grilla.height, 5415);
    EXPECT_EQ(siete.grilla.width, 17895);
    // The command bar is placed from the grid even when the grid keeps its stored size: 720 + 5415
    // + 100 = 6235.
    EXPECT_EQ(siete.comandos.top, 720 + 5415 + 100);
    // With 2 as the second mode the filter bar moves down, to 6575 + 600 = 7175, and takes the
    // width worked out from the window instead of its stored 17925.
    const auto abajo = datagrid::CalcularDisposicion(17970, 8430, 255, 7, 2, d);
    EXPECT_EQ(abajo.filtros.top, 6575 + 600);
    EXPECT_EQ(abajo.filtros.width, 17870);
}
