#include "payment/modelo/texto_celda.h"

#include "core/modglobal_format.h"
#include "ext/ext_funciones.h"

namespace validacion {

QString TextoCelda(platform::Currency importe) {
    QString texto = ModGlobal::FmtMoneda(importe, -1, false);
    // Fewer decimals than the amount holds would change it when the cell is read back.
    for (int d = 1; d <= 4 && gFunciones().TextoAImporte(texto) != importe; ++d)
        texto = ModGlobal::FmtMoneda(importe, d, false);
    return texto;
}

} // namespace validacion
