#pragma once
// Whether the company withholds, for the current business unit: IIBB, IVA and SUSS together, and
// Ganancias. Read from the configuration on every call.
namespace ModGlobal {

struct AgenteRetencion {
    bool retPerc = false;   // IIBB, IVA and SUSS
    bool ganancias = false; // Ganancias
};

// Both answers at once, with one read of the unit keys: what the recompute of an order asks.
AgenteRetencion LeeAgenteRetencion();

// "AGENTEDERETENCION" is "SI" and, when some unit has its "AGENTE_RETPERC_UN_" key at "SI",
// the current unit is one of them.
bool EsAgenteRetencion();
// "AGENTE_RETGAN_UN_" keys at "SI" decide for the current unit; without any, the general key
// "AGENTEDERETENCIONGAN".
bool EsAgenteRetencionGanancias();

} // namespace ModGlobal
