/*
 * Implements a cursor over one result of a batch, whose rows come either from a vector of cells or
 * from a stream that keeps just the current row. `position` is the row the cursor stands on and
 * `base` the row where the kept cells begin, so reading forward with a stream moves both together.
 * Going back, counting, appending or inferring a type calls materialise, which drains the stream
 * and, when earlier rows are needed and were dropped, runs the source again. Field reads and
 * writes cells of the current row through the shared RecordsetImpl. A write starts an edit that
 * Update sends to the backend; the Move methods send a pending edit before they leave its row.
 */
#include "db/engine/connection.h"
#include "db/engine/impl.h"
#include "db/engine/values.h"

#include "platform/errors.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace db {

using detail::RecordsetImpl;

namespace {
const QString kSource = QStringLiteral("ADODB.Recordset");
[[noreturn]] void raise(long number, const QString& text) {
    throw platform::VbError(number, text, kSource);
}

[[noreturn]] void raiseClosed() {
    raise(adoerr::ConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

} // namespace

void RecordsetImpl::raiseClosed() {
    // The db:: prefix picks the function of this file; a bare name would find this member and call
    // itself without end.
    db::raiseClosed();
}

void RecordsetImpl::raiseNoCurrent() {
    raise(adoerr::NoCurrentRecord,
          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                         "Requested operation requires a current record."));
}

// With a stream, a column is fetched the first time it is asked for on a row and `have` marks it,
// so later reads of the same cell return the kept value. Without a stream the cell is already
// there.
const QVariant& RecordsetImpl::cell(int column) {
    QVariant& v = currentRow()[column];
    if (stream && !have[size_t(column)]) {
        v = stream->value(column);
        have[size_t(column)] = 1;
    }
    return v;
}

// `errors` must hold at least one entry, since its front is what gets thrown. The connection is
// told first; when its object is already gone, the weak pointer locks to null and the throw below
// reports the error by itself.
void RecordsetImpl::failWith(std::vector<ProviderError> errors) {
    if (auto cnn = connection.lock()) cnn->fail(std::move(errors));
    throw platform::VbError(errors.front().number, errors.front().description, errors.front().source);
}

// Moves a streamed recordset one row on. Position and base advance together, so the single row
// kept is the current one: after three steps both are 3 and its cells still start at index 0.
void RecordsetImpl::stepStream() {
    std::vector<ProviderError> errors;
    ++position;
    base = position;
    if (stream->next(errors)) {
        // The cells still hold the previous row's values; clearing the flags is what makes cell()
        // fetch them again.
        std::fill(have.begin(), have.end(), 0);
        return;
    }
    // At the end the stream goes and no cells remain, while position and base stay at the number
    // of rows read. This is settled before an error is raised, so the recordset is already past
    // its last row when the caller catches it.
    stream.reset();
    data->cells.clear();
    if (!errors.empty()) failWith(std::move(errors));
}

// Brings rows into memory. With fromFirst false, those from the current one onwards are enough;
// with true, row 0 must be there too. Example: a stream standing on row 5 of 8 first leaves rows 5
// to 7 in cells with base 5; fromFirst then runs the source again, and the cells hold rows 0 to 7
// with base 0 and position still 5.
void RecordsetImpl::materialise(bool fromFirst) {
    if (stream) {
        const size_t n = data->columns.size();
        // The columns of the current row not read so far must be fetched before next() takes the
        // stream to another row.
        for (size_t c = 0; c < n; ++c)
            cell(int(c));
        std::vector<ProviderError> errors;
        // Moving the stream out leaves the member null, so cell() reads from the kept cells from
        // here on. Inside this block `source` is the stream; further down the name means the
        // recordset's text again.
        auto source = std::move(stream);
        while (source->next(errors))
            for (size_t c = 0; c < n; ++c)
                data->cells.push_back(source->value(int(c)));
        if (!errors.empty()) failWith(std::move(errors));
    }
    if (!fromFirst || base == 0) return;
    // Rows before base are no longer kept anywhere, so the only way back to them is to run the
    // text again on an open connection.
    auto cnn = connection.lock();
    if (!cnn || !cnn->isOpen())
        raise(adoerr::ConnectionUnusable,
              QStringLiteral("The connection cannot be used to perform this operation. It is either closed "
                             "or invalid in this context."));
    detail::BatchResult out;
    if (bound)
        cnn->backend->executeBound(source, parameters, cnn->commandTimeout, false, out);
    else
        cnn->backend->execute(source, cnn->commandTimeout, out);
    // Errors are looked at before the kept cells are replaced by those of the new run.
    cnn->failIfAny(out.errors);
    if (out.results.empty()) {
        data->cells.clear();
    } else {
        // The first result of the new run replaces the cells. Only columns whose type was inferred
        // take the new description; one already known keeps what the caller may have seen.
        data->cells = std::move(out.results.front().cells);
        for (size_t c = 0; c < data->columns.size() && c < out.results.front().columns.size(); ++c)
            if (data->columns[c].inferred) data->columns[c] = out.results.front().columns[c];
    }
    base = 0;
    // The second run may bring fewer rows than the first; the cursor then stands just past the
    // last one.
    position = std::min(position, total());
}

void RecordsetImpl::inferTypes() {
    bool any = false;
    for (const auto& c : data->columns)
        any = any || c.inferred;
    if (!any) return;
    // The inference works on the kept rows, so they have to start at the first one and not at the
    // current one.
    materialise(true);
    // The flag is tested again because a new run in materialise may have replaced the description
    // of some columns.
    for (size_t c = 0; c < data->columns.size(); ++c)
        if (data->columns[c].inferred) detail::inferColumnType(*data, int(c));
}

// ---- Field ----

QString Field::Name() const {
    return m_rs->data->columns[m_index].name;
}
int Field::Type() const {
    // Asking for the type of an inferred column can read the rest of the stream and even run the
    // source again. Once the column is no longer marked as inferred, the answer comes straight
    // from its description.
    if (m_rs->data->columns[m_index].inferred) m_rs->inferTypes();
    return m_rs->data->columns[m_index].type;
}
long Field::DefinedSize() const {
    if (m_rs->data->columns[m_index].inferred) m_rs->inferTypes();
    return m_rs->data->columns[m_index].definedSize;
}
int Field::Precision() const {
    if (m_rs->data->columns[m_index].inferred) m_rs->inferTypes();
    return m_rs->data->columns[m_index].precision;
}
int Field::NumericScale() const {
    if (m_rs->data->columns[m_index].inferred) m_rs->inferTypes();
    return m_rs->data->columns[m_index].numericScale;
}

// Gives the cell itself, not a copy: the reference must not be kept across a move of the cursor or
// any call that changes the kept cells.
const QVariant& Field::ref() const {
    m_rs->requireCurrent();
    return m_rs->cell(m_index);
}

QVariant Field::Value() const {
    return ref();
}

// A row being added has no earlier value and gives Null. During an edit the value comes from the
// copy of the row that setValue took at the first change; outside an edit it is the current value.
QVariant Field::OriginalValue() const {
    m_rs->requireCurrent();
    if (m_rs->editMode == adEditAdd) return {};
    if (m_rs->editMode != adEditNone && !m_rs->original.empty()) return m_rs->original[size_t(m_index)];
    return Value();
}

// Null measures 0, binary data its bytes and text its UTF-16 units, so "año" gives 3. The other
// types answer with the column's defined size.
long Field::ActualSize() const {
    const QVariant& v = ref();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QByteArray) return long(v.toByteArray().size());
    if (detail::isTextType(Type())) return long(v.toString().size());
    return DefinedSize();
}

void Field::setValue(const QVariant& value) {
    // The copy lets the other overload swap its argument with the cell while the caller's value
    // stays as it was.
    setValue(QVariant(value));
}

void Field::setValue(QVariant&& value) {
    RecordsetImpl& rs = *m_rs;
    rs.requireCurrent();
    if (rs.lockType == adLockReadOnly)
        raise(3251,
              QStringLiteral(
                  "Current Recordset does not support updating. This may be a limitation of the provider, "
                  "or of the selected locktype."));
    QVariant* row = rs.currentRow();
    const size_t n = rs.data->columns.size();
    // The first change to an existing row copies the whole row. Later changes leave that copy
    // alone, so it keeps the values from before the edit for CancelUpdate, OriginalValue and the
    // search for the row in Update. A row started by AddNew is already in adEditAdd and takes no
    // copy.
    if (rs.editMode == adEditNone) {
        rs.original.assign(row, row + n);
        rs.changed.assign(n, 0);
        rs.editMode = adEditInProgress;
    }
    QVariant& cell = row[size_t(m_index)];
    // The column counts as changed even when the new value equals the old one, and Update will
    // write it.
    rs.changed[size_t(m_index)] = 1;
    // Money fields keep Currency, so a double never carries an amount into the database.
    const ColumnInfo& col = rs.data->columns[size_t(m_index)];
    // For an inferred column Null is tested before Type(), so storing a Null does not load rows
    // just to learn a type.
    if (value.metaType() != QMetaType::fromType<platform::Currency>() &&
        (col.inferred ? !value.isNull() && detail::isMoneyType(Type())
                      : detail::isMoneyType(col.type) && !value.isNull())) {
        std::optional<platform::Currency> c;
        if (value.typeId() == QMetaType::QString)
            c = platform::Currency::parseInvariant(value.toString().trimmed());
        else if (value.typeId() == QMetaType::Double && std::fabs(value.toDouble()) < 922337203685477.0)
            // The decimal the double was written as; past an amount's range the cell keeps it.
            c = platform::Currency::fromStoredReal(value.toDouble());
        else if (value.canConvert<qlonglong>())
            c = platform::Currency::fromInt(value.toLongLong());
        // When no conversion applies, or the text cannot be parsed as an amount, `c` stays empty
        // and the value goes into the cell as it was given.
        if (c) {
            cell = QVariant::fromValue(*c);
            return;
        }
    }
    cell.swap(value); // the caller's value takes the cell's old one away
}

void Field::setText(QString&& value) {
    // a null text in the variant costs no count; the caller's text is swapped in whole
    QVariant v{QString()};
    // The cast relies on the variant having been built from a QString just above.
    static_cast<QString*>(v.data())->swap(value);
    setValue(std::move(v));
}

bool Field::isNull() const {
    m_rs->requireCurrent();
    bool null = false;
    // readNull returning false means the stream gave no answer, not that the cell has a value; the
    // cell is then read the general way.
    if (auto* st = m_rs->direct(m_index); st && st->readNull(m_index, null)) return null;
    return Value().isNull();
}

// The typed reads below first try the stream's own reading of the current row: large results
// are read without building a QVariant per cell. The road through ref() gives the same values.
QString Field::toString() const {
    m_rs->requireCurrent();
    if (auto* st = m_rs->direct(m_index)) {
        QString s;
        if (st->readText(m_index, s)) return s;
    }
    const QVariant& v = ref();
    if (v.isNull()) return {};
    // An amount and a date write their own text here, so it does not depend on how QVariant would
    // format them.
    if (v.metaType() == QMetaType::fromType<platform::Currency>())
        return v.value<platform::Currency>().toSqlString();
    if (v.typeId() == QMetaType::QDateTime) return detail::isoText(v.toDateTime());
    return v.toString();
}
QString Field::toText() const {
    m_rs->requireCurrent();
    // A listing shows a figure as a person writes it: 0.0001, never 1e-04.
    const auto sinExponente = [](double d) { return QString::number(d, 'f', QLocale::FloatingPointShortest); };
    if (auto* st = m_rs->direct(m_index)) {
        QString s;
        if (st->readText(m_index, s)) { // never a bit's or bytes' cell
            double d = 0;
            // An "e" may also belong to a word, as in "Pedro". Only when the cell also reads as a
            // double is it written again without exponent; otherwise the text stands.
            if (s.contains(u'e') && st->readDouble(m_index, d)) return sinExponente(d);
            return s;
        }
    }
    const QVariant& v = ref();
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return sinExponente(v.toDouble());
    // Two bytes 0A and FF read as 0x0AFF. A bool below gives 1 or 0, where QVariant's own text
    // would be true or false.
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return toString();
}
qlonglong Field::toLongLong() const {
    m_rs->requireCurrent();
    if (auto* st = m_rs->direct(m_index)) {
        qint64 n = 0;
        if (st->readInt64(m_index, n)) return n;
    }
    const QVariant& v = ref();
    // The division drops the decimals towards zero: 12.75 gives 12 and -12.75 gives -12.
    if (v.metaType() == QMetaType::fromType<platform::Currency>())
        return v.value<platform::Currency>().raw() / platform::Currency::kScale;
    return v.toLongLong();
}
int Field::toInt() const {
    return int(toLongLong());
}
double Field::toDouble() const {
    m_rs->requireCurrent();
    if (auto* st = m_rs->direct(m_index)) {
        double d = 0;
        if (st->readDouble(m_index, d)) return d;
    }
    const QVariant& v = ref();
    // The caller asks for a double: the one nearest to the amount.
    if (v.metaType() == QMetaType::fromType<platform::Currency>())
        return v.value<platform::Currency>().toDouble();
    return v.toDouble();
}
platform::Currency Field::toCurrency() const {
    m_rs->requireCurrent();
    if (auto* st = m_rs->direct(m_index)) {
        platform::Currency c;
        if (st->readCurrency(m_index, c)) return c;
    }
    const QVariant& v = ref();
    // A Null reads as a zero amount, and so does a text that cannot be parsed, through the default
    // branch. A caller that must tell them from a real zero has to ask isNull() or read the text.
    if (v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<platform::Currency>()) return v.value<platform::Currency>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return platform::Currency::fromInt(v.toLongLong());
    case QMetaType::Double:
        return platform::Currency::fromStoredReal(v.toDouble());
    default:
        return platform::Currency::parseInvariant(v.toString().trimmed()).value_or(platform::Currency{});
    }
}
// A date without time becomes midnight and a text is parsed as ISO. Null and the remaining types
// give an invalid QDateTime, which toDate turns into an invalid date.
QDateTime Field::toDateTime() const {
    m_rs->requireCurrent();
    if (auto* st = m_rs->direct(m_index)) {
        QDateTime d;
        if (st->readDateTime(m_index, d)) return d;
    }
    const QVariant& v = ref();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) return detail::parseIsoDateTime(v.toString());
    return {};
}
QDate Field::toDate() const {
    return toDateTime().date();
}
QByteArray Field::toBytes() const {
    return Value().toByteArray();
}
bool Field::toBool() const {
    const QVariant& v = ref();
    // QVariant would take a text such as "no" for true. Here only "true", in any case, or a whole
    // number other than 0 counts: " 1 " is true, while "0", "no" and an empty text are false.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toLongLong() != 0;
    }
    return v.toBool();
}

// ---- Recordset ----

Recordset::Recordset() : m(std::make_shared<RecordsetImpl>()) {}

Recordset Recordset::fromResults(std::shared_ptr<std::vector<ResultSet>> results, size_t index,
                                 const Connection* connection, const QString& source, int lockType,
                                 std::shared_ptr<detail::RowStream> stream) {
    Recordset rs;
    // The vector is shared and `data` points inside it, so `results` has to be held for as long as
    // `data` is used.
    rs.m->results = std::move(results);
    rs.m->index = index;
    rs.m->source = source;
    rs.m->lockType = lockType;
    if (connection) {
        rs.m->connection = connection->impl();
        // The plain pointer spares Update a lock for each row; it may be used only after checking
        // that the weak pointer has not expired.
        rs.m->connectionPtr = rs.m->connection.lock().get();
    }
    // An index past the last result leaves the recordset closed.
    if (index < rs.m->results->size()) {
        rs.m->data = &(*rs.m->results)[index];
        rs.m->open = true;
        rs.m->position = 0;
        // A stream is attached only to the last result of the batch. Its cells are then a single
        // row of empty values that cell() fills as they are asked for.
        if (stream && index + 1 == rs.m->results->size()) {
            rs.m->stream = std::move(stream);
            rs.m->data->cells.assign(rs.m->data->columns.size(), QVariant());
            rs.m->have.assign(rs.m->data->columns.size(), 0);
        }
    }
    return rs;
}

void Recordset::Open(const QString& source, Connection& connection, int cursorType, int lockType,
                     int options) {
    Q_UNUSED(cursorType);
    if (m->open)
        raise(adoerr::AlreadyOpen, QStringLiteral("Operation is not allowed when the object is open."));
    Recordset result = connection.Execute(source, nullptr, options);
    // The state built by Execute replaces this one whole, so the lock type and the source are set
    // after it and not before.
    m = result.m;
    m->lockType = lockType;
    m->source = source;
    // A recordset that writes keeps its rows.
    if (m->open && lockType != adLockReadOnly) m->materialise(true);
    // A text that returns no rows leaves the recordset closed, as ADO did.
}

void Recordset::Open(const QString& source, const Parametros& values, Connection& connection, int cursorType,
                     int lockType) {
    Q_UNUSED(cursorType);
    if (m->open)
        raise(adoerr::AlreadyOpen, QStringLiteral("Operation is not allowed when the object is open."));
    Recordset result = connection.Execute(source, values);
    m = result.m;
    m->lockType = lockType;
    m->source = source;
    if (m->open && lockType != adLockReadOnly) {
        // The values must be in place before materialise, which may have to run the text again and
        // needs them for its markers. When Execute already kept them they are not copied a second
        // time.
        if (!m->bound) keepParameters(values);
        m->materialise(true);
    }
}

void Recordset::keepParameters(const Parametros& values) {
    m->parameters = values;
    // This flag is what sends a later run in materialise to executeBound with the kept values.
    m->bound = true;
}

// Puts a new closed state in place of the old one instead of emptying it, so anything else sharing
// the old state keeps it intact. A pending edit is dropped without being written.
void Recordset::Close() {
    m->requireOpen();
    auto fresh = std::make_shared<RecordsetImpl>();
    m.swap(fresh);
}

int Recordset::State() const {
    return m->open ? adStateOpen : adStateClosed;
}
QString Recordset::Source() const {
    return m->source;
}
bool Recordset::Eof() const {
    m->requireOpen();
    return m->eof();
}
bool Recordset::Bof() const {
    m->requireOpen();
    return m->bof();
}

void Recordset::MoveFirst() {
    m->requireOpen();
    if (m->editMode != adEditNone) Update();
    // On the first row with base 0 nothing was dropped yet, so a stream can go on as it is and the
    // source is not run again.
    if (m->position != 0 || m->base != 0) m->materialise(true);
    m->position = 0;
}
void Recordset::MoveLast() {
    m->requireOpen();
    if (m->editMode != adEditNone) Update();
    m->materialise(false);
    if (m->total() == 0) {
        m->position = 0;
        return;
    }
    // A stream read to its end keeps no rows: after 3 rows base is 3, the last row is number 2,
    // and only a new run can bring it back.
    if (m->total() - 1 < m->base) m->materialise(true);
    m->position = m->total() - 1;
}
void Recordset::MoveNext() {
    m->requireOpen();
    if (m->eof())
        raise(adoerr::NoCurrentRecord,
              QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                             "Requested operation requires a current record."));
    // Update writes the row under the cursor, so it has to come before the move.
    if (m->editMode != adEditNone) Update();
    if (m->stream)
        m->stepStream();
    else
        ++m->position;
}
void Recordset::MovePrevious() {
    m->requireOpen();
    // The row before the current one is not kept while streaming, so going back needs the rows
    // from the first. From row 0 the cursor goes to -1, which is BOF.
    m->materialise(true);
    if (m->position < 0 || m->data->rowCount() == 0)
        raise(adoerr::NoCurrentRecord,
              QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                             "Requested operation requires a current record."));
    if (m->editMode != adEditNone) Update();
    --m->position;
}
void Recordset::Move(long rows) {
    m->requireOpen();
    if (m->editMode != adEditNone) Update();
    // The source is run again only for a move backwards or to a row before the kept ones; a move
    // forward just drains the stream.
    m->materialise(rows < 0 || m->position + rows < m->base);
    // The cursor stops at -1 before the first row and at the total after the last: with 10 rows,
    // moving 5 from row 8 ends at 10, which is EOF.
    m->position = std::clamp(m->position + rows, -1L, m->total());
}
long Recordset::RecordCount() const {
    if (!m->open) return -1;
    // Counting reads what is left of the stream into memory but does not bring back rows already
    // passed. A closed recordset answers -1.
    m->materialise(false);
    return m->total();
}
long Recordset::AbsolutePosition() const {
    if (!m->open) return adPosUnknown;
    // While a stream is open its total is not known yet, so the answer comes from the position
    // alone, counted from 1.
    if (m->stream) return m->position + 1;
    if (m->total() == 0) return adPosUnknown;
    if (m->position < 0) return adPosBOF;
    if (m->position >= m->total()) return adPosEOF;
    return m->position + 1;
}
void Recordset::setAbsolutePosition(long position) {
    m->requireOpen();
    // The range check needs the full count, so the rows are loaded first. The check comes before
    // Update, so a position out of range writes nothing.
    m->materialise(true);
    if (position < 1 || position > m->total())
        raise(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                   "conflict with one another."));
    if (m->editMode != adEditNone) Update();
    m->position = position - 1;
}

int Recordset::fieldCount() const {
    return m->open ? int(m->data->columns.size()) : 0;
}

namespace {

// A column's name as Qt compares it ignoring case: ASCII names (all of them, in practice) folding
// only A-Z, which is what Qt's folding does there; anything else goes to Qt.
bool sameName(const QString& a, const QString& b) {
    // Qt folds one code point at a time, in order: the first pair of ASCII letters that differ
    // after folding decides, which for a wide recordset is usually the first letter.
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = x[i], d = y[i];
        // Equal units need no folding, whatever they are. When they differ, ASCII letters are
        // brought to lower case, so "Clave" and "CLAVE" go on to the next letter, while "Clave"
        // and "Valor" stop at the first.
        if (c == d) continue;
        if (c >= 0x80 || d >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (c >= u'A' && c <= u'Z') c += 32;
        if (d >= u'A' && d <= u'Z') d += 32;
        if (c != d) return false;
    }
    if (a.size() == b.size()) return true;
    // The shorter name matches the start of the longer one. Equal units were passed above without
    // a look at their range, so both names are searched from the start for non-ASCII; if there is
    // none, different lengths mean different names.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (x[i] >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
    for (qsizetype i = 0; i < b.size(); ++i)
        if (y[i] >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
    return false;
}

} // namespace

int Recordset::fieldIndex(const QString& name) const {
    if (!m->open) return -1;
    // A routine reads the same fields of row after row by the same name texts.
    auto& known = m->names[(quintptr(name.constData()) >> 4) % m->names.size()];
    // The slot holds its own QString on the same buffer, so for ordinary shared texts that address
    // is not reused while the slot lives, and a caller that changes its text gets another buffer.
    // Same address and same size therefore mean the same name. The index is stored plus one, so 0
    // marks an empty slot.
    if (known.second > 0 && known.first.constData() == name.constData() && known.first.size() == name.size())
        return known.second - 1;
    const auto& cols = m->data->columns;
    // When two columns share a name, the first one is found.
    for (size_t i = 0; i < cols.size(); ++i)
        if (sameName(cols[i].name, name)) {
            if (!name.isNull()) known = {name, int(i) + 1};
            return int(i);
        }
    return -1;
}

bool Recordset::hasField(const QString& name) const {
    return fieldIndex(name) >= 0;
}

Field Recordset::Fields(int index) const {
    m->requireOpen();
    if (index < 0 || index >= fieldCount())
        raise(3265,
              QStringLiteral(
                  "Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return Field(m, index);
}

Field Recordset::Fields(const QString& name) const {
    m->requireOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        raise(3265,
              QStringLiteral(
                  "Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return Field(m, i);
}

int Recordset::LockType() const {
    return m->lockType;
}
int Recordset::EditMode() const {
    return m->editMode;
}

void Recordset::AddNew() {
    m->requireOpen();
    if (m->lockType == adLockReadOnly)
        raise(3251,
              QStringLiteral(
                  "Current Recordset does not support updating. This may be a limitation of the provider, "
                  "or of the selected locktype."));
    if (m->editMode != adEditNone) Update();
    // The new row goes after the last one, so the cells must hold the whole result from row 0
    // before anything is appended.
    if (m->stream || m->base != 0) m->materialise(true);
    auto& cells = m->data->cells;
    // One row takes n cells. When they do not fit, 400 full cells grow to 1600, and from 65536 on
    // the step is half as much again: 100000 grow to 150000. An empty recordset reserves one row.
    const size_t n = m->data->columns.size();
    // An insert loop grows its rows in large steps: each step moves every cell kept so far.
    if (cells.capacity() - cells.size() < n)
        cells.reserve(std::max(cells.size() + n, cells.size() < (size_t(1) << 16) ? cells.size() * 4
                                                                                 : cells.size() * 3 / 2));
    cells.resize(cells.size() + n);
    m->position = m->total() - 1;
    m->original.clear(); // a new row has no value before the edit (OriginalValue is Null)
    m->changed.assign(m->data->columns.size(), 0);
    m->editMode = adEditAdd;
}

void Recordset::CancelUpdate() {
    m->requireOpen();
    // The added row is the last one in the cells, so cutting n cells removes it, and the cursor
    // ends at EOF. An edited row gets back the values copied at its first change.
    if (m->editMode == adEditAdd) {
        m->data->cells.resize(m->data->cells.size() - m->data->columns.size());
        m->position = m->total();
    } else if (m->editMode == adEditInProgress) {
        std::copy(m->original.begin(), m->original.end(), m->currentRow());
    }
    m->editMode = adEditNone;
    m->original.clear();
    m->changed.clear();
}

void Recordset::Update() {
    m->requireOpen();
    if (m->editMode == adEditNone) return;
    // expired() tells whether connectionPtr still points to a live connection.
    detail::ConnectionImpl* cnn = m->connection.expired() ? nullptr : m->connectionPtr;
    if (!cnn || !cnn->isOpen())
        raise(adoerr::ConnectionUnusable,
              QStringLiteral("The connection cannot be used to perform this operation. It is either closed "
                             "or invalid in this context."));
    const auto& cols = m->data->columns;
    // The table to write is worked out once and kept for the later rows. Columns without a base
    // table, such as expressions, are passed over; if two columns name different tables, or none
    // names one, the table stays empty and the write is refused below.
    if (!m->writeTableKnown) {
        QString table;
        bool mixed = false; // columns of more than one table: none to write
        for (const auto& c : cols) {
            if (c.baseTable.isEmpty()) continue;
            if (table.isEmpty())
                table = c.baseTable;
            else if (table.compare(c.baseTable, Qt::CaseInsensitive) != 0)
                mixed = true;
        }
        m->writeTable = mixed ? QString() : table;
        m->writeTableKnown = true;
    }
    const QString& table = m->writeTable;
    if (table.isEmpty()) {
        ProviderError e{adoerr::Unspecified,
                        0,
                        QStringLiteral("HY000"),
                        QStringLiteral("Insufficient base table information for updating or refreshing."),
                        kSource,
                        false};
        cnn->fail({e});
    }
    QVariant* row = m->currentRow();
    // The same RowWrite serves row after row, so whatever belongs to the previous row has to be
    // cleared before it is filled.
    detail::RowWrite& write = m->pendingWrite;
    // the lists a loop of writes hands on are shared, not assigned again (each assignment
    // counts references)
    if (!write.table.isSharedWith(table)) write.table = table;
    write.values.clear();
    write.types.clear();
    write.keyColumns.clear();
    write.keyValues.clear();
    // an insert loop changes the same columns row after row: their names are listed once
    const bool sameInsert = m->editMode == adEditAdd && m->changed == m->insertChanged;
    if (sameInsert) {
        if (!write.columns.isSharedWith(m->insertColumns)) write.columns = m->insertColumns;
    } else
        write.columns.clear();
    for (size_t i = 0; i < cols.size(); ++i) {
        // A changed column with no base table has nowhere to be written and is left out.
        if (!m->changed[i] || cols[i].baseTable.isEmpty()) continue;
        if (!sameInsert) write.columns << (cols[i].baseColumn.isEmpty() ? cols[i].name : cols[i].baseColumn);
        // These point into the kept cells and are not copies, so the cells must stay where they
        // are until writeRow has returned.
        write.values.push_back(&row[i]);
        write.types.push_back(cols[i].type);
    }
    if (m->editMode == adEditAdd && !sameInsert) {
        m->insertChanged = m->changed;
        m->insertColumns = write.columns;
    }
    if (m->editMode == adEditInProgress) {
        // Only columns without a table were changed, so the edit ends with no call to the
        // database.
        if (write.columns.isEmpty()) {
            m->editMode = adEditNone;
            return;
        }
        // The table's key finds the row; without one, every original value does.
        const QStringList key = cnn->backend->primaryKey(table);
        bool keyComplete = !key.isEmpty();
        for (const auto& k : key) {
            const int idx = [&] {
                for (size_t i = 0; i < cols.size(); ++i)
                    if ((cols[i].baseColumn.isEmpty() ? cols[i].name : cols[i].baseColumn)
                            .compare(k, Qt::CaseInsensitive) == 0)
                        return int(i);
                return -1;
            }();
            // A key of two columns with only one of them in the recordset cannot single out the
            // row, so the part gathered so far is thrown away below.
            if (idx < 0) {
                keyComplete = false;
                break;
            }
            write.keyColumns << k;
            // The original value, not the current one, finds the row: if the key itself was
            // changed from 5 to 7, the table still has 5.
            write.keyValues.push_back(m->original[size_t(idx)]);
        }
        if (!keyComplete) {
            write.keyColumns.clear();
            write.keyValues.clear();
            for (size_t i = 0; i < cols.size(); ++i) {
                // Binary and long text columns are not compared, so they do not help to tell two
                // rows apart.
                if (cols[i].baseTable.isEmpty() || detail::isBinaryType(cols[i].type) ||
                    cols[i].type == adtype::LongVarChar || cols[i].type == adtype::LongVarWChar)
                    continue;
                write.keyColumns << (cols[i].baseColumn.isEmpty() ? cols[i].name : cols[i].baseColumn);
                write.keyValues.push_back(m->original[i]);
            }
        }
    }
    // The number the engine gave a new row fills an integer key left Null: asked for only when
    // the row has such a column (an insert loop that sets its keys asks for none).
    const auto nullCell = [](const QVariant& v) { // a set whole number is never Null
        const int t = v.typeId();
        return t != QMetaType::Int && t != QMetaType::LongLong && v.isNull();
    };
    bool wantId = false;
    if (m->editMode == adEditAdd) {
        // autoKeyColumn is -2 until the key has been looked up, -1 when the table has no single
        // integer key in this recordset, and otherwise that column's index. At -2 any Null integer
        // column is reason enough to ask for the number.
        if (m->autoKeyColumn >= 0)
            wantId = nullCell(row[m->autoKeyColumn]);
        else if (m->autoKeyColumn == -2)
            for (size_t i = 0; i < cols.size() && !wantId; ++i)
                wantId = (cols[i].type == adtype::Integer || cols[i].type == adtype::BigInt) && nullCell(row[i]);
    }
    detail::BatchResult out;
    QVariant newId;
    cnn->backend->writeRow(write, out, wantId ? &newId : nullptr);
    // The pointers into the row are dropped as soon as the write returns, before a failure can
    // leave this method.
    write.values.clear();
    write.keyValues.clear();
    // The edit is closed only further down, so an error raised here leaves the row in edit with
    // its values, to be corrected and written again or cancelled.
    cnn->failIfAny(out.errors);
    if (m->editMode == adEditAdd && newId.isValid()) {
        // Fill an integer key the engine numbered.
        if (m->autoKeyColumn == -2) {
            // Set before the search, so a table with a compound key or none is not looked up again
            // for the next row.
            m->autoKeyColumn = -1;
            const QStringList key = cnn->backend->primaryKey(table);
            if (key.size() == 1)
                for (size_t i = 0; i < cols.size() && m->autoKeyColumn < 0; ++i)
                    if ((cols[i].baseColumn.isEmpty() ? cols[i].name : cols[i].baseColumn)
                                .compare(key.front(), Qt::CaseInsensitive) == 0 &&
                        (cols[i].type == adtype::Integer || cols[i].type == adtype::BigInt))
                        m->autoKeyColumn = int(i);
        }
        // Only a key still Null takes the number; one set by the caller is kept. The value is
        // stored as int for an Integer column, to match the column's type.
        if (const int k = m->autoKeyColumn; k >= 0 && row[k].isNull())
            row[k] = cols[size_t(k)].type == adtype::Integer ? QVariant(newId.toInt()) : newId;
    }
    m->editMode = adEditNone;
    m->original.clear();
    m->changed.clear();
}

Recordset Recordset::NextRecordset() {
    // With no result left the caller gets a closed recordset, not an error.
    if (!m->results || m->index + 1 >= m->results->size()) return Recordset();
    auto cnn = m->connection.lock();
    Recordset next;
    // The results are shared, so this recordset stays open and usable beside the next one. There
    // is no stream to hand on, because fromResults attaches one only to the last result.
    next.m->results = m->results;
    next.m->index = m->index + 1;
    next.m->data = &(*m->results)[next.m->index];
    next.m->open = true;
    next.m->source = m->source;
    next.m->connection = m->connection;
    next.m->connectionPtr = m->connectionPtr;
    return next;
}

} // namespace db
