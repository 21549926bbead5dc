/*
 * Prints a copy of a note again for each rule of TA_CONFIGURACION that matches articles in it. The
 * rules are first read into memory; each one's scope then becomes an SQL condition, the query's
 * articles become a report formula, and that formula narrows the selection the copy was printed
 * with. The report object from gReportes() is shared with the main print routine, so a printer or
 * destination changed here stays changed after the return.
 */
#include "printing/impresion_selectiva.h"

#include "core/login_context.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "printing/engine/ext_reportes.h"
#include "printing/impresoras.h"
#include "printing/seleccion_comprobante.h"

namespace ModGlobal {
namespace {

// " (col='0001' or col='0002') " for the non-blank codes of the list, else "".
QString condicionCodigos(const QString& lista, const QString& columna) {
    // Blank entries are skipped, so "1,,2" gives two terms and no empty code reaches the query.
    QString r;
    for (const QString& codigo : lista.split(u',')) {
        if (codigo.trimmed().isEmpty()) continue;
        if (!r.isEmpty()) r += QStringLiteral(" or ");
        r += u' ' + columna + u'=' + db::sqlLiteral(gFunciones().FormatoCodigo(codigo.trimmed(), 4));
    }
    // The parentheses are needed because callers join this text with "and", which binds tighter
    // than the "or" between the codes.
    return r.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + r + QStringLiteral(") ");
}

} // namespace

bool ImprimeSelectivoPorRubro(const printing::CopiaImpresa& copia) {
    auto& f = gFunciones();
    auto& reportes = printing::engine::gReportes();

    struct Regla {
        QString valor, valorAux;
    };
    // The recordset is read to its end and closed before the first rule runs, so none stays open
    // across the printer questions and prints below.
    std::vector<Regla> reglas;
    {
        db::Recordset rs;
        gDB().AbrirRecordset(
            QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"), rs);
        for (; !rs.Eof(); rs.MoveNext())
            reglas.push_back({f.CampoATexto(rs[QStringLiteral("VALOR")].Value()),
                              f.CampoATexto(rs[QStringLiteral("ValorAux")].Value())});
        gDB().CierraRecordset(rs);
    }

    for (const Regla& regla : reglas) {
        const QString alcance = regla.valorAux.trimmed();
        // The scope reads "groups|units". A rule without the bar is skipped, while either side of
        // it may be blank.
        const qsizetype barra = alcance.indexOf(u'|');
        if (alcance.isEmpty() || barra < 0) continue;
        const QString grupos = condicionCodigos(alcance.left(barra), QStringLiteral("idrubro"));
        const QString unidades = condicionCodigos(alcance.mid(barra + 1), QStringLiteral("unegocio"));
        QString condicion = grupos;
        // With both sides present, an article must match a group and a unit: "1,2|3" asks for
        // idrubro 1 or 2 and unegocio 3. With one side blank, the other decides alone.
        if (!unidades.trimmed().isEmpty())
            condicion = grupos.trimmed().isEmpty()
                            ? QStringLiteral(" (") + unidades + QStringLiteral(") ")
                            : grupos + QStringLiteral(" and (") + unidades + QStringLiteral(") ");
        // A scope of just "|" or only commas restricts nothing; the query below would end in a
        // dangling "and".
        if (condicion.trimmed().isEmpty()) continue;

        QString articulos;
        {
            db::Recordset rs;
            gDB().AbrirRecordset(
                QStringLiteral("SELECT a.TC,a.IDCOMPROBANTE,a.unegocio,b.IDARTICULO,b.descripcion, c.idrubro "
                               " from V_MV_Cpte a LEFT JOIN V_MV_CpteInsumos b on a.TC=b.TC and "
                               "a.IDCOMPROBANTE = b.IDCOMPROBANTE and a.IDCOMPLEMENTO = b.IDCOMPLEMENTO "
                               " LEFT JOIN V_MA_ARTICULOS c ON b.IDARTICULO=c.IDARTICULO WHERE a.TC=") +
                    db::sqlLiteral(copia.tc) + QStringLiteral(" and a.IDCOMPROBANTE=") +
                    db::sqlLiteral(copia.idComprobante) + QStringLiteral(" and ") + condicion,
                rs);
            for (; !rs.Eof(); rs.MoveNext()) {
                if (!articulos.isEmpty()) articulos += QStringLiteral(" or ");
                // The terms go into the report's selection formula, not into SQL, hence the field
                // in braces and LiteralFormula instead of sqlLiteral. An article on two lines of
                // the note appears twice, which changes nothing in an "or".
                articulos += QStringLiteral(" {AUX_MV_CPTE.IDARTICULO}=") +
                             printing::LiteralFormula(
                                 f.CampoATexto(rs[QStringLiteral("IDARTICULO")].Value()).trimmed()) +
                             u' ';
            }
            gDB().CierraRecordset(rs);
        }
        // No article matched, so there is nothing to print and the selection would otherwise end
        // in "and ()".
        if (articulos.isEmpty()) continue;

        // "name|port"; a text without "|" goes to the print routine's trap.
        QString impresora, puerto;
        if (!regla.valor.trimmed().isEmpty())
            printing::SeparaImpresora(regla.valor.trimmed(), impresora, puerto);
        // Only a printer destination is checked. Cancel drops the remaining rules too; answering
        // No moves the shared destination to the window, so later rules skip this check.
        if (reportes.DestinoActual() == reportes.DestinoImpresora() &&
            !printing::VerificaImpresora(impresora.trimmed(), puerto.trimmed()))
            return false;

        printing::LlamadaReporte l;
        l.reporte = copia.archivoCopia;
        l.camposOrden = copia.camposOrden;
        // The parentheses keep the "or" chain under the "and", so articles of other vouchers stay
        // out.
        l.seleccion = copia.formulaSeleccion + QStringLiteral(" and (") + articulos + QStringLiteral(") ");
        l.conexion = gConexionReporte;
        l.formulas[3] = QStringLiteral("Encabezado = '") + copia.etiquetaCopia + u'\'';
        printing::ImprimirReporte(l);
    }
    return true;
}

} // namespace ModGlobal
