#pragma once
// Inside the engine layer: the state behind the Connection and Recordset handles.
#include "db/engine/backend.h"
#include "db/engine/connection.h"

#include <array>
#include <utility>

namespace db::detail {

struct ConnectionImpl {
    std::unique_ptr<Backend> backend;
    Connection::Engine engine = Connection::Engine::None;
    QString connectionString;
    QString defaultDatabase;
    int connectionTimeout = 15;
    int commandTimeout = 30;
    int cursorLocation = adUseServer;
    int isolationLevel = adXactUnspecified;
    bool createIfMissing = false;
    Errors errors;
    // Set anew by every successful Open: what was learnt of one connection is not taken for the next.
    quint64 openSerial = 0;

    bool isOpen() const { return backend && backend->isOpen(); }
    // Puts a failed operation's errors in the collection and raises the first, as ADO did.
    [[noreturn]] void fail(std::vector<ProviderError> errs);
    void failIfAny(std::vector<ProviderError>& errs) {
        if (!errs.empty()) fail(std::move(errs));
    }
    void requireOpen() const;
};

struct RecordsetImpl {
    std::shared_ptr<std::vector<ResultSet>> results;
    size_t index = 0;
    ResultSet* data = nullptr;
    std::weak_ptr<ConnectionImpl> connection;
    // The same connection for the row writes, used while `connection` has not expired (looking
    // at it costs no reference counting per row).
    ConnectionImpl* connectionPtr = nullptr;
    QString source;
    Parametros parameters; // the values of the source's markers, when it has any
    // Field names asked before and their columns, by the name text's buffer (each held here, so
    // no other text can take that buffer while it is remembered).
    std::array<std::pair<QString, int>, 16> names{};
    bool bound = false;
    bool open = false;
    int lockType = adLockReadOnly;
    long position = 0; // 0-based row of the result; -1 BOF; the row count EOF
    int editMode = adEditNone;
    std::vector<QVariant> original; // the row before the edit (empty for a new row)
    std::vector<char> changed;
    // Reading forward: the rows come from `stream` as the recordset moves; `data` holds only the
    // current row, whose cells are read when asked for (`have`).
    std::shared_ptr<RowStream> stream;
    std::vector<char> have;
    long base = 0; // the result row `data` begins with (rows before it were handed and let go)
    // Kept between the rows an AddNew/Update loop writes: the table written (its columns do not
    // change), the names of the columns the last insert changed, and the column an engine-numbered
    // key fills (-1 none, -2 not looked up yet).
    bool writeTableKnown = false;
    QString writeTable;
    std::vector<char> insertChanged;
    QStringList insertColumns;
    int autoKeyColumn = -2;
    RowWrite pendingWrite; // reused row after row (its lists keep their room)

    // Inline: every field read of a large result passes here.
    void requireOpen() const {
        if (!open) raiseClosed();
    }
    void requireCurrent() const {
        requireOpen();
        if (editMode != adEditAdd && (eof() || bof())) raiseNoCurrent();
    }
    [[noreturn]] static void raiseClosed();
    [[noreturn]] static void raiseNoCurrent();
    long total() const { return data ? base + long(data->rowCount()) : 0; }
    bool eof() const { return !stream && (!data || position >= total()); }
    bool bof() const { return !stream && (!data || position < 0 || total() == 0); }
    const QVariant& cell(int column);
    // The stream to read a cell of the current row from directly, when that cell was not read
    // into `data` yet; null otherwise.
    RowStream* direct(int column) const { return stream && !have[size_t(column)] ? stream.get() : nullptr; }
    QVariant* currentRow() { return data->row(size_t(position - base)); }
    // Moves forward on the stream.
    void stepStream();
    // Every row from the current one on in `data`; with `fromFirst` also the rows already handed
    // (the statement runs again, as a forward-only cursor does when asked to go back).
    void materialise(bool fromFirst);
    // The type of columns without a declared type, from every row.
    void inferTypes();
    [[noreturn]] void failWith(std::vector<ProviderError> errors);
};

} // namespace db::detail
