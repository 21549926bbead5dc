// SQL of a view: WHERE, ORDER BY, SELECT, relative periods on the embedded engine, and the
// join of criteria and order to a typed query.
#include "controls/datagrid/filters/escaner_sql.h"
#include "controls/datagrid/filters/filtro_sql.h"
#include "vistas_fixture.h"

using namespace datagrid::filtros;

namespace {

TiposColumnas tipos() {
    TiposColumnas t;
    t.tabla = QStringLiteral("T");
    t.columnas = {{"FECHA", 135}, {"A", 3}, {"B", 200}, {"IMPORTE", 131}};
    return t;
}

QString donde(std::vector<Criterio> criterios) {
    DefinicionVista d;
    d.Tabla = QStringLiteral("T");
    d.Criterios = std::move(criterios);
    return ObtieneWhere(d, tipos());
}

QString rechazo(std::vector<Criterio> criterios) {
    try {
        donde(std::move(criterios));
    } catch (const ErrorVista& e) {
        return e.mensaje();
    }
    return {};
}

} // namespace

TEST(FiltroSql, Where) {
    EXPECT_EQ(donde({{"FECHA", "=", "01/02/2024", "Y"}}), QStringLiteral(" where   [FECHA] = '20240201' "));
    EXPECT_EQ(donde({{"FECHA", ">=", "01/02/2024 9:05", ""}}),
              QStringLiteral(" where   [FECHA] >= '20240201 09:05:00' "));
    EXPECT_EQ(donde({{"A", "=", "5", "O"}, {"B", "Like", "ab'c", ""}}),
              QStringLiteral(" where   [A] = 5 OR  [B] like '%ab''c%' "));
    EXPECT_EQ(donde({{"IMPORTE", "=", "1,5", ""}}), QStringLiteral(" where   [IMPORTE] = 1.5 "));
    EXPECT_EQ(donde({{"IMPORTE", "Es mayor que", " -2 ", ""}}), QStringLiteral(" where   [IMPORTE] > -2 "));
    // Like on a number stays a quoted pattern; "=" on text is a plain literal.
    EXPECT_EQ(donde({{"A", "Like", "5", "Y"}, {"B", "=", "x", ""}}),
              QStringLiteral(" where   [A] like '%5%' AND  [B] = 'x' "));
    // Skipped rows leave no dangling connector; a blank connector leaves two blanks.
    EXPECT_EQ(donde({{"A", "=", "1", "O otra cosa"}, {"B", "=", " ", ""}}),
              QStringLiteral(" where   [A] = 1 "));
    EXPECT_EQ(donde({{"A", "=", "1", ""}, {"B", "=", "2", ""}}),
              QStringLiteral(" where   [A] = 1   [B] = '2' "));
    EXPECT_EQ(donde({{"A", "=", "", "Y"}, {"FECHA", "RELATIVO", "LA_SEMANA_QUE_VIENE", ""}}),
              QStringLiteral("  "));
    EXPECT_EQ(donde({{"FECHA", "RELATIVO", "hoy", ""}}),
              QStringLiteral(
                  " where   [FECHA] >= CONVERT(date, GETDATE()) AND [FECHA] < DATEADD(day, 1, CONVERT(date, "
                  "GETDATE())) "));

    EXPECT_EQ(rechazo({{"IMPORTE", "=", "5;DROP TABLE X", ""}}),
              QStringLiteral("El valor 5;DROP TABLE X no es valido para el campo IMPORTE."));
    EXPECT_EQ(rechazo({{"IMPORTE", "=", "1.000,5", ""}}),
              QStringLiteral("El valor 1.000,5 no es valido para el campo IMPORTE."));
    EXPECT_EQ(rechazo({{"FECHA", "=", "31/02/2024", ""}}),
              QStringLiteral("El valor 31/02/2024 no es valido para el campo FECHA."));
    EXPECT_EQ(rechazo({{"NOEXISTE", "=", "1", ""}}), QStringLiteral("El campo NOEXISTE no existe en T."));
    EXPECT_EQ(rechazo({{"A] = 1 OR [A", "=", "1", ""}}),
              QStringLiteral("El campo A] = 1 OR [A no existe en T."));
    EXPECT_EQ(rechazo({{"A", "= 1 OR", "1", ""}}), QStringLiteral("Operador no valido: = 1 OR"));
}

TEST(FiltroSql, OrderBySelectYListas) {
    DefinicionVista d;
    d.Tabla = QStringLiteral("T");
    d.Columnas = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("b"), QStringLiteral("c")};
    TiposColumnas abc;
    abc.tabla = QStringLiteral("T");
    abc.columnas = {{"a", 200}, {"b", 200}, {"c", 200}};
    EXPECT_EQ(CreaSQL(d, abc, true, false),
              QStringLiteral("SELECT \r\n[a] , \r\n[b] , \r\n[c] \r\n from T \r\n  \r\n"));
    EXPECT_EQ(ObtieneOrderBy(d, tipos(), {}), QString());
    d.CampoOrden = QStringLiteral("b");
    d.DireccionOrden = QStringLiteral("desc");
    EXPECT_EQ(ObtieneOrderBy(d, abc, {}), QStringLiteral(" ORDER BY [b] DESC"));
    d.CampoGrupo = QStringLiteral("c");
    EXPECT_TRUE(CreaSQL(d, abc).endsWith(QStringLiteral(" ORDER BY [c]\r\n")));
    // A group comes first, so its rows come together for their subtotal.
    EXPECT_EQ(ObtieneOrderBy(d, abc, {}), QStringLiteral(" ORDER BY [c] ASC, [b] DESC"));
    d.CampoOrden = QStringLiteral("C");
    EXPECT_EQ(ObtieneOrderBy(d, abc, {}), QStringLiteral(" ORDER BY [c] DESC"));
    d.CampoOrden.clear();
    EXPECT_EQ(ObtieneOrderBy(d, abc, {}), QStringLiteral(" ORDER BY [c] ASC"));
    d.CampoOrden = QStringLiteral("b");
    d.Columnas << QStringLiteral("zz");
    EXPECT_THROW(CreaSQL(d, abc), ErrorVista);

    const Seleccion s = VerSeleccionados(d, {"a", " B "}, {"x", "C"});
    EXPECT_EQ(s.orden, 1);
    EXPECT_EQ(s.grupo, 1);
    EXPECT_TRUE(s.descendente);
    DefinicionVista o;
    o.Columnas = {QStringLiteral("IdComprobante")};
    EXPECT_TRUE(VerObligatorios(o, QStringLiteral("IDCOMPROBANTE")).isEmpty());
    EXPECT_EQ(VerObligatorios(o, QStringLiteral("CUENTA\u00FETC")), QStringList({"CUENTA", "TC"}));
    EXPECT_EQ(QuitarConectorFinal(QStringLiteral(" x AND  ")), QStringLiteral(" x"));
    EXPECT_EQ(QuitarConectorFinal(QStringLiteral(" x OR AND")), QStringLiteral(" x OR"));
}

TEST(FiltroSql, UnionConConsultaEscrita) {
    struct Caso {
        const char* consulta;
        const char* condiciones;
        const char* orden;
        const char* esperado;
    } casos[] = {
        {"SELECT * FROM T WHERE A = 1", "[B] = 'x'", "", "SELECT * FROM T WHERE (A = 1) AND ([B] = 'x')"},
        {"SELECT *\r\nFROM T\r\nWHERE A = 1 OR A = 2\r\nORDER BY A", "[B] = 'x'", "",
         "SELECT *\r\nFROM T\r\nWHERE (A = 1 OR A = 2) AND ([B] = 'x') ORDER BY A"},
        {"SELECT B, COUNT(*) FROM T GROUP BY B", "[A] > 1", "",
         "SELECT B, COUNT(*) FROM T  WHERE [A] > 1 GROUP BY B"},
        {"SELECT * FROM T ORDER BY A DESC", "", " ORDER BY [B] ASC", "SELECT * FROM T ORDER BY [B] ASC"},
        {"SELECT * FROM (SELECT * FROM T WHERE A = 1 ORDER BY A) x", "[B] = 'y'", " ORDER BY [B] ASC",
         "SELECT * FROM (SELECT * FROM T WHERE A = 1 ORDER BY A) x WHERE [B] = 'y'  ORDER BY [B] ASC"},
        {"SELECT 'WHERE' AS w FROM T;", "[A] = 1", "", "SELECT 'WHERE' AS w FROM T WHERE [A] = 1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(UnirConsulta(QString::fromUtf8(c.consulta), QString::fromUtf8(c.condiciones),
                               QString::fromUtf8(c.orden)),
                  QString::fromUtf8(c.esperado))
            << c.consulta;
    EXPECT_EQ(ConsultaDeControl(QStringLiteral("SELECT a FROM T ORDER BY a")),
              QStringLiteral("SELECT TOP 0 * FROM (SELECT a FROM T ) AS _BxChk"));
    EXPECT_EQ(ConsultaDeControl(QStringLiteral("WITH x AS (SELECT 1 AS a ORDER BY 1) SELECT a FROM x")),
              QStringLiteral(
                  "WITH x AS (SELECT 1 AS a ORDER BY 1) SELECT TOP 0 * FROM (SELECT a FROM x) AS _BxChk"));
    EXPECT_EQ(SinPalabraWhere(QStringLiteral(" where   [A] = 1 ")), QStringLiteral("[A] = 1"));
}

using PeriodosRelativos = vistastest::ConBase;

// Pinned on Sunday 17/03/2024 at noon.
TEST_F(PeriodosRelativos, LosOnceTokensEnLaBaseEmbebida) {
    const char* fechas[] = {"2024-03-17T09:00:00", "2024-03-16T00:00:00", "2024-03-11T00:00:00",
                            "2024-03-10T23:00:00", "2024-03-04T00:00:00", "2024-03-03T00:00:00",
                            "2024-03-18T00:00:00", "2024-03-01T00:00:00", "2024-02-29T00:00:00",
                            "2024-02-01T00:00:00", "2024-01-31T00:00:00", "2023-12-31T00:00:00",
                            "2023-06-01T00:00:00"};
    for (int i = 0; i < 13; ++i)
        ejecuta(QStringLiteral("INSERT INTO T_VISTA (ID, FECHA) VALUES (%1, '%2')")
                    .arg(i + 1)
                    .arg(QLatin1String(fechas[i])));
    struct Caso {
        const char* token;
        const char* ids;
    } casos[] = {
        {"HOY", "1"},
        {"ayer", "2"},
        {"SEMANA_ACTUAL", "1,2,3"},
        {"semana anterior", "4,5"},
        {"MES_ACTUAL", "1,2,3,4,5,6,7,8"},
        {"MES_ANTERIOR", "9,10"},
        {"ANO_ACTUAL", "1,2,3,4,5,6,7,8,9,10,11"},
        {"ANO_ANTERIOR", "12,13"},
        {" ultimos 7 dias ", "1,2,3,4"},
        {"ULTIMOS_30_DIAS", "1,2,3,4,5,6,8,9"},
        {"ULTIMOS_90_DIAS", "1,2,3,4,5,6,8,9,10,11,12"},
    };
    for (const Caso& c : casos) {
        const QString cond = ResolverFechaRelativa(QStringLiteral("[FECHA]"), QString::fromUtf8(c.token));
        ASSERT_FALSE(cond.isEmpty()) << c.token;
        db::Recordset rs;
        const QString sql =
            QStringLiteral("SELECT ID FROM T_VISTA WHERE ") + cond + QStringLiteral(" ORDER BY ID");
        if (!gDB().gCnn.tryExecute(sql, &rs)) {
            ADD_FAILURE() << c.token << " " << gDB().gCnn.errors().Item(0).description.toStdString();
            gDB().gCnn.errors().Clear();
            continue;
        }
        QStringList ids;
        for (; !rs.Eof(); rs.MoveNext())
            ids << rs.Fields(0).Value().toString();
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(c.ids)) << c.token << " " << cond.toStdString();
    }
    EXPECT_TRUE(ResolverFechaRelativa(QStringLiteral("[FECHA]"), QString()).isEmpty());
}

TEST_F(PeriodosRelativos, SondeoDeColumnasSinFilas) {
    const TiposColumnas t = SondearColumnas(QStringLiteral("T_VISTA"));
    EXPECT_TRUE(EsTipoFecha(t.tipo(QStringLiteral("fecha"))));
    EXPECT_TRUE(EsTipoNumerico(t.tipo(QStringLiteral("IMPORTE"))));
    EXPECT_TRUE(EsTipoNumerico(t.tipo(QStringLiteral("A"))));
    EXPECT_FALSE(EsTipoNumerico(t.tipo(QStringLiteral("B"))));
    EXPECT_EQ(t.tipo(QStringLiteral("NADA")), -1);
    EXPECT_THROW(SondearColumnas(QStringLiteral("T_VISTA; DROP TABLE T_VISTA")), ErrorVista);
}
