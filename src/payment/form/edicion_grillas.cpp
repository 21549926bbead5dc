#include "payment/form/edicion_grillas.h"

#include "payment/accounts/clase_linea_medio.h"
#include "payment/accounts/tipos_credito.h"

#include "platform/numbers.h"

namespace edicion {

namespace {

constexpr int kEnter = 13, kArriba = 38, kAbajo = 40;
constexpr int kPrimeraFila = 1; // the grids have one fixed row

QString codigoLinea(const GrillaPago& g, int fila) {
    return g.TextMatrix(fila, 0);
}

std::optional<Celda> arribaAbajo(const GrillaPago& g, int tecla, Celda desde) {
    if (tecla == kArriba) {
        if (desde.fila > kPrimeraFila) return Celda{desde.fila - 1, desde.col};
        return std::nullopt;
    }
    if (tecla == kAbajo) {
        if (desde.fila < g.Rows() - 1) return Celda{desde.fila + 1, 0};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool EsLineaCredito(const QString& codigo) {
    return ast::EsTipoCredito(codigo);
}

Apertura AperturaDocumentos(int col) {
    return col == 5 ? Apertura::Abre : Apertura::NoAbre;
}

Apertura AperturaMedios(const GrillaPago& g, int fila, int col) {
    if (col == 1 || col == 3) return Apertura::NoAbre;
    // Columns past the clearing are not restricted (only column 12 is shown).
    if (col > 8) return Apertura::Abre;
    const ast::ClaseLineaMedio clase = ast::ClaseDeLineaMedio(codigoLinea(g, fila));
    // A credit's line is the program's; a key on it goes on to the next line (added when it is the
    // last), so means can always follow the credits.
    if (clase == ast::ClaseLineaMedio::Credito) return Apertura::SiguienteLinea;
    if (!ast::CeldaMedioAbre(clase, col)) return Apertura::NoAbre;
    // A foreign-currency amount comes from its quotation, never typed.
    if (col == 7 && g.Cols() > 16 && platform::Val(g.TextMatrix(fila, 16)) > 1)
        return Apertura::SiguienteLinea;
    return Apertura::Abre;
}

Celda SiguienteLinea(GrillaPago& g, int fila) {
    if (fila < g.Rows() - 1) return {fila + 1, 0};
    g.setRows(g.Rows() + 1);
    return {g.Rows() - 1, 0};
}

std::optional<Celda> ProximaCeldaDocumentos(GrillaPago& g, int tecla, Celda desde) {
    if (tecla != kEnter) return arribaAbajo(g, tecla, desde);
    switch (desde.col) {
    case 5:
        return SiguienteLinea(g, desde.fila);
    case 0:
        // No voucher type: the cursor waits for one.
        if (codigoLinea(g, desde.fila).trimmed().isEmpty()) return std::nullopt;
        return Celda{desde.fila, 1};
    case 3:
        // The balance is passed over.
        return Celda{desde.fila, 5};
    default:
        return Celda{desde.fila, desde.col + 1};
    }
}

std::optional<Celda> ProximaCeldaMedios(GrillaPago& g, int tecla, Celda desde) {
    if (tecla != kEnter) return arribaAbajo(g, tecla, desde);
    using ast::ClaseLineaMedio;
    const ClaseLineaMedio clase = ast::ClaseDeLineaMedio(codigoLinea(g, desde.fila));
    // Lines whose only typed cells are the account and the amount: cash, withholdings and any
    // account of no bank kind (a card's).
    const bool soloImporte = clase == ClaseLineaMedio::EfectivoORetencion || clase == ClaseLineaMedio::Otra;
    switch (desde.col) {
    case 8:
        return SiguienteLinea(g, desde.fila);
    case 0:
        if (soloImporte) return Celda{desde.fila, 7};
        if (clase == ClaseLineaMedio::Credito) return Celda{desde.fila, 5};
        if (clase == ClaseLineaMedio::DbDc)
            return Celda{desde.fila, g.TextMatrix(desde.fila, 2).trimmed().isEmpty() ? 2 : 5};
        if (clase == ClaseLineaMedio::ChequePropio) return Celda{desde.fila, 4};
        return Celda{desde.fila, 2};
    case 2:
        // The bank's name is passed over.
        return Celda{desde.fila, 4};
    case 5:
        if (clase == ClaseLineaMedio::Credito || clase == ClaseLineaMedio::DbDc) return Celda{desde.fila, 7};
        return Celda{desde.fila, 6};
    case 7:
        // The amount's own rule refused a line without one before any move.
        if (soloImporte || clase == ClaseLineaMedio::Credito || clase == ClaseLineaMedio::DbDc)
            return SiguienteLinea(g, desde.fila);
        return Celda{desde.fila, 8};
    default:
        return Celda{desde.fila, desde.col + 1};
    }
}

} // namespace edicion
