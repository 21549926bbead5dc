/*
 * Builds what a mail carries: the exported report, the style sheet and the HTML body.
 * ExportarArchivo and ExportarReporte share one export loop and differ only in whether a failed
 * conversion asks the user or ends quietly. GeneraEstilosCss puts the classes made from the
 * coloured rows of ta_clasificaciones between two blocks of fixed rules and writes them as one
 * file. TextoAHtml and ColorAHtml work on their arguments alone, and the sheet gets its
 * classification colours through the latter.
 */
#include "sending/emailaux.h"

#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "printing/engine/ext_reportes.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace eMailAux {

namespace {

// Only a path holding a backslash is taken for a Windows one; the name is then looked up without
// regard to case, so stored names still match on a file system that tells cases apart.
QString rutaLocal(const QString& ruta) {
    const QString r = ruta.contains(QLatin1Char('\\')) ? platform::paths::fromWindowsPath(ruta) : ruta;
    return platform::paths::findCaseInsensitive(r);
}

// The steps of an export; `avisa` asks on failures, else they are passed over.
void exporta(const QString& reporte, const QString& destino, int codigo, bool avisa) {
    const QString origen = rutaLocal(reporte);
    // Checked before the loop, and the notice shows whatever `avisa` says: a missing file is no
    // case for Retry.
    if (!QFileInfo(origen).isFile()) {
        platform::MsgBox(QStringLiteral("No se encontró el Reporte: \r\n") + reporte,
                         platform::mb::Information, QStringLiteral("Aviso al Operador!!!"));
        return;
    }
    for (;;) {
        try {
            // Thrown inside the try so that an unavailable format takes the same road as a failed
            // conversion: a question when `avisa` is set, silence otherwise. Retry then only
            // brings the question back, as the code does not change.
            if (codigo != kFormatoPdf && codigo != kFormatoRpt)
                throw platform::VbError(
                    20519, QStringLiteral("El formato de exportación %1 no está disponible").arg(codigo),
                    QStringLiteral("ExportarArchivo"));
            printing::engine::ExtReportes::ConvertirArchivo(origen, destino, codigo);
            return;
        } catch (const platform::VbError& e) {
            if (!avisa) return;
            const int r = platform::MsgBox(
                QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ") +
                    QString::number(e.number()) + QLatin1Char(' ') + e.description(),
                platform::mb::AbortRetryIgnore | platform::mb::Question, QStringLiteral("ExportarArchivo"));
            // Abort and Ignore end the export alike; nothing is returned, so the caller must look
            // at the target to learn whether it was made.
            if (r != platform::mb::Retry) return;
        }
    }
}

QStringList hojaAntes() {
    return {
        QStringLiteral("/* Control de Diferencias: style sheet */"),
        QStringLiteral("/* Define colores, fuentes y atributos de estilo  */"),
        QStringLiteral("/* Background de página */"),
        QStringLiteral("body { background-color: #FFFFFF }"),
        QStringLiteral("/* Colores de los enlaces */"),
        QStringLiteral("A:active { COLOR: red; text-decoration: none}"),
        QStringLiteral("A:link { COLOR: black; text-decoration: none }"),
        QStringLiteral("A:visited { COLOR: black; text-decoration: none }"),
        QStringLiteral("A {COLOR: black; text-decoration: none }"),
        QStringLiteral("/* Colores generales */"),
        QStringLiteral(".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}"),
        QStringLiteral(
            ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: "
            "Underline;}"),
        QStringLiteral("/* Colores de tabla */"),
        QStringLiteral(
            ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: "
            "Bold; color: #FFFFFF; }"),
        QStringLiteral(
            ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}"),
        QStringLiteral(
            ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}"),
        QStringLiteral(".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}"),
        QStringLiteral(
            ".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(
            ".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(
            ".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(
            ".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(
            ".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
    };
}

// Kept apart from hojaAntes so that the classification classes land between the two blocks; with
// selectors of equal weight the later rule wins in CSS, so the order of the parts counts.
QStringList hojaDespues() {
    return {
        QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowColor { background: #FFFFFF; }"),
        QStringLiteral(".RowHeader { background: #EEEEFF;}"),
        QStringLiteral(
            ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: "
            "Bold;}"),
        QStringLiteral(
            ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: "
            "Italic;}"),
        QStringLiteral(".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; "
                       "Text-Decoration: Bold;}"),
        QStringLiteral(
            ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: "
            "Bold;}"),
        QStringLiteral(
            ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}"),
        QStringLiteral("/* Barra de navegación */"),
        QStringLiteral(".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}"),
        QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"),
    };
}

QStringList lineasClasificacion() {
    QStringList lineas;
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("select * from ta_clasificaciones"), rs);
    if (rs.State() == db::adStateClosed) return lineas;
    while (!rs.Eof()) {
        const QString color = gFunciones().CampoATexto(rs.Fields(QStringLiteral("Color")).Value()).trimmed();
        // No colour, no class: ColorAHtml would raise a type mismatch on an empty text.
        if (!color.isEmpty()) {
            // The try covers one row, and the line is appended only once its whole text is built,
            // so a bad colour leaves no half rule. Code 3 with colour 255 gives a class ending in
            // "Clasificacion3" with background #FF0000.
            try {
                lineas
                    << QStringLiteral(".TableRowClasificacion") +
                           gFunciones().CampoATexto(rs.Fields(QStringLiteral("codigo")).Value()).trimmed() +
                           QStringLiteral("{ background: ") + ColorAHtml(color) +
                           QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}");
            } catch (const platform::VbError&) {
                // A colour that is not a number gives no class; the sheet goes on.
            }
        }
        rs.MoveNext();
    }
    gDB().CierraRecordset(rs);
    return lineas;
}

// The sheet lies in the temporary folder, where others may plant names: made new, never through a
// link; this user's own sheet there is replaced, and a name taken by anything else moves on to
// "<name>_1.css". The path written, "" when none could be.
QString escribe(const QString& ruta, const QStringList& lineas) {
    QFile f;
    const QString creada = platform::files::createNew(ruta, f, true);
    if (creada.isEmpty()) return {};
    const QByteArray datos = platform::toCp1252(lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The sizes compared are those of the encoded bytes, and the flush matters because a full disk
    // may show only when the buffer is emptied.
    if (f.write(datos) == datos.size() && f.flush()) return creada;
    // Closed before removal, since Windows does not normally delete a file still open; the name
    // removed is the one created, which may not be the one asked for.
    f.close();
    QFile::remove(creada);
    return {};
}

} // namespace

// HTML, RTF and XLS words give codes that exporta refuses, so a caller must be ready for that
// failure; they are not turned into PDF here.
int CodigoFormato(const QString& palabra) {
    const QString p = palabra.trimmed().toUpper();
    if (p == QLatin1String("HTML") || p == QLatin1String("HTM")) return kFormatoHtml;
    if (p == QLatin1String("RTF")) return kFormatoRtf;
    if (p == QLatin1String("XLS")) return kFormatoXls;
    if (p == QLatin1String("RPT")) return kFormatoRpt;
    return kFormatoPdf;
}

void ExportarArchivo(const QString& reporte, const QString& destino, int codigo) {
    exporta(reporte, destino, codigo, true);
}

void ExportarReporte(const QString& reporte, const QString& destino, int codigo) {
    exporta(reporte, destino, codigo, false);
}

QString GeneraEstilosCss(const QString& carpeta) {
    QString base = gFunciones().Carpeta(
        carpeta.contains(QLatin1Char('\\')) ? platform::paths::fromWindowsPath(carpeta) : carpeta);
    QStringList lineas = hojaAntes();
    lineas << lineasClasificacion();
    lineas << hojaDespues();
    return escribe(base + QStringLiteral("Style_CtrlDIFF.css"), lineas);
}

QString TextoAHtml(QString& texto) {
    // CR LF, LF alone (what a text box gives) and CR alone each end a line: a "<BR>" in place
    // of the CR, any LF kept after it. Plain text is shown as typed: its "<", ">" and "&" are
    // escaped; a whole page ("<html") is the clerk's own markup and passes as it is.
    const bool pagina = texto.contains(QLatin1String("<html"), Qt::CaseInsensitive);
    // Built in a copy because the LF test looks back at the original text; the argument is
    // replaced only at the end. A second call on the result would escape the break marks already
    // put in, unless the text is a whole page.
    QString r;
    r.reserve(texto.size() + texto.size() / 8);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!pagina && c == QLatin1Char('<')) {
            r += QStringLiteral("&lt;");
        } else if (!pagina && c == QLatin1Char('>')) {
            r += QStringLiteral("&gt;");
        } else if (!pagina && c == QLatin1Char('&')) {
            r += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('\r')) {
            r += QStringLiteral("<BR>");
        } else if (c == QLatin1Char('\n')) {
            // A LF right after a CR belongs to the same line end and adds no second break; two LFs
            // in a row give two, keeping blank lines.
            if (i == 0 || texto[i - 1] != QLatin1Char('\r')) r += QStringLiteral("<BR>");
            r += c;
        } else {
            r += c;
        }
    }
    texto = r;
    // The wrapper goes only into the returned text; the argument keeps the bare body.
    return QStringLiteral("<HTML><BODY>") + texto + QStringLiteral("</BODY></HTML>");
}

QString ColorAHtml(const QString& color) {
    const QString t = color.trimmed();
    bool ok = false;
    // Whole numbers are read as such first; the double road takes texts like "254.6", rounded to
    // 255, and "1E3".
    qint64 numero = t.toLongLong(&ok);
    if (!ok) {
        const double d = t.toDouble(&ok);
        if (!ok)
            throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
        numero = static_cast<qint64>(std::nearbyint(d));
    }
    // Masking to 32 bits makes a negative number usable: -1 becomes FFFFFFFF and ends as "FFFFFF".
    // The zeros pad short values, so 255 gives "0000FF".
    const QString h =
        (QStringLiteral("00000") +
         QString::number(static_cast<quint32>(static_cast<quint64>(numero) & 0xFFFFFFFFu), 16).toUpper())
            .right(6);
    // The stored order is blue, green, red, so the pairs are turned round: "0000FF" becomes
    // "#FF0000" and "FF8000" becomes "#0080FF".
    return QLatin1Char('#') + h.mid(4, 2) + h.mid(2, 2) + h.left(2);
}

} // namespace eMailAux
