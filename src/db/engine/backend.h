#pragma once
// Inside the engine layer: what each engine (SQLite, ODBC) does for a connection.
#include "db/engine/connection_text.h"
#include "db/engine/parametros.h"
#include "db/engine/types.h"

#include "platform/currency.h"

#include <QDateTime>

#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace db::detail {

// Rows of a result handed as the engine steps them. The engine keeps its statement until the last
// row, or until anything else runs on the connection: then the rows left are fetched into memory
// (the same rows, read from the same snapshot) and the statement is released.
class RowStream {
public:
    virtual ~RowStream() = default;
    // Moves to the next row; false at the end or on an error (added to `errors`).
    virtual bool next(std::vector<ProviderError>& errors) = 0;
    // A cell of the row `next` moved to.
    virtual QVariant value(int column) = 0;
    // Rows read so far, the current one included (what @@ROWCOUNT becomes at the end).
    virtual long long rowsRead() const = 0;
    // A cell of the current row read straight into what a typed Field read returns, without a
    // QVariant in between (the loops over large results). Each gives exactly what the Field
    // read of value(column) would give; false leaves the cell to that road.
    virtual bool readNull(int, bool&) { return false; }
    virtual bool readInt64(int, qint64&) { return false; }
    virtual bool readText(int, QString&) { return false; }
    virtual bool readDouble(int, double&) { return false; }
    virtual bool readCurrency(int, platform::Currency&) { return false; }
    virtual bool readDateTime(int, QDateTime&) { return false; }
};

struct BatchResult {
    std::vector<ResultSet> results;
    // When the caller allowed it and the batch is one SELECT: its columns are results.back()
    // (without cells) and its rows come from here, the first one already stepped.
    std::shared_ptr<RowStream> stream;
    long long rowsAffected = 0;
    std::vector<ProviderError> errors;
};

// One row written by an updatable recordset.
struct RowWrite {
    QString table;
    QStringList columns; // changed columns
    std::vector<const QVariant*> values; // the recordset's own cells, read during the write only
    std::vector<int> types; // the ADO type of each changed column, when the writer knows it
    QStringList keyColumns; // WHERE of an UPDATE; empty for an INSERT
    std::vector<QVariant> keyValues;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open(const ConnectionSpec& target, int connectTimeout,
                      std::vector<ProviderError>& errors) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Runs every statement of the batch; result sets, the sum of rows affected and every error
    // go to `out`.
    virtual void execute(const QString& text, int commandTimeout, BatchResult& out) = 0;
    // The same, letting a lone SELECT hand its rows as they are stepped (engines that cannot
    // fetch everything, as execute does).
    virtual void executeStreamed(const QString& text, int commandTimeout, BatchResult& out) {
        execute(text, commandTimeout, out);
    }
    // Runs one statement whose "?" markers take `values` (db/engine/parametros.h), streamed as
    // executeStreamed when asked. Here the values are written into the text as SQL Server is sent
    // them; the embedded engine binds them.
    virtual void executeBound(const QString& text, const Parametros& values, int commandTimeout, bool streamed,
                              BatchResult& out) {
        const QString composed = componeSentencia(text, values);
        if (streamed)
            executeStreamed(composed, commandTimeout, out);
        else
            execute(composed, commandTimeout, out);
    }
    virtual bool beginTrans(std::vector<ProviderError>& errors) = 0;
    virtual bool commitTrans(std::vector<ProviderError>& errors) = 0;
    virtual bool rollbackTrans(std::vector<ProviderError>& errors) = 0;
    virtual int tranCount() const = 0;
    virtual QStringList primaryKey(const QString& table) = 0;
    // Writes a row with bound values; returns the new row id of an insert when the engine knows it.
    virtual bool writeRow(const RowWrite& row, BatchResult& out, QVariant* newId) = 0;
    // The engine a wrapper stands in front of (tests wrap engines to fail chosen calls).
    virtual Backend* wrapped() { return nullptr; }
    // The isolation level of the statements and transactions that follow (ADO's value); an engine
    // without levels ignores it.
    virtual void isolationLevel(int adoLevel) {
        if (Backend* w = wrapped()) w->isolationLevel(adoLevel);
    }
    // How long a statement waits for a lock another process holds before it fails (milliseconds);
    // the one before, or -1 for an engine that waits as its server decides.
    virtual int esperaOcupado(int ms) {
        Backend* w = wrapped();
        return w ? w->esperaOcupado(ms) : -1;
    }
};

// Tests: every engine a connection opens from now on passes through `wrap` (null: none).
using BackendWrapper = std::function<std::unique_ptr<Backend>(std::unique_ptr<Backend>)>;
void setBackendWrapper(BackendWrapper wrap);

std::unique_ptr<Backend> makeSqliteBackend(bool createIfMissing);
sqlite3* sqliteHandle(Backend* backend);
// The device and inode of the file a SQLite engine opened; zeros otherwise.
std::pair<quint64, quint64> archivoSqlite(Backend* backend);
long long confirmacionesSqlite(Backend* backend);
void rotulaSqlite(Backend* backend, const QString& rotulo);
bool hasTsqlAdapter();
std::unique_ptr<Backend> makeOdbcBackend();

} // namespace db::detail
