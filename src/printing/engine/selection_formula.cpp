/*
 * Turns a record-selection formula into a SQL condition with "?" marks and a separate list of
 * values, and turns field references and sort fields into column names. A formula passes through
 * two stages: the text is first cut into tokens, with fields already resolved to SQL and literals
 * converted to typed values, and then a recursive-descent parser assembles the condition from
 * them. Field names are checked and put in brackets because they become part of the SQL text,
 * while literals are handed over as parameters. Anything that cannot be read ends in a
 * platform::VbError, so no partial condition is returned.
 */
#include "printing/engine/selection_formula.h"

#include "platform/errors.h"

#include <QDate>
#include <QDateTime>

namespace printing::engine {
namespace {

constexpr long kErrFormula = 20515;

// Being [[noreturn]] lets fieldSql, hashDate and operand finish on a call to it without a return
// value. The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the
// formula is not replaced in turn.
[[noreturn]] void fail(const QString& formula, const QString& why) {
    throw platform::VbError(kErrFormula,
                            QStringLiteral("Fórmula de selección inválida (%1): %2").arg(why, formula),
                            QStringLiteral("ExtReportes"));
}

// Limits what may be written between the brackets of a column. A "]" is refused since it would
// close the bracket early, and so is a second dot: in "A.B.C" the field part "B.C" fails here.
bool validName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u' ' || c == u'$' || c == u'#' || c == u'-'))
            return false;
    return true;
}

// Gives the column under the alias the query uses, whichever of name or alias the formula wrote.
// With a table named Clientes under alias C, both "Clientes.SALDO" and "c.SALDO" become C.[SALDO].
// The field itself is not looked up, so an unknown one goes through to the SQL.
QString fieldSql(const QString& inner, const std::vector<TableRef>& tables, const QString& formula) {
    // inner is "Table.Field"; the field may hold blanks ("NUMERO ASIENTO").
    const qsizetype dot = inner.indexOf(u'.');
    // Zero is refused along with -1: a leading dot leaves no table name.
    if (dot <= 0) fail(formula, QStringLiteral("campo sin tabla {%1}").arg(inner));
    const QString table = inner.left(dot).trimmed();
    const QString field = inner.mid(dot + 1).trimmed();
    if (!validName(table) || !validName(field))
        fail(formula, QStringLiteral("nombre de campo inválido {%1}").arg(inner));
    // The first match in list order wins, so a table that appears twice under one name is reached
    // through its second alias by writing that alias.
    for (const TableRef& t : tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0 ||
            t.alias.compare(table, Qt::CaseInsensitive) == 0)
            return t.alias + QStringLiteral(".[") + field + u']';
    fail(formula, QStringLiteral("la tabla %1 no está en el reporte").arg(table));
}

enum class Tok { Field, String, Number, Date, LParen, RParen, LBracket, RBracket, Comma, Op, Word, End };

struct Token {
    Tok kind = Tok::End;
    QString text;
    QVariant value;
};

// One method per precedence level: orExpr calls andExpr, which calls notExpr, then primary, then
// operand. The formula and tables are held by reference and must outlive the parser. An instance
// is meant for one run(), as the position and the parameters are not reset.
class Parser {
public:
    Parser(const QString& formula, const std::vector<TableRef>& tables) : m_f(formula), m_tables(tables) {
        tokenize();
    }

    SqlCondition run() {
        SqlCondition out;
        if (m_tokens.size() == 1) // only End
            return out;
        out.sql = orExpr();
        // The grammar stops at the first token it cannot use, so a leftover such as the second ")"
        // in "({T.A} = 1))" is caught here and not silently dropped.
        if (peek().kind != Tok::End) fail(m_f, QStringLiteral("sobra \"%1\"").arg(peek().text));
        out.params = m_params;
        return out;
    }

private:
    const QString& m_f;
    const std::vector<TableRef>& m_tables;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    // Values in the order of their "?" in the SQL. This holds because each method builds its text
    // from left to right and bind() adds a value at the moment its mark is written.
    QVariantList m_params;

    const Token& peek() const { return m_tokens[m_pos]; }
    // Stays on the closing End token once it is reached, so peek() has a valid token however far a
    // method reads ahead.
    Token next() { return m_tokens[m_pos == m_tokens.size() - 1 ? m_pos : m_pos++]; }
    bool isWord(const char* w) const {
        return peek().kind == Tok::Word && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(Tok kind, const char* what) {
        if (peek().kind != kind) fail(m_f, QStringLiteral("se esperaba %1").arg(QLatin1String(what)));
        next();
    }

    void tokenize() {
        const QString& s = m_f;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == u'{') {
                const qsizetype end = s.indexOf(u'}', i);
                if (end < 0) fail(m_f, QStringLiteral("falta \"}\""));
                // Fields are resolved while scanning, so an unknown table is reported before any
                // syntax error found later by the parser. The token's text is already SQL.
                m_tokens.push_back({Tok::Field, fieldSql(s.mid(i + 1, end - i - 1), m_tables, m_f), {}});
                i = end + 1;
            } else if (c == u'\'' || c == u'"') {
                // A doubled quote stands for one.
                QString text;
                qsizetype j = i + 1;
                for (;;) {
                    if (j >= s.size()) fail(m_f, QStringLiteral("texto sin cerrar"));
                    if (s[j] == c) {
                        // Only a repeat of the quote that opened the text counts as doubled:
                        // 'O''Higgins' gives O'Higgins, while "O'Higgins" needs no doubling.
                        if (j + 1 < s.size() && s[j + 1] == c) {
                            text += c;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    text += s[j++];
                }
                m_tokens.push_back({Tok::String, text, text});
                i = j + 1;
            } else if (c == u'#') {
                const qsizetype end = s.indexOf(u'#', i + 1);
                if (end < 0) fail(m_f, QStringLiteral("fecha sin cerrar"));
                m_tokens.push_back({Tok::Date, s.mid(i, end - i + 1), hashDate(s.mid(i + 1, end - i - 1))});
                i = end + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
                qsizetype j = i;
                while (j < s.size() && (s[j].isDigit() || s[j] == u'.'))
                    ++j;
                const QString n = s.mid(i, j - i);
                QVariant v;
                bool ok = false;
                // A number without a point stays a 64-bit integer, which intArg() depends on; one
                // with a point becomes a double. The scan accepts several points, and "1.2.3" is
                // then refused by the conversion.
                if (n.contains(u'.')) {
                    v = n.toDouble(&ok);
                } else {
                    v = n.toLongLong(&ok);
                }
                if (!ok) fail(m_f, QStringLiteral("número inválido %1").arg(n));
                m_tokens.push_back({Tok::Number, n, v});
                i = j;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                    ++j;
                m_tokens.push_back({Tok::Word, s.mid(i, j - i), {}});
                i = j;
            } else if (c == u'(' || c == u')' || c == u'[' || c == u']' || c == u',') {
                const Tok k = c == u'('   ? Tok::LParen
                              : c == u')' ? Tok::RParen
                              : c == u'[' ? Tok::LBracket
                              : c == u']' ? Tok::RBracket
                                          : Tok::Comma;
                m_tokens.push_back({k, QString(c), {}});
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
                QString op(c);
                // Takes the longest operator, so "<=" and "<>" are one token each and not "<"
                // followed by something else.
                if (i + 1 < s.size() && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) op += s[i + 1];
                if (op == u"!") fail(m_f, QStringLiteral("operador \"!\""));
                m_tokens.push_back({Tok::Op, op, {}});
                i += op.size();
            } else if (c == u'-' && i + 1 < s.size() && s[i + 1].isDigit()) {
                // The grammar has no subtraction, so a minus before a digit can only be a sign and
                // is kept in the number.
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isDigit() || s[j] == u'.'))
                    ++j;
                const QString n = s.mid(i, j - i);
                bool ok = false;
                const QVariant v = n.contains(u'.') ? QVariant(n.toDouble(&ok)) : QVariant(n.toLongLong(&ok));
                if (!ok) fail(m_f, QStringLiteral("número inválido %1").arg(n));
                m_tokens.push_back({Tok::Number, n, v});
                i = j;
            } else {
                fail(m_f, QStringLiteral("carácter inesperado \"%1\"").arg(c));
            }
        }
        // The closing token that run(), peek() and next() count on; its text is what an error
        // shows when the formula ends too soon.
        m_tokens.push_back({Tok::End, QStringLiteral("fin"), {}});
    }

    // Tries the patterns in order and takes the first that fits, so slashed dates that start with
    // the day are read day first: 03/04/2024 is 3 April. A time of midnight is dropped and a plain
    // date is bound: "2024-04-03 00:00:00" gives the same value as "2024-04-03".
    QVariant hashDate(const QString& text) const {
        const QString t = text.trimmed();
        for (const char* pattern : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd/MM/yyyy",
                                    "d/M/yyyy", "dd/MM/yyyy HH:mm:ss", "yyyy/MM/dd"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(pattern));
            if (dt.isValid()) return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
            const QDate d = QDate::fromString(t, QLatin1String(pattern));
            if (d.isValid()) return d;
        }
        fail(m_f, QStringLiteral("fecha inválida #%1#").arg(text));
    }

    // AND binds tighter than OR here as it does in SQL, so the pieces are joined without extra
    // parentheses and keep their meaning.
    QString orExpr() {
        QString left = andExpr();
        while (isWord("or")) {
            next();
            left += QStringLiteral(" OR ") + andExpr();
        }
        return left;
    }

    QString andExpr() {
        QString left = notExpr();
        while (isWord("and")) {
            next();
            left += QStringLiteral(" AND ") + notExpr();
        }
        return left;
    }

    // Covers the one condition that follows, not the rest of the AND: "not {T.A} = 1 and {T.B} =
    // 2" becomes NOT (T.[A] = ?) AND T.[B] = ?. The recursion accepts a repeated "not".
    QString notExpr() {
        if (isWord("not")) {
            next();
            return QStringLiteral("NOT (") + notExpr() + u')';
        }
        return primary();
    }

    QString primary() {
        if (peek().kind == Tok::LParen) {
            // A parenthesis opens either a group of conditions or nothing else: operands never start with it.
            next();
            QString inner = orExpr();
            expect(Tok::RParen, "\")\"");
            // The parentheses are written out again, as the grouping would otherwise be lost:
            // "({T.A} = 1 or {T.B} = 2) and {T.C} = 3" would change meaning without them.
            return u'(' + inner + u')';
        }
        if (isWord("isnull")) {
            next();
            expect(Tok::LParen, "\"(\"");
            if (peek().kind != Tok::Field) fail(m_f, QStringLiteral("IsNull espera un campo"));
            const QString f = next().text;
            expect(Tok::RParen, "\")\"");
            return f + QStringLiteral(" IS NULL");
        }
        const QString left = operand();
        if (isWord("in")) {
            next();
            expect(Tok::LBracket, "\"[\"");
            QStringList items;
            for (;;) {
                // At least one item is required: "in []" fails in operand() on the "]", so an
                // empty IN () is never produced. For [1, 2] the result is IN (?, ?) with 1 and 2
                // bound.
                items << operand();
                if (peek().kind == Tok::Comma) {
                    next();
                    continue;
                }
                break;
            }
            expect(Tok::RBracket, "\"]\"");
            return left + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) + u')';
        }
        if (isWord("like")) {
            next();
            // The pattern is bound as it was written, with its wildcards untouched.
            return left + QStringLiteral(" LIKE ") + operand();
        }
        // A field alone is not a condition: a yes/no column has to be compared, as in {T.F} =
        // true.
        if (peek().kind != Tok::Op)
            fail(m_f, QStringLiteral("se esperaba un operador de comparación después de %1").arg(left));
        QString op = next().text;
        if (op == u"!=") op = QStringLiteral("<>");
        if (op == u"==") op = QStringLiteral("=");
        return left + u' ' + op + u' ' + operand();
    }

    QString bind(const QVariant& v) {
        m_params << v;
        return QStringLiteral("?");
    }

    int intArg() {
        if (peek().kind != Tok::Number || peek().value.typeId() != QMetaType::LongLong)
            fail(m_f, QStringLiteral("se esperaba un número entero"));
        return static_cast<int>(next().value.toLongLong());
    }

    // Returns SQL for one side of a comparison: a column name as it stands, or a "?" for a value.
    // The words true, false, date and datetime are handled here and other words are refused.
    QString operand() {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Field:
            return next().text;
        case Tok::String:
        case Tok::Number:
        case Tok::Date:
            return bind(next().value);
        case Tok::Word: {
            const QString w = t.text.toLower();
            if (w == u"true" || w == u"false") {
                next();
                // Truth values are bound as the integers 1 and 0, not as booleans.
                return bind(w == u"true" ? 1 : 0);
            }
            if (w == u"date" || w == u"datetime") {
                next();
                expect(Tok::LParen, "\"(\"");
                // date() reads three numbers and leaves the time at 0:00:00, which is valid, so a
                // single check serves both forms. date(2024, 2, 30) is refused there.
                int parts[6] = {0, 0, 0, 0, 0, 0};
                const int count = w == u"date" ? 3 : 6;
                for (int k = 0; k < count; ++k) {
                    if (k > 0) expect(Tok::Comma, "\",\"");
                    parts[k] = intArg();
                }
                expect(Tok::RParen, "\")\"");
                const QDate d(parts[0], parts[1], parts[2]);
                const QTime tm(parts[3], parts[4], parts[5]);
                if (!d.isValid() || !tm.isValid()) fail(m_f, QStringLiteral("fecha inválida"));
                return bind(count == 3 ? QVariant(d) : QVariant(QDateTime(d, tm)));
            }
            fail(m_f, QStringLiteral("palabra inesperada \"%1\"").arg(t.text));
        }
        default:
            fail(m_f, QStringLiteral("se esperaba un campo o un valor y se encontró \"%1\"").arg(t.text));
        }
    }
};

} // namespace

// A blank formula gives an empty condition with no parameters, which callers must treat as no
// filter.
SqlCondition translateSelection(const QString& formula, const std::vector<TableRef>& tables) {
    if (formula.trimmed().isEmpty()) return {};
    return Parser(formula, tables).run();
}

QString fieldToSql(const QString& reference, const std::vector<TableRef>& tables) {
    const QString r = reference.trimmed();
    if (!r.startsWith(u'{') || !r.endsWith(u'}'))
        fail(reference, QStringLiteral("se esperaba {Tabla.Campo}"));
    return fieldSql(r.mid(1, r.size() - 2), tables, reference);
}

QStringList sortFieldsToSql(const QStringList& fields, const std::vector<TableRef>& tables) {
    QStringList out;
    for (const QString& raw : fields) {
        QString f = raw.trimmed();
        if (f.isEmpty()) continue;
        bool descending = false;
        if (f.startsWith(u'+') || f.startsWith(u'-')) {
            descending = f.startsWith(u'-');
            f = f.mid(1).trimmed();
        }
        // The order of the items is kept, since it sets which sort comes first: "+{T.A}" and
        // "-{T.B}" give T.[A] and T.[B] DESC.
        out << fieldToSql(f, tables) + (descending ? QStringLiteral(" DESC") : QString());
    }
    return out;
}

} // namespace printing::engine
