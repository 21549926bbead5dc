#pragma once
// On the embedded engine the suite's configuration procedure sp1_getCfg does not exist: this
// registers a stand-in that answers it from TA_CONFIGURACION (fields Valor and ValorAux, no row
// for a key without entry). A stand-in already registered is left in place.
namespace codesearch {

void registraSp1GetCfg();

} // namespace codesearch
