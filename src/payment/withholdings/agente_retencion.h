#pragma once
// Whether the company withholds, for the current business unit: IIBB, IVA and SUSS together, and
// Ganancias. Read from the configuration on every call.
namespace ModGlobal {

// "AGENTEDERETENCION" is "SI" and, when some unit has its "AGENTE_RETPERC_UN_" key at "SI",
// the current unit is one of them.
bool EsAgenteRetencion();
// "AGENTE_RETGAN_UN_" keys at "SI" decide for the current unit; without any, the general key
// "AGENTEDERETENCIONGAN".
bool EsAgenteRetencionGanancias();

} // namespace ModGlobal
