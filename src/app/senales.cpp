#include "app/senales.h"

#include "platform/senales_fin.h"

#include <QObject>
#include <QSocketNotifier>
#include <unistd.h>

namespace app {

bool InstalaSenales() {
    return platform::InstalaSenalesFin(/*conTuberia=*/true, /*reinicia=*/true);
}

void AtiendeSenales(QObject* dueno, std::function<void()> termina) {
    const int tuberia = platform::TuberiaSenalesFin();
    if (tuberia < 0) return;
    auto* aviso = new QSocketNotifier(tuberia, QSocketNotifier::Read, dueno);
    QObject::connect(aviso, &QSocketNotifier::activated, dueno, [aviso, tuberia, termina = std::move(termina)] {
        char c = 0;
        while (::read(tuberia, &c, 1) > 0) {
        }
        // Taken once: the end runs at a safe point and shows nothing that waits for a click.
        aviso->setEnabled(false);
        termina();
    });
}

void OlvidaSenales() {
    platform::OlvidaSenalesFin();
}

} // namespace app
