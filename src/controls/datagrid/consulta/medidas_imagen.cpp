/*
 * Shrinks a width and height until both fit their maxima, keeping the proportion: 800x600 within
 * 400x200 goes to 400x300, then to about 266.7x200.
 */
#include "controls/datagrid/consulta/medidas_imagen.h"

namespace datagrid {

std::pair<float, float> AjustarMedidas(float w, float h, float maxW, float maxH) {
    auto encoge = [](float& a, float& b, float d) {
        const float p = a > 0 ? b * 100.0f / a : 0.0f;
        a = a - d;
        b = a * p / 100.0f;
    };
    // The bound ends the loop should float rounding leave a side just above its maximum.
    for (int vuelta = 0; vuelta < 100; ++vuelta) {
        const bool anchoSobra = w > maxW;
        const bool altoSobra = h > maxH;
        if (!anchoSobra && !altoSobra) break;
        if (anchoSobra && altoSobra) {
            if (w < h)
                encoge(h, w, h - maxH);
            else
                encoge(w, h, w - maxW);
        } else if (anchoSobra) {
            encoge(w, h, w - maxW);
        } else {
            encoge(h, w, h - maxH);
        }
    }
    return {w, h};
}

} // namespace datagrid
