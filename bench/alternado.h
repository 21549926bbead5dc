#pragma once
// Our code (A) against the bare library doing the same work (B), in the same process: the two
// run alternated, one after the other in each round, so a change of load on the machine falls
// on both. Prints the medians and the ratio A/B as median (min-max) over the rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Razon {
    double medianaA = 0, medianaB = 0; // ms
    double mediana = 0, minima = 0, maxima = 0;
};

inline double mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of both sides' times and of their ratios, with the ratios' range.
inline Razon resume(const std::vector<double>& ta, const std::vector<double>& tb, const std::vector<double>& r) {
    Razon z;
    z.medianaA = mediana(ta);
    z.medianaB = mediana(tb);
    z.mediana = mediana(r);
    z.minima = r.empty() ? 0 : *std::min_element(r.begin(), r.end());
    z.maxima = r.empty() ? 0 : *std::max_element(r.begin(), r.end());
    return z;
}

// Milliseconds one call of f takes.
inline double mide(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// `rondas` rounds (at least 5) after one of warm-up; `antes` runs untimed before each side.
inline Razon alterna(int rondas, const std::function<void()>& a, const std::function<void()>& b,
                     const std::function<void()>& antes = {}) {
    rondas = std::max(rondas, 5);
    std::vector<double> ta, tb, r;
    for (int i = 0; i <= rondas; ++i) {
        // The side that goes first changes each round.
        double da = 0, db = 0;
        for (int lado = 0; lado < 2; ++lado) {
            const bool esA = (lado == 0) == (i % 2 == 0);
            if (antes) antes();
            (esA ? da : db) = mide(esA ? a : b);
        }
        if (i == 0) continue; // warm-up
        ta.push_back(da);
        tb.push_back(db);
        r.push_back(db > 0 ? da / db : 0);
    }
    return resume(ta, tb, r);
}

// Several sides a round, the one that goes first changing each round (one warm-up round, then
// `rondas`, at least 5); `antes` and `despues` run untimed around each side with its number. The
// times of each side, round by round.
inline std::vector<std::vector<double>> alternaLados(int rondas, const std::vector<std::function<void()>>& lados,
                                                     const std::function<void(size_t)>& antes = {},
                                                     const std::function<void(size_t)>& despues = {}) {
    rondas = std::max(rondas, 5);
    const size_t n = lados.size();
    std::vector<std::vector<double>> t(n);
    for (int i = 0; i <= rondas; ++i) {
        std::vector<double> d(n, 0);
        for (size_t k = 0; k < n; ++k) {
            const size_t lado = (size_t(i) + k) % n;
            if (antes) antes(lado);
            d[lado] = mide(lados[lado]);
            if (despues) despues(lado);
        }
        if (i == 0) continue; // warm-up
        for (size_t k = 0; k < n; ++k)
            t[k].push_back(d[k]);
    }
    return t;
}

// Side 0 against side `k` of alternaLados' times.
inline Razon razon(const std::vector<std::vector<double>>& t, size_t k) {
    std::vector<double> r;
    for (size_t i = 0; i < t[0].size(); ++i)
        r.push_back(t[k][i] > 0 ? t[0][i] / t[k][i] : 0);
    return resume(t[0], t[k], r);
}

// One line: "<what>: <a> X ms, <b> Y ms, ratio M (min-max) over N rounds, bound L"; a bound of 0
// when the bound is not on the ratio (the caller prints its own).
inline void imprime(const char* que, const char* nombreA, const char* nombreB, const Razon& z, int rondas,
                    double limite) {
    std::printf("%s: %s %.3f ms, %s %.3f ms, ratio %.2f (%.2f-%.2f) over %d rounds", que, nombreA, z.medianaA,
                nombreB, z.medianaB, z.mediana, z.minima, z.maxima, std::max(rondas, 5));
    if (limite > 0)
        std::printf(", bound %.2f%s", limite, z.mediana <= limite ? "" : "  ** OVER THE BOUND **");
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace bench
