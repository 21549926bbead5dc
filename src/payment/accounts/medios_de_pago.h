#pragma once
// The means-of-payment accounts: the list the form offers and the columns of the means grid.
// The grid and the form are reached through their interfaces (payment/form/, calls only).
#include "payment/modelo/formulario_pago.h"

#include <QString>
#include <functional>

namespace ast {

// The condition (on MA_CUENTAS) of the accounts the means box takes: the means the F5 list offers,
// a card only from a liability account, and each with an optional code, the box's only road.
QString CondicionCuentasMedios();

// The optional codes of the means-of-payment accounts (CondicionCuentasMedios), each after " , ";
// `ayuda` gets one line "code: description" per account and `codigos` their account codes, also
// after " , ".
QString ListaMediosDePago(QString& ayuda, QString& codigos);

} // namespace ast

namespace ModMediosDePago {

// Sets up the means grid: two rows, 18 columns with their captions and widths (the form's
// text width of each sample; the wide samples when the grid is wider than 8000 twips or its
// width cannot be read).
void InicializaGridsMP(GrillaPago& grilla, const std::function<int(const QString&)>& anchoTexto);
// The same, measured in the form's font.
inline void InicializaGridsMP(GrillaPago& grilla, FormularioPago& formulario) {
    InicializaGridsMP(grilla, [&formulario](const QString& texto) { return formulario.TextWidth(texto); });
}

// Caption and sample of a column of the means grid.
QString TituloColumnaMP(int columna);
QString MuestraColumnaMP(int columna, bool ancha);

} // namespace ModMediosDePago
