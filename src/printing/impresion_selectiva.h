#pragma once
// Printing of an order note by article group: after each printed copy, every NPS_IMPRESION_ rule
// whose groups and units match articles of the note prints the same form again, restricted to
// those articles, on the rule's printer.
#include "printing/salida_reportes.h"

namespace ModGlobal {

// Runs the rules for one printed copy. False when the user cancelled a printer question: the
// print routine then ends without its final call. Query errors are raised to the caller's trap.
bool ImprimeSelectivoPorRubro(const printing::CopiaImpresa& copia);

} // namespace ModGlobal
