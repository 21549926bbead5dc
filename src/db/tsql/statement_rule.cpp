/*
 * Tells, word by word, when a batch written without separators has reached its next statement. The
 * constructor sorts the statement by its first word, and begins() weighs each later word against
 * that class, the CASE depth and two flags. These change as words pass, so an object serves one
 * statement and must be given its words in order.
 */
#include "db/tsql/statement_rule.h"

namespace db::tsql {

const QSet<QString>& statementStarts() {
    static const QSet<QString> set = {"SELECT", "INSERT",   "UPDATE",    "DELETE", "IF",       "BEGIN",
                                      "EXEC",   "EXECUTE",  "DECLARE",   "COMMIT", "ROLLBACK", "GO",
                                      "PRINT",  "TRUNCATE", "DROP",      "CREATE", "ALTER",    "USE",
                                      "WHILE",  "RETURN",   "RAISERROR", "SET",    "END",      "ELSE"};
    return set;
}

namespace {
// Nine is the length of RAISERROR, the longest word in the set; a longer word added there needs
// this limit raised too.
bool isStart(QStringView word) {
    // Looked up without a copy of the word.
    return word.size() <= 9 && statementStarts().contains(QString::fromRawData(word.data(), word.size()));
}
} // namespace

StatementRule::StatementRule(QStringView first) {
    if (first == u"IF")
        m_first = First::If;
    else if (first == u"INSERT" || first == u"WITH")
        m_first = First::InsertOrWith;
    else if (first == u"UPDATE")
        m_first = First::Update;
    else if (first == u"ALTER")
        m_first = First::Alter;
    else if (first == u"DROP")
        m_first = First::Drop;
}

bool StatementRule::begins(QStringView u, QStringView prev, int index, std::optional<QStringView> next) {
    // An IF's condition runs up to the statement it guards; CASE, ELSE and END cannot end it.
    if (m_first == First::If) return u != u"ELSE" && u != u"END" && isStart(u);
    if (u == u"CASE") {
        ++m_caseDepth;
        return false;
    }
    // ELSE and END are in the set of starts, so inside an open CASE they must be caught before the
    // final lookup.
    if (u == u"END" && m_caseDepth > 0) {
        --m_caseDepth;
        return false;
    }
    if (u == u"ELSE" && m_caseDepth > 0) return false;
    if (u == u"SELECT") {
        if (prev == u"UNION" || prev == u"ALL" || prev == u"EXCEPT" || prev == u"INTERSECT" || prev == u"AS")
            return false;
        // INSERT INTO t SELECT 1 SELECT 2: the first SELECT belongs to the INSERT and sets the
        // flag, the second begins a statement.
        if (m_first == First::InsertOrWith && !m_sawSelect) {
            m_sawSelect = true;
            return false;
        }
        return true;
    }
    // VALUES takes the place of the INSERT's own SELECT, so in INSERT INTO t VALUES (1) SELECT 2
    // the SELECT begins a statement.
    if (u == u"VALUES") {
        m_sawSelect = true;
        return false;
    }
    if (u == u"SET" && m_first == First::Update && !m_sawSet) {
        m_sawSet = true;
        return false;
    }
    if ((u == u"DELETE" || u == u"UPDATE") && (prev == u"ON" || prev == u"FOR")) return false;
    if ((u == u"DROP" || u == u"ADD") && m_first == First::Alter) return false;
    // DROP TABLE/VIEW IF EXISTS name is one statement (a caller that cannot look ahead keeps it so).
    if (u == u"IF" && m_first == First::Drop && index == 2 && (!next || *next == u"EXISTS")) return false;
    return isStart(u);
}

} // namespace db::tsql
