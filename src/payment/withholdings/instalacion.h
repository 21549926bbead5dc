#pragma once
// Puts this library's totals and withholdings behind the payment form's services.
namespace retenciones {

// Installs the computation (start-up and tests); the form's services then hand it the totals,
// the bases, the month's figures, the withholdings and the agent tests.
void InstalaCalculoRetenciones();

} // namespace retenciones
