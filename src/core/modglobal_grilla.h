#pragma once
// Row operations shared by every grid of the program: a flex grid, the payment grids' cell view,
// the cost-centre dialog's rows. Any grid with Cols() and setTextMatrix(row, col, text) will do.
#include <QString>

namespace ModGlobal {

// Empties the cells of one row from column `desde` to the last one; the row stays.
template <class Grilla> void VaciaFilaGrilla(Grilla& grilla, int fila, int desde) {
    const int ultima = grilla.Cols() - 1;
    for (int c = desde; c <= ultima; ++c)
        grilla.setTextMatrix(fila, c, QString());
}

} // namespace ModGlobal
