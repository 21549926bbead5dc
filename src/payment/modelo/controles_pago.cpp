/*
 * Holds a grid's cells and a keyed list in memory, and journals the grid's changes so that a
 * reader can fetch just what is new. A reader takes a mark from Marca and later hands it to
 * CambiosDesde, which gives the entries since then, or nothing when the grid must be read again in
 * full. Each journaled change opens an Anotacion before touching the cells; its destructor adds
 * the entries once the change is done. The revision counters tell whether the journal still
 * matches the grid.
 */
#include "payment/modelo/controles_pago.h"

#include "platform/errors.h"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void fueraDeRango(const QString& origen) {
    throw platform::VbError(381, QStringLiteral("Subíndice fuera del intervalo"), origen);
}

} // namespace

// Each call starts a separate range, 1 << 40, then 2 << 40, so marks counted up from different
// starts do not meet.
quint64 GrillaPago::primeraMarca() {
    static std::atomic<quint64> grillas{0};
    return (grillas++ + 1) << 40;
}

std::optional<quint64> GrillaPago::Marca() const {
    const std::optional<quint64> revision = Revision(kTodasLasColumnas);
    if (!revision) return std::nullopt;
    // The grid changed without the journal following it: the old entries are dropped and counting
    // starts afresh from the present revision.
    if (m_revisionDiario != revision) {
        olvidaDiario();
        m_revisionDiario = revision;
    }
    return m_inicioDiario + m_diario.size();
}

// Appends to cambios without clearing it and returns the mark to ask from next time. With a start
// of 100 and three entries, mark 101 yields the last two and returns 103; a mark outside 100 to
// 103 yields nullopt.
std::optional<quint64> GrillaPago::CambiosDesde(quint64 marca, std::vector<CambioLinea>& cambios) const {
    const std::optional<quint64> revision = Revision(kTodasLasColumnas);
    const quint64 fin = m_inicioDiario + m_diario.size();
    if (!revision || revision != m_revisionDiario || marca < m_inicioDiario || marca > fin) return std::nullopt;
    cambios.insert(cambios.end(), m_diario.begin() + long(marca - m_inicioDiario), m_diario.end());
    return fin;
}

// The extra one puts even the latest mark out of range: start 100 with three entries becomes 104,
// so 103 is refused.
void GrillaPago::olvidaDiario() const {
    // A mark of before cannot be asked from again.
    m_inicioDiario += m_diario.size() + 1;
    m_diario.clear();
    m_revisionDiario.reset();
}

// Must be built before the change, while the revision can still be compared with the journal's. A
// change made inside another one is not listed: it flags the outer one, whose end then drops the
// journal.
GrillaPago::Anotacion::Anotacion(GrillaPago& g) : m_g(g), m_excepciones(std::uncaught_exceptions()) {
    if (m_g.m_cambiando++ > 0) {
        m_g.m_anidado = true;
        m_valida = false;
        return;
    }
    m_g.m_anidado = false;
    m_valida = m_g.m_revisionDiario && m_g.Revision(kTodasLasColumnas) == m_g.m_revisionDiario;
}

void GrillaPago::Anotacion::anota(CambioLinea::Tipo tipo, int fila, int columna) {
    m_cambios.push_back({tipo, fila, columna});
}

// Only the outermost change writes to the journal. The exception count is compared with the one at
// construction, so a change cut short by a throw drops the journal instead of recording half the
// work.
GrillaPago::Anotacion::~Anotacion() {
    if (--m_g.m_cambiando > 0) return;
    if (!m_valida || m_g.m_anidado || std::uncaught_exceptions() > m_excepciones) {
        m_g.olvidaDiario();
        return;
    }
    std::vector<CambioLinea>& d = m_g.m_diario;
    d.insert(d.end(), m_cambios.begin(), m_cambios.end());
    // Kept short: a mark older than what is left reads everything again.
    constexpr size_t kTope = 4096;
    if (d.size() > kTope) {
        // At 4097 entries the oldest 2049 go and 2048 stay; the start advances by as many, so the
        // remaining marks keep their meaning.
        const size_t fuera = d.size() - kTope / 2;
        d.erase(d.begin(), d.begin() + long(fuera));
        m_g.m_inicioDiario += fuera;
    }
    m_g.m_revisionDiario = m_g.Revision(kTodasLasColumnas);
}

// Entries are ordered to be replayed one by one: 5 to 8 rows inserts 5, 6, 7, and 8 to 5 removes
// 7, 6, 5. A jump of more than 64 rows is not listed singly.
void GrillaPago::anotaFilas(Anotacion& a, int antes, int despues) const {
    if (despues == antes) return;
    if (std::abs(despues - antes) > 64) return a.todo();
    for (int f = antes; f < despues; ++f)
        a.anota(CambioLinea::Inserta, f);
    for (int f = antes - 1; f >= despues; --f)
        a.anota(CambioLinea::Quita, f);
}

void GrillaMemoria::checkCell(int fila, int columna) const {
    if (fila < 0 || fila >= Rows() || columna < 0 || columna >= m_cols) fueraDeRango(m_name);
}

// The counters only go up, so any counted change within the first columns alters the sum. A write
// to column 5 leaves Revision(3) as it was.
std::optional<quint64> GrillaMemoria::Revision(int columnas) const {
    quint64 r = m_estructura;
    for (int c = 0; c < columnas && c < int(m_cambiosColumna.size()); ++c)
        r += m_cambiosColumna[size_t(c)];
    return r;
}

void GrillaMemoria::setRows(int filas) {
    // Refused before the Anotacion exists, so a bad count leaves the journal untouched.
    if (filas < 1) fueraDeRango(m_name);
    Anotacion a(*this);
    anotaFilas(a, Rows(), filas);
    ++m_estructura;
    m_cells.resize(size_t(filas), QStringList(m_cols));
    if (m_row >= filas) m_row = filas - 1;
}

void GrillaMemoria::setCols(int columnas) {
    if (columnas < 1) fueraDeRango(m_name);
    Anotacion a(*this);
    a.todo();
    ++m_estructura;
    for (QStringList& fila : m_cells) {
        while (fila.size() < columnas)
            fila.append(QString());
        while (fila.size() > columnas)
            fila.removeLast();
    }
    m_widths.resize(size_t(columnas), 1000);
    m_cols = columnas;
    if (m_col >= columnas) m_col = columnas - 1;
}

void GrillaMemoria::setRow(int fila) {
    if (fila < 0 || fila >= Rows()) fueraDeRango(m_name);
    m_row = fila;
}

void GrillaMemoria::setCol(int columna) {
    if (columna < 0 || columna >= m_cols) fueraDeRango(m_name);
    m_col = columna;
}

QString GrillaMemoria::TextMatrix(int fila, int columna) const {
    checkCell(fila, columna);
    return m_cells[size_t(fila)][columna];
}

void GrillaMemoria::setTextMatrix(int fila, int columna, const QString& texto) {
    checkCell(fila, columna);
    Anotacion a(*this);
    a.anota(CambioLinea::Celda, fila, columna);
    m_cells[size_t(fila)][columna] = texto;
    // The counters grow on a column's first write; Revision takes a missing one as zero.
    if (size_t(columna) >= m_cambiosColumna.size()) m_cambiosColumna.resize(size_t(columna) + 1);
    ++m_cambiosColumna[size_t(columna)];
}

int GrillaMemoria::ColWidth(int columna) const {
    checkCell(0, columna);
    return m_widths[size_t(columna)];
}

void GrillaMemoria::setColWidth(int columna, int twips) {
    checkCell(0, columna);
    m_widths[size_t(columna)] = twips;
}

int GrillaMemoria::Width() const {
    if (m_widthFails)
        throw platform::VbError(438, QStringLiteral("El objeto no admite esta propiedad"), m_name);
    return m_width;
}

// Blanks the texts but keeps rows, columns, widths and the current cell.
void GrillaMemoria::Clear() {
    Anotacion a(*this);
    a.todo();
    ++m_estructura;
    for (QStringList& fila : m_cells)
        for (QString& c : fila)
            c.clear();
}

// Cells come separated by tabs; missing ones are filled with blanks and extra ones cut. An index
// outside the rows appends instead of failing, and the entry is noted before the insertion, while
// Rows() is still the old count.
void GrillaMemoria::AddItem(const QString& celdas, int indice) {
    Anotacion a(*this);
    a.anota(CambioLinea::Inserta, indice < 0 || indice >= Rows() ? Rows() : indice);
    ++m_estructura;
    QStringList fila = celdas.split(QLatin1Char('\t'));
    while (fila.size() < m_cols)
        fila.append(QString());
    while (fila.size() > m_cols)
        fila.removeLast();
    if (indice < 0 || indice >= Rows())
        m_cells.push_back(fila);
    else
        m_cells.insert(m_cells.begin() + indice, fila);
}

void GrillaMemoria::RemoveItem(int fila) {
    // The old grid refuses to remove its last non-fixed row.
    if (fila < 1 || fila >= Rows() || Rows() <= 2) fueraDeRango(m_name);
    Anotacion a(*this);
    a.anota(CambioLinea::Quita, fila);
    ++m_estructura;
    m_cells.erase(m_cells.begin() + fila);
    if (m_row >= Rows()) m_row = Rows() - 1;
}

ListaMemoria::Item& ListaMemoria::item(int indice) {
    if (indice < 0 || indice >= Count())
        throw platform::VbError(35600, QStringLiteral("Índice fuera de los límites"), m_name);
    return m_items[size_t(indice)];
}

const ListaMemoria::Item& ListaMemoria::item(int indice) const {
    return const_cast<ListaMemoria*>(this)->item(indice);
}

int ListaMemoria::Add(const QString& clave, const QString& texto) {
    if (!clave.isEmpty() && IndexOf(clave) >= 0)
        throw platform::VbError(35602, QStringLiteral("La clave no es única en la colección"), m_name);
    Item it;
    it.key = clave;
    it.text = texto;
    m_items.push_back(it);
    // Appending moves no other item, so a current key map only needs the new entry.
    if (m_porClaveAlDia && !clave.isEmpty()) m_porClave.insert(clave.toCaseFolded(), Count() - 1);
    return Count() - 1;
}

// Keys match without regard to case. Blank keys may repeat and are not in the map, so they are
// searched in order and the first one wins.
int ListaMemoria::IndexOf(const QString& clave) const {
    if (clave.isEmpty()) {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].key.isEmpty()) return int(i);
        return -1;
    }
    if (!m_porClaveAlDia) {
        m_porClave.clear();
        m_porClave.reserve(qsizetype(m_items.size()));
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].key.isEmpty()) m_porClave.insert(m_items[i].key.toCaseFolded(), int(i));
        m_porClaveAlDia = true;
    }
    return m_porClave.value(clave.toCaseFolded(), -1);
}

void ListaMemoria::Remove(int indice) {
    // Called for its range check alone, which throws before anything is erased.
    item(indice);
    m_items.erase(m_items.begin() + indice);
    // Later items have moved down one place, so the map is rebuilt at the next search by key.
    m_porClaveAlDia = false;
    if (m_selected >= Count()) m_selected = -1;
}

// sub counts from 1; one never filled reads as an empty string.
QString ListaMemoria::SubItem(int indice, int sub) const {
    return item(indice).subItems.value(sub - 1);
}

void ListaMemoria::setSubItem(int indice, int sub, const QString& texto) {
    Item& it = item(indice);
    // Fills the gap with blanks: writing sub 3 on an item with none makes three entries and sets
    // the last.
    while (it.subItems.size() < sub)
        it.subItems.append(QString());
    it.subItems[sub - 1] = texto;
}
