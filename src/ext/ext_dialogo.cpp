/*
 * Turns an old-style filter into Qt's form, asks the dialog service for a file and keeps the
 * answer in the object, where an empty path counts as cancelled.
 */
#include "ext/ext_dialogo.h"

#include "platform/dialogs.h"

#include <QStringList>

QString ExtDialogo::FiltroQt(const QString& filtro) {
    const QStringList partes = filtro.split(u'|');
    QStringList salida;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        QStringList patrones;
        for (const QString& p : partes[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            patrones << (t == QStringLiteral("*.*") ? QStringLiteral("*") : t);
        }
        salida << QStringLiteral("%1 (%2)").arg(partes[i].trimmed(), patrones.join(u' '));
    }
    // Text without "|" forms no pair and is passed on whole.
    if (salida.isEmpty() && !filtro.trimmed().isEmpty()) salida << filtro.trimmed();
    return salida.join(QStringLiteral(";;"));
}

bool ExtDialogo::MostrarAbrir() {
    platform::FileDialogRequest pedido;
    pedido.title = Titulo;
    pedido.filter = FiltroQt(Filtro);
    pedido.initialDir = CarpetaInicial;
    m_archivo = platform::DialogService::instance().fileDialog(pedido);
    m_cancelado = m_archivo.isEmpty();
    return !m_cancelado;
}
