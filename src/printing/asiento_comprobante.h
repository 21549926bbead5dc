#pragma once
// Vouchers of accounting kinds are shown as their accounting entries, one report per entry.
#include <QString>

namespace ModGlobal {

// Every entry the voucher produced (on its date, when one is given) shown in the window.
// No trap of its own: errors reach the caller.
void ImprimeAsientoComprobante(const QString& tc, const QString& idComprobante, const QString& fecha,
                               bool centroCosto);

} // namespace ModGlobal

namespace ModMediosDePago {

// One accounting entry through the report class; a period of "0" selects by the voucher alone.
void ImprimeAsiento(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                    const QString& mesOperativo, const QString& numeroAsiento, const QString& periodo,
                    bool centroCosto, bool enPantalla, bool angosto);

} // namespace ModMediosDePago
