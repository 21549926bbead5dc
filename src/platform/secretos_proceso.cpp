#include "platform/secretos_proceso.h"

#include <cstdlib>
#include <cstring>
#include <vector>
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
    std::vector<char*> entradas;
    for (char** e = environ; e && *e; ++e) {
        char* entrada = *e;
        if (std::strncmp(entrada, nombre, largo) != 0 || entrada[largo] != '=') continue;
        if (!valor) valor = QByteArray(entrada + largo + 1);
        entradas.push_back(entrada);
    }
    if (!valor) return valor;
    // Out of the list first (it is found by its name), then the whole entry wiped where it lies.
    ::unsetenv(nombre);
    for (char* entrada : entradas) {
        const size_t n = std::strlen(entrada);
        // Through a volatile pointer: the compiler may not drop a write nothing reads afterwards.
        volatile char* p = entrada;
        for (size_t i = 0; i < n; ++i)
            p[i] = 0;
    }
    return valor;
}

} // namespace platform::secretos
