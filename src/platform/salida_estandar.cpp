/*
 * Keeps the first failure of standard output in one process-wide number and turns it into a
 * sentence on stderr and an exit code. Writes, flushes and the final close feed that number.
 * Closed descriptors are held before anything else is opened; Termina comes last, since it closes
 * stdout.
 */
#include "platform/salida_estandar.h"

#include "platform/errors.h"
#include "platform/safe_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <exception>
#include <utility>

namespace platform::salida {

namespace {
int gPrimerError = 0;
bool gInformado = false;

// The first reason stays: ENOSPC followed by EBADF remains ENOSPC. A 0 becomes EIO, so a failure
// never reads as success.
void anota(int error) {
    if (!gPrimerError) gPrimerError = error ? error : EIO;
}

void dice() {
    if (!std::exchange(gInformado, true)) std::fprintf(stderr, "%s\n", qPrintable(Mensaje(gPrimerError)));
}

} // namespace

Cerrados SostieneCerrados() {
    Cerrados c;
    // Ascending, because open returns the lowest free number: with 0 held and 1 closed it gives 1
    // itself, and no dup2 is needed.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDIN_FILENO) c.entrada = true;
        if (fd == STDOUT_FILENO) c.salida = true;
        const int nulo = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (nulo >= 0 && nulo != fd) {
            ::dup2(nulo, fd);
            ::close(nulo);
        }
    }
    if (c.salida) anota(EBADF);
    return c;
}

bool Escribe(const char* datos, size_t largo) {
    errno = 0;
    if (std::fwrite(datos, 1, largo, stdout) == largo) return true;
    anota(errno);
    return false;
}

int Error() {
    // Called right after a write that failed, errno still holds its reason.
    if (std::ferror(stdout)) anota(errno);
    // Cleared so that a flush failing without setting errno is kept as EIO, not as a stale number.
    errno = 0;
    if (std::fflush(stdout) != 0) anota(errno);
    if (std::ferror(stdout)) anota(0);
    return gPrimerError;
}

QString Mensaje(int error) {
    if (error == EBADF)
        return QStringLiteral("No se pudo escribir la salida: está cerrada, nada de lo que se escribió llegó a ella.");
    return QStringLiteral("No se pudo escribir la salida: %1; quedó incompleta.")
        .arg(files::textoErrorEscritura(error));
}

bool Informa() {
    if (!Error()) return false;
    dice();
    return true;
}

int Termina(int codigo) {
    Error();
    errno = 0;
    if (std::fclose(stdout) != 0) anota(errno);
    if (!gPrimerError) return codigo;
    dice();
    return 1;
}

int Ejecuta(const QString& quien, const char* que, const std::function<int()>& cuerpo,
            const std::function<void()>& alFallar) {
    try {
        // A normal return skips Termina, so the body calls it itself if its output is to be
        // checked.
        return cuerpo();
    } catch (const VbError& e) {
        std::fprintf(stderr, "%s: %s: %s (error %ld).\n", qPrintable(quien), que, qPrintable(e.description()),
                     long(e.number()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s: %s.\n", qPrintable(quien), que, e.what());
    }
    if (alFallar) alFallar();
    return Termina(1);
}

} // namespace platform::salida
