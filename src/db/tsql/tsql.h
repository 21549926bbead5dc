#pragma once
// Turns the T-SQL text the program composes into what SQLite runs. The text the program builds
// stays SQL Server's; this is only the embedded engine's view of it.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace db::tsql {

// One step of a translated batch.
struct Node {
    enum class Kind {
        Sql,          // sql: one SQLite statement (ALTER VIEW gives two: DROP VIEW IF EXISTS, CREATE VIEW)
        If,           // sql: a SQLite expression (run as SELECT CASE WHEN <sql> THEN 1 ELSE 0 END);
                      // thenBlock / elseBlock run by its truth
        BeginTran,    // BEGIN TRAN[SACTION]
        CommitTran,   // COMMIT [TRAN[SACTION]]
        RollbackTran, // ROLLBACK [TRAN[SACTION]]
        Exec,         // EXEC procedure with arguments (literal values, already unquoted)
        ExecText,     // EXEC('...'): `sql` holds the T-SQL text to translate and run
        Noop,         // SET NOCOUNT, SET TRANSACTION ISOLATION LEVEL, GO, USE ...
        Error,        // could not be adapted: nativeError / message describe why
    };
    Kind kind = Kind::Noop;
    QString sql;
    std::vector<Node> thenBlock;
    std::vector<Node> elseBlock;
    QString procedure;
    QStringList arguments;
    QString original; // the T-SQL text of this statement
    int nativeError = 0;
    QString message;
    // A table this statement creates or alters (its checks are installed after it runs).
    QString table;
    // SELECT ... INTO: `sql` is the SELECT, `into` the rendered name; the engine creates the table
    // with the declared types of the selected columns, as the server does.
    QString into;
    bool intoTemp = false;
};

// Errors raised inside the adapter's functions carry the server's number; the engine reads it
// back with this. False when the text holds none.
bool nativeOfMessage(const QString& text, int& native, QString& message);

struct Script {
    std::vector<Node> nodes;
};

// What a translation may know of its database: the exact type ("d18,2", money "m19,4") of each
// column name that every table holding it declares alike ("d" when each declares another exact
// type). Values carry no type in SQLite (a whole
// amount is stored as an integer), so arithmetic on a column follows its declared type this way.
struct Schema {
    QHash<QString, QString> exactColumns; // by lower-case name
    QHash<QString, QStringList> tables;   // each table's columns in order, by lower-case name
    QHash<QString, QHash<QString, QString>> tableTypes; // each table's exact columns, lower-case
    // Whole-number columns every table declares alike: "int" (tinyint, smallint, int) or "bigint";
    // their SUM overflows as the server's does.
    QHash<QString, QString> wholeColumns;
    QHash<QString, QHash<QString, QString>> tableWhole; // each table's (and view's) whole columns
    QSet<QString> wholeNames;                            // whole in any table: a SUM to look at
    // Unicode text columns (nchar, nvarchar, ntext), whose DATALENGTH counts two bytes a character.
    QHash<QString, QSet<QString>> tableNational;
    QSet<QString> nationalNames; // national in every table holding the name
    // The views among `tables`: a view column SQLite gives no type (a computed one) tells nothing,
    // where a table's column without an exact type is known not to be an amount.
    QSet<QString> views;
    size_t stamp = 0;                     // differs between schemas that differ
};
Schema readSchema(sqlite3* db);

// Translates one batch (several statements allowed). Results are cached by text (and schema), and
// by shape: a text that differs from one translated before only in literals the translation just
// copies (db/tsql/shape.h) gets that translation with its own literals put back.
std::shared_ptr<const Script> translate(const QString& tsql, const Schema* schema = nullptr);

// The same translation without any cache (what the shapes are checked against).
std::shared_ptr<const Script> translateUncached(const QString& tsql, const Schema* schema = nullptr);

// How the translations of this process were found: by text, by shape, translated.
struct TranslationCounts {
    long long byText = 0;
    long long byShape = 0;
    long long translated = 0;
};
TranslationCounts translationCounts();

// Translates a single expression or statement with no control flow; used by callers that
// already split their text. Empty when the text cannot be adapted.
QString translateStatement(const QString& tsql);

// What the adapter's registered functions ask of the connection that runs them.
struct ConnectionHooks {
    std::function<int()> tranCount;      // @@TRANCOUNT
    std::function<long long()> rowCount; // @@ROWCOUNT
    std::function<long long()> identity; // @@IDENTITY / SCOPE_IDENTITY()
};

// Registers the functions, the "TSQL" collation (the server's Spanish order: case-insensitive,
// accent-sensitive, ñ between n and o, trailing blanks ignored; "TSQL_AI" without accents)
// and the catalogue views (sysobjects, sys.views, ...) on a SQLite connection.
// Returns false when SQLite refuses a registration.
bool registerOn(sqlite3* db, const ConnectionHooks& hooks);
// The two collations alone: a file our tables were made in read with SQLite's own functions.
bool registerCollations(sqlite3* db);

// Every table carries two triggers that check written values as the server does (conversion
// errors, ranges, sizes) and store them in one form: decimals at the column's scale, dates as
// isoDateText writes them, text without blanks past its size. Installed for a table created or
// altered through the adapter, and by the schema for its own tables. `rewriteStored` first brings
// the dates of rows written before into that form (amounts and texts stay as they were written).
bool installChecks(sqlite3* db, const QString& table, bool rewriteStored = false, QString* error = nullptr);
bool installAllChecks(sqlite3* db, bool rewriteStored = false, QString* error = nullptr);

// Deepest nesting of parentheses, blocks and calls the adapter takes (SQLite's parser has the same
// bound); deeper text gives 191. CASE nests at most 10 deep, as on the server (125).
inline constexpr int kMaxNesting = 96;
inline constexpr int kMaxCaseNesting = 10;

// Dates live in SQLite as the text isoDateText() writes (db/tsql/datetext.h): "yyyy-mm-dd" at
// midnight, else "yyyy-mm-dd hh:mm:ss". Literals 'dd/mm/yyyy' are rewritten to it everywhere, and
// 'yyyymmdd' / ISO literals where they are compared with something.

// The collation's name, to be used by every text column of the SQLite schema.
inline constexpr const char* kCollation = "TSQL";

} // namespace db::tsql
