#pragma once
// libcurl loaded on first use (dlopen) instead of at every start: with what it pulls in (TLS,
// Kerberos, LDAP, SSH...) it is some twenty libraries the dynamic loader mapped and relocated
// before `main`, for the few sessions that send something. Each call as libcurl's own; when the
// library cannot be loaded, the init calls answer null and the others CURLE_FAILED_INIT.
#include <curl/curl.h>
#include <type_traits>

namespace curld {

// Whether libcurl is (or can now be) loaded.
bool disponible();

CURLcode global_init(long flags);
CURL* easy_init();
void easy_cleanup(CURL* h);
void easy_reset(CURL* h);
CURLcode easy_perform(CURL* h);
const char* easy_strerror(CURLcode c);
CURLM* multi_init();
CURLMcode multi_cleanup(CURLM* m);
CURLMcode multi_add_handle(CURLM* m, CURL* h);
CURLMcode multi_remove_handle(CURLM* m, CURL* h);
CURLMcode multi_perform(CURLM* m, int* activos);
CURLMcode multi_poll(CURLM* m, curl_waitfd extra[], unsigned int cuantos, int ms, int* listos);
CURLMsg* multi_info_read(CURLM* m, int* quedan);
CURLMcode multi_timeout(CURLM* m, long* ms);
curl_slist* slist_append(curl_slist* lista, const char* texto);
void slist_free_all(curl_slist* lista);

namespace detail {
using SetOpt = CURLcode (*)(CURL*, CURLoption, ...);
using GetInfo = CURLcode (*)(CURL*, CURLINFO, ...);
SetOpt setopt();
GetInfo getinfo();
} // namespace detail

// The value goes through as the caller typed it (a long, a pointer, a curl_off_t or a callback),
// as with curl_easy_setopt.
template <class T> CURLcode easy_setopt(CURL* h, CURLoption opcion, T valor) {
    // libcurl reads a long, a curl_off_t, a pointer or a function pointer: an int or a bool would
    // reach it half-written, an object not at all.
    static_assert(std::is_pointer_v<T> || std::is_null_pointer_v<T> ||
                      (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) == sizeof(long)),
                  "easy_setopt takes a long, a curl_off_t or a pointer");
    const detail::SetOpt f = detail::setopt();
    return f ? f(h, opcion, valor) : CURLE_FAILED_INIT;
}

template <class T> CURLcode easy_getinfo(CURL* h, CURLINFO dato, T* destino) {
    const detail::GetInfo f = detail::getinfo();
    return f ? f(h, dato, destino) : CURLE_FAILED_INIT;
}

} // namespace curld
