#include "core/cajas_enlazadas.h"

#include "platform/dialogs.h"

namespace cajas {

bool LimitaTextos(const std::vector<CajaEnlazada*>& texto, const std::vector<ColumnaDeclarada>& columnas) {
    // Each box's field read once, not once per column: a table of fifty columns read every box's
    // field fifty times (a property looked up by name), and a limit or a tag set changes no field.
    std::vector<QString> campos;
    campos.reserve(texto.size());
    for (CajaEnlazada* box : texto)
        campos.push_back(box ? box->DataField().trimmed() : QString());
    for (const ColumnaDeclarada& col : columnas) {
        const QString nombre = col.nombre.trimmed();
        for (size_t k = 0; k < texto.size(); ++k) {
            CajaEnlazada* box = texto[k];
            if (!box) {
                platform::MsgBox(
                    QStringLiteral("Error en ClsLimitaTextos, falta un elemento de la matriz de controles"),
                    platform::mb::Critical, QStringLiteral("Aviso al operador"));
                return false;
            }
            if (campos[k].compare(nombre, Qt::CaseInsensitive) != 0) continue;
            switch (col.tipoAdo) {
            case 7:
            case 133:
            case 134:
            case 135:
                box->setMaxLength(10);
                box->setTag(QStringLiteral("FECHA"));
                break;
            case 203:
                box->setMaxLength(50000);
                break;
            case 129:
            case 130:
            case 200:
            case 201:
            case 202:
                box->setMaxLength(col.tamanoDefinido > 50000 ? 50000 : static_cast<int>(col.tamanoDefinido));
                break;
            default:
                box->setMaxLength(0);
                break;
            }
        }
    }
    return true;
}

void Limpia(CajaEnlazada& caja, int desde) {
    const int i = caja.Index();
    if (i < 0 || i >= desde) caja.setText(QString());
}

} // namespace cajas
