#include "app/argumentos.h"

#include <cctype>
#include <cstring>

namespace app {

namespace {

constexpr char kClave[] = "@password";

// Length of "@Password" plus its blanks and "=" at p, 0 when p does not start the key.
size_t largoClave(const char* p) {
    size_t n = 0;
    for (; kClave[n]; ++n)
        if (std::tolower(static_cast<unsigned char>(p[n])) != kClave[n]) return 0;
    while (p[n] == ' ' || p[n] == '\t')
        ++n;
    return p[n] == '=' ? n + 1 : 0;
}

// Takes `cuantos` bytes out at `desde`, the rest of the argument moved left over them.
void quita(char* desde, size_t cuantos) {
    const size_t resto = std::strlen(desde + cuantos);
    std::memmove(desde, desde + cuantos, resto);
    std::memset(desde + resto, 0, cuantos);
}

} // namespace

void BorraClaveDeArgumentos(int argc, char** argv) {
    // The parameter text is the arguments joined: a value may go on into the next argument.
    bool enValor = false;
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        if (!a) continue;
        size_t pos = 0;
        while (a[pos] || enValor) {
            if (enValor) {
                const size_t fin = std::strcspn(a + pos, ";");
                quita(a + pos, fin);
                if (a[pos] != ';') break; // the value goes on in the next argument
                enValor = false;
                continue;
            }
            if (!a[pos]) break;
            const size_t n = largoClave(a + pos);
            if (n) {
                pos += n;
                enValor = true;
            } else {
                ++pos;
            }
        }
    }
}

} // namespace app

