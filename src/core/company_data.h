#pragma once
// Company data printed in voucher headers, for one business unit: the unit's own when it
// invoices with a CUIT of its own, the company-wide settings otherwise.
#include <QString>

namespace ModGlobal {

// Outputs left empty by the unit get the company-wide values; an output the routine does not
// reach keeps what the caller passed. Sets gCondicionIvaEmpresaTexto and gCondicionIvaEmpresa
// (the default condition 1, with a line in the error log, when the condition is not a number).
void ObtieneDatosEmpresaUN(const QString& unidadNegocio, QString& razonSocial, QString& cuit,
                           QString& inicioActividades, QString& ingresosBrutos, QString& condicionIva,
                           QString& puntoDeVenta, QString& domicilio);

// IVA condition assumed when the configured one is missing or not a number.
constexpr int kCondicionIvaPorDefecto = 1;

} // namespace ModGlobal
