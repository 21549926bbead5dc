#pragma once
// Our stand-in for ADO's Connection and its Errors collection. A Connection is a handle: copies
// share one connection, as ADO object references did.
//
// Open() takes the texts the program builds: SQLOLEDB (SQL Server through FreeTDS), OraOLEDB
// (Oracle through the ODBC driver named by a setting), server "SQLITE" (a SQLite file named by
// the database; a relative name lies in the data folder) or an ODBC text with DRIVER=.
// Execute() runs a batch: every statement runs, rows affected are summed and every error of
// every statement lands in Errors(). As ADO raised, a failed operation throws platform::VbError
// (number and description of the first error) after filling the collection; the collection
// stays until Errors().Clear() or the next failed operation replaces it.
#include "db/engine/parametros.h"
#include "db/engine/recordset.h"
#include "db/engine/types.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

struct sqlite3;

namespace db {

// ADO's ObjectStateEnum.
constexpr int adStateClosed = 0, adStateOpen = 1;
// ADO's IsolationLevelEnum.
constexpr int adXactUnspecified = -1, adXactReadUncommitted = 256, adXactReadCommitted = 4096,
              adXactRepeatableRead = 65536, adXactSerializable = 1048576;

class Errors {
public:
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const ProviderError& Item(int index) const { return m_items.at(size_t(index)); }
    const ProviderError& operator[](int index) const { return Item(index); }
    void Clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    // The connection is gone: the reconnection should take over.
    bool connectionLost() const;
    void replaceWith(std::vector<ProviderError> items) { m_items = std::move(items); }
    void add(ProviderError e) { m_items.push_back(std::move(e)); }

private:
    std::vector<ProviderError> m_items;
};

// The refusal of an embedded file whose name no longer leads to the file a connection opened
// (renamed, replaced or removed meanwhile), in Spanish with the remedy: not a lost connection.
// `walVarado`: the -wal under the old name that alone holds this connection's last commits.
ProviderError ErrorArchivoCambiado(const QString& ruta, const QString& walVarado = {});
// Those commits, said with the operator's remedy.
QString TextoVarado(const QString& wal);
// The refusal of a connection whose commits were lost under it (same native number): `wal`, the
// last `cuantas` went with their -wal (removed or replaced); otherwise the file was emptied or cut
// short, with the `cuantas` it made since it was opened.
// `nombres`: what the caller named among them (Connection::rotulaConfirmacion), oldest first.
ProviderError ErrorPerdida(const QString& ruta, bool wal, long long cuantas, const QStringList& nombres = {});

// What the end of an embedded connection left outside its file, for the station that ended it to
// tell: its commits not folded into the file (a full disk, a file-size limit, a reader that never
// ended), only in the -wal under the file's old name, or lost (their -wal removed or replaced, or
// the file emptied or cut short, under the connection).
struct AvisoCierre {
    enum class Tipo { SinPlegar, Varado, Perdido };
    Tipo tipo = Tipo::SinPlegar;
    QString ruta;   // the file, as the connection named it
    QString wal;    // its -wal
    QString motivo; // SinPlegar: why; Perdido: what was lost, in Spanish
    // Perdido: the connection's commits lost, by their number (Connection::confirmacionesLocales).
    long long primera = 0, ultima = 0;
};
// The notices of the connections closed since the last call (any thread), taken.
std::vector<AvisoCierre> TomaAvisosCierre();
// In Spanish: `lotes` for pagos-sql's batches, else the program's orders.
QString TextoAvisoCierre(const AvisoCierre& aviso, bool lotes);

// Before anything reads a SQLite file: a -wal beside it that a station marked as the one of the
// file that had this name before (replaced or renamed away while open) is never read into it. When
// the mark still holds and no process has that -wal open, it is set aside with its -shm under names
// that say so (kept, never removed), and the log says so; one a process holds, or one changed since
// it was marked, is refused. The old file put back under its name, or another -wal under the name
// (a copy's own), is read as ever.
//
// Then any other -wal left beside the file that no process holds (a station killed, the power gone,
// a reader that kept the last close from folding), unless `revisaDejado` is false: one whose own
// index says every frame of it was folded is set aside as above, never read; one with commits to
// fold is first checked together with the file on a private copy (the file itself is not written):
// sound, a copy of it is kept beside the file ("<name>-wal.incorporado-<date>", with its -shm) and
// it is folded in, and said, with how many commits it held; damaged, nothing is folded and it is
// set aside. `esPropia`, when given, is asked on the checked copy whether the program may fold into
// such a file at all: when it says no, everything is left as it is. Every such notice is logged,
// written on the error output and kept for the window to show once (TomaAvisosWalDejado).
struct RevisionWalAnterior {
    enum class Estado { Nada, Apartado, Retenido, Cambiado, Incorporado };
    Estado estado = Estado::Nada;
    // Apartado, Incorporado: what was set aside or folded; Retenido, Cambiado: the refusal, in Spanish
    QString mensaje;
};
RevisionWalAnterior RevisaWalAnterior(const QString& ruta, bool revisaDejado = true,
                                      const std::function<bool(sqlite3*)>& esPropia = {});
// The notices of -wal files set aside or folded at an open since the last call, taken.
QStringList TomaAvisosWalDejado();

// A write the disk refused (no room, a quota, the file-size limit), by SQLite's extended result
// code and the system's error number; its sentence for the clerk, naming the database file, with
// the remedy; and that sentence for the last error of `db` when it was one (empty otherwise).
bool EsDiscoLlenoSqlite(int codigoExtendido, int errorSistema);
QString TextoDiscoLleno(const QString& archivo);
QString DiscoLlenoSqlite(sqlite3* db);

namespace detail {
struct ConnectionImpl;
struct BatchResult;
}

class Connection {
public:
    enum class Engine { None, Sqlite, SqlServer, Oracle, Odbc };

    Connection();
    ~Connection();
    Connection(const Connection&) = default;
    Connection& operator=(const Connection&) = default;

    // Opens with the given text, or ConnectionString() when empty. Throws platform::VbError.
    void Open(const QString& connectionText = {});
    void Close();
    int State() const;
    Engine engine() const;
    // Tells one opening of the connection from another (each Open gives a new number); 0 while closed.
    quint64 openSerial() const;

    QString ConnectionString() const;
    void setConnectionString(const QString& text);
    // Seconds, default 15 as ADO; a "Connect Timeout=" item of the text wins.
    int ConnectionTimeout() const;
    void setConnectionTimeout(int seconds);
    int CommandTimeout() const; // seconds, default 30 as ADO; 0 waits for ever
    void setCommandTimeout(int seconds);
    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString& name);
    // ADO's IsolationLevelEnum (256 read uncommitted, 4096 read committed, 65536 repeatable read,
    // 1048576 serializable; -1 the server's own, the default). SQL Server gets it at once and at
    // each opening; the embedded engine, whose readers never wait for a writer, keeps the value only.
    int IsolationLevel() const;
    void setIsolationLevel(int level);
    // adUseClient (3) or adUseServer (2); every recordset of this layer is fetched whole.
    int CursorLocation() const;
    void setCursorLocation(int location);

    // Runs a batch. Returns the first result set (closed when there is none); every result set
    // is kept in order and reachable through Recordset::NextRecordset().
    Recordset Execute(const QString& text, long* rowsAffected = nullptr, int options = -1);
    // Same without raising: false when the batch reported errors (they are in Errors()); the
    // result sets of the statements that ran are kept in `results` all the same. With `streamed`,
    // a batch of one SELECT hands its rows as `results` moves forward (memory flat in the rows):
    // an error met past the first row then raises from MoveNext, its errors in Errors().
    bool tryExecute(const QString& text, Recordset* results = nullptr, long* rowsAffected = nullptr);
    bool tryExecute(const QString& text, Recordset* results, long* rowsAffected, bool streamed);
    // One statement whose "?" markers take `values`, in order (db/engine/parametros.h): SQL Server
    // is sent the text with each value written in as the routines compose it, the embedded engine
    // binds them to a statement prepared once for the text. A lone SELECT hands its rows as the
    // recordset moves, as Execute does.
    Recordset Execute(const QString& text, const Parametros& values, long* rowsAffected = nullptr);
    // The same with every row read at once: for a lookup of a row or a few, handing them as the
    // recordset moves costs more than the rows themselves.
    Recordset ExecuteRead(const QString& text, const Parametros& values);
    bool tryExecute(const QString& text, const Parametros& values, Recordset* results, long* rowsAffected = nullptr);
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Open transactions (BeginTrans and the T-SQL statements alike).
    int transactionDepth() const;
    // The embedded engine's wait for a lock another process holds, in milliseconds, until changed
    // again or the connection opens again; the one before, -1 when the engine has none or the
    // connection is closed.
    int setEsperaOcupado(int ms);

    Errors& errors();
    const Errors& errors() const;

    // SQLite only: the file may be created by Open() (the demo database and tests).
    void setCreateIfMissing(bool create);
    // SQLite only: the engine's handle, for the schema loader and measurements; null otherwise.
    sqlite3* sqliteHandle() const;
    // SQLite only: the device and inode of the file this opening took as its own (zeros when
    // closed, in memory, or another engine). A name may lead elsewhere later; this does not.
    std::pair<quint64, quint64> archivoLocal() const;
    // SQLite only: how many commits this connection made since it was opened (0 otherwise); a lost
    // commit is told by this number.
    long long confirmacionesLocales() const;
    // SQLite only: what the next commit of this connection holds, in Spanish ("la orden PG …"), for
    // a loss of that commit to name it; taken by that commit, or replaced by the next call (empty:
    // none). Nothing of it reaches the SQL.
    void rotulaConfirmacion(const QString& rotulo);

    std::shared_ptr<detail::ConnectionImpl> impl() const { return m; }

    // Closes every connection still open in the process, whoever owns it: the program's end
    // leaves each SQLite file whole (its -wal folded in), also when it ends through std::exit.
    static void CloseAll();

private:
    bool acabaIntento(const QString& text, detail::BatchResult& out, Recordset* results, long* rowsAffected);

    std::shared_ptr<detail::ConnectionImpl> m;
};

// The value in SQL text: apostrophes doubled, between apostrophes.
QString sqlLiteral(const QString& value);
// A date and time in SQL text: 'yyyy-MM-ddTHH:mm:ss', read alike by SQL Server in every language;
// the embedded engine stores and compares it as the date it names.
QString sqlDateLiteral(const QDateTime& value);
// True when the T-SQL adapter is linked (without it the embedded engine runs plain SQLite text).
bool hasTsqlAdapter();

} // namespace db
