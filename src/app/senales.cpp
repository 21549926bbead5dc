#include "app/senales.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {
namespace {

int gTuberiaSenales[2] = {-1, -1};

volatile sig_atomic_t gSenalRecibida = 0;

void alRecibirSenal(int senal) {
    // The first signal is taken by the loop; a second one, whether the first still waits for the
    // loop (a start-up stuck where no event is processed) or the program is closing, ends the
    // program at once, as it would have without the handler.
    if (gSenalRecibida) {
        ::signal(senal, SIG_DFL);
        ::raise(senal);
        return;
    }
    gSenalRecibida = 1;
    const char c = char(senal);
    [[maybe_unused]] const ssize_t n = ::write(gTuberiaSenales[1], &c, 1);
}

} // namespace

bool InstalaSenales() {
    if (::pipe2(gTuberiaSenales, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = alRecibirSenal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int senal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(senal, &sa, nullptr);
    return true;
}

void AtiendeSenales(QObject* dueno, std::function<void()> termina) {
    if (gTuberiaSenales[0] < 0) return;
    auto* aviso = new QSocketNotifier(gTuberiaSenales[0], QSocketNotifier::Read, dueno);
    QObject::connect(aviso, &QSocketNotifier::activated, dueno, [aviso, termina = std::move(termina)] {
        char c = 0;
        while (::read(gTuberiaSenales[0], &c, 1) > 0) {
        }
        // Taken once: the end runs at a safe point and shows nothing that waits for a click.
        aviso->setEnabled(false);
        termina();
    });
}

void OlvidaSenales() {
    for (int senal : {SIGTERM, SIGINT, SIGHUP})
        ::signal(senal, SIG_DFL);
    for (int& fd : gTuberiaSenales) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    gSenalRecibida = 0;
}

} // namespace app
