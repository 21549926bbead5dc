/*
 * Forwards libcurl calls through a table of function pointers filled at run time. Each wrapper
 * asks api() for the table; the first request opens the library and resolves the symbols, and
 * later ones reuse that answer, even when it was a failure. With no table, a wrapper returns a
 * fixed failure value of its own type or does nothing. The two functions in detail hand out raw
 * pointers instead, for the header's templates to call.
 */
#include "sending/ftp/curl_diferida.h"

#include <dlfcn.h>

namespace curld {
namespace {

// Each signature must match libcurl's own: dlsym gives an untyped address, so a wrong type here
// would compile and fail only when called.
struct Api {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_perform)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    detail::SetOpt easy_setopt;
    detail::GetInfo easy_getinfo;
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_timeout)(CURLM*, long*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// F is deduced from the field, so the cast takes the type declared in Api. False for a missing
// symbol, which stops the chain in carga().
template <class F> bool toma(void* lib, const char* nombre, F& destino) {
    destino = reinterpret_cast<F>(dlsym(lib, nombre));
    return destino != nullptr;
}

// Loaded once, by the first caller (thread-safe static); null when the library or one of its
// functions is missing. Never unloaded: its handles may live until the end.
const Api* carga() {
    // RTLD_NOW makes an unresolved dependency fail here rather than in the middle of a transfer;
    // RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Api a{};
    const bool ok =
        toma(lib, "curl_global_init", a.global_init) && toma(lib, "curl_easy_init", a.easy_init) &&
        toma(lib, "curl_easy_cleanup", a.easy_cleanup) && toma(lib, "curl_easy_reset", a.easy_reset) &&
        toma(lib, "curl_easy_perform", a.easy_perform) && toma(lib, "curl_easy_strerror", a.easy_strerror) &&
        toma(lib, "curl_easy_setopt", a.easy_setopt) && toma(lib, "curl_easy_getinfo", a.easy_getinfo) &&
        toma(lib, "curl_multi_init", a.multi_init) && toma(lib, "curl_multi_cleanup", a.multi_cleanup) &&
        toma(lib, "curl_multi_add_handle", a.multi_add_handle) &&
        toma(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
        toma(lib, "curl_multi_perform", a.multi_perform) && toma(lib, "curl_multi_poll", a.multi_poll) &&
        toma(lib, "curl_multi_info_read", a.multi_info_read) &&
        toma(lib, "curl_multi_timeout", a.multi_timeout) && toma(lib, "curl_slist_append", a.slist_append) &&
        toma(lib, "curl_slist_free_all", a.slist_free_all);
    // A half-filled table is never handed out, so callers need to test only the table pointer, not
    // each field.
    return ok ? &a : nullptr;
}

const Api* api() {
    // A failed load is remembered too: the null stays until the process ends, with no second
    // dlopen.
    static const Api* a = carga();
    return a;
}

} // namespace

bool disponible() {
    return api() != nullptr;
}

CURLcode global_init(long flags) {
    return api() ? api()->global_init(flags) : CURLE_FAILED_INIT;
}
CURL* easy_init() {
    return api() ? api()->easy_init() : nullptr;
}
void easy_cleanup(CURL* h) {
    if (api()) api()->easy_cleanup(h);
}
void easy_reset(CURL* h) {
    if (api()) api()->easy_reset(h);
}
CURLcode easy_perform(CURL* h) {
    return api() ? api()->easy_perform(h) : CURLE_FAILED_INIT;
}
const char* easy_strerror(CURLcode c) {
    return api() ? api()->easy_strerror(c) : "libcurl no disponible";
}
CURLM* multi_init() {
    return api() ? api()->multi_init() : nullptr;
}
CURLMcode multi_cleanup(CURLM* m) {
    return api() ? api()->multi_cleanup(m) : CURLM_INTERNAL_ERROR;
}
CURLMcode multi_add_handle(CURLM* m, CURL* h) {
    return api() ? api()->multi_add_handle(m, h) : CURLM_INTERNAL_ERROR;
}
CURLMcode multi_remove_handle(CURLM* m, CURL* h) {
    return api() ? api()->multi_remove_handle(m, h) : CURLM_INTERNAL_ERROR;
}
CURLMcode multi_perform(CURLM* m, int* activos) {
    return api() ? api()->multi_perform(m, activos) : CURLM_INTERNAL_ERROR;
}
CURLMcode multi_poll(CURLM* m, curl_waitfd extra[], unsigned int cuantos, int ms, int* listos) {
    return api() ? api()->multi_poll(m, extra, cuantos, ms, listos) : CURLM_INTERNAL_ERROR;
}
CURLMsg* multi_info_read(CURLM* m, int* quedan) {
    if (!api()) {
        // Zeroed so that a caller looping on the count of pending messages sees none.
        if (quedan) *quedan = 0;
        return nullptr;
    }
    return api()->multi_info_read(m, quedan);
}
CURLMcode multi_timeout(CURLM* m, long* ms) {
    return api() ? api()->multi_timeout(m, ms) : CURLM_INTERNAL_ERROR;
}
curl_slist* slist_append(curl_slist* lista, const char* texto) {
    return api() ? api()->slist_append(lista, texto) : nullptr;
}
void slist_free_all(curl_slist* lista) {
    if (api()) api()->slist_free_all(lista);
}

namespace detail {
// A C variadic function cannot pass its arguments on, so the pointer itself is returned; null
// makes the template answer CURLE_FAILED_INIT.
SetOpt setopt() {
    return api() ? api()->easy_setopt : nullptr;
}
GetInfo getinfo() {
    return api() ? api()->easy_getinfo : nullptr;
}
} // namespace detail

} // namespace curld
