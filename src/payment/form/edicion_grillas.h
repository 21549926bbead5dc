#pragma once
// The rules of in-cell editing on the payment form's two grids: which cells open the editor box
// and where the cursor goes after an accepted Enter, Up or Down. The kind of a means line is taken
// from the text of its column 0 through the account tests, asked again on every rule, since the
// clerk may have just typed another account there. Database errors reach the caller.
#include "payment/modelo/controles_pago.h"

#include <QString>
#include <optional>

namespace edicion {

struct Celda {
    int fila = 0;
    int col = 0;
    bool operator==(const Celda&) const = default;
};

// What a key typed on a grid cell does.
enum class Apertura {
    Abre,          // the editor box opens over the cell
    NoAbre,        // nothing happens
    SiguienteLinea // nothing opens; the cursor goes to column 0 of the next line (added when last)
};

// A credit's line, by its column 0 (the other kinds: ast::ClaseDeLineaMedio).
bool EsLineaCredito(const QString& codigo);

// Documents grid: only the amount paid (column 5) opens.
Apertura AperturaDocumentos(int col);
// Means grid, by the line kind of `fila` (ast::CeldaMedioAbre).
Apertura AperturaMedios(const GrillaPago& g, int fila, int col);

// Column 0 of the next line; when `fila` is the last one, a line is added first.
Celda SiguienteLinea(GrillaPago& g, int fila);

// Where an accepted key (13 Enter, 38 Up, 40 Down) leaves the cursor; nullopt when it stays. The
// next-line step adds its line here. Column 0 of the line must already hold the written text.
std::optional<Celda> ProximaCeldaDocumentos(GrillaPago& g, int tecla, Celda desde);
std::optional<Celda> ProximaCeldaMedios(GrillaPago& g, int tecla, Celda desde);

} // namespace edicion
