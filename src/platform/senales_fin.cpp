#include "platform/senales_fin.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

volatile sig_atomic_t gSenal = 0;
int gTuberia[2] = {-1, -1};

void alRecibirSenal(int senal) {
    // The first is taken at the caller's safe point; a second one, whether the first still waits
    // (a start-up stuck where nothing looks) or the program is closing, ends it at once.
    if (gSenal) {
        ::signal(senal, SIG_DFL);
        ::raise(senal);
        return;
    }
    gSenal = senal;
    if (gTuberia[1] >= 0) {
        const char c = char(senal);
        [[maybe_unused]] const ssize_t n = ::write(gTuberia[1], &c, 1);
    }
}

constexpr int kSenales[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

bool InstalaSenalesFin(bool conTuberia, bool reinicia) {
    if (conTuberia) {
        if (::pipe2(gTuberia, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        // Never on a standard descriptor left closed: it would be read as input or written as output.
        for (int& fd : gTuberia)
            if (fd <= STDERR_FILENO) {
                const int alto = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
                if (alto >= 0) {
                    ::close(fd);
                    fd = alto;
                }
            }
    }
    struct sigaction sa {};
    sa.sa_handler = alRecibirSenal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = reinicia ? SA_RESTART : 0;
    for (int senal : kSenales)
        ::sigaction(senal, &sa, nullptr);
    // A file-size limit (ulimit -f) would end the process in the middle of a write; ignored, the
    // write fails as on a full disk, and that is told and rolled back.
    ::signal(SIGXFSZ, SIG_IGN);
    return true;
}

int SenalFin() {
    return gSenal;
}

int TuberiaSenalesFin() {
    return gTuberia[0];
}

void OlvidaSenalesFin() {
    for (int senal : kSenales)
        ::signal(senal, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    for (int& fd : gTuberia) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    gSenal = 0;
}

} // namespace platform
