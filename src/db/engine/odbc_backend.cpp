// SQL Server (FreeTDS) and Oracle through unixODBC. Every result of a batch is drained with
// SQLMoreResults so that the errors of every statement reach the collection.
#include "db/engine/backend.h"
#include "db/engine/odbc_api.h"
#include "db/engine/values.h"

#include "platform/currency.h"

#include <QDateTime>
#include <QLocale>
#include <mutex>

namespace db {

namespace {

// Passes each call to the driver manager with its arguments and return code unchanged, and keeps
// no state, so one instance can serve several connections. Functions that carry text use the W
// form, which is why the callers hand over UTF-16.
class SystemOdbc final : public OdbcApi {
public:
    SQLRETURN allocHandle(SQLSMALLINT t, SQLHANDLE in, SQLHANDLE* out) override {
        return SQLAllocHandle(t, in, out);
    }
    SQLRETURN freeHandle(SQLSMALLINT t, SQLHANDLE h) override { return SQLFreeHandle(t, h); }
    SQLRETURN setEnvAttr(SQLHENV e, SQLINTEGER a, SQLPOINTER v, SQLINTEGER l) override {
        return SQLSetEnvAttr(e, a, v, l);
    }
    SQLRETURN setConnectAttr(SQLHDBC d, SQLINTEGER a, SQLPOINTER v, SQLINTEGER l) override {
        return SQLSetConnectAttrW(d, a, v, l);
    }
    SQLRETURN setStmtAttr(SQLHSTMT s, SQLINTEGER a, SQLPOINTER v, SQLINTEGER l) override {
        return SQLSetStmtAttrW(s, a, v, l);
    }
    SQLRETURN driverConnect(SQLHDBC d, SQLWCHAR* t, SQLSMALLINT l) override {
        // The driver writes its completed connection text here and it is dropped on return.
        // SQL_DRIVER_NOPROMPT makes an incomplete text fail instead of opening a dialog.
        SQLWCHAR out[1024];
        SQLSMALLINT outLen = 0;
        return SQLDriverConnectW(d, nullptr, t, l, out, 1024, &outLen, SQL_DRIVER_NOPROMPT);
    }
    SQLRETURN disconnect(SQLHDBC d) override { return SQLDisconnect(d); }
    SQLRETURN execDirect(SQLHSTMT s, SQLWCHAR* t, SQLINTEGER l) override { return SQLExecDirectW(s, t, l); }
    SQLRETURN prepare(SQLHSTMT s, SQLWCHAR* t, SQLINTEGER l) override { return SQLPrepareW(s, t, l); }
    SQLRETURN execute(SQLHSTMT s) override { return SQLExecute(s); }
    SQLRETURN bindParameter(SQLHSTMT s, SQLUSMALLINT n, SQLSMALLINT io, SQLSMALLINT c, SQLSMALLINT t,
                            SQLULEN size, SQLSMALLINT digits, SQLPOINTER v, SQLLEN len,
                            SQLLEN* ind) override {
        return SQLBindParameter(s, n, io, c, t, size, digits, v, len, ind);
    }
    SQLRETURN numResultCols(SQLHSTMT s, SQLSMALLINT* c) override { return SQLNumResultCols(s, c); }
    SQLRETURN describeCol(SQLHSTMT s, SQLUSMALLINT c, SQLWCHAR* n, SQLSMALLINT bl, SQLSMALLINT* nl,
                          SQLSMALLINT* dt, SQLULEN* cs, SQLSMALLINT* dd, SQLSMALLINT* nu) override {
        return SQLDescribeColW(s, c, n, bl, nl, dt, cs, dd, nu);
    }
    SQLRETURN colAttribute(SQLHSTMT s, SQLUSMALLINT c, SQLUSMALLINT f, SQLPOINTER t, SQLSMALLINT bl,
                           SQLSMALLINT* l, SQLLEN* n) override {
        return SQLColAttributeW(s, c, f, t, bl, l, n);
    }
    SQLRETURN fetch(SQLHSTMT s) override { return SQLFetch(s); }
    SQLRETURN getData(SQLHSTMT s, SQLUSMALLINT c, SQLSMALLINT t, SQLPOINTER v, SQLLEN bl,
                      SQLLEN* ind) override {
        return SQLGetData(s, c, t, v, bl, ind);
    }
    SQLRETURN rowCount(SQLHSTMT s, SQLLEN* c) override { return SQLRowCount(s, c); }
    SQLRETURN moreResults(SQLHSTMT s) override { return SQLMoreResults(s); }
    SQLRETURN getDiagRec(SQLSMALLINT t, SQLHANDLE h, SQLSMALLINT r, SQLWCHAR* st, SQLINTEGER* n, SQLWCHAR* m,
                         SQLSMALLINT bl, SQLSMALLINT* l) override {
        return SQLGetDiagRecW(t, h, r, st, n, m, bl, l);
    }
    SQLRETURN endTran(SQLSMALLINT t, SQLHANDLE h, SQLSMALLINT c) override { return SQLEndTran(t, h, c); }
    SQLRETURN closeCursor(SQLHSTMT s) override { return SQLCloseCursor(s); }
};

// Guards g_api, which one thread may replace while another is creating a backend.
std::mutex g_apiMutex;
// Null stands for the system table, so nothing has to be set before the first connection.
std::shared_ptr<OdbcApi> g_api;

} // namespace

std::shared_ptr<OdbcApi> systemOdbcApi() {
    // Built on the first call and shared from then on; C++ makes the initialisation of a local
    // static happen once even when threads race for it.
    static auto api = std::make_shared<SystemOdbc>();
    return api;
}

void setOdbcApi(std::shared_ptr<OdbcApi> api) {
    std::lock_guard lock(g_apiMutex);
    g_api = std::move(api);
}

// Returns a copy of the shared pointer, taken under the lock, so the table stays alive for its
// holder after setOdbcApi has replaced it. Calling systemOdbcApi while locked cannot deadlock,
// since that function does not take g_apiMutex.
std::shared_ptr<OdbcApi> currentOdbcApi() {
    std::lock_guard lock(g_apiMutex);
    return g_api ? g_api : systemOdbcApi();
}

namespace detail {

namespace {

// The reinterpret_casts between SQLWCHAR and char16_t below depend on this. With a driver manager
// built for 4-byte characters the build stops here instead of producing garbled text.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's wide characters are UTF-16");

// The length is in UTF-16 units and no terminator is looked for, so callers must clamp what a
// driver reported to what their buffer holds.
QString fromW(const SQLWCHAR* text, int length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// SQL_NO_DATA counts as not ok, though it is no error either. The fetch loop ends on it, and drain
// tells it apart from SQL_ERROR.
bool ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// One ODBC connection with its environment handle. open builds both handles, execute and writeRow
// each take a statement handle of their own from newStatement, let drain read it to the end and
// free it again, and close undoes open. Failures are not thrown: diagnostics and simple append
// them to the caller's error list. The transaction methods keep a nesting count over the single
// transaction that ODBC offers.
class OdbcBackend final : public Backend {
public:
    // The table is fixed here for the life of the object, so handles are freed through the same
    // table that allocated them.
    OdbcBackend() : m_api(currentOdbcApi()) {}
    ~OdbcBackend() override { close(); }

    bool open(const ConnectionSpec& target, int connectTimeout, std::vector<ProviderError>& errors) override {
        // Reopening drops the earlier connection first; otherwise its handles would be overwritten
        // and lost.
        close();
        // Set before the first call that can fail, because simple and diagnostics stamp m_source
        // on each error they build.
        m_source = target.kind == ConnectionSpec::Kind::Oracle ? QStringLiteral("Oracle (ODBC)")
                                                               : QStringLiteral("SQL Server (ODBC)");
        m_sqlServer = target.kind == ConnectionSpec::Kind::SqlServer;
        if (!ok(m_api->allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
            errors.push_back(simple(QStringLiteral("The ODBC environment could not be created."),
                                    QStringLiteral("HY001")));
            m_env = SQL_NULL_HANDLE;
            return false;
        }
        // ODBC wants the version declared before a connection handle is allocated from the
        // environment. It also settles that SQL states arrive in their ODBC 3 form, such as 42S02,
        // which diagnostics compares against.
        m_api->setEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!ok(m_api->allocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
            // No connection handle exists yet, so the records of this failure hang on the
            // environment handle.
            diagnostics(SQL_HANDLE_ENV, m_env, errors, true);
            m_dbc = SQL_NULL_HANDLE;
            close();
            return false;
        }
        // The login timeout must be set before connecting. A negative value leaves the driver's
        // default, while 0 is passed on. Integer attributes travel in the pointer argument itself,
        // not as the address of a variable, hence the casts.
        if (connectTimeout >= 0)
            m_api->setConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connectTimeout)), 0);
        // A local copy is needed because the ODBC functions take a non-const pointer. The size
        // handed on is in characters.
        std::u16string text = target.odbcText.toStdU16String();
        const SQLRETURN rc =
            m_api->driverConnect(m_dbc, reinterpret_cast<SQLWCHAR*>(text.data()), SQLSMALLINT(text.size()));
        if (!ok(rc)) {
            diagnostics(SQL_HANDLE_DBC, m_dbc, errors, true);
            // A driver may fail without leaving a record. The caller then still gets one error,
            // provided it passed an empty list.
            if (errors.empty())
                errors.push_back(
                    simple(QStringLiteral("The connection could not be opened."), QStringLiteral("08001")));
            // Only after the diagnostics were read: they belong to m_dbc and vanish when it is
            // freed.
            close();
            return false;
        }
        m_connected = true;
        m_depth = 0;
        return true;
    }

    // Can be called repeatedly and on a half-built connection: each handle is checked, then reset
    // to null. The order is fixed by ODBC, which wants the connection ended before its handle is
    // freed and that handle freed before the environment.
    void close() override {
        if (m_dbc) {
            if (m_connected) {
                // ODBC refuses to disconnect while a manual transaction is open, so unfinished
                // work is rolled back first. One rollback covers every nested level.
                if (m_depth > 0) m_api->endTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
                m_api->disconnect(m_dbc);
            }
            m_api->freeHandle(SQL_HANDLE_DBC, m_dbc);
        }
        if (m_env) m_api->freeHandle(SQL_HANDLE_ENV, m_env);
        m_dbc = m_env = SQL_NULL_HANDLE;
        m_connected = false;
        m_depth = 0;
    }

    bool isOpen() const override { return m_connected; }

    // Runs the text as it stands, without parameters. A text with several statements leaves
    // several results on the one handle, and drain moves them all into out before the handle is
    // freed, so no cursor outlives this call.
    void execute(const QString& text, int commandTimeout, BatchResult& out) override {
        SQLHSTMT st = newStatement(commandTimeout, out.errors);
        if (!st) return;
        std::u16string sql = text.toStdU16String();
        SQLRETURN rc = m_api->execDirect(st, reinterpret_cast<SQLWCHAR*>(sql.data()), SQLINTEGER(sql.size()));
        drain(st, rc, out);
        freeStatement(st);
    }

    // Only the outermost call touches the driver: switching autocommit off makes the next
    // statement start a transaction. Inner calls just raise m_depth. If the switch fails the depth
    // stays 0, so a later commit is refused.
    bool beginTrans(std::vector<ProviderError>& errors) override {
        if (!m_connected) return false;
        if (m_depth == 0 && !ok(m_api->setConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
            diagnostics(SQL_HANDLE_DBC, m_dbc, errors, true);
            return false;
        }
        ++m_depth;
        return true;
    }

    bool commitTrans(std::vector<ProviderError>& errors) override {
        if (!m_connected) return false;
        if (m_depth == 0) {
            // Answered here because ODBC accepts a commit with nothing open; the missing begin
            // would otherwise go unnoticed.
            errors.push_back(simple(
                QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."),
                QStringLiteral("25000"), 3902));
            return false;
        }
        // Inner commits only lower the count. After two beginTrans calls the first commit takes
        // m_depth from 2 to 1 and returns, and the second takes it to 0 and really commits.
        if (--m_depth > 0) return true;
        return endTran(SQL_COMMIT, errors);
    }

    bool rollbackTrans(std::vector<ProviderError>& errors) override {
        if (!m_connected) return false;
        if (m_depth == 0) {
            errors.push_back(simple(
                QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."),
                QStringLiteral("25000"), 3903));
            return false;
        }
        // A rollback ends all levels at once, unlike a commit. With m_depth at 3 one call leaves
        // 0, and a further commitTrans or rollbackTrans gets the "no corresponding BEGIN" error.
        m_depth = 0;
        return endTran(SQL_ROLLBACK, errors);
    }

    int tranCount() const override { return m_depth; }

    void isolationLevel(int adoLevel) override {
        // SQL Server's session level; the server decides for other drivers.
        if (!m_connected || !m_sqlServer) return;
        // The cases translate ADO's level numbers to the ODBC constants; a number outside them
        // leaves the session's level as it was. ODBC does not allow the level to change inside an
        // open transaction, so this belongs before beginTrans.
        SQLULEN nivel = 0;
        switch (adoLevel) {
        case 256: nivel = SQL_TXN_READ_UNCOMMITTED; break;
        case 4096: nivel = SQL_TXN_READ_COMMITTED; break;
        case 65536: nivel = SQL_TXN_REPEATABLE_READ; break;
        case 1048576: nivel = SQL_TXN_SERIALIZABLE; break;
        default: return;
        }
        m_api->setConnectAttr(m_dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(nivel), 0);
    }

    QStringList primaryKey(const QString&) override { return {}; }

    // Writes one row with a prepared statement: an INSERT when the row has no key columns,
    // otherwise an UPDATE that finds the row by them. Values go as parameters and never into the
    // SQL text; only table and column names are written there. keyColumns and keyValues are read
    // in step, so they need the same length.
    bool writeRow(const RowWrite& row, BatchResult& out, QVariant*) override {
        QString sql;
        // Names are quoted in brackets with "]" doubled, so that a name cannot end its own
        // quoting: a]b becomes [a]]b].
        auto ident = [](const QString& n) {
            return QLatin1Char('[') + QString(n).replace(QLatin1String("]"), QLatin1String("]]")) +
                   QLatin1Char(']');
        };
        std::vector<QVariant> params;
        params.reserve(row.values.size() + row.keyValues.size());
        // Markers are matched by position, so params must follow the order of the "?" in the text:
        // first the column values, then the keys that are not null.
        for (const QVariant* v : row.values)
            params.push_back(*v);
        if (row.keyColumns.isEmpty()) {
            QStringList cols, marks;
            for (const auto& c : row.columns) {
                cols << ident(c);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO ") + ident(row.table) + QStringLiteral(" (") + cols.join(',') +
                  QStringLiteral(") VALUES (") + marks.join(',') + ')';
        } else {
            QStringList sets, where;
            for (const auto& c : row.columns)
                sets << ident(c) + QStringLiteral("=?");
            for (int i = 0; i < row.keyColumns.size(); ++i) {
                // In SQL a comparison with null is not true, so "=?" would find no row. A null key
                // becomes IS NULL and adds no parameter. For columns A and B with keys K=7 and L
                // null the text ends in SET [A]=?,[B]=? WHERE [K]=? AND [L] IS NULL, with three
                // parameters.
                if (row.keyValues[i].isNull())
                    where << ident(row.keyColumns[i]) + QStringLiteral(" IS NULL");
                else {
                    where << ident(row.keyColumns[i]) + QStringLiteral("=?");
                    params.push_back(row.keyValues[i]);
                }
            }
            sql = QStringLiteral("UPDATE ") + ident(row.table) + QStringLiteral(" SET ") + sets.join(',') +
                  QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        }
        // Zero sets no query timeout on the statement, so the driver's own default applies to row
        // writes.
        SQLHSTMT st = newStatement(0, out.errors);
        if (!st) return false;
        std::u16string text = sql.toStdU16String();
        SQLRETURN rc = m_api->prepare(st, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
        // SQLBindParameter only notes addresses, which the driver reads at execute. These three
        // lists therefore get their full size before the loop and live until the statement has
        // run; growing them on the way could move the texts and indicators already bound.
        std::vector<std::u16string> texts(params.size());
        std::vector<QByteArray> blobs(params.size());
        std::vector<SQLLEN> ind(params.size());
        // The first bind that fails ends the loop, and its rc goes on to drain, which reports it.
        // ODBC numbers parameters from 1.
        for (size_t i = 0; ok(rc) && i < params.size(); ++i) {
            const QVariant& v = params[i];
            if (v.isNull()) {
                // The indicator alone says null, so no buffer is passed. A type and a size of at
                // least 1 must still be declared.
                ind[i] = SQL_NULL_DATA;
                rc = m_api->bindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                          1, 0, nullptr, 0, &ind[i]);
            } else if (v.typeId() == QMetaType::QByteArray) {
                blobs[i] = v.toByteArray();
                ind[i] = blobs[i].size();
                // The column size is raised to 1 for an empty value, since drivers reject a size
                // of 0. The indicator still holds the true length, so the value arrives empty.
                rc = m_api->bindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_BINARY,
                                          SQL_VARBINARY, SQLULEN(std::max<qsizetype>(1, blobs[i].size())), 0,
                                          blobs[i].data(), blobs[i].size(), &ind[i]);
            } else {
                texts[i] = valueText(v).toStdU16String();
                ind[i] = SQLLEN(texts[i].size() * sizeof(char16_t));
                // The column size counts characters and the indicator counts bytes: "abc" is bound
                // with size 3 and indicator 6. Text goes to the server as nvarchar and is
                // converted there to the column's type.
                rc = m_api->bindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                          SQLULEN(std::max<size_t>(1, texts[i].size())), 0, texts[i].data(),
                                          ind[i], &ind[i]);
            }
        }
        if (ok(rc)) rc = m_api->execute(st);
        // out may already hold errors of earlier work, so success is judged by whether drain adds
        // to the list.
        const size_t before = out.errors.size();
        drain(st, rc, out);
        freeStatement(st);
        return out.errors.size() == before;
    }

private:
    // Gives the text form of a parameter, written the same way whatever the machine's locale,
    // because the server has to convert it back.
    static QString valueText(const QVariant& v) {
        // Tested ahead of the switch because the type id of a registered type is only known at run
        // time and cannot be a case label.
        if (v.metaType() == QMetaType::fromType<platform::Currency>())
            return v.value<platform::Currency>().toSqlString();
        switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::Double:
            // the shortest text of the double: 9454603651631.1, not its 17 digits
            return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        default:
            return v.toString();
        }
    }

    // Ends the transaction on the driver, then switches autocommit back on, which beginTrans had
    // turned off, so that later statements commit by themselves again. The diagnostics are read in
    // between, since the next call on the same handle would discard them.
    bool endTran(SQLSMALLINT completion, std::vector<ProviderError>& errors) {
        bool good = ok(m_api->endTran(SQL_HANDLE_DBC, m_dbc, completion));
        if (!good) diagnostics(SQL_HANDLE_DBC, m_dbc, errors, true);
        m_api->setConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        return good;
    }

    // Returns null after adding an error when there is no connection or no handle can be had. A
    // caller that gets a handle must pass it to freeStatement.
    SQLHSTMT newStatement(int commandTimeout, std::vector<ProviderError>& errors) {
        if (!m_connected) {
            errors.push_back(simple(QStringLiteral("Connection is not open."), QStringLiteral("08003"), 0,
                                    adoerr::ConnectionClosed));
            return SQL_NULL_HANDLE;
        }
        SQLHSTMT st = SQL_NULL_HANDLE;
        if (!ok(m_api->allocHandle(SQL_HANDLE_STMT, m_dbc, &st))) {
            diagnostics(SQL_HANDLE_DBC, m_dbc, errors, true);
            // A failed allocation may be the first sign of a broken link; m_connected is then
            // cleared so that isOpen reports it.
            lostCheck(errors);
            return SQL_NULL_HANDLE;
        }
        if (commandTimeout > 0)
            m_api->setStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(commandTimeout)), 0);
        return st;
    }

    void freeStatement(SQLHSTMT st) {
        if (st) m_api->freeHandle(SQL_HANDLE_STMT, st);
    }

    // Reads every result of the statement handle: rows, counts and diagnostics, to the end.
    void drain(SQLHSTMT st, SQLRETURN rc, BatchResult& out) {
        // The bound keeps a driver that never answers SQL_NO_DATA from holding the program in this
        // loop.
        for (int guard = 0; guard < 1000000; ++guard) {
            if (rc == SQL_INVALID_HANDLE) break;
            // An error does not end the loop: the statements after the failed one may still have
            // results, and their errors are wanted too. The records must be read now, before the
            // next call on the handle clears them.
            if (rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO)
                diagnostics(SQL_HANDLE_STMT, st, out.errors, rc == SQL_ERROR);
            // An UPDATE or DELETE that touches no row answers SQL_NO_DATA in ODBC 3. It passes by
            // here without rows, count or error, and the loop moves on to the next result.
            if (ok(rc)) {
                SQLSMALLINT ncol = 0;
                // A result without columns comes from a statement that returns no rows, and only
                // then is its row count of interest.
                m_api->numResultCols(st, &ncol);
                if (ncol > 0)
                    readResult(st, ncol, out);
                else {
                    // Drivers give -1 when the count is unknown, so only positive counts are
                    // summed over the batch: 3, -1 and 2 add 5.
                    SQLLEN count = -1;
                    if (ok(m_api->rowCount(st, &count)) && count > 0) out.rowsAffected += count;
                }
            }
            // With the connection gone, asking for more results is pointless.
            if (lostCheck(out.errors)) return;
            rc = m_api->moreResults(st);
            if (rc == SQL_NO_DATA) break;
        }
    }

    // Marks the connection gone when the driver said so (SQL state class 08).
    bool lostCheck(std::vector<ProviderError>& errors) {
        // Looks through the whole list, not just the newest entries; the flag is set in
        // diagnostics.
        for (const auto& e : errors)
            if (e.connectionLost) {
                m_connected = false;
                return true;
            }
        return false;
    }

    // Copies one result into memory: first the description of its columns, then the rows. The
    // cells form one flat list, row after row, so with 3 columns the second row begins at
    // cells[3]. ODBC counts columns from 1 and the vectors from 0.
    void readResult(SQLHSTMT st, SQLSMALLINT ncol, BatchResult& out) {
        ResultSet rs;
        rs.columns.resize(ncol);
        std::vector<SQLSMALLINT> sqlTypes(ncol);
        for (SQLUSMALLINT c = 1; c <= ncol; ++c) {
            SQLWCHAR name[512];
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            m_api->describeCol(st, c, name, 512, &nameLen, &type, &size, &digits, &nullable);
            ColumnInfo& col = rs.columns[c - 1];
            // nameLen is the full length of the name even when it was cut, so it is limited to the
            // 511 characters that fit beside the terminator.
            col.name = fromW(name, std::min<int>(nameLen, 511));
            col.baseTable = attributeText(st, c, SQL_DESC_BASE_TABLE_NAME);
            col.baseColumn = attributeText(st, c, SQL_DESC_BASE_COLUMN_NAME);
            const QString typeName = attributeText(st, c, SQL_DESC_TYPE_NAME);
            sqlTypes[c - 1] = type;
            describe(col, type, size, digits, typeName);
        }
        SQLRETURN rc;
        while (ok(rc = m_api->fetch(st))) {
            if (rc == SQL_SUCCESS_WITH_INFO) diagnostics(SQL_HANDLE_STMT, st, out.errors, false);
            // Columns are read from left to right, as ODBC requires of SQLGetData unless a driver
            // offers more.
            for (SQLUSMALLINT c = 1; c <= ncol; ++c)
                rs.cells.push_back(readValue(st, c, sqlTypes[c - 1], rs.columns[c - 1], out));
        }
        // Rows fetched before the failure are kept: the result is added all the same, next to its
        // error.
        if (rc == SQL_ERROR) diagnostics(SQL_HANDLE_STMT, st, out.errors, true);
        out.results.push_back(std::move(rs));
    }

    // Reads one text attribute of a column. A driver that does not support it gives an empty
    // string rather than an error, so a missing base table does not spoil the result.
    QString attributeText(SQLHSTMT st, SQLUSMALLINT c, SQLUSMALLINT field) {
        SQLWCHAR buffer[256];
        SQLSMALLINT len = 0;
        if (!ok(m_api->colAttribute(st, c, field, buffer, sizeof(buffer), &len, nullptr))) return {};
        // The driver reports bytes, so the length is halved and limited to the buffer: 600 bytes
        // would be 300 characters and become 255.
        return fromW(buffer, std::clamp<int>(len / int(sizeof(SQLWCHAR)), 0, 255));
    }

    // Translates the ODBC type to the ADO type, size and precision the recordset shows. The type
    // chosen here also decides how readValue fetches the cells, so a new case has to be matched
    // there.
    static void describe(ColumnInfo& col, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits,
                         const QString& typeName) {
        // Sizes are unsigned and may exceed what a 32-bit long holds, so they stop at 2147483647.
        // Types of fixed width replace the value below.
        const long sz = size > 2147483647 ? 2147483647 : long(size);
        col.definedSize = sz;
        col.precision = 0;
        col.numericScale = 0;
        switch (type) {
        case SQL_CHAR:
            col.type = adtype::Char;
            break;
        case SQL_VARCHAR:
            col.type = adtype::VarChar;
            break;
        case SQL_LONGVARCHAR:
            col.type = adtype::LongVarChar;
            break;
        case SQL_WCHAR:
            col.type = adtype::WChar;
            break;
        case SQL_WVARCHAR:
            col.type = adtype::VarWChar;
            break;
        case SQL_WLONGVARCHAR:
            col.type = adtype::LongVarWChar;
            break;
        case SQL_GUID:
            col.type = adtype::GUID;
            col.definedSize = 16;
            break;
        case SQL_INTEGER:
            col.type = adtype::Integer;
            col.definedSize = 4;
            col.precision = 10;
            break;
        case SQL_SMALLINT:
            col.type = adtype::SmallInt;
            col.definedSize = 2;
            col.precision = 5;
            break;
        case SQL_TINYINT:
            col.type = adtype::UnsignedTinyInt;
            col.definedSize = 1;
            col.precision = 3;
            break;
        case SQL_BIGINT:
            col.type = adtype::BigInt;
            col.definedSize = 8;
            col.precision = 19;
            break;
        case SQL_BIT:
            col.type = adtype::Boolean;
            col.definedSize = 2;
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            // The driver reports money as a decimal, and only the type name tells them apart. The
            // search ignores case and also finds smallmoney.
            col.type = typeName.contains(QLatin1String("money"), Qt::CaseInsensitive) ? adtype::Currency
                                                                                      : adtype::Numeric;
            col.definedSize = col.type == adtype::Currency ? 8 : 19;
            col.precision = int(size);
            col.numericScale = digits;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            col.type = adtype::Double;
            col.definedSize = 8;
            col.precision = 15;
            break;
        case SQL_REAL:
            col.type = adtype::Single;
            col.definedSize = 4;
            col.precision = 7;
            break;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            col.type = adtype::DBDate;
            col.definedSize = 3;
            break;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            col.type = adtype::DBTime;
            col.definedSize = 5;
            break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            col.type = adtype::DBTimeStamp;
            col.definedSize = 16;
            break;
        case SQL_BINARY:
            col.type = adtype::Binary;
            break;
        case SQL_VARBINARY:
            col.type = adtype::VarBinary;
            break;
        case SQL_LONGVARBINARY:
            col.type = adtype::LongVarBinary;
            break;
        // A type not listed is treated as text, which readValue fetches by letting the driver
        // convert it.
        default:
            col.type = adtype::VarWChar;
            break;
        }
    }

    // Reads one cell of the current row as the variant that suits col.type. An empty QVariant
    // stands for SQL null and also for a failed read, which leaves its error in out besides.
    QVariant readValue(SQLHSTMT st, SQLUSMALLINT c, SQLSMALLINT sqlType, const ColumnInfo& col,
                       BatchResult& out) {
        SQLLEN ind = 0;
        // True when there is no value to return. Only SQL_ERROR is looked up: a long value read in
        // pieces reports SQL_SUCCESS_WITH_INFO for each cut piece, and those truncation notices
        // must not reach the error list. The lambda sees ind by reference, so it tests what the
        // getData call in its argument has just written.
        auto failed = [&](SQLRETURN rc) {
            if (rc == SQL_ERROR) diagnostics(SQL_HANDLE_STMT, st, out.errors, true);
            return !ok(rc) || ind == SQL_NULL_DATA;
        };
        switch (col.type) {
        case adtype::Integer:
        case adtype::SmallInt:
        case adtype::UnsignedTinyInt: {
            // Four bytes hold the full range of all three types; the driver widens the smaller
            // ones.
            SQLINTEGER v = 0;
            if (failed(m_api->getData(st, c, SQL_C_SLONG, &v, sizeof v, &ind))) return {};
            return int(v);
        }
        case adtype::BigInt: {
            SQLBIGINT v = 0;
            if (failed(m_api->getData(st, c, SQL_C_SBIGINT, &v, sizeof v, &ind))) return {};
            return qlonglong(v);
        }
        case adtype::Boolean: {
            unsigned char v = 0;
            if (failed(m_api->getData(st, c, SQL_C_BIT, &v, sizeof v, &ind))) return {};
            return v != 0;
        }
        case adtype::Double:
        case adtype::Single: {
            double v = 0;
            if (failed(m_api->getData(st, c, SQL_C_DOUBLE, &v, sizeof v, &ind))) return {};
            return v;
        }
        case adtype::Currency:
        case adtype::Numeric: {
            // Fetched as text to keep the decimal digits exact, which a binary double could not
            // promise.
            char buffer[64] = {};
            if (failed(m_api->getData(st, c, SQL_C_CHAR, buffer, sizeof buffer, &ind))) return {};
            const QString text = QString::fromLatin1(buffer).trimmed();
            // Up to four decimals fit in Currency, for plain numeric columns as well as money.
            // Text that parseInvariant does not take goes on to the steps below.
            if (col.numericScale <= 4)
                if (const auto cur = platform::Currency::parseInvariant(text))
                    return QVariant::fromValue(*cur);
            // More decimals than money keeps: a double while its shortest text is this decimal
            // (15 significant digits), else the exact digits, as the embedded engine gives them.
            int significativos = 0;
            bool inicio = false;
            // Counts digits from the first that is not zero, so 0.000123 has 3. Sign and point are
            // skipped.
            for (QChar ch : text) {
                if (!ch.isDigit()) continue;
                inicio = inicio || ch != u'0';
                if (inicio) ++significativos;
            }
            QString sinCeros = text;
            // Zeros at the end of the decimals do not count as significant: 9454603651631.100000
            // has 19 digits, loses 5 and remains at 14, so it becomes a double. The loop stops at
            // the point, which leaves the zeros of the whole part alone. 1234567890.1234567 keeps
            // 17 and is returned as text.
            if (sinCeros.contains(u'.'))
                while (sinCeros.endsWith(u'0')) {
                    sinCeros.chop(1);
                    --significativos;
                }
            bool leido = false;
            const double d = text.toDouble(&leido);
            if (leido && significativos <= 15) return d;
            return text;
        }
        case adtype::DBTimeStamp:
        case adtype::DBDate:
        case adtype::DBTime: {
            // All three types are asked for as a timestamp and the part that is not wanted is
            // dropped, so one structure serves them.
            SQL_TIMESTAMP_STRUCT ts{};
            if (failed(m_api->getData(st, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind))) return {};
            const QDate d(ts.year, ts.month, ts.day);
            // The fraction is in nanoseconds and QTime takes milliseconds; the division cuts and
            // does not round, so 123456789 gives 123.
            const QTime t(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
            if (col.type == adtype::DBDate) return d;
            if (col.type == adtype::DBTime) return t;
            return QDateTime(d, t);
        }
        case adtype::Binary:
        case adtype::VarBinary:
        case adtype::LongVarBinary: {
            QByteArray data;
            char buffer[8192];
            // Each getData call continues where the last one stopped, until SQL_SUCCESS marks the
            // final piece.
            for (;;) {
                const SQLRETURN rc = m_api->getData(st, c, SQL_C_BINARY, buffer, sizeof buffer, &ind);
                if (rc == SQL_NO_DATA) break;
                if (failed(rc)) return data.isEmpty() ? QVariant() : QVariant(data);
                // The indicator tells how much was left before this call, or SQL_NO_TOTAL when the
                // driver does not know, so it can exceed the buffer. For 10000 bytes the first
                // round sees 10000 and takes 8192, the second sees 1808 and takes that.
                const SQLLEN got =
                    (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buffer)) ? SQLLEN(sizeof buffer) : ind;
                data.append(buffer, got);
                if (rc == SQL_SUCCESS) break;
            }
            return data;
        }
        default: {
            Q_UNUSED(sqlType);
            QString text;
            SQLWCHAR buffer[2048];
            // Separates a failure on the first piece, which gives no value, from one later on,
            // where the text read so far is returned.
            bool any = false;
            for (;;) {
                const SQLRETURN rc = m_api->getData(st, c, SQL_C_WCHAR, buffer, sizeof buffer, &ind);
                if (rc == SQL_NO_DATA) break;
                if (failed(rc)) return any ? QVariant(text) : QVariant();
                any = true;
                // Every piece ends in a terminator, so a full buffer of 4096 bytes carries 4094,
                // or 2047 characters. That is why the test is >= here and > for binary data. A
                // text of 5000 characters arrives as 2047, 2047 and 906.
                const SQLLEN bytes = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buffer))
                                         ? SQLLEN(sizeof buffer - sizeof(SQLWCHAR))
                                         : ind;
                text += fromW(buffer, int(bytes / SQLLEN(sizeof(SQLWCHAR))));
                if (rc == SQL_SUCCESS) break;
            }
            return text;
        }
        }
    }

    // Builds an error found by this class itself, for which the driver holds no record.
    ProviderError simple(const QString& text, const QString& state, long nativeNo = 0,
                         long number = adoerr::Unspecified) const {
        ProviderError e;
        e.number = number;
        e.nativeError = nativeNo;
        e.sqlState = state;
        e.description = text;
        e.source = m_source;
        return e;
    }

    // Every diagnostic record of the handle. Plain informational messages (01000, database
    // context changes) are not errors and stay out of the collection.
    void diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::vector<ProviderError>& errors, bool isError) {
        // Records are numbered from 1, and the first call without success means there are no more.
        // The upper limit guards against a driver that never stops.
        for (SQLSMALLINT i = 1; i < 1000; ++i) {
            SQLWCHAR state[6] = {};
            SQLINTEGER nativeNo = 0;
            SQLWCHAR message[2048];
            SQLSMALLINT len = 0;
            const SQLRETURN rc = m_api->getDiagRec(type, handle, i, state, &nativeNo, message, 2048, &len);
            if (!ok(rc)) break;
            ProviderError e;
            e.sqlState = fromW(state, 5);
            e.nativeError = nativeNo;
            // The reported length is that of the whole message, even when only 2047 characters of
            // it fitted.
            e.description = fromW(message, std::clamp<int>(len, 0, 2047));
            e.source = m_source;
            if (!isError && (e.sqlState == QLatin1String("01000") || nativeNo == 5701 || nativeNo == 5703 ||
                             nativeNo == 5704))
                continue;
            // The order of the tests matters: 42S02 must come before the general 42 class, which
            // would swallow it and report a missing table as a syntax error.
            if (e.sqlState.startsWith(QLatin1String("08"))) {
                // The driver's own number is replaced on purpose; lostCheck reads the flag and
                // closes the connection for further statements.
                e.connectionLost = true;
                e.number = adoerr::Unspecified;
                e.nativeError = native::NetworkError; // what the reconnection looks for
            } else if (e.sqlState == QLatin1String("HYT00") || e.sqlState == QLatin1String("HYT01")) {
                e.number = adoerr::Timeout;
            } else if (e.sqlState.startsWith(QLatin1String("23"))) {
                e.number = adoerr::IntegrityViolation;
            } else if (e.sqlState == QLatin1String("42S02")) {
                e.number = adoerr::ObjectNotFound;
            } else if (e.sqlState.startsWith(QLatin1String("42"))) {
                e.number = adoerr::SyntaxOrAccess;
            } else if (e.sqlState == QLatin1String("22001") || e.sqlState == QLatin1String("01004")) {
                e.number = -2147217833; // 80040E57
            } else {
                e.number = adoerr::Unspecified;
            }
            errors.push_back(std::move(e));
        }
    }

    std::shared_ptr<OdbcApi> m_api;
    SQLHENV m_env = SQL_NULL_HANDLE;
    SQLHDBC m_dbc = SQL_NULL_HANDLE;
    // True from a successful driverConnect until close or until lostCheck sees a lost link. The
    // handles may still exist when it is false.
    bool m_connected = false;
    bool m_sqlServer = false;
    // Number of beginTrans calls still open. Above 0 autocommit is off, and close has something to
    // roll back.
    int m_depth = 0;
    QString m_source;
};

} // namespace

// The backend comes unconnected and takes the ODBC table in force at this moment, so a scripted
// driver has to be set before this call.
std::unique_ptr<Backend> makeOdbcBackend() {
    return std::make_unique<OdbcBackend>();
}

} // namespace detail
} // namespace db
