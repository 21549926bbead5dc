#pragma once
// Inside the engine layer: the state behind the Connection and Recordset handles.
#include "db/engine/backend.h"
#include "db/engine/connection.h"

namespace db::detail {

struct ConnectionImpl {
    std::unique_ptr<Backend> backend;
    Connection::Engine engine = Connection::Engine::None;
    QString connectionString;
    QString defaultDatabase;
    int connectionTimeout = 15;
    int commandTimeout = 30;
    int cursorLocation = adUseServer;
    bool createIfMissing = false;
    Errors errors;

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
    QString source;
    bool open = false;
    int lockType = adLockReadOnly;
    long position = 0; // 0-based; -1 BOF; rows.size() EOF
    int editMode = adEditNone;
    std::vector<QVariant> original; // the row before the edit
    std::vector<bool> changed;

    void requireOpen() const;
    void requireCurrent() const;
    bool eof() const { return !data || position >= long(data->rowCount()); }
    bool bof() const { return !data || position < 0 || data->rowCount() == 0; }
};

} // namespace db::detail
