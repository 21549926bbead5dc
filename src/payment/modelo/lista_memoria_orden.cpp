// Sorting of the in-memory list: by the text of one column in the order of text (the engine's),
// stable; the window's list sorts by the same rule (platform::StrComp's Text mode).
#include "payment/modelo/controles_pago.h"

#include "platform/text.h"

#include <algorithm>
#include <numeric>
#include <vector>

void ListaMemoria::setSortKey(int columna) {
    m_sortKey = columna;
    ordena();
}

void ListaMemoria::setSorted(bool on) {
    m_sorted = on;
    ordena();
}

void ListaMemoria::ordena() {
    if (!m_sorted) return;
    const int col = m_sortKey;
    auto texto = [col](const Item& it) { return col == 0 ? it.text : it.subItems.value(col - 1); };
    // Each text's key is made once, not at each comparison.
    std::vector<platform::ClaveOrden> claves;
    claves.reserve(m_items.size());
    for (const Item& it : m_items)
        claves.push_back(platform::ClaveTexto(texto(it)));
    std::vector<size_t> orden(m_items.size());
    std::iota(orden.begin(), orden.end(), size_t(0));
    std::stable_sort(orden.begin(), orden.end(),
                     [&](size_t a, size_t b) { return claves[a].compare(claves[b]) < 0; });
    decltype(m_items) ordenados;
    ordenados.reserve(m_items.size());
    for (size_t i : orden)
        ordenados.push_back(std::move(m_items[i]));
    m_items = std::move(ordenados);
    m_porClaveAlDia = false;
    m_selected = -1;
}
