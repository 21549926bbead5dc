/*
 * Runs every call of a Connection handle against the ConnectionImpl that its copies share:
 * backend, engine, settings and error collection. Open resolves the text to a target, makes a
 * backend for it, opens it and enters the impl in a process-wide list that CloseAll later walks.
 * The calls that run SQL first demand an open connection, let the backend fill a BatchResult, and
 * drop the backend if it reports itself closed. After that the raising forms throw through
 * failIfAny, while the tryExecute forms end in acabaIntento, which stores the errors and returns
 * false.
 */
#include "db/engine/connection.h"
#include "db/engine/impl.h"

#include "platform/errors.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace db {

using detail::ConnectionImpl;

namespace {
const QString kAdo = QStringLiteral("ADODB.Connection");

// For misuse found before the backend is asked: this throws without touching the error collection,
// so errors() still holds what the last failed operation left there. ConnectionImpl::fail is the
// one that fills it.
[[noreturn]] void raise(long number, const QString& text) {
    throw platform::VbError(number, text, kAdo);
}

// Every connection opened, for CloseAll.
std::mutex& openedMutex() {
    // Made on first use, so a connection opened while other static objects are still being built
    // finds the mutex ready. The same holds for the list below.
    static std::mutex m;
    return m;
}
// Weak references, so being listed does not keep a connection alive after its last handle goes.
// Use it only with openedMutex() held.
std::vector<std::weak_ptr<ConnectionImpl>>& opened() {
    static std::vector<std::weak_ptr<ConnectionImpl>> v;
    return v;
}
void remember(const std::shared_ptr<ConnectionImpl>& impl) {
    std::lock_guard lock(openedMutex());
    auto& v = opened();
    // Dead entries are swept at each opening, which keeps the list from growing with every
    // connection ever made. An impl that is closed and opened again is entered a second time;
    // CloseAll copes with the repeat.
    std::erase_if(v, [](const std::weak_ptr<ConnectionImpl>& w) { return w.expired(); });
    v.push_back(impl);
}
} // namespace

bool Errors::connectionLost() const {
    for (const auto& e : m_items)
        if (e.connectionLost) return true;
    return false;
}

// Precondition: errs holds at least one error, since front() of an empty vector is undefined. The
// first error is copied before the vector is moved into the collection, because the exception is
// built from it afterwards.
void ConnectionImpl::fail(std::vector<ProviderError> errs) {
    const ProviderError first = errs.front();
    errors.replaceWith(std::move(errs));
    throw platform::VbError(first.number, first.description, first.source);
}

// Called first by each method that runs SQL or handles a transaction, because they use m->backend
// without a null test of their own.
void ConnectionImpl::requireOpen() const {
    if (!isOpen())
        raise(adoerr::ConnectionUnusable,
              QStringLiteral("The connection cannot be used to perform this operation. It is either closed "
                             "or invalid in this context."));
}

Connection::Connection() : m(std::make_shared<ConnectionImpl>()) {}
Connection::~Connection() = default;

namespace detail {

namespace {
BackendWrapper& backendWrapper() {
    static BackendWrapper w;
    return w;
}
} // namespace

// Takes effect at the next Open; backends already open stay as they are. An empty wrapper turns
// wrapping off, as Open tests it before the call.
void setBackendWrapper(BackendWrapper wrap) {
    backendWrapper() = std::move(wrap);
}

} // namespace detail

void Connection::Open(const QString& connectionText) {
    if (m->isOpen())
        raise(adoerr::AlreadyOpen, QStringLiteral("Operation is not allowed when the object is open."));
    // The text is kept even when the opening then fails, so a later Open() without arguments tries
    // the same one again.
    if (!connectionText.isEmpty()) m->connectionString = connectionText;
    const ConnectionSpec target = resolveConnectionText(m->connectionString);
    // Zero or more from the text wins over the property: "Connect Timeout=5" gives 5 even if the
    // property says 15. A negative value means that the text gave no usable number.
    const int timeout = target.connectTimeout >= 0 ? target.connectTimeout : m->connectionTimeout;
    std::vector<ProviderError> errs;
    switch (target.kind) {
    case ConnectionSpec::Kind::Sqlite:
        // The flag is read only here, so setCreateIfMissing has to be called before Open to count.
        m->backend = detail::makeSqliteBackend(m->createIfMissing);
        m->engine = Engine::Sqlite;
        break;
    case ConnectionSpec::Kind::SqlServer:
    case ConnectionSpec::Kind::Oracle:
    case ConnectionSpec::Kind::Odbc:
        // The three kinds share one ODBC backend. The engine value keeps them apart afterwards,
        // for instance when setDefaultDatabase decides whether to send USE.
        m->backend = detail::makeOdbcBackend();
        m->engine = target.kind == ConnectionSpec::Kind::SqlServer ? Engine::SqlServer
                    : target.kind == ConnectionSpec::Kind::Oracle  ? Engine::Oracle
                                                                   : Engine::Odbc;
        break;
    case ConnectionSpec::Kind::None: {
        ProviderError e;
        e.number = -2146824582; // 800A0E7A: provider cannot be found
        e.sqlState = QStringLiteral("IM002");
        // The text is never repeated: it may hold a password.
        e.description = QStringLiteral("No se encuentra el proveedor: el texto de conexión no nombra un servidor "
                                       "(Server= o Data Source=, SQLITE para un archivo) ni un proveedor conocido "
                                       "(SQLOLEDB, OraOLEDB.Oracle) ni un controlador ODBC (Driver=). Revise el "
                                       "texto de conexión.");
        e.source = kAdo;
        // fail throws, so the wrapping and opening below are not reached without a new backend.
        m->fail({e});
    }
    }
    // The wrapper takes ownership of the plain backend and returns the one that serves every later
    // call.
    if (detail::backendWrapper()) m->backend = detail::backendWrapper()(std::move(m->backend));
    // On failure the backend is dropped and the engine reset before raising, so the connection
    // reads as closed and Open can be tried again.
    if (!m->backend->open(target, timeout, errs)) {
        m->backend.reset();
        m->engine = Engine::None;
        // A backend may refuse without giving a reason; fail needs at least one error, so a
        // general one is supplied.
        if (errs.empty())
            errs.push_back({adoerr::Unspecified, 0, QStringLiteral("08001"),
                            QStringLiteral("The connection could not be opened."), kAdo, false});
        m->fail(std::move(errs));
    }
    m->defaultDatabase = target.database;
    // A level chosen while the connection was closed is applied here. With adXactUnspecified
    // nothing is passed on, and the server's own level stands.
    if (m->isolationLevel != adXactUnspecified) m->backend->isolationLevel(m->isolationLevel);
    static std::atomic<quint64> aperturas{0};
    // Incremented before it is read, so the first opening gets 1 and 0 stays free to mean closed
    // in openSerial(). Atomic because connections may be opened from several threads.
    m->openSerial = ++aperturas;
    remember(m);
}

// Works in two steps: strong references are gathered and the list emptied under the lock, then the
// backends are closed without it. The references keep each impl alive during its close, and an
// Open on another thread does not wait for slow closes in order to register itself.
void Connection::CloseAll() {
    std::vector<std::shared_ptr<ConnectionImpl>> live;
    {
        std::lock_guard lock(openedMutex());
        for (const auto& w : opened())
            if (auto impl = w.lock()) live.push_back(std::move(impl));
        opened().clear();
    }
    for (const auto& impl : live) {
        try {
            // The backend is already null for a connection ended with Close, and for the second
            // entry of an impl that was opened twice.
            if (impl->backend) impl->backend->close();
        } catch (...) {
            // Ending goes on whatever one connection does.
        }
        impl->backend.reset();
        impl->engine = Engine::None;
    }
}

// Closes for every copy of the handle, since they share the impl, and does nothing harmful when
// already closed. Text, timeouts and isolation level remain, so Open() can start it again.
void Connection::Close() {
    if (m->backend) m->backend->close();
    m->backend.reset();
    m->engine = Engine::None;
}

int Connection::State() const {
    return m->isOpen() ? adStateOpen : adStateClosed;
}
Connection::Engine Connection::engine() const {
    return m->engine;
}
// The impl keeps its last number after closing, hence the test: a caller comparing serials must
// not take a closed connection for the opening it knew.
quint64 Connection::openSerial() const {
    return m->isOpen() ? m->openSerial : 0;
}
int Connection::setEsperaOcupado(int ms) {
    return m->backend ? m->backend->esperaOcupado(ms) : -1;
}
QString Connection::ConnectionString() const {
    return m->connectionString;
}
// Only stored: an open connection goes on as it is, and the next Open without a text reads it. The
// connection timeout below waits for the next Open in the same way.
void Connection::setConnectionString(const QString& text) {
    m->connectionString = text;
}
int Connection::ConnectionTimeout() const {
    return m->connectionTimeout;
}
void Connection::setConnectionTimeout(int seconds) {
    m->connectionTimeout = seconds;
}
int Connection::CommandTimeout() const {
    return m->commandTimeout;
}
// Passed to the backend with each batch, so a change counts from the next execution without
// reopening.
void Connection::setCommandTimeout(int seconds) {
    m->commandTimeout = seconds;
}
QString Connection::DefaultDatabase() const {
    return m->defaultDatabase;
}
int Connection::IsolationLevel() const {
    return m->isolationLevel;
}
// Stored first, so a level set while closed waits for Open. On an open connection even
// adXactUnspecified is passed to the backend, whereas Open skips it.
void Connection::setIsolationLevel(int level) {
    m->isolationLevel = level;
    if (m->isOpen()) m->backend->isolationLevel(level);
}
int Connection::CursorLocation() const {
    return m->cursorLocation;
}
void Connection::setCursorLocation(int location) {
    m->cursorLocation = location;
}
void Connection::setCreateIfMissing(bool create) {
    m->createIfMissing = create;
}
Errors& Connection::errors() {
    return m->errors;
}
const Errors& Connection::errors() const {
    return m->errors;
}

void Connection::setDefaultDatabase(const QString& name) {
    // On SQL Server the database changes with USE; the embedded engine has one file per connection.
    if (m->isOpen() && (m->engine == Engine::SqlServer) && !name.trimmed().isEmpty()) {
        // Inside brackets a closing bracket is written twice: the name a]b is sent as USE [a]]b],
        // which keeps it a single identifier.
        QString escaped = name;
        escaped.replace(QLatin1String("]"), QLatin1String("]]"));
        Execute(QStringLiteral("USE [") + escaped + QLatin1Char(']'));
    }
    // Reached only if USE succeeded, since Execute throws otherwise and the old name then stays. A
    // blank name, a closed connection or another engine just stores the value.
    m->defaultDatabase = name;
}

Recordset Connection::Execute(const QString& text, long* rowsAffected, int options) {
    Q_UNUSED(options);
    m->requireOpen();
    detail::BatchResult out;
    m->backend->executeStreamed(text, m->commandTimeout, out);
    // Written before the errors are raised, so the caller has the count even when this call
    // throws.
    if (rowsAffected) *rowsAffected = long(out.rowsAffected);
    if (!m->backend->isOpen()) m->backend.reset(); // lost: the next use says so
    m->failIfAny(out.errors);
    // Held by shared pointer with 0 as the starting set; the later sets stay in the same list for
    // NextRecordset to reach.
    auto results = std::make_shared<std::vector<ResultSet>>(std::move(out.results));
    return Recordset::fromResults(results, 0, this, text, adLockReadOnly, std::move(out.stream));
}

bool Connection::tryExecute(const QString& text, Recordset* results, long* rowsAffected) {
    return tryExecute(text, results, rowsAffected, false);
}

bool Connection::tryExecute(const QString& text, Recordset* results, long* rowsAffected, bool streamed) {
    m->requireOpen();
    // every row fetched here, unless streamed: the answer tells every error of the batch
    detail::BatchResult out;
    // Streaming needs a recordset to pull the rows. Without one the batch is run whole, so its
    // errors are all known on return.
    if (streamed && results)
        m->backend->executeStreamed(text, m->commandTimeout, out);
    else
        m->backend->execute(text, m->commandTimeout, out);
    return acabaIntento(text, out, results, rowsAffected);
}

// The end of every tryExecute: the errors kept, the results handed over, nothing raised.
bool Connection::acabaIntento(const QString& text, detail::BatchResult& out, Recordset* results,
                              long* rowsAffected) {
    // Count, errors and results are all delivered whether or not the batch failed.
    if (rowsAffected) *rowsAffected = long(out.rowsAffected);
    if (!m->backend->isOpen()) m->backend.reset();
    // Taken before the errors are moved out. On success the collection is left alone, so after a
    // true result it may still hold the errors of an earlier failure; go by the return value.
    const bool ok = out.errors.empty();
    if (!ok) m->errors.replaceWith(std::move(out.errors));
    if (results)
        *results = Recordset::fromResults(std::make_shared<std::vector<ResultSet>>(std::move(out.results)), 0,
                                          this, text, adLockReadOnly, std::move(out.stream));
    return ok;
}

Recordset Connection::Execute(const QString& text, const Parametros& values, long* rowsAffected) {
    m->requireOpen();
    detail::BatchResult out;
    // The true lets the backend stream a lone SELECT; ExecuteRead and the bound tryExecute pass
    // false and get every row at once.
    m->backend->executeBound(text, values, m->commandTimeout, true, out);
    if (rowsAffected) *rowsAffected = long(out.rowsAffected);
    if (!m->backend->isOpen()) m->backend.reset();
    m->failIfAny(out.errors);
    // Noted before out.stream is moved into the recordset, after which it would test as null.
    const bool stream = out.stream != nullptr;
    auto results = std::make_shared<std::vector<ResultSet>>(std::move(out.results));
    Recordset rs = Recordset::fromResults(results, 0, this, text, adLockReadOnly, std::move(out.stream));
    if (stream) rs.keepParameters(values); // going back runs it again
    return rs;
}

// Differs from the bound Execute in passing no stream to the recordset, so there are no parameters
// to keep for a second run.
Recordset Connection::ExecuteRead(const QString& text, const Parametros& values) {
    m->requireOpen();
    detail::BatchResult out;
    m->backend->executeBound(text, values, m->commandTimeout, false, out);
    if (!m->backend->isOpen()) m->backend.reset();
    m->failIfAny(out.errors);
    return Recordset::fromResults(std::make_shared<std::vector<ResultSet>>(std::move(out.results)), 0, this, text,
                                  adLockReadOnly, nullptr);
}

bool Connection::tryExecute(const QString& text, const Parametros& values, Recordset* results, long* rowsAffected) {
    m->requireOpen();
    detail::BatchResult out;
    m->backend->executeBound(text, values, m->commandTimeout, false, out);
    return acabaIntento(text, out, results, rowsAffected);
}

// The depth is read after the errors are checked, so the value returned counts the transaction
// just begun.
long Connection::BeginTrans() {
    m->requireOpen();
    std::vector<ProviderError> errs;
    m->backend->beginTrans(errs);
    m->failIfAny(errs);
    return m->backend->tranCount();
}

void Connection::CommitTrans() {
    m->requireOpen();
    std::vector<ProviderError> errs;
    m->backend->commitTrans(errs);
    m->failIfAny(errs);
}

void Connection::RollbackTrans() {
    m->requireOpen();
    std::vector<ProviderError> errs;
    m->backend->rollbackTrans(errs);
    m->failIfAny(errs);
}

// Zero while closed, without touching the backend, which may be null then.
int Connection::transactionDepth() const {
    return m->isOpen() ? m->backend->tranCount() : 0;
}

sqlite3* Connection::sqliteHandle() const {
    return m->isOpen() ? detail::sqliteHandle(m->backend.get()) : nullptr;
}

std::pair<quint64, quint64> Connection::archivoLocal() const {
    return m->isOpen() ? detail::archivoSqlite(m->backend.get()) : std::pair<quint64, quint64>{};
}

long long Connection::confirmacionesLocales() const {
    return m->isOpen() ? detail::confirmacionesSqlite(m->backend.get()) : 0;
}

void Connection::rotulaConfirmacion(const QString& rotulo) {
    if (m->isOpen()) detail::rotulaSqlite(m->backend.get(), rotulo);
}

QString sqlLiteral(const QString& value) {
    // One allocation: the print data and the save build thousands of these.
    QString out;
    // Exact for a value without apostrophes, the two extra being the outer ones; each apostrophe
    // inside needs one more.
    out.reserve(value.size() + 2);
    out += u'\'';
    const QStringView v(value);
    qsizetype from = 0;
    // Each pass copies a run up to and including an apostrophe, then adds the second one. For
    // l'eau, q is 1, so l' and ' are added and from becomes 2; the rest, eau, follows after the
    // loop, giving 'l''eau'. A value ending in an apostrophe leaves an empty rest.
    for (qsizetype q; (q = v.indexOf(u'\'', from)) >= 0; from = q + 1) {
        out += v.mid(from, q + 1 - from);
        out += u'\'';
    }
    out += v.mid(from);
    out += u'\'';
    return out;
}

// Fractions of a second and the time zone are not written. An invalid date gives an empty pair of
// apostrophes, so callers that mean NULL must write it themselves.
QString sqlDateLiteral(const QDateTime& value) {
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('\'');
}

bool hasTsqlAdapter() {
    return detail::hasTsqlAdapter();
}

} // namespace db
