#include "platform/secretos_proceso.h"

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

extern char** environ;

namespace platform::secretos {

void SinVolcadoDeMemoria() {
    const rlimit cero{0, 0};
    ::setrlimit(RLIMIT_CORE, &cero);
}

std::optional<QByteArray> TomaVariable(const char* nombre) {
    const size_t largo = std::strlen(nombre);
    std::optional<QByteArray> valor;
    // Every copy: a block may hold the name twice, and getenv would only show the first.
    for (char** e = environ; e && *e; ++e) {
        char* entrada = *e;
        if (std::strncmp(entrada, nombre, largo) != 0 || entrada[largo] != '=') continue;
        char* v = entrada + largo + 1;
        if (!valor) valor = QByteArray(v);
        const size_t n = std::strlen(v);
        // Through a volatile pointer: the compiler may not drop a write nothing reads afterwards.
        volatile char* p = v;
        for (size_t i = 0; i < n; ++i)
            p[i] = 0;
    }
    if (valor) ::unsetenv(nombre);
    return valor;
}

} // namespace platform::secretos
