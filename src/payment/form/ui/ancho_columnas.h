#pragma once
// The width each grid column needs for the texts it holds, kept as cells change: a change is
// measured alone, so fitting the columns after a tick costs the cells it wrote, not every cell of
// a grid of thousands of lines.
#include <QFont>
#include <QObject>
#include <map>
#include <vector>

namespace widgets {
class FlexGrid;
}

class AnchoColumnas : public QObject {
public:
    explicit AnchoColumnas(widgets::FlexGrid* grid);
    // Pixels the widest text of column `col` needs (headings in bold), 0 when it holds none.
    // Measures what changed since the last call first.
    int necesario(int col);
    // Measures what changed; the whole grid when its shape or font changed.
    void actualiza();

private:
    void todoSucio() { m_valida = false; }
    void marca(int primeraFila, int ultimaFila, int primeraCol, int ultimaCol);
    void quita(int fila, int col);
    int mide(int fila, int col) const;

    widgets::FlexGrid* m_grid;
    bool m_valida = false;
    QFont m_fuente;
    // Per line: the width of each cell's text, -1 while it is to be measured again.
    std::vector<std::vector<int>> m_ancho;
    std::vector<char> m_sucia;
    // Per column: how many cells need each width (the widest is the last key).
    std::vector<std::map<int, int>> m_porColumna;
};
