/*
 * Small rules for a view's parameter prompt: which criterion to start on, the caption and the
 * editor's rectangle, all worked out from the arguments alone.
 */
#include "controls/datagrid/filters/parametros_vista.h"

namespace datagrid::filtros {

namespace {

bool relativo(const Criterio& c) {
    return c.Operador.trimmed().compare(QStringLiteral("RELATIVO"), Qt::CaseInsensitive) == 0;
}

} // namespace

int PrimerParametro(const std::vector<Criterio>& criterios) {
    if (criterios.empty()) return -1;
    for (size_t i = 0; i < criterios.size(); ++i)
        if (!relativo(criterios[i]) && criterios[i].Valor.trimmed().isEmpty()) return int(i);
    for (size_t i = 0; i < criterios.size(); ++i)
        if (!relativo(criterios[i])) return int(i);
    // Reached only when all criteria are RELATIVO.
    return 0;
}

QString TituloParametros(const QString& vista) {
    const QString n = vista.trimmed();
    return n.isEmpty() ? QStringLiteral("Parametros de consulta")
                       : QStringLiteral("Parametros de consulta - ") + n;
}

QRect LugarEditorValor(const QRect& celda, int altoEditor) {
    if (celda.width() <= 0 || celda.height() <= 0) return {};
    int arriba = celda.top();
    // A cell 30 high with an editor of 21 moves it down (30 - 21) / 2 = 4. In a lower cell the
    // editor starts at the top and extends below it.
    if (celda.height() > altoEditor) arriba += (celda.height() - altoEditor) / 2;
    return QRect(celda.left(), arriba, celda.width(), altoEditor);
}

} // namespace datagrid::filtros
