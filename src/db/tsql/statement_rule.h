#pragma once
// Where a batch written without ";" passes from one statement to the next. The translation splits
// its batches by this rule, and pagos-sql measures each statement of a script by it as the text
// comes, so that no statement is longer where it is translated than where it was measured.
#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>

namespace db::tsql {

// Words that may begin a statement of their own (upper-case).
const QSet<QString>& statementStarts();

// Follows one statement, told its tokens at its own level (the caller skips what lies inside
// parentheses; a ")" closing one it did not open ends the statement there).
class StatementRule {
public:
    // `first`: the statement's first token, upper-cased when a word, empty for any other token.
    explicit StatementRule(QStringView first);
    // The next word at the statement's level, upper-cased. `prev`: the token before it (upper-cased
    // when a word, empty otherwise); `index`: its place counted from the first token (0); `next`:
    // the token after it when the caller already has it. True when the word begins the next
    // statement.
    bool begins(QStringView word, QStringView prev, int index, std::optional<QStringView> next = std::nullopt);

private:
    enum class First { Other, If, InsertOrWith, Update, Alter, Drop };
    First m_first = First::Other;
    int m_caseDepth = 0;
    bool m_sawSelect = false, m_sawSet = false;
};

} // namespace db::tsql
