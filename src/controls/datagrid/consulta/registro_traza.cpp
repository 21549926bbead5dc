/*
 * Builds one trace record as text: a rule of 80 hyphens, the moment and label, the order clause
 * only when it is not blank, then the text.
 */
#include "controls/datagrid/consulta/registro_traza.h"

namespace datagrid {

QString RegistroTraza(const QDateTime& momento, const QString& etiqueta, const QString& texto,
                      const QString& orden) {
    const QString crlf = QStringLiteral("\r\n");
    QString r = QString(80, u'-') + crlf + momento.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                QStringLiteral(" | ") + etiqueta + crlf;
    if (!orden.trimmed().isEmpty()) r += QStringLiteral("ORDERBY: ") + orden + crlf;
    r += texto + crlf;
    return r;
}

} // namespace datagrid
