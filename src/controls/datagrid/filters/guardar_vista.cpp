/*
 * Prepares the texts needed to save a view and edits queries by their tokens. A name should pass
 * NombreVistaValido before NombreVistaServidor builds the server name from it, and that name then
 * goes to the statements that create, replace or drop the view. The functions only return text or
 * lists; running the statements is up to the caller. ColumnasDeConsulta and QuitarTop use token
 * positions to cut the original query, so words inside strings or comments are not mistaken for
 * keywords.
 */
#include "controls/datagrid/filters/guardar_vista.h"

#include "controls/datagrid/filters/escaner_sql.h"
#include "db/dbdll.h"
#include "db/tsql/tokenizer.h"

namespace datagrid::filtros {

using db::tsql::Token;
using db::tsql::TokenKind;

namespace {
QString corchetes(const QString& n) {
    return u'[' + QString(n).replace(u']', QStringLiteral("]]")) + u']';
}
} // namespace

// For example, process "Alta 1" and view "Por mes" give VTP_Alta1_Pormes.
QString NombreVistaServidor(const QString& vista, const QString& proceso) {
    return QStringLiteral("VTP_") + QString(proceso).remove(u' ') + u'_' + QString(vista).remove(u' ');
}

bool NombreVistaValido(const QString& vista, const QString& proceso) {
    const QString v = vista.trimmed();
    if (v.isEmpty() || v.startsWith(QStringLiteral("FAV_"), Qt::CaseInsensitive)) return false;
    // SentenciasVistaServidor places the name inside N'...' literals without doubling quotes, so a
    // quote has to be refused here.
    for (const QChar c : v + proceso)
        if (c == u'\'' || c == u'[' || c == u']' || c == u';' || c.category() == QChar::Other_Control)
            return false;
    // SQL Server allows 128 characters in an identifier; the prefix and the process count towards
    // them.
    return NombreVistaServidor(v, proceso).size() <= 128;
}

// Run them in order: the first creates a stub when the view is missing, so the ALTER always has a
// view to change, and an existing view keeps its permissions. EXEC is needed because CREATE VIEW
// and ALTER VIEW must open their own batch. SQL Server also refuses a plain ORDER BY in a view,
// hence QuitarOrderBy.
QStringList SentenciasVistaServidor(const QString& nombre, const QString& cuerpo) {
    const QString n = corchetes(nombre);
    return {QStringLiteral("IF OBJECT_ID(N'dbo.") + n +
                QStringLiteral("','V') IS NULL EXEC(N'CREATE VIEW [dbo].") + n +
                QStringLiteral(" AS SELECT 1 AS X')"),
            QStringLiteral("EXEC(N") +
                db::sqlLiteral(QStringLiteral("ALTER VIEW [dbo].") + n + QStringLiteral(" AS ") +
                               QuitarOrderBy(cuerpo)) +
                u')'};
}

QString SentenciaBorrarVistaServidor(const QString& nombre) {
    return QStringLiteral("IF EXISTS (SELECT 1 FROM sys.views WHERE name = ") + db::sqlLiteral(nombre) +
           QStringLiteral(") DROP VIEW [dbo].") + corchetes(nombre);
}

// In LIKE a bare underscore matches any character, so [_] is used to match it literally. VALOR and
// GRUPO both hold the process, just as SentenciaGrabaCfg writes them.
QString SentenciaBorrarFavoritos(const QString& tabla, const QString& proceso) {
    return QStringLiteral("DELETE FROM ") + DB_Dll::NombreSeguro(tabla) +
           QStringLiteral(" WHERE CLAVE LIKE 'CC[_]FAV[_]%' AND VALOR = ") + db::sqlLiteral(proceso) +
           QStringLiteral(" AND GRUPO = ") + db::sqlLiteral(proceso);
}

QString TextoVistaGeneral(const QString& tabla, const QStringList& columnas, const QDateTime& momento,
                          const QString& usuario) {
    QString t = QStringLiteral("@A") + tabla + QStringLiteral("\r\n");
    for (const QString& c : columnas)
        t += QStringLiteral("@C") + c + QStringLiteral("\r\n");
    // An @ opens an item in this text, so one in the user name is replaced to keep it from
    // starting another.
    t += QStringLiteral("\r\n@IUltimo cambio:") + momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
         QStringLiteral(" usuario: ") + QString(usuario).replace(u'@', QStringLiteral("(at)")) +
         QStringLiteral("\r\n@Y");
    return t;
}

QStringList ColumnasDeConsulta(const QString& consulta) {
    db::tsql::TokenizeError err;
    const auto t = db::tsql::tokenize(consulta, &err);
    if (err.native != 0) return {};
    size_t i = 0;
    if (i >= t.size() || !t[i].is("SELECT")) return {};
    ++i;
    if (i < t.size() && t[i].is("TOP")) {
        ++i;
        // Steps over the bracket, the number and the closing bracket of "TOP (n)", or over the
        // single token of "TOP n".
        if (i < t.size() && t[i].kind == TokenKind::LParen)
            i += 3;
        else
            ++i;
    }
    if (i >= t.size()) return {};
    // Only a FROM outside parentheses ends the list, so a subquery among the columns does not cut
    // it short.
    int depth = 0;
    size_t fin = t.size();
    for (size_t j = i; j < t.size(); ++j) {
        if (t[j].kind == TokenKind::LParen)
            ++depth;
        else if (t[j].kind == TokenKind::RParen)
            --depth;
        else if (depth == 0 && t[j].is("FROM")) {
            fin = j;
            break;
        }
    }
    if (fin >= t.size()) return {};
    const QString lista = consulta.mid(t[i].pos, t[fin].pos - t[i].pos);
    QStringList r;
    for (const QString& c : lista.split(u','))
        if (!c.trimmed().isEmpty()) r << c.trimmed();
    return r;
}

QString QuitarTop(const QString& consulta, long n) {
    db::tsql::TokenizeError err;
    const auto t = db::tsql::tokenize(consulta, &err);
    if (err.native != 0) return consulta;
    const QString numero = QString::number(n);
    QString r = consulta;
    // Goes backwards so that a removal leaves the positions of the tokens still to visit
    // unchanged. Every matching TOP goes, also in subqueries; the number is compared as a whole
    // token, so n = 10 leaves TOP 100 alone.
    for (size_t i = t.size(); i-- > 0;) {
        if (!t[i].is("TOP")) continue;
        if (i + 1 < t.size() && t[i + 1].kind == TokenKind::Number && t[i + 1].text == numero) {
            r.remove(t[i].pos, t[i + 1].pos + t[i + 1].len - t[i].pos);
        } else if (i + 3 < t.size() && t[i + 1].kind == TokenKind::LParen &&
                   t[i + 2].kind == TokenKind::Number && t[i + 2].text == numero &&
                   t[i + 3].kind == TokenKind::RParen) {
            r.remove(t[i].pos, t[i + 3].pos + t[i + 3].len - t[i].pos);
        }
    }
    return r;
}

} // namespace datagrid::filtros
