#pragma once
// The header fields of the payment form found by their column, through the form's interface
// only (this library does not link the form's).
#include <QString>

class FormularioPago;

namespace pago::detalle {

QString textoCabecera(FormularioPago& f, const QString& dataField);
void setTextoCabecera(FormularioPago& f, const QString& dataField, const QString& texto);

} // namespace pago::detalle
