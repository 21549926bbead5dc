#include "printing/trampa.h"

#include "core/modglobal_errors.h"
#include "platform/errors.h"

namespace printing {

Trampa::Trampa(QString rutina, std::function<void()> alError)
    : m_rutina(std::move(rutina)), m_alError(std::move(alError)) {}

void Trampa::paso(const std::function<void()>& sentencia) {
    platform::StepRunner runner([this](const platform::VbError& e) {
        if (m_alError) m_alError();
        return ModGlobal::TrataErrorGeneral(e, std::nullopt, m_rutina);
    });
    if (!runner.run({sentencia})) throw SalidaRutina{};
}

bool Trampa::condicion(const std::function<bool()>& prueba) {
    bool cumplida = true;
    paso([&] {
        cumplida = true;
        cumplida = prueba();
    });
    return cumplida;
}

} // namespace printing
