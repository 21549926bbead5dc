#pragma once
// Our stand-in for ADO's Recordset and Field. A read-only result of one SELECT hands its rows as
// it moves forward; it fetches every row (once) when asked to count, go back or write, and the
// rows left are fetched before anything else runs on the connection, so callers see the rows of
// the moment it opened, as with a client cursor. Fields are found by name in any case or by index; values
// are QVariant (Null is an invalid/null QVariant, money and decimals are platform::Currency).
// AddNew/Update write an INSERT or UPDATE of the changed fields on the recordset's table.
#include "db/engine/parametros.h"
#include "db/engine/types.h"

#include "platform/currency.h"

#include <QDateTime>
#include <memory>
#include <utility>

namespace db {

class Connection;
class Recordset;

// ADO's CursorTypeEnum, LockTypeEnum, EditModeEnum and PositionEnum values that callers pass.
constexpr int adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3;
constexpr int adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4;
constexpr int adEditNone = 0, adEditInProgress = 1, adEditAdd = 2;
constexpr long adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3;
constexpr int adUseServer = 2, adUseClient = 3;

namespace detail {
struct RecordsetImpl;
class RowStream;
} // namespace detail

class Field {
public:
    QString Name() const;
    int Type() const;
    long DefinedSize() const;
    long ActualSize() const;
    int Precision() const;
    int NumericScale() const;
    QVariant Value() const; // throws 3021 when there is no current record
    QVariant OriginalValue() const;
    void setValue(const QVariant& value);
    void setValue(QVariant&& value); // a temporary moves into the row
    Field& operator=(const QVariant& value) {
        setValue(value);
        return *this;
    }
    Field& operator=(QVariant&& value) {
        setValue(std::move(value));
        return *this;
    }
    bool isNull() const;

    // Typed reads; Null gives the empty value of the type.
    QString toString() const;
    qlonglong toLongLong() const;
    int toInt() const;
    double toDouble() const;
    platform::Currency toCurrency() const; // exact for decimals and money
    QDateTime toDateTime() const;
    QDate toDate() const;
    QByteArray toBytes() const;
    bool toBool() const;
    // The cell as a line of a text listing shows it: Null empty, bytes "0x" and their hex digits
    // in capitals, a bit 1 or 0, anything else as toString.
    QString toText() const;

private:
    friend class Recordset;
    Field(std::shared_ptr<detail::RecordsetImpl> rs, int index) : m_rs(std::move(rs)), m_index(index) {}
    const QVariant& ref() const;
    std::shared_ptr<detail::RecordsetImpl> m_rs;
    int m_index = 0;
};

class Recordset {
public:
    Recordset();

    // Runs the text on the connection and keeps its first result set. Throws platform::VbError.
    void Open(const QString& source, Connection& connection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, int options = -1);
    // The same with the values of the text's "?" markers (db/engine/parametros.h).
    void Open(const QString& source, const Parametros& values, Connection& connection,
              int cursorType = adOpenForwardOnly, int lockType = adLockReadOnly);
    void Close();
    int State() const; // adStateClosed / adStateOpen
    QString Source() const;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);
    long RecordCount() const;      // -1 when closed
    long AbsolutePosition() const; // 1-based, or adPosBOF / adPosEOF / adPosUnknown
    void setAbsolutePosition(long position);

    int fieldCount() const;
    Field Fields(int index) const;           // throws 3265 when out of range
    Field Fields(const QString& name) const; // any case; throws 3265 when missing
    Field operator[](const QString& name) const { return Fields(name); }
    Field operator[](int index) const { return Fields(index); }
    bool hasField(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when missing

    int LockType() const;
    int EditMode() const;
    void AddNew();
    // Writes the new or changed row; errors land in the connection's collection and throw.
    void Update();
    void CancelUpdate();

    // The next result set of the same batch (closed recordset when none is left).
    Recordset NextRecordset();

    // Inside the layer: a recordset on rows already fetched.
    // With `stream`, the last result's rows come from it as the recordset moves forward.
    static Recordset fromResults(std::shared_ptr<std::vector<ResultSet>> results, size_t index,
                                 const Connection* connection, const QString& source, int lockType,
                                 std::shared_ptr<detail::RowStream> stream = nullptr);

    // Inside the layer: the values of the source's markers, for running it again.
    void keepParameters(const Parametros& values);

private:
    std::shared_ptr<detail::RecordsetImpl> m;
};

} // namespace db
