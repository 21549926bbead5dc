#include "payment/modelo/texto_celda.h"

#include "core/modglobal_format.h"
#include "ext/ext_funciones.h"

namespace validacion {

QString TextoCelda(platform::Currency importe) {
    return TextoExacto(importe, false);
}

QString TextoExacto(platform::Currency importe, bool separadores) {
    QString texto = ModGlobal::FmtMoneda(importe, -1, separadores);
    // Fewer decimals than the amount holds would change it when the text is read back.
    for (int d = 1; d <= 4 && gFunciones().TextoAImporte(texto) != importe; ++d)
        texto = ModGlobal::FmtMoneda(importe, d, separadores);
    return texto;
}

} // namespace validacion
