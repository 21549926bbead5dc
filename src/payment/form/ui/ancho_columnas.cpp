/*
 * Listens to the model of a FlexGrid and keeps, for each column, a sorted count of its text
 * widths, so the widest is the last key. The model's signals only forget widths and mark lines
 * dirty; measuring waits for actualiza, which necesario runs before it answers. A width of -1 in
 * m_ancho is not counted in m_porColumna, so the two must change together. When a change can't be
 * followed line by line, m_valida drops and the next call measures the whole grid.
 */
#include "payment/form/ui/ancho_columnas.h"

#include "widgets/flexgrid.h"

#include <QFontMetrics>
#include <algorithm>

AnchoColumnas::AnchoColumnas(widgets::FlexGrid* grid) : QObject(grid), m_grid(grid) {
    QAbstractItemModel* m = grid->gridModel();
    // Model rows and columns follow the fixed ones.
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        marca(a.row() + m_grid->FixedRows(), b.row() + m_grid->FixedRows(), a.column() + m_grid->FixedCols(),
              b.column() + m_grid->FixedCols());
    });
    connect(m, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int primera, int ultima) {
        if (o == Qt::Horizontal)
            marca(0, m_grid->FixedRows() - 1, primera + m_grid->FixedCols(), ultima + m_grid->FixedCols());
        else
            marca(primera + m_grid->FixedRows(), ultima + m_grid->FixedRows(), 0, m_grid->FixedCols() - 1);
    });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int primera, int ultima) {
        if (!m_valida) return;
        const int desde = primera + m_grid->FixedRows(), cuantas = ultima - primera + 1;
        // A start equal to the size is an append and fits the insert; beyond it the tables have
        // lost step with the grid.
        if (desde > int(m_ancho.size())) return todoSucio();
        const size_t cols = m_porColumna.size();
        m_ancho.insert(m_ancho.begin() + desde, size_t(cuantas), std::vector<int>(cols, -1));
        m_sucia.insert(m_sucia.begin() + desde, size_t(cuantas), 1);
    });
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int primera, int ultima) {
        if (!m_valida) return;
        const int desde = primera + m_grid->FixedRows(), hasta = ultima + m_grid->FixedRows();
        if (hasta >= int(m_ancho.size())) return todoSucio();
        // The widths leave the column counts before their lines are erased, or a column would stay
        // as wide as a text that is gone.
        for (int r = desde; r <= hasta; ++r)
            for (int c = 0; c < int(m_porColumna.size()); ++c)
                quita(r, c);
        m_ancho.erase(m_ancho.begin() + desde, m_ancho.begin() + hasta + 1);
        m_sucia.erase(m_sucia.begin() + desde, m_sucia.begin() + hasta + 1);
    });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { todoSucio(); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { todoSucio(); });
    connect(m, &QAbstractItemModel::columnsInserted, this, [this] { todoSucio(); });
    connect(m, &QAbstractItemModel::columnsRemoved, this, [this] { todoSucio(); });
}

void AnchoColumnas::quita(int fila, int col) {
    int& a = m_ancho[size_t(fila)][size_t(col)];
    // Already forgotten: a cell written twice between two measurings leaves the count once.
    if (a < 0) return;
    auto& porAncho = m_porColumna[size_t(col)];
    // Erasing a width whose count reaches zero keeps the last key true: with 40, 40 and 75, losing
    // the 75 leaves 40 as the widest.
    auto it = porAncho.find(a);
    if (it != porAncho.end() && --it->second == 0) porAncho.erase(it);
    a = -1;
}

void AnchoColumnas::marca(int primeraFila, int ultimaFila, int primeraCol, int ultimaCol) {
    if (!m_valida) return;
    if (ultimaFila >= int(m_ancho.size()) || ultimaCol >= int(m_porColumna.size())) return todoSucio();
    for (int r = std::max(primeraFila, 0); r <= ultimaFila; ++r) {
        for (int c = std::max(primeraCol, 0); c <= ultimaCol; ++c)
            quita(r, c);
        m_sucia[size_t(r)] = 1;
    }
}

int AnchoColumnas::mide(int fila, int col) const {
    const QString t = m_grid->TextMatrix(fila, col);
    // An empty cell has the measured width 0, not -1, so it is not measured again until it
    // changes.
    if (t.isEmpty()) return 0;
    if (fila < m_grid->FixedRows()) {
        QFont negrita = m_fuente;
        negrita.setBold(true);
        return QFontMetrics(negrita).horizontalAdvance(t);
    }
    return QFontMetrics(m_fuente).horizontalAdvance(t);
}

void AnchoColumnas::actualiza() {
    const int filas = m_grid->Rows(), cols = m_grid->Cols();
    // A shape the signals did not tell of is measured whole rather than trusted.
    if (!m_valida || m_fuente != m_grid->font() || filas != int(m_ancho.size()) ||
        cols != int(m_porColumna.size())) {
        // mide reads m_fuente, so the new font is stored before the loop below measures with it.
        m_fuente = m_grid->font();
        m_ancho.assign(size_t(filas), std::vector<int>(size_t(cols), -1));
        m_sucia.assign(size_t(filas), 1);
        m_porColumna.assign(size_t(cols), {});
        m_valida = true;
    }
    for (int r = 0; r < filas; ++r) {
        if (!m_sucia[size_t(r)]) continue;
        m_sucia[size_t(r)] = 0;
        for (int c = 0; c < cols; ++c) {
            int& a = m_ancho[size_t(r)][size_t(c)];
            // A dirty line may hold widths that are still good; just the cells at -1 are measured.
            if (a >= 0) continue;
            a = mide(r, c);
            ++m_porColumna[size_t(c)][a];
        }
    }
}

int AnchoColumnas::necesario(int col) {
    actualiza();
    // A grid with no lines leaves the counts empty, and an empty map has no last key to read.
    if (col < 0 || col >= int(m_porColumna.size()) || m_porColumna[size_t(col)].empty()) return 0;
    return m_porColumna[size_t(col)].rbegin()->first;
}
