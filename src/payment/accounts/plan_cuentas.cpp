#include "payment/accounts/plan_cuentas.h"

#include "core/config_store.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"

#include <cmath>

namespace ast {

std::array<int16_t, 7> DigitosNivel{};
std::array<int16_t, 7> FinNivel{};

namespace {

const char* const kNiveles[] = {"Capitulo", "SubCapitulo", "Rubro", "SubRubro", "Cuenta", "SubCuenta"};

// The leading number of the stored text as a 16-bit integer; anything that is no such number
// reads 0, so the reading never fails.
int16_t cuenta(const QString& clave) {
    const double v = std::nearbyint(platform::Val(ModGlobal::Cfg(clave)));
    if (!std::isfinite(v) || v < -32768 || v > 32767) return 0;
    return int16_t(v);
}

} // namespace

void LeeDigitosPlanCuentas() {
    for (int nivel = 1; nivel <= 6; ++nivel)
        DigitosNivel[size_t(nivel)] = cuenta(QStringLiteral("Digitos_") + QLatin1String(kNiveles[nivel - 1]));
}

void LeePosicionesPlanCuentas() {
    int fin = 0;
    for (int nivel = 1; nivel <= 6; ++nivel) {
        fin += cuenta(QStringLiteral("DIGITOS_") + QLatin1String(kNiveles[nivel - 1]).toString().toUpper());
        FinNivel[size_t(nivel)] = int16_t(fin);
    }
}

int16_t DigitosNivelInferior(const QString& titulo) {
    LeeDigitosPlanCuentas();
    LeePosicionesPlanCuentas();
    const qsizetype largo = titulo.size();
    // The higher level is tried first, so it decides when a zero count repeats an end position.
    for (int nivel = 1; nivel <= 5; ++nivel)
        if (largo == FinNivel[size_t(nivel)]) return DigitosNivel[size_t(nivel) + 1];
    platform::MsgBox(QStringLiteral("Incoherencia en la configuracion del Total de Digitos del Plan de "
                                    "Cuentas!, detectado al intentar asignar la cuenta Banco"),
                     platform::mb::Critical, QStringLiteral("Atencion"));
    return 0;
}

} // namespace ast
