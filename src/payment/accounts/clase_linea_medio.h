#pragma once
// The kind of a means line by the code in its column 0, and which of its typed cells open for it.
// One table for the grid's editor, its Enter moves and the account cell's rule, which empties what
// a new kind no longer opens: a cell opens only where the save keeps what it takes. Every call
// reads the accounts again (the clerk may have just typed another code). Database errors reach
// the caller.
#include <QString>

namespace ast {

enum class ClaseLineaMedio {
    Vacia,              // no code yet: every cell opens, the account typed later decides
    Credito,            // an applied credit or advance: the program's line, no cell opens
    EfectivoORetencion, // cash or a withholding: account and amount
    DbDc,               // a bank debit or a transfer: bank, series, number and amount
    ChequePropio,       // a cheque drawn on a bank account of the company: every cell
    ChequeCartera,      // a cheque from the portfolio: bank, series and number; the rest is the portfolio's
    Otra,               // any other account (a card's, say): account and amount
};

ClaseLineaMedio ClaseDeLineaMedio(const QString& codigo);

// Whether the cell of column `col` (0 to 8) is typed on a line of that kind. The description and
// the bank's name (1, 3) are the program's on every line.
bool CeldaMedioAbre(ClaseLineaMedio clase, int col);

} // namespace ast
