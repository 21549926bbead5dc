// Selection, report file and sort field by voucher type.
#include "core/login_context.h"
#include "printing/engine/ext_reportes.h"
#include "printing/seleccion_comprobante.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

namespace {

// One table row: the first six fields are what goes into SeleccionPorTipo, the last three what
// must come out. The expected clauses are compared character by character, so doubled or leading
// blanks in them count and must be kept when a row is edited.
struct Caso {
    const char* tc;
    const char* reporte;
    const char* id;
    // Becomes seleccionDada. With true the FC row adds just the type clause, with false it also
    // adds voucher id, complement and user. The CBCT row gets its full set of clauses even with
    // true.
    bool dada;
    bool stock;
    const char* seleccionInicial;
    const char* seleccion;
    const char* buscados; // looked-up names (with their user key and id) joined by ";"
    // The list starts with "+{X.Y}" in front, so that value means the sort order was left alone,
    // "+{Aux_Mv_Cpte.ID}" that it was replaced, and an empty text that it was blanked or emptied.
    const char* orden0;   // element 0 of the sort fields afterwards
};

const QString kId = QStringLiteral("000100000001X");

class SeleccionTest : public ::testing::TestWithParam<Caso> {
protected:
    // As fixture members these two are set before the test body runs. The FC and autot rows depend
    // on both: their user clause expects 'PC1|ana', the computer name and the user name joined by
    // a bar.
    testsupport::ScopedEnv entorno{"COMPUTERNAME", "PC1"};
    testsupport::ScopedEnv usuario{"USERNAME", "ana"};
};

TEST_P(SeleccionTest, SelectionAndReportOfTheType) {
    const Caso& c = GetParam();
    // This value comes back in two places: as USUARIO = 'ID' in the clauses on the AUX_MV_CPTE
    // table, and as the user key in the lookup of the T3 row.
    ModGlobal::gPuestoTrabajo = QStringLiteral("ID");
    QStringList buscados;
    // Stands in for the real report search. It notes each call, fills every copy with a path made
    // from the name and returns the same path, so the test can tell which name was asked for last.
    // It holds buscados by reference, so the list has to outlive the call below.
    const printing::BuscaReporte busca = [&](const QString& n, const QString& u,
                                             printing::ListaCopias& copias, const QString& id) {
        // Name, user key and id are joined by bars, and an empty part still leaves its bar:
        // "LiqOPG||" had neither key nor id, "RP_MV_3ros|ID|" had a key, "FC-A||000200000007A" had
        // an id.
        buscados << n + u'|' + u + u'|' + id;
        copias.fill(QStringLiteral("/f/") + n + QStringLiteral(".RPT"));
        return QStringLiteral("/f/") + n + QStringLiteral(".RPT");
    };
    printing::DatosSeleccion d;
    d.tc = QString::fromUtf8(c.tc);
    d.idComprobante = QString::fromUtf8(c.id);
    d.idComplemento = QStringLiteral("0");
    // The thirteenth character of the id is the letter: "000200000007A" gives "A", which is how
    // the FC row ends up looking for "FC-A". The id with the apostrophe also has thirteen
    // characters, so its letter is still "X".
    d.letra = d.idComprobante.mid(12, 1);
    d.seleccionDada = c.dada;
    d.stock = c.stock;
    QString nombre = QString::fromUtf8(c.reporte);
    printing::ListaCopias copias;
    QStringList orden{QStringLiteral("+{X.Y}"), QStringLiteral("-{X.Z}")};
    QString seleccion = QString::fromUtf8(c.seleccionInicial);
    int16_t destino = -1;
    // Name, copies, sort fields, selection and destination are passed as variables because the
    // call changes them in place; the checks below read them afterwards.
    printing::SeleccionPorTipo(d, nombre, copias, orden, seleccion, destino, busca);

    EXPECT_EQ(seleccion.toStdString(), std::string(c.seleccion));
    EXPECT_EQ(buscados.join(u';').toStdString(), std::string(c.buscados));
    // value(0) gives an empty string when the list has no elements, so an expected "" accepts an
    // emptied list as well as a blank first field, without reading out of range.
    EXPECT_EQ(orden.value(0).toStdString(), std::string(c.orden0));
    if (!buscados.isEmpty()) {
        // With several lookups the last one decides the report. The IR row asks for STK5 and then
        // IR-OC, and the name must end as "/f/IR-OC.RPT".
        const QString ultimo = buscados.last().section(u'|', 0, 0);
        EXPECT_EQ(nombre, QStringLiteral("/f/") + ultimo + QStringLiteral(".RPT"));
    } else {
        // A type that triggers no lookup, such as ZZ, must leave the report name as given and the
        // copies unfilled.
        EXPECT_EQ(nombre, QString::fromUtf8(c.reporte));
        EXPECT_TRUE(copias[0].isEmpty());
    }
}

// The initial selection shows which types replace it and which extend it: "{X.A} = 1" disappears
// for PG and T3, stays untouched for ZZ, while FC keeps its earlier clause and appends with AND.
// The type in the filter may differ from the type passed in: autot and T3 filter on 'OT', PEC on
// 'PE'.
INSTANTIATE_TEST_SUITE_P(
    PorTipo, SeleccionTest,
    ::testing::Values(
        Caso{"PG", "LiqOPG", "000100000001X", false, false, "{X.A} = 1",
             "{AUX_MV_CPTE.TC} = 'PG' AND {AUX_MV_CPTE.USUARIO} = 'ID' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = "
             "'000100000001X' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0",
             "LiqOPG||", "+{X.Y}"},
        Caso{"PG", "RETIGAN", "000100000001X", false, false, "",
             "{V_MV_CPTE.TC} = 'PG' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000001X'", "RETIGAN||", "+{X.Y}"},
        Caso{"OPG", "OPAGO", "000100000001X", false, false, "",
             "{V_MV_CPTE.TC} = 'OPG' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000001X' and "
             "{AUX_MV_CPTE.USUARIO} = 'ID'",
             "OPG-X||", "+{X.Y}"},
        // A certificate of an order is looked up like the other payment orders' certificates.
        Caso{"OPG", "RETIVA", "000100000001X", false, false, "",
             "{V_MV_CPTE.TC} = 'OPG' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000001X'", "RETIVA||", "+{X.Y}"},
        Caso{"CBCT", "CBCT", "000100000001X", true, false, "",
             " {AUX_MV_CPTE.TC} = 'CBCT' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000100000001X' AND "
             "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = 'ID'",
             "CBCT-X||", ""},
        Caso{"FC", "FC", "000200000007A", false, false, "{V_MV_CPTE.CUENTA} = '1'",
             "{V_MV_CPTE.CUENTA} = '1' AND  {V_MV_CPTE.TC} = 'FC' AND {V_MV_CPTE.IDCOMPROBANTE} = "
             "'000200000007A' "
             "AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC1|ana'",
             "FC-A||000200000007A", "+{X.Y}"},
        // Blanks count as no selection and stay in front.
        Caso{"FC", "FC", "000200000007A", true, false, "   ", "    {V_MV_CPTE.TC} = 'FC'",
             "FC-A||000200000007A", "+{X.Y}"},
        Caso{"autot", "AutOt", "000100000003X", false, false, "",
             " {V_MV_CPTE.TC} = 'OT' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000003X' AND "
             "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC1|ana'",
             "AutOT||", "+{Aux_Mv_Cpte.ID}"},
        Caso{"T3", "T3", "000100000003X", false, false, "{X.A} = 1",
             "({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '000100000003X' )", "RP_MV_3ros|ID|",
             "+{X.Y}"},
        Caso{"PEC", "PEC", "000100000009X", false, false, "",
             "{V_MV_CPTE.IDCOMPROBANTE} = '000100000009X' AND {V_MV_CPTE.TC} = 'PE'", "COMANDA||", "+{X.Y}"},
        // A stock type named in the table gets both sets of clauses.
        Caso{"IR", "IR", "000100000004X", false, true, "",
             " {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000004X'  AND  {V_MV_STOCK.TC} "
             "= 'IR' "
             "AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000004X' ",
             "STK5||;IR-OC||", ""},
        Caso{"STK7", "STK7", "000100000004R", true, true, "", " {V_MV_STOCK.TC} = 'STK7'", "STK5||;STK7-R||",
             ""},
        Caso{"OC", "OC", "000100000005X", false, false, "",
             "{C_MV_CPTE.IDCOMPROBANTE} = '000100000005X' AND {C_MV_CPTE.TC} = 'OC'", "OC-X||", "+{X.Y}"},
        Caso{"ZZ", "MiReporte", "000100000001X", false, false, "{X.A} = 1", "{X.A} = 1", "", "+{X.Y}"},
        // An apostrophe in a value selects its own rows.
        Caso{"OPG", "OPAGO", "0001000'0001X", false, false, "",
             "{V_MV_CPTE.TC} = 'OPG' AND  {V_MV_CPTE.IDCOMPROBANTE} = '0001000''0001X' and "
             "{AUX_MV_CPTE.USUARIO} = "
             "'ID'",
             "OPG-X||", "+{X.Y}"}));

// The name "OT2" asks for the second form of the OT report. The path found gets a "2" before its
// extension, and the copies are treated the same way.
TEST(SeleccionOT2, TheSecondFormAddsTwoBeforeTheExtension) {
    printing::DatosSeleccion d;
    d.tc = QStringLiteral("OT");
    d.idComprobante = QStringLiteral("000100000003B");
    d.idComplemento = QStringLiteral("0");
    d.letra = QStringLiteral("B");
    QString nombre = QStringLiteral("OT2");
    printing::ListaCopias copias;
    QStringList orden{QString()};
    QString seleccion;
    int16_t destino = -1;
    printing::SeleccionPorTipo(
        d, nombre, copias, orden, seleccion, destino,
        [](const QString& n, const QString&, printing::ListaCopias& c, const QString&) {
            // The second copy differs on purpose: its stem already ends in 2 and its extension is
            // in capitals. It must still gain its own "2" and come out as "/f/OT-B_22.rpt", so the
            // extension is matched in either case and written in lower case.
            c = {QStringLiteral("/f/OT-B.rpt"), QStringLiteral("/f/OT-B_2.RPT"),
                 QStringLiteral("/f/OT-B.rpt"), QStringLiteral("/f/OT-B.rpt")};
            return QStringLiteral("/f/") + n + QStringLiteral(".RPT");
        });
    EXPECT_EQ(nombre, QStringLiteral("/f/OT-B2.rpt"));
    EXPECT_EQ(copias[1], QStringLiteral("/f/OT-B_22.rpt"));
}

TEST(SeleccionPEC, ConfiguredPrinterOrWindow) {
    // Taken by reference because the destination is checked on this very object after the call.
    auto& r = printing::engine::gReportes();
    // "Impresora" must set the printer both on the report object and in destino; "Pantalla" sets
    // the window on the object and leaves destino at its initial -1. The cast keeps the two tuples
    // of one type, which the braced list requires.
    for (const auto& [texto, esperado, destinoEsperado] :
         {std::tuple{"Impresora", r.DestinoImpresora(), r.DestinoImpresora()},
          std::tuple{"Pantalla", r.DestinoPantalla(), int16_t(-1)}}) {
        // Resets the destination on each pass, so that the value left by the previous one cannot
        // satisfy the check.
        r.AsignarDestino(r.DestinoArchivo());
        printing::DatosSeleccion d;
        d.tc = QStringLiteral("PEC");
        d.idComprobante = QStringLiteral("000100000009X");
        d.destinoTexto = QString::fromUtf8(texto);
        QString nombre = QStringLiteral("PEC"), seleccion;
        printing::ListaCopias copias;
        QStringList orden{QString()};
        int16_t destino = -1;
        printing::SeleccionPorTipo(
            d, nombre, copias, orden, seleccion, destino,
            [](const QString& n, const QString&, printing::ListaCopias&, const QString&) { return n; });
        EXPECT_EQ(r.DestinoActual(), esperado) << texto;
        EXPECT_EQ(destino, destinoEsperado) << texto;
    }
}

} // namespace
