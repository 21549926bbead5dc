// The view text: writer, reader and the screen of advanced queries.
#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/escaner_sql.h"
#include "controls/datagrid/filters/sql_vista.h"

#include <gtest/gtest.h>

using namespace datagrid::filtros;

namespace {

// Checks the stored text of a view in both directions: CrearValorAux turns a DefinicionVista into
// items that start with "@" and a letter, and LeerVista turns them back. Fields inside an item are
// separated by U+00FE, kept here in P, so neither that character nor "@" may appear in what the
// user typed. Writing also changes the definition it is given, adding the columns that criteria or
// the required list need. A refused definition yields an empty text and a message. The date and
// user are fixed so that texts can be compared exactly.
const QString P = QStringLiteral("\u00FE");

ContextoEscritura contexto(const QString& obligatorios = {}) {
    return {obligatorios, QDateTime(QDate(2024, 3, 15), QTime(10, 30)), QStringLiteral("ADMIN")};
}

// FechaAlta and Provincia are used by criteria but are not among the columns, so writing this
// definition has to add both.
DefinicionVista clientes() {
    DefinicionVista d;
    d.Tabla = QStringLiteral("VT_Clientes");
    d.Columnas = {QStringLiteral("CtaCodigo"), QStringLiteral("Nombre"), QStringLiteral("Saldo")};
    d.Criterios = {{"FechaAlta", "RELATIVO", "MES_ACTUAL", "Y"}, {"Provincia", "=", "Cordoba", ""}};
    d.CampoOrden = QStringLiteral("Nombre");
    d.PideFiltros = true;
    d.CampoGrupo = QStringLiteral("Provincia");
    d.Totales = {{"Saldo", 1}};
    d.Comentario = QStringLiteral("Clientes por provincia");
    return d;
}

} // namespace

TEST(TextoVista, EjemploSeEscribeTalCualYSeLeeIgual) {
    DefinicionVista d = clientes();
    const ResultadoEscritura r = CrearValorAux(d, contexto());
    ASSERT_FALSE(r.rechazada);
    // The two added columns come just before the first criterion, without line breaks of their
    // own. An empty connector still leaves its separator, as after Cordoba, and an order without a
    // direction is written as asc.
    const QString esperado = QStringLiteral("@AVT_Clientes\r\n@CCtaCodigo\r\n@CNombre\r\n@CSaldo\r\n"
                                            "@CFechaAlta@CProvincia@FFechaAlta") +
                             P + "RELATIVO" + P + "MES_ACTUAL" + P + "Y\r\n@FProvincia" + P + "=" + P +
                             "Cordoba" + P + "\r\n@ONombre" + P + "asc\r\n@DSI\r\n@GProvincia@TSaldo" + P +
                             "SUMA\r\n@IUltimo cambio: 15/03/2024 10:30:00\r\nusuario: ADMIN\r\n"
                             "@YClientes por provincia\r\n";
    EXPECT_EQ(r.texto, esperado);
    EXPECT_EQ(r.agregadas, QStringList({"FechaAlta", "Provincia"}));

    const LecturaVista l = LeerVista(r.texto);
    // The copy is taken after writing, so it already holds the two added columns. Only Nota
    // differs, since the reader fills it from "@I", keeping the inner line break and dropping the
    // last one.
    DefinicionVista esperada = d;
    esperada.Nota = QStringLiteral("Ultimo cambio: 15/03/2024 10:30:00\r\nusuario: ADMIN");
    EXPECT_FALSE(l.sinItems);
    EXPECT_TRUE(l.def == esperada);
}

TEST(TextoVista, CasosDelEscritor) {
    { // nothing chosen
        DefinicionVista d;
        // Blanks and line breaks around the source are trimmed; a break left inside would spoil
        // the item. With no order field there is no "@O" item at all.
        d.Tabla = QStringLiteral(" T\r\n ");
        EXPECT_EQ(CrearValorAux(d, contexto()).texto,
                  QStringLiteral(
                      "@AT\r\n@DNO\r\n@IUltimo cambio: 15/03/2024 10:30:00\r\nusuario: ADMIN\r\n@Y\r\n"));
    }
    { // presence is by whole name: FECHA beside FECHA_ALTA gets its own column
        DefinicionVista d;
        d.Tabla = QStringLiteral("T");
        d.Columnas = {QStringLiteral("FECHA_ALTA")};
        // FECHA is part of FECHA_ALTA, so a search for the bare text would wrongly find it
        // present. The order field differs from its column only in case: it adds no column and is
        // written as typed.
        d.Criterios = {{"FECHA", "=", "01/01/2024", ""}};
        d.CampoOrden = QStringLiteral("fecha_alta");
        const auto r = CrearValorAux(d, contexto());
        EXPECT_TRUE(r.texto.contains(QStringLiteral("@CFECHA_ALTA\r\n@CFECHA@FFECHA")));
        EXPECT_EQ(d.Columnas, QStringList({"FECHA_ALTA", "FECHA"}));
        EXPECT_TRUE(r.texto.contains(QStringLiteral("@Ofecha_alta") + P + "asc"));
    }
    { // a required column inside another column's or the source's name is still added
        DefinicionVista d;
        // CUENTA occurs inside both SUBCUENTA and CO_CUENTAS, yet neither counts as the column.
        d.Tabla = QStringLiteral("CO_CUENTAS");
        d.Columnas = {QStringLiteral("SUBCUENTA")};
        const auto r = CrearValorAux(d, contexto(QStringLiteral("CUENTA")));
        EXPECT_EQ(r.agregadas, QStringList({"CUENTA"}));
        EXPECT_TRUE(r.texto.contains(QStringLiteral("@CSUBCUENTA\r\n@CCUENTA\r\n")));
    }
    { // required columns: "," and the separator, trimmed; one already there in another case
        DefinicionVista d;
        d.Tabla = QStringLiteral("T");
        d.Columnas = {QStringLiteral("IdComprobante")};
        // The list splits into IDCOMPROBANTE, CUENTA and TC. The first matches IdComprobante
        // without regard to case, so just the other two are added.
        const auto r = CrearValorAux(d, contexto(QStringLiteral("IDCOMPROBANTE, CUENTA") + P + "TC"));
        EXPECT_EQ(r.agregadas, QStringList({"CUENTA", "TC"}));
        EXPECT_TRUE(r.texto.contains(QStringLiteral("@CIdComprobante\r\n@CCUENTA\r\n@CTC\r\n")));
    }
    { // totals codes, a comment on two lines, descending order
        DefinicionVista d;
        d.Tabla = QStringLiteral("T");
        d.Columnas = {QStringLiteral("X")};
        // Code 0 is written as SUMA, just like code 1 in the example above; 2 gives COUNT and 5
        // gives MIN.
        d.Totales = {{"X", 0}, {"X", 2}, {"X", 5}};
        // The outer blanks go, and the line break is removed with nothing in its place, which
        // joins "uno" and "linea".
        d.Comentario = QStringLiteral(" linea uno\r\nlinea dos ");
        d.CampoOrden = QStringLiteral("X");
        d.DireccionOrden = QStringLiteral("DESC");
        const auto r = CrearValorAux(d, contexto());
        EXPECT_TRUE(
            r.texto.contains(QStringLiteral("@TX") + P + "SUMA\r\n@TX" + P + "COUNT\r\n@TX" + P + "MIN\r\n"));
        EXPECT_TRUE(r.texto.contains(QStringLiteral("@Ylinea unolinea dos\r\n")));
        EXPECT_TRUE(r.texto.contains(QStringLiteral("@OX") + P + "desc\r\n"));
    }
}

TEST(TextoVista, CaracterReservadoSeRechazaSoloEnLoQueElUsuarioEscribio) {
    DefinicionVista d = clientes();
    d.Comentario = QStringLiteral("avisar a ana@empresa");
    auto r = CrearValorAux(d, contexto());
    EXPECT_TRUE(r.rechazada);
    EXPECT_TRUE(r.texto.isEmpty());
    EXPECT_TRUE(
        r.mensaje.startsWith(QStringLiteral("La vista contiene un caracter reservado (@ o \u00FE) en: ")));

    d = clientes();
    // The separator is refused inside a criterion's value too, where it would be read as the start
    // of another field.
    d.Criterios[1].Valor = QStringLiteral("C") + P + "x";
    EXPECT_TRUE(CrearValorAux(d, contexto()).rechazada);

    d = clientes();
    ContextoEscritura ctx = contexto();
    // The user name is not part of what was typed into the view, so it is rewritten instead of
    // refused: "@" becomes "(at)". Reading the comment back intact shows that the name opened no
    // extra item.
    ctx.Usuario = QStringLiteral("ana@empresa");
    r = CrearValorAux(d, ctx);
    EXPECT_FALSE(r.rechazada);
    EXPECT_TRUE(r.texto.contains(QStringLiteral("usuario: ana(at)empresa\r\n")));
    EXPECT_EQ(LeerVista(r.texto).def.Comentario, d.Comentario);
}

TEST(TextoVista, PantallaDeConsultaAvanzada) {
    // Forbidden words count only as whole words outside literals, brackets and comments, so
    // REPLACE, FECHA_UPDATE, [delete] and the quoted DROP pass. INTO is refused even in a SELECT,
    // a second statement is examined too, and an unclosed literal is refused without any forbidden
    // word.
    struct Caso {
        const char* consulta;
        bool rechazada;
    } casos[] = {
        {"DELETE FROM T", true},
        {"SELECT REPLACE(a,'x','y') FROM T", false},
        {"SELECT FECHA_UPDATE FROM T", false},
        {"SELECT a FROM T -- created", false},
        {"SELECT a INTO X FROM T", true},
        {"EXEC('SELECT 1')", true},
        {"SELECT 'DROP TABLE X' AS t, [delete] FROM T /* update */", false},
        {"select 1; drop table T", true},
        {"SELECT a FROM T WITH (NOLOCK) ORDER BY a", false},
        {"SELECT 'sin cerrar", true},
    };
    for (const Caso& c : casos) {
        DefinicionVista d;
        d.Tabla = QStringLiteral("T");
        d.Avanzada = true;
        d.Consulta = QString::fromUtf8(c.consulta);
        const auto r = CrearValorAux(d, contexto());
        EXPECT_EQ(r.rechazada, c.rechazada) << c.consulta;
        if (c.rechazada) {
            EXPECT_TRUE(r.texto.isEmpty());
            EXPECT_EQ(r.mensaje, QStringLiteral("No se puede ejecutar esta consulta"));
        } else {
            // The query is the last item and is written unchanged, comments included.
            EXPECT_TRUE(r.texto.endsWith(QStringLiteral("@XAvanzado\r\n@Z") + d.Consulta + "\r\n"))
                << c.consulta;
        }
    }
}

TEST(TextoVista, ReglasDeLectura) {
    // Text before the first "@" is skipped and tags are read in either case. The criterion on A
    // has three fields and takes the connector Y; the one on B has two and is dropped.
    const QString t = QStringLiteral("basura@aT\r\n@d si \r\n@FA") + P + "=" + P + "1\r\n@FB" + P +
                      "=\r\n@OX" + P + "desc\r\n@OY\r\n@TZ\r\n@TW" + P + "count\r\n@Y uno\r\n@Y dos\r\n";
    const LecturaVista l = LeerVista(t);
    const DefinicionVista& d = l.def;
    EXPECT_EQ(d.Tabla, QStringLiteral("T"));
    EXPECT_TRUE(d.PideFiltros);
    ASSERT_EQ(d.Criterios.size(), 1u);
    EXPECT_EQ(d.Criterios[0].Conector, QStringLiteral("Y"));
    // The last "@O" wins as a whole: Y has no direction, so it falls back to asc and does not
    // inherit desc from X.
    EXPECT_EQ(d.CampoOrden, QStringLiteral("Y"));
    EXPECT_EQ(d.DireccionOrden, QStringLiteral("asc"));
    ASSERT_EQ(d.Totales.size(), 2u);
    // A total without a function counts as code 1, and "count" in lower case gives 2.
    EXPECT_EQ(d.Totales[0].Funcion, 1);
    EXPECT_EQ(d.Totales[1].Funcion, 2);
    // A repeated comment also keeps the last one, with its leading blank.
    EXPECT_EQ(d.Comentario, QStringLiteral(" dos"));
    EXPECT_EQ(LeerVista(QStringLiteral("@OX") + P + "desc\r\n").def.DireccionOrden, QStringLiteral("desc"));

    // "@D" NO then SI: the last one decides.
    EXPECT_TRUE(PideFiltrosTexto(QStringLiteral("@DNO\r\n@DSI\r\n")));
    EXPECT_FALSE(PideFiltrosTexto(QStringLiteral("@DSI\r\n@DNO\r\n")));
    EXPECT_TRUE(LeerVista(QStringLiteral("SELECT 1")).sinItems);
    EXPECT_TRUE(LeerVista(QStringLiteral(" ")).sinItems);

    // "@X" is compared without case; "@A" and "@Z" are taken as they stand, inner blanks kept.
    for (const char* x : {"@XAvanzado\r\n", "@xAVANZADO\r\n", "@X avanzado \r\n"}) {
        const QString texto = QStringLiteral("@A\tT1\r\n") + QString::fromLatin1(x) + "@Z\tSELECT  1\r\n";
        const LecturaVista v = LeerVista(texto);
        EXPECT_TRUE(v.def.Avanzada) << x;
        EXPECT_EQ(v.def.Tabla, QStringLiteral("\tT1")) << x;
        EXPECT_EQ(v.def.Consulta, QStringLiteral("\tSELECT  1")) << x;
        // LeerEstadoTexto reads the same text by itself and has to agree with LeerVista on the
        // mode and the query.
        const EstadoTexto e = LeerEstadoTexto(texto);
        EXPECT_TRUE(e.avanzada) << x;
        EXPECT_EQ(e.consulta, QStringLiteral("\tSELECT  1")) << x;
    }
    // The mark must match the whole word: "Avanzada" is not "Avanzado".
    EXPECT_FALSE(LeerVista(QStringLiteral("@XAvanzada\r\n")).def.Avanzada);
}
