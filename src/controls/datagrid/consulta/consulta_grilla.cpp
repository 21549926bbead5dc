/*
 * Turns the grid's query, held in sql, into the texts the grid needs: one page of rows, the row
 * count, the export, the column probe and the header's sort order. It builds text and works out
 * layout figures; no method here opens a query. Equias and CargarCamposConsulta fill the alias
 * pairs and the column list first, because ArmarConsultaPagina builds its select list from them,
 * and TotalRegistros must be known for it to read late pages from the end. On SQLite the parts of
 * the last page are kept in m_textoSqlite and used again while the list stays the same.
 */
#include "controls/datagrid/consulta/consulta_grilla.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace datagrid {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

bool contiene(const QString& s, const QString& t) {
    return s.contains(t, CI);
}

QString sinCorchetes(QString s) {
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) s = s.mid(1, s.size() - 2);
    return s.trimmed();
}

QString entreCorchetes(const QString& s) {
    return QLatin1Char('[') + sinCorchetes(s) + QLatin1Char(']');
}

// Position of the final ORDER BY (none inside parentheses after it), or -1.
int ordenFinal(const QString& texto) {
    static const QRegularExpression re(QStringLiteral("\\border\\s+by\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The last match is the one that counts. A closing parenthesis anywhere after it is read as
    // the end of a subquery, so "(SELECT a FROM t ORDER BY a) x" gives -1, and so does a final
    // order that calls a function, such as "ORDER BY LEN(a)".
    int ultima = -1;
    auto it = re.globalMatch(texto);
    while (it.hasNext())
        ultima = int(it.next().capturedStart());
    if (ultima < 0) return -1;
    if (texto.indexOf(QLatin1Char(')'), ultima) >= 0) return -1;
    return ultima;
}

bool tieneTop(const QString& texto) {
    static const QRegularExpression re(QStringLiteral("\\bselect\\s+(distinct\\s+)?top\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(texto).hasMatch();
}

QString quitaPrefijo(QString s, const QString& prefijo) {
    s = s.trimmed();
    if (s.startsWith(prefijo, CI)) s = s.mid(prefijo.size());
    return s;
}

} // namespace

// ---------------------------------------------------------------- alias table

void ConsultaGrilla::Equias() {
    // Collects the expression and alias of each " as " in the query, cutting the pairs out of a
    // working copy until none is left; sql itself is not changed. For "SELECT a, [b] as c FROM t"
    // the alias is the word after it, "c", the expression is "[b]", and the pair kept is {[b],
    // [c]}. EquiCampo compares these texts, so both sides are stored with brackets.
    Equivalencias.assign(1, {});
    QString trabajo = sql;
    const QString AS = QStringLiteral(" as ");
    while (true) {
        const int p = trabajo.indexOf(AS, 0, CI);
        if (p < 0) break;
        // Alias: the word after " as ".
        const QString despues = trabajo.mid(p + AS.size()).trimmed();
        QString aliasCrudo;
        if (despues.startsWith(QLatin1Char('['))) {
            const int c = despues.indexOf(QLatin1Char(']'));
            aliasCrudo = c >= 0 ? despues.left(c + 1) : despues;
        } else {
            const int coma = despues.indexOf(QLatin1Char(','));
            const int blanco = despues.indexOf(QLatin1Char(' '));
            if (coma >= 0 && (blanco < 0 || coma < blanco))
                aliasCrudo = despues.left(coma);
            else
                aliasCrudo = blanco >= 0 ? despues.left(blanco) : despues; // an alias ending the text
        }
        QString alias = aliasCrudo;
        alias.remove(QLatin1Char(','));
        if (!alias.contains(QLatin1Char('['))) alias = QLatin1Char('[') + alias.trimmed() + QLatin1Char(']');

        // Expression: what stands before " as ".
        const QString antes = trabajo.left(p).trimmed();
        QString exprCruda;
        if (antes.endsWith(QLatin1Char(']'))) {
            exprCruda = antes.mid(antes.lastIndexOf(QLatin1Char('[')));
        } else {
            const int coma = antes.lastIndexOf(QLatin1Char(','));
            const int blanco = antes.lastIndexOf(QLatin1Char(' '));
            exprCruda = coma > blanco ? antes.mid(coma + 1) : antes.mid(blanco + 1);
        }
        // For a call only its last piece remains: "CONVERT(NVARCHAR, [Alta])" is cut at the last
        // blank to "[Alta])", and dropping the parenthesis leaves "[Alta]". exprCruda keeps the
        // untouched text, which the removal below must find in the query.
        QString expr = exprCruda;
        expr.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        if (!expr.contains(QLatin1Char('['))) expr = QLatin1Char('[') + expr.trimmed() + QLatin1Char(']');

        Equivalencias.back() = {expr, alias};
        Equivalencias.emplace_back();

        const QString antesReemplazo = trabajo;
        if (!exprCruda.isEmpty() && !aliasCrudo.isEmpty())
            trabajo.replace(exprCruda + AS + aliasCrudo, QStringLiteral(" "), CI);
        // Not found together (two blanks before "as"...): drop this " as " so the loop ends.
        if (trabajo == antesReemplazo)
            trabajo = trabajo.left(p) + QLatin1Char(' ') + trabajo.mid(p + AS.size());
    }
}

QString ConsultaGrilla::EquiCampo(const QString& texto, bool Equivalencia) const {
    // Looks the pairs up in either direction and returns the text unchanged when nothing fits.
    // With Equivalencia the expression must match exactly and its alias is returned; without it
    // blanks are ignored but brackets are not: given {[b], [c]}, "[c]" finds "[b]" and a bare "c"
    // stays "c".
    auto compacto = [](QString s) { return s.remove(QLatin1Char(' ')).trimmed(); };
    for (const auto& [expr, alias] : Equivalencias) {
        if (Equivalencia) {
            if (expr == texto) return alias;
        } else if (compacto(alias) == compacto(texto)) {
            return expr;
        }
    }
    return texto;
}

// ---------------------------------------------------------------- page query

void ConsultaGrilla::ArmarWherePagina() {
    // Takes the query's own condition, from its first WHERE up to the ORDER BY, and joins the
    // search to it. "... WHERE A=1" with the search "N=2" gives "WHERE A=1 AND N=2"; with no WHERE
    // in the query the result is " where N=2". The word WHERE stays in the result, so users of
    // WherePagina put it straight after the source.
    const int p = sql.indexOf(QStringLiteral("WHERE"), 0, CI);
    if (p >= 0) {
        const int q = sql.indexOf(QStringLiteral("order by"), p, CI);
        WherePagina = q >= 0 ? sql.mid(p, q - p) : sql.mid(p);
        if (!FiltroBusqueda.isEmpty()) WherePagina += QStringLiteral(" AND ") + FiltroBusqueda;
    } else {
        WherePagina = FiltroBusqueda.isEmpty() ? QString() : QStringLiteral(" where ") + FiltroBusqueda;
    }
}

QString ConsultaGrilla::TablaOrigen() const {
    const int p = sql.indexOf(QStringLiteral("FROM "), 0, CI);
    if (p < 0) return {};
    const QString resto = sql.mid(p + 5).trimmed();
    const int b = resto.indexOf(QLatin1Char(' '));
    return (b >= 0 ? resto.left(b) : resto).trimmed();
}

QStringList ConsultaGrilla::ClavesOrden() const {
    QStringList claves;
    const QString fuente = ClavesFila.trimmed().isEmpty() ? PrimaryKey : ClavesFila;
    for (const QString& c : fuente.split(QLatin1Char(','))) {
        const QString n = sinCorchetes(c);
        if (!n.isEmpty()) claves << n;
    }
    if (claves.isEmpty()) claves << QStringLiteral("ID");
    return claves;
}

bool ConsultaGrilla::ConsultaEntera() const {
    // These texts are not rebuilt around one source table: ArmarConsultaPagina wraps them or
    // returns them as written. The blanks around "join" and "group by" keep a column name that
    // contains the word from counting.
    return contiene(sql, QStringLiteral("exec ")) || contiene(sql, QStringLiteral(" join ")) ||
           contiene(sql, QStringLiteral(" group by ")) ||
           sql.trimmed().startsWith(QStringLiteral("WITH"), CI);
}

QString ConsultaGrilla::conOrden(const QString& orden, const QStringList& claves, const QString& prefijo) {
    // Adds to an order the key columns it lacks, because rows that tie could otherwise change
    // places between two page queries and be shown twice or not at all. " Order by [Fecha] Desc "
    // with the key ID gives " Order by [Fecha] Desc, [ID] "; if the order already names ID in any
    // case, with or without Paginacion., it is returned untouched.
    QStringList faltan;
    QStringList presentes;
    QString cuerpo = orden.trimmed();
    static const QRegularExpression reOrden(QStringLiteral("^order\\s+by\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    cuerpo.remove(reOrden);
    for (QString item : cuerpo.split(QLatin1Char(','))) {
        item = item.trimmed();
        static const QRegularExpression reSentido(QStringLiteral("\\s+(asc|desc)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        item.remove(reSentido);
        presentes << sinCorchetes(quitaPrefijo(item, QStringLiteral("Paginacion."))).toUpper();
    }
    for (const QString& c : claves)
        if (!presentes.contains(c.toUpper())) faltan << prefijo + entreCorchetes(c);
    // With a blank order the keys are the whole order, so claves must not be empty then, or
    // nothing would follow ORDER BY.
    if (orden.trimmed().isEmpty())
        return QStringLiteral(" ORDER BY ") + faltan.join(QStringLiteral(", ")) + u' ';
    if (faltan.isEmpty()) return orden;
    QString r = orden;
    while (r.endsWith(QLatin1Char(' ')))
        r.chop(1);
    return r + QStringLiteral(", ") + faltan.join(QStringLiteral(", ")) + u' ';
}

QString ConsultaGrilla::ArmarSqlPaginado(Dialecto dialecto, int pagina) {
    // Builds the FROM part of a page, and nothing for a query with a join or a group by.
    // WherePagina must already be set, and a blank PrimaryKey becomes ID in the member itself, not
    // just for this call.
    if (contiene(sql, QStringLiteral(" join ")) || contiene(sql, QStringLiteral(" group by "))) return {};
    if (PrimaryKey.trimmed().isEmpty()) PrimaryKey = QStringLiteral("ID");
    // LIMIT/OFFSET needs only the source: the rest is for the other engines.
    if (dialecto == Dialecto::Sqlite) return QStringLiteral(" FROM ") + TablaOrigen() + u' ';
    const QString P = PrimaryKey;
    const QStringList claves = ClavesOrden();
    const QString S = QString::number(PageSize);
    // Rows before the page: page 3 of 50 rows gives 100. A page below 1 counts as the first, and
    // the product is made in 64 bits so a far page does not overflow int.
    const QString K = QString::number(qint64(std::max(pagina - 1, 0)) * PageSize);
    const QString T = TablaOrigen();
    const QString& W = WherePagina;
    const QString& F = FiltroBusqueda;
    const QString O = conOrden(OrderBy, claves, {});

    // The host's own condition, without the search.
    QString R = W;
    R.replace(QStringLiteral("where "), QString(), CI);
    if (!F.trimmed().isEmpty()) {
        R.replace(QStringLiteral(" and ") + F, QString(), CI);
        R.replace(F, QString(), CI);
    }
    // resto starts each condition with " and " because it is placed after the NOT IN or NOT EXISTS
    // that already opened the outer WHERE.
    QString resto;
    // The derived table carries the search whatever the scope: without it rows were lost.
    if (!F.isEmpty()) resto += QStringLiteral(" and ") + F;
    if (!R.trimmed().isEmpty()) resto += QStringLiteral(" and ") + R;

    const bool unaClave = claves.size() == 1 && ClavesFila.trimmed().isEmpty();
    QStringList enCorchetes;
    for (const QString& c : claves)
        enCorchetes << entreCorchetes(c);
    const QString listaClaves = unaClave ? P : enCorchetes.join(QStringLiteral(", "));

    // For page 3 of 50 the innermost query lists the keys of the first 100 rows in order, NOT IN
    // drops those rows, and the outer ROWNUM keeps the next 50. Several keys are compared as a
    // group, "([A], [B]) NOT IN".
    if (dialecto == Dialecto::Oracle) {
        // ROWNUM taken outside ordered subqueries: before the ORDER BY it took any rows.
        const QString clavesNotIn = claves.size() == 1 ? listaClaves : u'(' + listaClaves + u')';
        return QStringLiteral(" FROM (SELECT * FROM (SELECT *  FROM ") + T + QStringLiteral(" WHERE ") +
               clavesNotIn + QStringLiteral(" NOT IN (SELECT ") + listaClaves +
               QStringLiteral(" FROM (SELECT ") + listaClaves + QStringLiteral(" FROM ") + T + u' ' + W +
               u' ' + O + QStringLiteral(") WHERE ROWNUM<=") + K + QStringLiteral(") ") + resto + u' ' + O +
               QStringLiteral(") WHERE ROWNUM<=") + S + QStringLiteral(")  Paginacion ");
    }

    // The same idea with TOP: for page 3 of 50, the first 50 rows whose key is not among the first
    // 100. Both levels carry the same order O; with different ones the rows left out would not be
    // those of the earlier pages.
    if (unaClave || claves.size() == 1) {
        const QString clave = unaClave ? P : enCorchetes.first();
        return QStringLiteral(" FROM (SELECT TOP ") + S + QStringLiteral(" *  FROM ") + T +
               QStringLiteral(" WHERE ") + clave + QStringLiteral(" NOT IN (SELECT TOP ") + K + u' ' + clave +
               QStringLiteral(" FROM ") + T + u' ' + W + u' ' + O + QStringLiteral(") ") + resto + u' ' + O +
               QStringLiteral(") AS Paginacion ");
    }
    // Several columns make a row unique: NOT IN on one of them would skip rows.
    QStringList iguales;
    for (const QString& c : enCorchetes)
        iguales << QStringLiteral("Previas.") + c + QStringLiteral(" = ") + T + u'.' + c;
    return QStringLiteral(" FROM (SELECT TOP ") + S + QStringLiteral(" *  FROM ") + T +
           QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM (SELECT TOP ") + K + u' ' + listaClaves +
           QStringLiteral(" FROM ") + T + u' ' + W + u' ' + O + QStringLiteral(") AS Previas WHERE ") +
           iguales.join(QStringLiteral(" AND ")) + QStringLiteral(") ") + resto + u' ' + O +
           QStringLiteral(") AS Paginacion ");
}

QString ConsultaGrilla::ListaSelect() {
    // Makes the select list shown on a page and, as side effects, changes CamposSel or Campos and
    // sets ColumnasDosDecimales. CamposSel takes "|" as separator so that ArmarCamposSelect can
    // split it; the commas come back in the result, not in the member.
    QString* lista = nullptr;
    if (!CamposSel.isEmpty()) {
        CamposSel.replace(QLatin1Char(','), QLatin1Char('|'));
        lista = &CamposSel;
    } else {
        // An amount is shown with two decimals in the room money has (15 whole digits): 14 digits
        // overflowed on an amount the payment window accepts.
        Campos.replace(QStringLiteral("Decimal(10,2)"), QStringLiteral("Decimal(19,2)"), CI);
        Campos.replace(QStringLiteral("Decimal(14,2)"), QStringLiteral("Decimal(19,2)"), CI);
        lista = &Campos;
    }
    // ArmarCamposSelect rewrites the text it receives, so it gets a copy: working on the member
    // would leave the "expression as alias" forms in it for the next page.
    QString copia = *lista;
    QString expandida = ArmarCamposSelect(copia);
    expandida.replace(QLatin1Char('|'), QLatin1Char(','));
    // The server's conversion to two decimals rounds half away from zero (100.500,005 would show
    // 100.500,01): amounts come with money's four and the grid rounds them half to even, as the
    // payment window and the paper do.
    expandida.replace(QStringLiteral("Decimal(19,2)"), QStringLiteral("Decimal(19,4)"), CI);
    ColumnasDosDecimales = ConvertidasADecimal194(expandida);
    return expandida;
}

QStringList ConsultaGrilla::ConvertidasADecimal194(const QString& lista) {
    static const QRegularExpression conversion(
        QStringLiteral("CONVERT\\s*\\(\\s*Decimal\\s*\\(\\s*19\\s*,\\s*4\\s*\\)\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral("\\s+AS\\s+(?:\\[([^\\]]+)\\]|(\\w+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Returns the names under which conversions to Decimal(19,4) are shown. In
    // "CONVERT(Decimal(19,4),[Total]) AS [Total]" the match stops before [Total], the parentheses
    // are followed to the closing one, and the alias read right there is Total.
    QStringList nombres;
    for (auto it = conversion.globalMatch(lista); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The conversion's closing parenthesis, past those of the expression inside it.
        qsizetype i = m.capturedEnd();
        for (int abiertos = 1; i < lista.size() && abiertos > 0; ++i) {
            if (lista[i] == u'(') ++abiertos;
            if (lista[i] == u')') --abiertos;
        }
        // The match is anchored at i: a conversion without an alias is skipped and does not pick
        // up the alias of a later column.
        const QRegularExpressionMatch a =
            alias.match(lista, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (a.hasMatch()) nombres << (a.captured(1).isEmpty() ? a.captured(2) : a.captured(1)).trimmed();
    }
    return nombres;
}

bool ConsultaGrilla::LeerSinIndice(const QString& orden) const {
    // Answers whether SQLite should read the table straight through. It takes a source of at least
    // 10,000 rows of which the list keeps a tenth or more (5,000 of 50,000 passes, 4,999 does not)
    // and column data gathered for this same table. The first order column must also have no entry
    // in ColumnasIndice, since an index on it could give the order without sorting.
    constexpr qint64 kFilasMinimas = 10000;
    if (FilasOrigen < kFilasMinimas || qint64(TotalRegistros) * 10 < FilasOrigen) return false;
    const QString origen = TablaOrigen();
    if (ColumnasDe.compare(origen, CI) != 0) return false;
    static const QRegularExpression reOrden(QStringLiteral("^\\s*order\\s+by\\s*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reCola(QStringLiteral("\\s+(collate\\s+\\w+\\s*)?(asc|desc)?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString primero = QString(orden).remove(reOrden).section(u',', 0, 0).trimmed().remove(reCola);
    primero = sinCorchetes(quitaPrefijo(primero, origen + u'.'));
    // An expression, or a name the source lacks: SQLite's own choice stays.
    if (!ColumnasOrigen.contains(primero, CI)) return false;
    return !ColumnasIndice.contains(primero.toUpper());
}

bool ConsultaGrilla::PaginaLigada(const QString& texto, QString& conMarcas, qint64& limite, qint64& desde) {
    // Turns a text ending in " LIMIT 50 OFFSET 100" into one with two marks and hands back 50 and
    // 100. At most 18 digits are accepted, which fit in a qint64 without overflow. On false the
    // three outputs are left as they came.
    static const QRegularExpression cola(QStringLiteral(" LIMIT (\\d{1,18}) OFFSET (\\d{1,18})$"));
    const QRegularExpressionMatch m = cola.match(texto);
    if (!m.hasMatch()) return false;
    // A "?" of the query's own (even in a literal) leaves the page as written.
    if (texto.left(m.capturedStart()).contains(u'?')) return false;
    conMarcas = texto.left(m.capturedStart()) + QStringLiteral(" LIMIT ? OFFSET ?");
    limite = m.captured(1).toLongLong();
    desde = m.captured(2).toLongLong();
    return true;
}

bool ConsultaGrilla::textoSqliteVigente() const {
    // PageSize is not compared, because the limit and offset are added at each call. The row
    // counts may differ as long as LeerSinIndice still decides the same, since that choice is all
    // they change in the kept text; with equal counts it need not be worked out.
    const TextoPaginaSqlite& t = m_textoSqlite;
    return t.valido && ((t.total == TotalRegistros && t.filas == FilasOrigen) || t.sinIndice == LeerSinIndice(t.orden)) && t.sql == sql && t.FiltroBusqueda == FiltroBusqueda && t.Campos == Campos &&
           t.CamposSel == CamposSel && t.OrderBy == OrderBy && t.PrimaryKey == PrimaryKey &&
           t.ClavesFila == ClavesFila && t.Equivalencias == Equivalencias;
}

// The page's order read in a statement of the source alone gives the same rows when each of its
// names is the source's column in the page too: not shown under its name by another expression
// (an amount converted to its decimals sorts by the stored amount either way).
bool ConsultaGrilla::OrdenSinAlias(const QString& orden, const QString& lista) {
    if (orden.contains(u'.') || orden.contains(u'(')) return false;
    static const QRegularExpression reOrden(QStringLiteral("^\\s*order\\s+by\\s*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression reSentido(QStringLiteral("\\s+(asc|desc)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    for (QString termino : QString(orden).remove(reOrden).split(u',')) {
        const QString nombre = sinCorchetes(termino.remove(reSentido).trimmed());
        const QRegularExpression alias(QStringLiteral("\\s+AS\\s+\\[?") + QRegularExpression::escape(nombre) +
                                           QStringLiteral("\\]?\\s*(,|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = alias.match(lista);
        if (!m.hasMatch()) continue;
        // The aliased expression: back to the comma outside parentheses before it.
        int inicio = int(m.capturedStart()), hondo = 0;
        // Walks back from " AS" counting parentheses, so the commas inside a call do not stop it.
        // In "[ID], CONVERT(Decimal(19,4),[Total]) AS [Total]" it halts at the comma after [ID]
        // and the expression is the whole CONVERT.
        while (inicio > 0) {
            const QChar c = lista[inicio - 1];
            if (c == u')') ++hondo;
            else if (c == u'(') --hondo;
            else if (c == u',' && hondo == 0) break;
            --inicio;
        }
        const QString expresion = lista.mid(inicio, m.capturedStart() - inicio).trimmed();
        // Accepts only a CONVERT to Decimal of the column with the same name. A date turned to
        // text under its own name fails the test, as text sorts otherwise than the date.
        const QRegularExpression importe(QStringLiteral("^CONVERT\\s*\\(\\s*Decimal\\s*\\(\\s*\\d+\\s*,\\s*\\d+\\s*\\)\\s*,\\s*\\[?") +
                                             QRegularExpression::escape(nombre) + QStringLiteral("\\]?\\s*\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
        if (!importe.match(expresion).hasMatch()) return false;
    }
    return true;
}

QString ConsultaGrilla::textoPaginaSqlite(const QString& orden, qint64 limite, qint64 desde) {
    // Writes the page's text from the parts kept in m_textoSqlite, which must be filled before,
    // for the order given, straight or turned. Besides the text with its numbers it may leave
    // PaginaLigadaSqlite, the same query with marks, or PaginaPorIds, with the ids query and the
    // rows query apart.
    const TextoPaginaSqlite& t = m_textoSqlite;
    const QString tramo = QStringLiteral(" LIMIT ") + QString::number(limite) + QStringLiteral(" OFFSET ") +
                          QString::number(desde);
    // Deep in a list read straight, SQLite keeps every row before the page in its sorter, each
    // with every shown column made: the row ids are sorted alone and the page's rows read after.
    if (!t.sinIndice || desde == 0 || !OrdenSinAlias(orden, t.lista)) {
        // One marked text is kept, for the last order used, so going through pages in the same
        // direction does not build it again. If it is still empty after this step the query holds
        // a "?", and the page goes without marks.
        if (m_textoSqlite.ordenLigado != orden || m_textoSqlite.ligado.isEmpty()) {
            const QString cuerpo = t.cuerpo + orden;
            // A "?" of the query's own (even in a literal) leaves the page as written.
            m_textoSqlite.ligado = cuerpo.contains(u'?') ? QString() : cuerpo + QStringLiteral(" LIMIT ? OFFSET ?");
            m_textoSqlite.ordenLigado = orden;
        }
        if (!m_textoSqlite.ligado.isEmpty()) PaginaLigadaSqlite = Ligada{m_textoSqlite.ligado, limite, desde};
        return t.cuerpo + orden + tramo;
    }
    // For 50 rows from 20,000 the inner query sorts ids alone and returns 50 of them; only those
    // rows are then read with all their shown columns. The order is written again outside, because
    // IN says which rows come back and not in what order.
    const QString ids = QStringLiteral("SELECT rowid FROM ") + t.origen + QStringLiteral(" NOT INDEXED ") +
                        t.WherePagina + u' ' + orden;
    const QString filas = QStringLiteral("SELECT  ") + t.lista + QStringLiteral(" FROM ") + t.origen +
                          QStringLiteral(" WHERE rowid IN (");
    // With a LIMIT SQLite keeps the first OFFSET + LIMIT ids in a b-tree, one insert a row; past
    // a fifth of the list its merge sorter, sorting them all, costs less. Only where the order
    // places every row: the sorter may give tied rows in another order.
    if (t.unico && desde * 5 >= qint64(TotalRegistros))
        PaginaPorIds = LecturaPorIds{ids, desde, limite, filas, QStringLiteral(") ") + orden};
    return filas + ids + tramo + QStringLiteral(") ") + orden;
}

QString ConsultaGrilla::ArmarConsultaPagina(Dialecto dialecto, int pagina,
                                            const std::function<QString(const QString&)>& adaptarOrden) {
    // These three describe this call's page alone and are emptied first; a value left from the
    // last page would make the rows be turned round or read by another page's query.
    PaginaAlReves = false;
    PaginaPorIds.reset();
    PaginaLigadaSqlite.reset();
    if (dialecto == Dialecto::Sqlite && textoSqliteVigente()) {
        // The same list as the last page: only the page's place in it changes.
        WherePagina = m_textoSqlite.WherePagina;
        const qint64 k = qint64(std::max(pagina - 1, 0)) * PageSize;
        const qint64 total = TotalRegistros;
        // With 1,000 rows in pages of 50, page 15 starts at k = 700 and ends at 750, leaving 250
        // after it: fewer than 700, so it is read as LIMIT 50 OFFSET 250 in the turned order. A
        // last page that is not full takes just its hasta - k rows. A page past the end fails k <
        // total and is read forward.
        const qint64 hasta = std::min<qint64>(k + PageSize, total);
        if (k > 0 && k < total && total - hasta < k) {
            // Worked out on first need. Unset means not tried yet; empty means the order cannot be
            // turned, and the page is read forward.
            if (!m_textoSqlite.inverso) m_textoSqlite.inverso = OrdenInverso(m_textoSqlite.orden);
            if (!m_textoSqlite.inverso->isEmpty()) {
                PaginaAlReves = true;
                return textoPaginaSqlite(*m_textoSqlite.inverso, hasta - k, total - hasta);
            }
        }
        return textoPaginaSqlite(m_textoSqlite.orden, PageSize, k);
    }
    // The order of these calls matters: ArmarSqlPaginado reads WherePagina, and ListaSelect
    // changes Campos or CamposSel, whose final state is what m_textoSqlite records further down.
    ArmarWherePagina();
    const QString lista = ListaSelect();
    const QString desde = ArmarSqlPaginado(dialecto, pagina);
    if (ConsultaEntera()) {
        ColumnasDosDecimales.clear(); // read as the query gives them
        // SQLite pages any query by wrapping it, in the query's own order; a procedure call
        // (and any text on the other engines) is read whole.
        if (dialecto != Dialecto::Sqlite || contiene(sql, QStringLiteral("exec "))) return sql;
        QString cuerpo = sql.trimmed();
        while (cuerpo.endsWith(u';'))
            cuerpo.chop(1);
        return QStringLiteral("SELECT * FROM (") + cuerpo + QStringLiteral(") AS Paginacion") +
               (FiltroBusqueda.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + FiltroBusqueda) +
               QStringLiteral(" LIMIT ") + QString::number(PageSize) + QStringLiteral(" OFFSET ") +
               QString::number(qint64(std::max(pagina - 1, 0)) * PageSize);
    }
    QStringList claves = ClavesOrden();
    if (dialecto == Dialecto::Sqlite) {
        const qint64 k = qint64(std::max(pagina - 1, 0)) * PageSize;
        // Counted before OrdenPaginasSqlite, which takes out of claves the columns the source is
        // known to lack. If the count is the same afterwards the whole key is in the order, and
        // the order is marked as placing every row.
        const qsizetype todasLasClaves = claves.size();
        const QString origen = TablaOrigen();
        const QString orden = OrdenPaginasSqlite(claves);
        // SQLite, without statistics, takes an index for the filter whatever share of the table it
        // keeps, and fetches each row by its rowid before sorting them all: read straight instead.
        const bool sinIndice = LeerSinIndice(orden);
        const QString cuerpo = QStringLiteral("SELECT  ") + lista +
                               (sinIndice ? QStringLiteral(" FROM ") + origen + QStringLiteral(" NOT INDEXED ") : desde) +
                               WherePagina + u' ';
        // Kept with the state after this call's own changes (the list's separators, the key).
        m_textoSqlite = {sql,    FiltroBusqueda, Campos,       CamposSel, OrderBy, PrimaryKey, ClavesFila, Equivalencias,
                         WherePagina, cuerpo,   orden,        std::nullopt, true, sinIndice, TotalRegistros,
                         FilasOrigen, lista,       origen,   !claves.isEmpty() && claves.size() == todasLasClaves, {}, {}};
        // OFFSET walks every row before the page: past the middle of the list the page is read
        // from its end, in the turned order, and shown the other way round. The row count is the
        // one the pages were made from.
        const qint64 total = TotalRegistros;
        const qint64 hasta = std::min<qint64>(k + PageSize, total);
        if (k > 0 && k < total && total - hasta < k) {
            const QString inverso = OrdenInverso(orden);
            m_textoSqlite.inverso = inverso;
            if (!inverso.isEmpty()) {
                PaginaAlReves = true;
                return textoPaginaSqlite(inverso, hasta - k, total - hasta);
            }
        }
        return textoPaginaSqlite(orden, PageSize, k);
    }
    QString texto = QStringLiteral("SELECT  ") + lista + u' ' + desde + u' ' + WherePagina + u' ';
    if (texto.contains(QStringLiteral(" AS Paginacion "), CI)) {
        // Bracketed, a date column is then read from the paged rows, not from the shown text.
        const QString conFechas = OrdenSobreFechasOrigen(OrderBy, {});
        // adaptarOrden is optional. If it puts Paginacion. before a name, conOrden still
        // recognises the key and does not add it twice.
        const QString orden = adaptarOrden ? adaptarOrden(conFechas) : conFechas;
        texto += conOrden(orden, claves, QStringLiteral("Paginacion."));
    } else {
        texto += conOrden(OrderBy, claves, {});
    }
    return texto;
}

QString ConsultaGrilla::OrdenInverso(const QString& orden) {
    static const QRegularExpression reOrden(QStringLiteral("^\\s*order\\s+by\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Gives the order that lists the same rows backwards: " ORDER BY [Fecha] DESC, [ID] " becomes
    // " ORDER BY [Fecha] ASC, [ID] DESC ", a term without a direction being ascending. An empty
    // string means it cannot be turned, and the callers then read forward: no ORDER BY, a bracket,
    // quote or parenthesis left open, an empty term, or a NULLS FIRST or LAST.
    QString cuerpo = orden;
    if (!cuerpo.contains(reOrden)) return {};
    cuerpo.remove(reOrden);
    // Terms: the commas outside parentheses, brackets and quotes.
    QStringList terminos;
    int nivel = 0;
    QChar cierre;
    QString actual;
    for (const QChar c : cuerpo) {
        // Inside brackets or quotes only the closing sign matters, so commas and parentheses there
        // split nothing. A doubled quote closes and opens again, which comes to the same.
        if (!cierre.isNull()) {
            if (c == cierre) cierre = QChar();
        } else if (c == u'[') {
            cierre = u']';
        } else if (c == u'\'' || c == u'"') {
            cierre = c;
        } else if (c == u'(') {
            ++nivel;
        } else if (c == u')') {
            --nivel;
        } else if (c == u',' && nivel == 0) {
            terminos << actual;
            actual.clear();
            continue;
        }
        actual += c;
    }
    if (!cierre.isNull() || nivel != 0) return {};
    terminos << actual;
    static const QRegularExpression sentido(QStringLiteral("\\s+(asc|desc)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nulos(QStringLiteral("\\bnulls\\s+(first|last)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList vueltos;
    for (QString t : terminos) {
        t = t.trimmed();
        if (t.isEmpty() || t.contains(nulos)) return {};
        const QRegularExpressionMatch m = sentido.match(t);
        if (m.hasMatch()) {
            const bool desc = m.captured(1).compare(QStringLiteral("desc"), CI) == 0;
            t = t.left(m.capturedStart()) + (desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        } else {
            t += QStringLiteral(" DESC");
        }
        vueltos << t;
    }
    return QStringLiteral(" ORDER BY ") + vueltos.join(QStringLiteral(", ")) + u' ';
}

QString ConsultaGrilla::OrdenSobreFechasOrigen(const QString& orden, const QString& prefijo) const {
    // A date shown as CONVERT(NVARCHAR,[Fecha],...) AS [Fecha] hides the column under its own
    // name, and a sort by that name could compare text. Such a name in the order becomes the
    // bracketed column after prefijo: with "Ventas.", "Fecha desc" becomes "Ventas.[Fecha] desc".
    // An order with a parenthesis is returned as it is.
    if (orden.trimmed().isEmpty() || orden.contains(u'(')) return orden;
    static const QRegularExpression comoTexto(
        QStringLiteral("convert\\s*\\(\\s*nvarchar\\s*,\\s*\\[([^\\]]+)\\]\\s*,\\s*\\d+\\s*\\)\\s+as\\s+\\[(["
                       "^\\]]+)\\]"),
        QRegularExpression::CaseInsensitiveOption);
    QString r = orden;
    for (auto it = comoTexto.globalMatch(Campos); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString nombre = m.captured(1);
        if (nombre.compare(m.captured(2), CI) != 0) continue;
        // Compiled once per column name: every page query passes here.
        static QHash<QString, QRegularExpression> usos;
        auto uso = usos.constFind(nombre);
        if (uso == usos.cend()) {
            if (usos.size() > 256) usos.clear();
            // The name is not matched after a dot, an opening bracket or a letter, nor before more
            // letters, so a longer name is left alone and a second pass does not prefix it again.
            uso = usos.insert(nombre, QRegularExpression(QStringLiteral("(?<![\\w.\\[])\\[?") +
                                                             QRegularExpression::escape(nombre) +
                                                             QStringLiteral("\\]?(?![\\w\\]])"),
                                                         QRegularExpression::CaseInsensitiveOption));
        }
        r.replace(*uso, prefijo + u'[' + nombre + u']');
    }
    return r;
}

QString ConsultaGrilla::ArmarCamposSelect(QString& lista) const {
    // Replaces in lista each known alias by "expression as alias" and returns the changed list.
    // With the pair {[Importe], [Neto]}, "[ID], [Neto]" becomes "[ID], [Importe] as [Neto]". Items
    // are taken one by one from trabajo, a copy split at "|" or at a comma and blank, so the
    // changes to lista do not disturb the walk.
    QString trabajo = lista;
    trabajo.replace(QStringLiteral(", "), QStringLiteral("|"));
    trabajo += u'|';
    while (!trabajo.trimmed().isEmpty()) {
        const int p = trabajo.indexOf(QLatin1Char('|'));
        const QString item = p >= 0 ? trabajo.left(p) : trabajo;
        const QString clave = item.trimmed();
        const QString expr = EquiCampo(item, false);
        if (!clave.isEmpty() && expr.compare(item, CI) != 0) {
            const QString nuevo = expr + QStringLiteral(" as ") + clave;
            if (clave.startsWith(u'[') && clave.endsWith(u']')) {
                // A bracketed name cannot be part of another name.
                QString r;
                int desde = 0;
                // The search goes on in the old text, after the alias it replaced, and the new
                // text is gathered in r: searching the result would find the alias just written
                // and not end.
                while (true) {
                    const int q = lista.indexOf(clave, desde, CI);
                    if (q < 0) break;
                    r += lista.mid(desde, q - desde) + nuevo;
                    desde = q + clave.size();
                }
                lista = r + lista.mid(desde);
            } else {
                // Whole items only: "ID" must not touch "IDCOMPROBANTE".
                static const QRegularExpression sep(QStringLiteral("(,\\s*|\\|)"));
                QString r;
                int desde = 0;
                auto it = sep.globalMatch(lista);
                auto cambia = [&](int fin) {
                    const QString pieza = lista.mid(desde, fin - desde);
                    r += pieza.trimmed().compare(clave, CI) == 0
                             ? pieza.left(pieza.indexOf(pieza.trimmed())) + nuevo
                             : pieza;
                };
                while (it.hasNext()) {
                    const auto m = it.next();
                    cambia(int(m.capturedStart()));
                    r += m.captured();
                    desde = int(m.capturedEnd());
                }
                cambia(int(lista.size()));
                lista = r;
            }
        }
        trabajo = p >= 0 ? trabajo.mid(p + 1) : QString();
    }
    return lista;
}

// ---------------------------------------------------------------- count

QString ConsultaGrilla::TextoConteo() const {
    // Without a search the count uses the query as it is. With one, the order is cut off, as the
    // condition has to come before it; a query with no order gets the shown list in place of its
    // own, followed by its text from " FROM" on.
    if (FiltroBusqueda.isEmpty()) return sql;
    QString texto;
    const int p = sql.indexOf(QStringLiteral("Order by"), 0, CI);
    if (p >= 0) {
        texto = sql.left(p);
    } else {
        QString copia = CamposSel.isEmpty() ? Campos : CamposSel;
        QString lista = ArmarCamposSelect(copia);
        lista.replace(QLatin1Char('|'), QLatin1Char(','));
        const int f = sql.indexOf(QStringLiteral(" FROM"), 0, CI);
        texto = QStringLiteral("SELECT ") + lista + (f >= 0 ? sql.mid(f) : QString());
    }
    if (contiene(sql, QStringLiteral("Where")))
        texto += QStringLiteral(" and ") + FiltroBusqueda;
    else
        texto += QStringLiteral(" where ") + FiltroBusqueda;
    return texto;
}

QString ConsultaGrilla::CondicionBusqueda(Dialecto dialecto, const QString& nombre, const QString& patron) const {
    // The whole text: CONVERT to NVARCHAR with no length cuts it at 30 characters.
    const QString convertido = QStringLiteral(" CONVERT(NVARCHAR(4000),") + nombre + QStringLiteral(") LIKE ") + patron;
    // The shorter form needs column data gathered for this very table and a plain column listed in
    // TextosOrigen; otherwise the conversion stands alone.
    if (dialecto != Dialecto::Sqlite || ColumnasDe.compare(TablaOrigen(), CI) != 0) return convertido;
    const QString columna = sinCorchetes(nombre.trimmed());
    if (columna.contains(u'.') || columna.contains(u' ')) return convertido;
    if (!TextosOrigen.contains(columna.toUpper())) return convertido;
    // The column as it is first (its index may serve), the conversion only on the rows that hold
    // the text (a column declared short may still hold a longer text written by another program).
    return QStringLiteral(" (") + nombre.trimmed() + QStringLiteral(" LIKE ") + patron + QStringLiteral(" AND") +
           convertido + u')';
}

bool ConsultaGrilla::SeCuentaAbriendo(const QString& textoConteo) {
    return contiene(textoConteo, QStringLiteral("exec ")) ||
           textoConteo.trimmed().startsWith(QStringLiteral("WITH"), CI);
}

QString ConsultaGrilla::TextoCuenta(const QString& textoConteo) {
    QString t = textoConteo;
    // SQL Server refuses an ORDER BY in a derived table unless there is a TOP, and the order does
    // not alter the count; with a TOP it stays. "SELECT a FROM t ORDER BY a" gives "SELECT
    // COUNT(*) FROM (SELECT a FROM t ) AS Conteo".
    const int p = ordenFinal(t);
    if (p >= 0 && !tieneTop(t)) t = t.left(p);
    return QStringLiteral("SELECT COUNT(*) FROM (") + t + QStringLiteral(") AS Conteo");
}

QString ConsultaGrilla::OrdenPaginasSqlite(QStringList& claves) const {
    static const QRegularExpression nombreSimple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    const QString origen = TablaOrigen();
    // claves is changed for the caller too: columns the source is known to lack are taken out, as
    // ordering by them would fail. This count tells afterwards whether any went.
    const qsizetype todasLasClaves = claves.size();
    if (!ColumnasOrigen.isEmpty() && ColumnasDe.compare(origen, CI) == 0)
        claves.removeIf([&](const QString& c) { return !ColumnasOrigen.contains(c, CI); });
    const QString propio =
        nombreSimple.match(origen).hasMatch() ? OrdenSobreFechasOrigen(OrderBy, origen + u'.') : OrderBy;
    QString orden = claves.isEmpty() ? propio : conOrden(propio, claves, {});
    // A view, or a source without the row's key, places tied rows anyhow, and a page read
    // from the end then met another order than the page before it: every other column of
    // the source closes the order, so only rows alike in every column tie.
    if ((OrigenVista || claves.size() != todasLasClaves || claves.isEmpty()) &&
        ColumnasDe.compare(origen, CI) == 0 && !ColumnasOrigen.isEmpty()) {
        // conOrden adds just the columns it does not find named, and the date rewrite runs again
        // because a date column added here would otherwise be taken from its shown text.
        orden = conOrden(orden, ColumnasOrigen, {});
        if (nombreSimple.match(origen).hasMatch()) orden = OrdenSobreFechasOrigen(orden, origen + u'.');
    }
    return orden;
}

QString ConsultaGrilla::TextoExportable() const {
    // Without a search, and for a procedure call or a TOP, SqlConteo is used as it stands: a
    // condition added to a TOP query would be applied before the TOP and let other rows in.
    if (FiltroBusqueda.isEmpty() || contiene(sql, QStringLiteral("exec ")) || tieneTop(sql)) return SqlConteo;
    // The search's rows with the query's own columns: the count's text lists the shown ones
    // (dates and amounts made text), and its condition reads the columns themselves either way.
    QString t = sql;
    const int p = ordenFinal(t);
    if (p >= 0) t = t.left(p);
    return t + (contiene(t, QStringLiteral("Where")) ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
           FiltroBusqueda;
}

QString ConsultaGrilla::TextoEnOrden(Dialecto dialecto) const {
    const QString base = TextoExportable();
    if (ConsultaEntera() || tieneTop(base)) return base;
    if (dialecto == Dialecto::Sqlite && !base.trimmed().isEmpty()) {
        // The pages' own order, tie-closers included: a saved view without an ORDER BY too.
        QString t = base;
        const int p = ordenFinal(t);
        if (p >= 0) t = t.left(p);
        QStringList claves = ClavesOrden();
        const QString orden = OrdenPaginasSqlite(claves);
        // the query's own order when it is already the pages' one
        if (orden.trimmed().isEmpty() ||
            (p >= 0 && base.mid(p).simplified().compare(orden.simplified(), CI) == 0))
            return base;
        return t + u' ' + orden;
    }
    if ((OrdenSent != 1 && OrdenSent != 2) || OrderBy.trimmed().isEmpty()) return base;
    QString t = base;
    const int p = ordenFinal(t);
    if (p >= 0) t = t.left(p);
    QStringList claves = ClavesOrden();
    // Keys that the query does not return are left out, so none is added that it lacks. All of
    // them may go, which conOrden accepts here because OrderBy is not blank.
    claves.removeIf([&](const QString& c) { return !NombresCampos.contains(c, CI); });
    return t + u' ' + conOrden(OrderBy, claves, {});
}

int ConsultaGrilla::Paginas(long registros, long porPagina) {
    // Rounds up, with at least one page even for an empty list: 101 rows by 50 is 150 / 50 = 3,
    // and 0 rows is 49 / 50 = 0, raised to 1.
    if (porPagina < 1) porPagina = 1;
    const long n = (registros + porPagina - 1) / porPagina;
    return int(std::max<long>(n, 1));
}

// ---------------------------------------------------------------- header sort

QString ConsultaGrilla::OrdenNatural() const {
    const int p = sql.indexOf(QStringLiteral(" Order by"), 0, CI);
    return p >= 0 ? sql.mid(p) : QString();
}

void ConsultaGrilla::ArmarOrderByGrilla(int columna, const QString& encabezado, const QString& e) {
    // OrdenSent 0 or 3 goes back to the query's own order, 1 sorts ascending and the rest
    // descending. With Order at 1, or no order yet, the column becomes the whole order; otherwise
    // it is added as the last term of the one already there.
    ColumnaOrden = columna;
    if (OrdenSent == 0 || OrdenSent == 3) {
        OrderBy = OrdenNatural();
        return;
    }
    const QString d = OrdenSent == 1 ? QStringLiteral(" Asc ") : QStringLiteral(" Desc ");
    if (Order == 1 || OrderBy.trimmed().isEmpty()) {
        if (!encabezado.trimmed().isEmpty()) OrderBy = QStringLiteral(" Order by ") + e + d;
        return;
    }
    // The column's earlier term, in either direction, is removed first so that it does not appear
    // twice. From " Order by [A] Asc , [B] Desc " a new ascending sort by [B] removes ", [B] Desc
    // " and ends as " Order by [A] Asc , [B] Asc ".
    for (const QString& quita :
         {e + QStringLiteral(" Asc ,"), QStringLiteral(", ") + e + QStringLiteral(" Asc "),
          QStringLiteral(", ") + e + QStringLiteral(" Asc"), u' ' + e + QStringLiteral(" Asc "),
          u' ' + e + QStringLiteral(" Asc"), e + QStringLiteral(" Desc ,"),
          QStringLiteral(", ") + e + QStringLiteral(" Desc "),
          QStringLiteral(", ") + e + QStringLiteral(" Desc"), u' ' + e + QStringLiteral(" Desc "),
          u' ' + e + QStringLiteral(" Desc")})
        OrderBy.replace(quita, QString(), CI);
    OrderBy += OrderBy.trimmed().compare(QStringLiteral("Order by"), CI) == 0 ? QStringLiteral(" ")
                                                                              : QStringLiteral(", ");
    OrderBy += e + d;
}

// ---------------------------------------------------------------- column list

QString ConsultaGrilla::TextoCampos() const {
    // One row is enough to learn the columns: "SELECT DISTINCT a FROM t ORDER BY a" becomes
    // "SELECT DISTINCT TOP 1 a FROM t ". A procedure call, or a query that has a TOP already, goes
    // unchanged.
    if (contiene(sql, QStringLiteral("exec ")) || tieneTop(sql)) return sql;
    QString t = sql;
    const int p = ordenFinal(t);
    if (p >= 0) t = t.left(p);
    static const QRegularExpression re(QStringLiteral("\\b(select)(\\s+distinct)?\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    t.replace(re, QStringLiteral("\\1\\2 TOP 1"));
    return t;
}

ListaCampos ConsultaGrilla::CargarCamposConsulta(const std::vector<CampoConsulta>& campos,
                                                 const QString& textoAbierto) {
    ListaCampos r;
    // With CamposSel blank the column list is built from nothing; otherwise the fields are added
    // to the Campos already held. Either way the results go back to the members at the end, where
    // ListaSelect and ColumnaNumerica read them.
    const bool porDefecto = CamposSel.trimmed().isEmpty();
    r.Campos = porDefecto ? QString() : Campos;
    r.ColumnasFecha = ColumnasFecha;
    r.ColumnasNumericas = ColumnasNumericas;
    QString trabajo;
    for (int i = 0; i < int(campos.size()); ++i) {
        const QString& f = campos[size_t(i)].nombre;
        const int tipo = campos[size_t(i)].tipo;
        r.nombres << f;
        // These two types are left out of the lists but keep their place in nombres, so the later
        // ordinals still match the query's.
        if (tipo == 203 || tipo == 205) continue;
        const bool fecha = tipo == 135;
        const bool importe = tipo == 131 || tipo == 6;
        if (trabajo.isEmpty())
            trabajo = u'[' + f + u']';
        else
            trabajo += ((fecha || (porDefecto && importe)) ? QStringLiteral(",") : QStringLiteral(", ")) +
                       u'[' + f + u']';
        const bool primero = r.Campos.isEmpty();
        if (porDefecto) {
            r.entradasBusqueda.emplace_back(f, i);
            if (fecha) {
                // The ordinal is kept between bars, so looking for |3| does not find |13|.
                r.ColumnasFecha += u'|' + QString::number(i) + u'|';
                r.Campos += (primero ? QStringLiteral(" CONVERT(NVARCHAR,[")
                                     : QStringLiteral(", CONVERT(NVARCHAR,[")) +
                            f + QStringLiteral("],") + QString::number(FormatDate) +
                            QStringLiteral(") AS [") + f + u']';
            } else if (importe) {
                r.ColumnasNumericas += u'|' + QString::number(i) + u'|';
                // A name that is an alias in the query may have no column behind it in the source,
                // so it is listed as it is; the others get the conversion to two decimals.
                if (contiene(textoAbierto, QStringLiteral(" AS ") + f) ||
                    contiene(textoAbierto, QStringLiteral(" AS [") + f + u']'))
                    r.Campos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + f + u']';
                else
                    r.Campos += (primero ? QStringLiteral(" CONVERT(decimal(19,2),[")
                                         : QStringLiteral(", CONVERT(Decimal(19,2),[")) +
                                f + QStringLiteral("]) AS [") + f + u']';
            } else {
                r.Campos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + f + u']';
            }
        } else {
            if (fecha) {
                r.Campos +=
                    (primero ? QStringLiteral("convert(nvarchar,[") : QStringLiteral(",convert(nvarchar,[")) +
                    f + QStringLiteral("],") + QString::number(FormatDate) + QStringLiteral(") as [") + f +
                    u']';
            } else {
                if (importe) r.ColumnasNumericas += u'|' + QString::number(i) + u'|';
                r.Campos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + f + u']';
            }
        }
    }
    const QString clave = PrimaryKey.trimmed().isEmpty() ? QStringLiteral("ID") : PrimaryKey;
    const bool existe = std::any_of(campos.begin(), campos.end(), [&](const CampoConsulta& c) {
        return c.nombre.toLower() == clave.toLower();
    });
    const QString enC = u'[' + clave + u']';
    // The key is added at the end when the query returns it and it is not found in the lists
    // above. A query without it is left alone, as asking for it would fail.
    if (existe && !contiene(trabajo, enC + u',') && !contiene(trabajo, QStringLiteral(", ") + enC) &&
        !(porDefecto && contiene(r.Campos, enC))) {
        r.Campos += (r.Campos.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
    }
    Campos = r.Campos;
    ColumnasFecha = r.ColumnasFecha;
    ColumnasNumericas = r.ColumnasNumericas;
    NombresCampos = r.nombres;
    return r;
}

int ConsultaGrilla::OrdinalCampo(const QString& encabezado) const {
    const QString h = encabezado.trimmed();
    for (int i = 0; i < NombresCampos.size(); ++i)
        if (NombresCampos[i].compare(h, CI) == 0) return i;
    return -1;
}

bool ConsultaGrilla::ColumnaNumerica(const QString& encabezado) const {
    const int i = OrdinalCampo(encabezado);
    return i >= 0 && ColumnasNumericas.contains(u'|' + QString::number(i) + u'|');
}

// Forgets the state of the list shown but not the query, its order or its column list. The column
// ordinals must go, because CargarCamposConsulta adds to what is there and would mix them with
// those of the query before.
void ConsultaGrilla::Reiniciar() {
    TotalRegistros = 0;
    PaginaActual = 1;
    UltimaPagina = 0;
    FiltroBusqueda.clear();
    ColumnaOrden = 0;
    WherePagina.clear();
    ColumnasFecha.clear();
    ColumnasNumericas.clear();
}

// ---------------------------------------------------------------- order helpers

QString ExpresionOrden(const QString& texto, bool alias, const ConsultaGrilla& consulta,
                       const std::function<int(const QString&)>& tipoCampo) {
    QString e = texto.trimmed();
    if (e.isEmpty()) return e;
    if (alias) {
        // The expression behind the alias, or the name itself in brackets.
        const QString detras =
            consulta.EquiCampo(e.startsWith(u'[') ? e : entreCorchetes(e), false).trimmed();
        if (!detras.isEmpty()) e = detras;
    }
    const QString nombre = sinCorchetes(e).toUpper();
    int tipo = -1;
    if (tipoCampo) {
        try {
            tipo = tipoCampo(nombre);
        } catch (...) {
            tipo = -1;
        }
    }
    static const int fechas[] = {7, 64, 133, 134, 135, 137};
    if (std::find(std::begin(fechas), std::end(fechas), tipo) != std::end(fechas)) return e;
    // Here the column is not known to be a date but its name suggests one. Text that begins with
    // the day would sort by day, so it is converted with style 103, day/month/year.
    if (nombre.contains(QStringLiteral("FECHA")) || nombre.contains(QStringLiteral("VENC")))
        return QStringLiteral("CONVERT(datetime, ") + e + QStringLiteral(", 103)");
    return e;
}

QString AdaptarOrdenPaginacion(const QString& orden, const QStringList& nombres) {
    if (orden.trimmed().isEmpty()) return {};
    // Puts Paginacion. before the bracketed names of the query, so "[ID] Desc" becomes
    // "Paginacion.[ID] Desc"; a name without brackets is not touched.
    QString r = orden;
    for (const QString& n : nombres) {
        const QString limpio = n.trimmed();
        if (limpio.isEmpty()) continue;
        r.replace(u'[' + sinCorchetes(limpio) + u']',
                  QStringLiteral("Paginacion.[") + sinCorchetes(limpio) + u']', CI);
    }
    // A name that already had the prefix, or comes twice in nombres, gets it doubled above; the
    // loop brings it back to one.
    while (r.contains(QStringLiteral("Paginacion.Paginacion.["), CI))
        r.replace(QStringLiteral("Paginacion.Paginacion.["), QStringLiteral("Paginacion.["), CI);
    return r;
}

// ---------------------------------------------------------------- layout

DisposicionGrilla CalcularDisposicion(int ancho, int alto, int altoStatus, int alignCmd, int alignFiltro,
                                      DisposicionGrilla d) {
    // The other panels are placed from the grid, so its size and top are settled first. Both
    // alignments give the same grid size: a height of 8,000 with a status bar of 300 leaves 6,100,
    // and a width of 10,000 leaves 9,900. With both values outside 0 to 4 the grid keeps the
    // measures that came in d.
    if (alignCmd >= 0 && alignCmd <= 4) {
        d.grilla.height = alto - 1600 - altoStatus;
        d.grilla.width = ancho - 100;
        if (alignCmd == 1) d.grilla.top = d.comandos.height;
    }
    if (alignFiltro >= 0 && alignFiltro <= 4) {
        d.grilla.height = alto - 1600 - altoStatus;
        d.grilla.width = ancho - 100;
        if (alignFiltro == 2) d.filtros.top = d.grilla.height + 600;
        d.filtros.width = d.grilla.width;
    }
    d.comandos.top = d.grilla.top + d.grilla.height + 100;
    d.comandos.width = d.grilla.width;
    // Cancel and progress inside the command bar, after the record count (they were out of sight).
    d.cancelar.top = 120;
    d.cancelar.left = 9600;
    d.picMsg.top = d.cancelar.top;
    d.picMsg.left = d.cancelar.left + d.cancelar.width + 80;
    // What is left of the bar to the right of the cancel button. With a bar of 11,900 and a button
    // 1,000 wide, the message starts at 10,680 and gets 1,180; if the bar is too short the result
    // is negative and the old width stays.
    const int w = d.comandos.width - (d.picMsg.left + 40);
    if (w >= 0) d.picMsg.width = w;
    d.pbar.top = d.picMsg.top;
    d.pbar.left = d.picMsg.left;
    d.pbar.width = d.picMsg.width;
    return d;
}

} // namespace datagrid
