// Oracle dialect: the program's T-SQL rewritten by fixed text rules, and statement texts cut
// into single Oracle statements with the transaction statements turned into connection calls.
#include "db/dbdll.h"

#include "platform/dates.h"
#include "platform/errors.h"
#include "platform/regional.h"
#include "platform/text.h"

#include <array>

namespace {

using platform::CompareMode;

// Case is ignored, as in T-SQL keywords, and the position is 0-based, -1 when absent; the rules
// below are built on this search.
int buscar(const QString& texto, const QString& que, int desde = 0) {
    return int(texto.indexOf(que, desde, Qt::CaseInsensitive));
}

bool contiene(const QString& texto, const QString& que) {
    return buscar(texto, que) >= 0;
}

// Replaces every occurrence, in any case, on a copy: the caller's text stays as it was until it
// assigns the result.
QString reemplazar(const QString& texto, const QString& que, const QString& por) {
    QString r = texto;
    return r.replace(que, por, Qt::CaseInsensitive);
}

// Throws and never returns, so the callers go on using the position they have just checked.
[[noreturn]] void argumentoInvalido() {
    throw platform::VbError(platform::err::InvalidProcedureCall,
                            QStringLiteral("Argumento o llamada a procedimiento no válida"),
                            QStringLiteral("ORACLE_Dicc"));
}

// TOP n becomes a ROWNUM condition, which has to stand before GROUP BY and ORDER BY, so those
// tails are cut off and put back after it. "SELECT TOP 5 * FROM T ORDER BY B" gives, blanks aside,
// "SELECT * FROM T WHERE ROWNUM <= 5 ORDER BY B".
QString limiteFilas(const QString& texto) {
    if (!contiene(texto, QStringLiteral("top "))) return texto;
    const int p = buscar(texto, QStringLiteral("top"));
    const QString cabeza = texto.left(p);
    const QString resto = platform::Trim(texto.mid(p + 3));
    const int blanco = int(resto.indexOf(u' '));
    // Without a blank after the number there is no column list to keep: "SELECT TOP 5" alone is an
    // error.
    if (blanco < 0) argumentoInvalido();
    const QString numero = resto.left(blanco);
    QString cuerpo = resto.mid(blanco + 1);

    QString colaGrupo, colaOrden;
    // The GROUP BY tail runs to the end of the text and takes a following ORDER BY with it, so
    // ORDER BY is looked for only when there is no GROUP BY; otherwise it would be put back twice.
    const int g = buscar(texto, QStringLiteral(" GROUP BY "));
    if (g >= 0) {
        colaGrupo = texto.mid(g);
    } else {
        const int o = buscar(texto, QStringLiteral("ORDER BY "));
        if (o >= 0) colaOrden = texto.mid(o);
    }
    const QString condicion = contiene(texto, QStringLiteral(" WHERE "))
                                  ? QStringLiteral(" AND ROWNUM <= ") + numero
                                  : QStringLiteral(" WHERE ROWNUM <= ") + numero;
    const QString grupo = platform::Trim(colaGrupo);
    const QString orden = platform::Trim(colaOrden);
    // An empty pattern matches at every position in Qt and would spread blanks through the whole
    // body, hence both checks.
    if (!grupo.isEmpty()) cuerpo = reemplazar(cuerpo, grupo, QStringLiteral(" "));
    if (!orden.isEmpty()) cuerpo = reemplazar(cuerpo, orden, QStringLiteral(" "));
    return cabeza + u' ' + cuerpo + u' ' + condicion + u' ' + colaGrupo + u' ' + colaOrden;
}

// The apostrophe pairs are found in `original` while the changes go into `texto`, so the positions
// stay good however much the replacements lengthen the text.
QString fechasLiterales(const QString& original, QString texto) {
    const QChar sep = platform::RegionalSettings::current().dateSeparator;
    const QString mascara = QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
    int pos = 0;
    for (;;) {
        const int a = int(original.indexOf(u'\'', pos));
        if (a < 0) break;
        const int b = int(original.indexOf(u'\'', a + 1));
        if (b < 0) argumentoInvalido(); // odd number of apostrophes
        const QString literal = original.mid(a + 1, b - a - 1);
        if (const std::optional<QDate> dia = platform::FechaGuardada(QVariant(literal))) {
            const QString fecha = dia->toString(mascara);
            texto = reemplazar(texto, u'\'' + literal + u'\'',
                               QStringLiteral("TO_DATE('") + fecha + QStringLiteral("','DD/MM/YYYY')"));
        }
        pos = b + 1;
    }
    // Each replacement touches every equal literal, so a date written twice is wrapped again on
    // its second turn, as is one that already came inside TO_DATE.
    // TO_DATE(TO_DATE('X','DD/MM/YYYY'),'DD/MM/YYYY') is brought back to a single call, one level
    // per pass.
    while (contiene(texto, QStringLiteral("TO_DATE(TO_DATE("))) {
        texto = reemplazar(texto, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        texto =
            reemplazar(texto, QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"), QStringLiteral("'DD/MM/YYYY')"));
    }
    return texto;
}

// Oracle takes '' as NULL, and a comparison with NULL is never true. Only the text from the first
// WHERE on is changed, so in "SET A = '' WHERE B = ''" the assignment stays and the condition
// becomes IS NULL.
QString vaciosNulos(const QString& texto) {
    const int w = buscar(texto, QStringLiteral("WHERE "));
    if (w < 0) return texto;
    QString cola = texto.mid(w);
    cola = reemplazar(cola, QStringLiteral("= ''"), QStringLiteral(" IS NULL "));
    cola = reemplazar(cola, QStringLiteral("=''"), QStringLiteral(" IS NULL "));
    return texto.left(w) + cola;
}

// 103 is the T-SQL style for dd/mm/yyyy. It is replaced only when the nearest parenthesis opened
// before it belongs to TO_CHAR: TO_CHAR(F,103) becomes TO_CHAR(F,'DD/MM/YYYY'), while IN (103) is
// left alone.
QString estiloFecha(QString texto) {
    int p = int(texto.indexOf(QStringLiteral("103")));
    while (p >= 0) {
        const int par = int(texto.lastIndexOf(u'(', p));
        if (par >= 7 && texto.mid(par - 7, 8).compare(QStringLiteral("TO_CHAR("), Qt::CaseInsensitive) == 0) {
            texto.replace(p, 3, QStringLiteral("'DD/MM/YYYY'"));
        }
        p = int(texto.indexOf(QStringLiteral("103"), p + 3));
    }
    return texto;
}

// The words that start a new piece of a script. SELECT is not among them, so an INSERT with its
// SELECT stays whole; a text with none of these words executes nothing.
const std::array<QString, 12>& palabrasClave() {
    static const std::array<QString, 12> claves{
        QStringLiteral("INSERT "),         QStringLiteral("DELETE "),  QStringLiteral("UPDATE "),
        QStringLiteral("CREATE "),         QStringLiteral("DROP "),    QStringLiteral("ALTER "),
        QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
        QStringLiteral("IF NOT EXIST"),    QStringLiteral("IF EXIST"), QStringLiteral("GRANT ")};
    return claves;
}

constexpr int kNoEncontrado = 1999999;

// Smallest position of any keyword at or after `desde` (0-based); kNoEncontrado when none.
int proximaClave(const QString& texto, int desde) {
    int menor = kNoEncontrado;
    for (const QString& clave : palabrasClave()) {
        const int p = buscar(texto, clave, desde);
        if (p >= 0 && p < menor) menor = p;
    }
    return menor;
}

} // namespace

QString DB_Dll::ORACLE_Dicc(const QString& Sentencia) {
    const bool oracle = contiene(gConnString, QStringLiteral("ORACLE")) || esOracle();
    if (!oracle) return Sentencia;
    // A single word is not a statement: it is only translated as a function name, and the text
    // rules are skipped.
    if (funciones().CuentaPalabras(Sentencia) <= 1)
        return Sentencia.toUpper() == QLatin1String("LEN") ? QStringLiteral("LENGTH") : Sentencia;

    QString s = limiteFilas(Sentencia);
    // The blank in front keeps names that merely end in LEN from being changed.
    for (const char* v : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        s = reemplazar(s, QLatin1String(v), QStringLiteral(" LENGTH("));
    s.replace(u'[', u'"').replace(u']', u'"');
    s = fechasLiterales(s, s);
    s = reemplazar(s, QStringLiteral("Charindex"), QStringLiteral("InStr"));
    s = reemplazar(s, QStringLiteral("CONVERT(NVARCHAR(4000),"), QStringLiteral("TO_CHAR("));
    s = reemplazar(s, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    s = reemplazar(s, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    s = vaciosNulos(s);
    // Has to come after the CONVERT rules, since it recognizes the style by the TO_CHAR( they
    // write.
    s = estiloFecha(s);
    s = reemplazar(s, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    s = reemplazar(s, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return s;
}

// Works on the caller's own string and consumes it piece by piece. RecordsAffected may be null; it
// is added to, not reset, so the caller sets its starting value.
void DB_Dll::EjecutaScriptOracle(QString& Sentencia, long* RecordsAffected) {
    QString& s = Sentencia;
    const QString crlf = QStringLiteral("\r\n");
    s = reemplazar(s, QStringLiteral("SET NOCOUNT ON"), {});
    s = reemplazar(s, QStringLiteral("SET NOCOUNT OFF"), {});
    s = reemplazar(s, QStringLiteral(" GO "), QStringLiteral(" "));
    s = reemplazar(s, crlf + QStringLiteral("GO "), QStringLiteral(" "));
    s = reemplazar(s, crlf + QStringLiteral("GO") + crlf, QStringLiteral(" "));
    // After the GO rules, which still need the carriage returns to match.
    s.replace(u'\r', u' ');
    // The long form goes first: the short one would turn "BEGIN TRANSACTION" into "SET
    // TRANSACTIONACTION". BEGIN is no keyword of the cutter, SET TRANSACTION is.
    s = reemplazar(s, QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION"));
    s = reemplazar(s, QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION"));
    s = reemplazar(s, QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT"));
    s = reemplazar(s, QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT"));
    s = reemplazar(s, QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK"));
    s = reemplazar(s, QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK"));

    for (;;) {
        const int inicio = proximaClave(s, 0);
        if (inicio >= kNoEncontrado) break;
        // One past the start, so the piece's own keyword is not found again. "SET TRANSACTION
        // UPDATE T SET A=1 COMMIT" is cut into three pieces: BeginTrans, Execute and CommitTrans.
        const int fin = proximaClave(s, inicio + 1);
        const QString pieza = fin >= kNoEncontrado ? s.mid(inicio) : s.mid(inicio, fin - inicio);
        QString sentencia = pieza.trimmed(); // line feeds are white space too
        if (sentencia.compare(QLatin1String("SET TRANSACTION"), Qt::CaseInsensitive) == 0) {
            gCnn.BeginTrans();
        } else if (sentencia.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
            gCnn.CommitTrans();
        } else if (sentencia.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            gCnn.RollbackTrans();
        } else {
            sentencia = ORACLE_Dicc(sentencia);
            FiltraSentencia(sentencia);
            if (!platform::Trim(sentencia).isEmpty()) {
                long filas = 0;
                gCnn.Execute(sentencia, &filas, -1);
                // A zero or negative count leaves the total as it is.
                if (RecordsAffected && filas > 0) *RecordsAffected += filas;
            }
        }
        s = fin >= kNoEncontrado ? QString() : s.mid(fin);
    }
    db::Errors& errores = gCnn.errors();
    // Cleared only when it is the sole error; beside others the whole list stays for the caller.
    if (errores.Count() == 1 && errores.Item(0).number == 265929) errores.Clear();
}
