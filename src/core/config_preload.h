#pragma once
// The most used settings, copied from the configuration table into program-wide variables once
// per connection, with the user's business unit and the company's IVA condition.
#include "platform/currency.h"

#include <QString>
#include <cstdint>

namespace ModGlobal {

extern bool gMostrarStockenConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gArchivoDocTareas;
extern bool gExigeClaveConsultaLikeArticulos;
extern bool gUsaConsultaLike;
extern bool gConfidencialidad;
extern bool gUsaMultiplesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStockUdKg;
extern QString gClasesPUsa;
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern int16_t gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern platform::Currency gMaxDto;
extern platform::Currency gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gUtilizarFechaDia;
extern bool gAsignacionAutomaticaDeLoteING;
extern bool gAsignacionAutomaticaDeLoteINGOP;
extern int16_t gCondicionIvaEmpresa;
extern QString gCondicionIvaEmpresaTexto;
extern QString gTopDefault;

// Back colour written when the stored colours cannot be told apart (red 230, green 243, blue 255).
constexpr long kColorFondoPorDefecto = 16774118;

// Reads every setting above (errors skipped, nothing shown). `carpetaPrograma` ends in a separator.
void CfgMasUsadas(const QString& carpetaPrograma);

} // namespace ModGlobal
