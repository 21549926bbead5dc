// Sorting of the in-memory list: by the text of one column, ignoring case, stable.
#include "payment/modelo/controles_pago.h"

#include <algorithm>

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
    std::stable_sort(m_items.begin(), m_items.end(), [&](const Item& a, const Item& b) {
        return texto(a).compare(texto(b), Qt::CaseInsensitive) < 0;
    });
    m_porClaveAlDia = false;
    m_selected = -1;
}
