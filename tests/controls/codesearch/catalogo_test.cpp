// The catalogue, the query texts and the small text rules, without a database.
#include "controls/codesearch/busquedacodigo.h"
#include "controls/codesearch/catalogo.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace codesearch;

namespace {

// One row of the catalogue table: the name a field asks for, then the answer and the four texts
// expected from the control. tabla differs from nombre where the name is an alias.
struct CasoCatalogo {
    const char* nombre;
    bool disponible;
    const char* tabla;
    const char* descripcion;
    const char* codigo;
    const char* filtro;
};

} // namespace

TEST(CatalogoBusqueda, TablasColumnasYFiltros) {
    // Names are matched without regard to case but kept as they were written, as vt_clientes
    // shows. Aliases lead to a real table: SERIE and MPAGO both read VT_MP_PAGOS. Filters are
    // compared with their blanks, so the outer blanks of the MA_CUENTAS filter count.
    const CasoCatalogo casos[] = {
        {"VT_CLIENTES", true, "VT_CLIENTES", "Razon_Social", "Codigo", "and Dada_De_Baja = 0"},
        {"vt_clientes", true, "vt_clientes", "Razon_Social", "Codigo", "and Dada_De_Baja = 0"},
        {"V_TA_Bancos", true, "V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
        {"P_TA_Areas", true, "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_TA_Grupos", true, "P_TA_Grupos", "Descripcion", "IDGrupo", ""},
        {"P_TA_Funciones", true, "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_Rubros", true, "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"FIS_TA_MONEDAS", true, "TA_MONEDAS", "DESCRIPCION", "CODIGO", ""},
        {"TA_COMPROBANTES_1", true, "TA_COMPROBANTES", "DESCRIPCION", "CODIGO", ""},
        {"MA_CUENTAS_CAJAYBANCO", true, "MA_CUENTAS", "Descripcion", "Codigo",
         "and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1"},
        {"MA_CUENTAS", true, "MA_CUENTAS", "Descripcion", "Codigo", " and Dada_De_Baja = 0 "},
        {"MA_CONTACTOS", true, "MA_CONTACTOS", "Nombre_y_Apellido", "IdContacto", ""},
        {"SERIE", true, "VT_MP_PAGOS", "Descripcion", "CodigoOpcional",
         " and LTRIM(RTRIM(ISNULL(CodigoOpcional, ''))) <> '' "},
        {"MPAGO", true, "VT_MP_PAGOS", "Descripcion", "CodigoOpcional",
         " and LTRIM(RTRIM(ISNULL(CodigoOpcional, ''))) <> '' "},
        {"TC", true, "TA_COMPROBANTES", "DESCRIPCION", "CODIGO", ""},
        {"V_MA_ARTICULOS", true, "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "and SUSPENDIDO = 0"},
        {"MV_PROYECTOS", true, "MV_PROYECTOS", "ASUNTO", "ID", ""},
    };
    for (const auto& c : casos) {
        // A new control for each row: an unknown name keeps the columns of the one before, so a
        // shared control could hide a row that sets nothing. It has no connection text, so the
        // catalogue answers without a database.
        BusquedaCodigo control;
        EXPECT_EQ(control.BusquedaDisponible(QString::fromUtf8(c.nombre)), c.disponible) << c.nombre;
        EXPECT_EQ(control.Tabla(), QString::fromUtf8(c.tabla)) << c.nombre;
        EXPECT_EQ(control.catalogo().CampoDescripcion, QString::fromUtf8(c.descripcion)) << c.nombre;
        EXPECT_EQ(control.catalogo().CampoCodigo, QString::fromUtf8(c.codigo)) << c.nombre;
        EXPECT_EQ(control.catalogo().FiltroAdicional, QString::fromUtf8(c.filtro)) << c.nombre;
        // The box's Tag keeps the name that was asked for, not the table it was mapped to: SERIE
        // stays SERIE.
        EXPECT_EQ(control.TxtBusqueda->property("Tag").toString(), QString::fromUtf8(c.nombre));
    }
}

// A refused name still replaces Tabla while the column names stay from the previous table. The
// pair no longer fits together, so a caller must heed the false before it searches.
TEST(CatalogoBusqueda, NombreDesconocidoNoDisponibleYConservaColumnas) {
    BusquedaCodigo control;
    control.BusquedaDisponible(QStringLiteral("V_TA_Bancos"));
    control.Buscar = QStringLiteral("abc");
    EXPECT_FALSE(control.BusquedaDisponible(QStringLiteral("NADA_CONOCIDO")));
    EXPECT_EQ(control.Tabla(), QStringLiteral("NADA_CONOCIDO"));
    EXPECT_EQ(control.catalogo().CampoCodigo, QStringLiteral("IDBanco"));
    EXPECT_EQ(control.TxtBusqueda->text(), QStringLiteral("abc")); // the steps after the answer still run
    EXPECT_TRUE(control.imgMas->isHidden());
}

TEST(CatalogoBusqueda, ConsultaDelProveedorConPalabrasYComillas) {
    Catalogo c;
    c.Tabla = QStringLiteral("VT_PROVEEDORES");
    // A Catalogo is filled in two passes over the same name, with Tabla set beforehand; the filter
    // on Dada_De_Baja is in place once both have run.
    ASSERT_TRUE(c.primeraPasada(c.Tabla, {}));
    ASSERT_TRUE(c.segundaPasada(c.Tabla));
    // The third argument is the price list; left empty, it gives the plain query.
    EXPECT_EQ(
        consultaBusqueda(c, QStringLiteral("ab cd"), {}),
        QStringLiteral("select top 100 Razon_Social,Codigo from VT_PROVEEDORES where (Razon_Social like "
                       "'%ab%cd%' or Codigo like '%ab%cd%' )  and Dada_De_Baja = 0 order by Razon_Social"));
    // Typed apostrophes stay inside the literal.
    EXPECT_EQ(
        consultaBusqueda(c, QStringLiteral("o'h"), {}),
        QStringLiteral("select top 100 Razon_Social,Codigo from VT_PROVEEDORES where (Razon_Social like "
                       "'%o''h%' or Codigo like '%o''h%' )  and Dada_De_Baja = 0 order by Razon_Social"));
    // Nothing typed gives no query at all, not one that lists the first hundred rows.
    EXPECT_TRUE(consultaBusqueda(c, QString(), {}).isEmpty());
    // The vendor clause is added after the existing filter with a blank between them, and its
    // apostrophe is doubled: x'1 becomes 'x''1'.
    c.aplicaVendedor(QStringLiteral("x'1"));
    EXPECT_EQ(c.FiltroAdicional, QStringLiteral("and Dada_De_Baja = 0 and IDVENDEDOR = 'x''1'"));
}

TEST(CatalogoBusqueda, ListaDePreciosSoloParaArticulos) {
    Catalogo c;
    c.Tabla = QStringLiteral("V_MA_ARTICULOS");
    c.primeraPasada(c.Tabla, {});
    c.segundaPasada(c.Tabla);
    // With a list number, articles get a query of their own: the join keeps those priced on that
    // list, and the code is qualified by its table because both tables have an idarticulo column.
    EXPECT_EQ(consultaBusqueda(c, QStringLiteral("tor"), QStringLiteral("3")),
              QStringLiteral(
                  "select top 100 DESCRIPCION, v_ma_articulos.IDarticulo from v_ma_articulos inner join "
                  "v_ma_precios on v_ma_articulos.idarticulo = v_ma_precios.idarticulo and idlista = '   3'"
                  "   where (v_ma_articulos.idarticulo like '%tor%' or Descripcion like '%tor%')  and "
                  "SUSPENDIDO = 0 order by DESCRIPCION "));
    Catalogo bancos;
    bancos.Tabla = QStringLiteral("V_TA_Bancos");
    bancos.primeraPasada(bancos.Tabla, {});
    // A list number has no effect on other tables; banks keep the plain form.
    EXPECT_TRUE(consultaBusqueda(bancos, QStringLiteral("x"), QStringLiteral("3"))
                    .startsWith(QStringLiteral("select top 100 DESCRIPCION,IDBanco from V_TA_Bancos")));
}

TEST(CatalogoBusqueda, NombresQueNoSonNombresNoConsultan) {
    Catalogo c;
    c.Tabla = QStringLiteral("TA_X; DROP TABLE Y");
    c.primeraPasada(QStringLiteral("TA_X; DROP TABLE Y"), {});
    // The table name goes into the SQL unquoted, so one with a semicolon and blanks gives an empty
    // query.
    EXPECT_TRUE(consultaBusqueda(c, QStringLiteral("a"), {}).isEmpty());
    // The telephone source is ours, with the account quoted.
    Catalogo t;
    // The second argument is the account. It is trimmed and its apostrophe doubled, so "A'1 "
    // appears as 'A''1' in the source text.
    t.primeraPasada(QStringLiteral("VT_CLIENTES_TEL"), QStringLiteral("A'1 "));
    EXPECT_TRUE(t.Tabla.contains(QStringLiteral("WHERE CUENTA = 'A''1' AND TELEFONO IS NOT NULL")));
    // Here Tabla holds a piece of SQL and not a name, yet it must pass the check that turned away
    // the text above.
    EXPECT_FALSE(consultaBusqueda(t, QStringLiteral("11"), {}).isEmpty());
}

TEST(CatalogoBusqueda, FormatoDeCodigos) {
    // Numeric codes are trimmed and then set to the right in the given width, the form in which
    // the tables hold them.
    EXPECT_EQ(FmtLeerCodigo(QStringLiteral("3"), 4), QStringLiteral("   3"));
    EXPECT_EQ(FmtLeerCodigo(QStringLiteral(" 12 "), 4), QStringLiteral("  12"));
    // A number longer than the width loses its last digits without any sign: 123456 becomes 1234,
    // a different code.
    EXPECT_EQ(FmtLeerCodigo(QStringLiteral("123456"), 4), QStringLiteral("1234"));
    // Text that is not a number is trimmed but not padded.
    EXPECT_EQ(FmtLeerCodigo(QStringLiteral(" AB "), 4), QStringLiteral("AB"));
    // Without a width the code comes back unpadded.
    EXPECT_EQ(FmtLeerCodigo(QStringLiteral("7")), QStringLiteral("7"));
}

TEST(CatalogoBusqueda, SiguienteCodigoEsElMayorNumericoMasUno) {
    // With no codes, or none that is a number, the count starts at 1.
    EXPECT_EQ(siguienteCodigo({}, 4), QStringLiteral("   1"));
    EXPECT_EQ(siguienteCodigo({QStringLiteral("ABC"), QStringLiteral("")}, 4), QStringLiteral("   1"));
    // Blanks around a number are ignored and 8XX is skipped, so the highest is 12 and the next is
    // 13, padded to four.
    EXPECT_EQ(siguienteCodigo({QStringLiteral("   5"), QStringLiteral("  12"), QStringLiteral("8XX")}, 4),
              QStringLiteral("  13"));
    // Text order would pick " 999" over "1000"; numbers do not.
    EXPECT_EQ(siguienteCodigo({QStringLiteral(" 999"), QStringLiteral("1000"), QStringLiteral(" 99")}, 4),
              QStringLiteral("1001"));
    // Past the width the result grows to five characters. Cut to four, as FmtLeerCodigo cuts long
    // numbers, it would be 1000, a code that can already exist.
    EXPECT_EQ(siguienteCodigo({QStringLiteral("9999")}, 4), QStringLiteral("10000"));
    EXPECT_EQ(siguienteCodigo({QStringLiteral("7")}, 25),
              QString(24, QLatin1Char(' ')) + QStringLiteral("8"));
}

TEST(CatalogoBusqueda, AltaPermisosYTextos) {
    // The lookup ignores case: the name is written here in lower case and still finds its task.
    EXPECT_EQ(permisoAlta(QStringLiteral("v_ta_bancos"))->tarea, QStringLiteral("D010301"));
    EXPECT_EQ(permisoAlta(QStringLiteral("V_MA_MANTENIMIENTOS"))->anchoCodigo, 25);
    EXPECT_EQ(permisoAlta(QStringLiteral("V_TA_VENDEDORES"))->tarea, QStringLiteral("D010160"));
    // A table without an entry gives an empty optional, which callers must test before they read
    // tarea or anchoCodigo.
    EXPECT_FALSE(permisoAlta(QStringLiteral("VT_PROVEEDORES")).has_value());
    EXPECT_EQ(consultaTarea(QStringLiteral("D010301"), QStringLiteral("o'neil")),
              QStringLiteral("SELECT tarea FROM ta_tareas where tarea = 'D010301' and usuario = 'o''neil'"));
    // The prefix is dropped, V_TA_ or V_MA_, and the rest keeps its capitals.
    EXPECT_EQ(nombreTablaPregunta(QStringLiteral("V_TA_Bancos")), QStringLiteral("Bancos"));
    EXPECT_EQ(nombreTablaPregunta(QStringLiteral("V_MA_MANTENIMIENTOS")), QStringLiteral("MANTENIMIENTOS"));
    const QString d = descripcionAlmacenada(QStringLiteral("  D'ANGELO, JUAN  "));
    // The stored text still carries padding, so it is trimmed for the comparison; the apostrophe
    // stays single and the comma is gone.
    EXPECT_EQ(d.trimmed(), QStringLiteral("D'ANGELO JUAN"));
    EXPECT_EQ(d.size(), 49); // fitted to 50, then the comma taken out
}

TEST(CatalogoBusqueda, FilasDePlantillaDeMotivos) {
    // Sales rows take 29 values, purchase rows take 30; these follow the motive code and the row
    // number in each insert.
    const QStringList ventas = insertsPlantilla(QStringLiteral("V_TA_MotivoVta"), QStringLiteral("   3"),
                                                QStringList(29, QStringLiteral("x")));
    // An assert, since the lines below index up to 7 and would read past a shorter list.
    ASSERT_EQ(ventas.size(), 8);
    EXPECT_TRUE(ventas[0].startsWith(
        QStringLiteral("INSERT INTO [dbo].[V_TA_Input_Ventas]([IdMotivoVta],[CondIva],[Repuestos]")));
    // Rows are numbered from 1 and padded to four, so index 7 carries '   8'.
    EXPECT_TRUE(ventas[7].contains(QStringLiteral(" Values  ('   3','   8','x',")));
    EXPECT_TRUE(ventas[7].endsWith(QStringLiteral("'x')")));
    const QStringList compras = insertsPlantilla(QStringLiteral("V_TA_MotivoCpra"), QStringLiteral("   3"),
                                                 QStringList(30, QStringLiteral("")));
    EXPECT_TRUE(compras[0].contains(QStringLiteral("[CFI_IVARI2]) vALUES           ('   3','   1',")));
    // Empty values are written as '' and not left out, which keeps the values in step with the
    // columns.
    EXPECT_TRUE(compras[0].endsWith(QStringLiteral("''  )")));
    EXPECT_EQ(columnasPlantilla(QStringLiteral("V_TA_MotivoCpra")).size(), 30);
}

TEST(CalendarioBusqueda, MesesYDias) {
    // The result is the number of empty cells before the 1st in a week that starts on Sunday: a
    // Friday gives 5, Sunday 1 February 2015 gives 0 and Saturday 1 January 2022 gives 6.
    EXPECT_EQ(desplazamientoMes(3, 2024), 5);
    EXPECT_EQ(desplazamientoMes(2, 2015), 0);
    EXPECT_EQ(desplazamientoMes(1, 2022), 6);
    EXPECT_EQ(CantidadDeDiasDelmes(12, 2023), 31);
    // February follows the leap year: 29 days in 2024, 28 in 2023.
    EXPECT_EQ(CantidadDeDiasDelmes(2, 2024), 29);
    EXPECT_EQ(CantidadDeDiasDelmes(2, 2023), 28);
    EXPECT_EQ(Nromes(QStringLiteral("septiembre")), 9);
    // Month names are read without regard to case, and an unknown one gives 0, which is no month
    // and must be checked for.
    EXPECT_EQ(Nromes(QStringLiteral("Brumario")), 0);
    EXPECT_EQ(NombreMes(13), QString());
    // Only the day gets a leading zero; the month stays as it is and blanks around the year are
    // dropped. fechaEnMascara later adds the month's zero.
    EXPECT_EQ(textoFecha(5, 3, QStringLiteral(" 2024")), QStringLiteral("05/3/2024"));
    EXPECT_EQ(textoFecha(5, 11, QStringLiteral("2024")), QStringLiteral("05/11/2024"));
}


// The calendar's text goes into a masked box only as a whole date, day first with its four-digit
// year: an impossible day or month, or a year still being typed, is given back as it stands.
TEST(CalendarioBusqueda, SoloUnaFechaEnteraEntraEnLaMascara) {
    // 29/2 passes in 2024, a leap year, while 31/2 and month 13 come back unchanged. Year 0099 has
    // four digits and is still refused, a half-typed year keeps its trailing blanks, and dashes
    // are not taken for slashes.
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"17/1/2027", "17/01/2027"},  {" 5/3/2024 ", "05/03/2024"}, {"29/2/2024", "29/02/2024"},
        {"31/2/2027", "31/2/2027"},   {"5/13/2024", "5/13/2024"},   {"0/1/2024", "0/1/2024"},
        {"1/1/0099", "1/1/0099"},     {"17/1/27", "17/1/27"},       {"17/01/20  ", "17/01/20  "},
        {"17-1-2027", "17-1-2027"},   {"", ""},
    };
    // toStdString makes this a comparison of contents; two const char pointers would be compared
    // by address.
    for (const auto& c : casos)
        EXPECT_EQ(fechaEnMascara(QString::fromLatin1(c.texto)).toStdString(), c.esperado) << c.texto;
}
