// The programs the grid starts and waits for (the filter dialog's column-configuration tool).
#include "controls/datagrid/bxdbgridcfiltros.h"

#include "platform/errors.h"
#include "platform/launcher.h"

#include <QProcess>

void BxDbGridCFiltros::EjecutarYEsperar(const QString& lineaComandos) {
    QStringList partes = QProcess::splitCommand(lineaComandos);
    if (partes.isEmpty()) return;
    const QString programa = partes.takeFirst();
    EjecutarYEsperar(programa, partes, {});
}

void BxDbGridCFiltros::EjecutarYEsperar(const QString& programa, const QStringList& argumentos,
                                        const QStringList& entorno) {
    const QString lineaComandos = programa;
    platform::LaunchRequest pedido;
    pedido.kind = platform::LaunchRequest::Kind::Program;
    pedido.target = programa;
    pedido.arguments = argumentos;
    pedido.environment = entorno;
    pedido.wait = true;
    // The wait takes no input: the program's windows come back when the child ends.
    const auto r = platform::Launcher::instance().launch(pedido);
    if (!r.started)
        throw platform::VbError(platform::err::FileNotFound,
                                QStringLiteral("No se pudo ejecutar: ") + lineaComandos,
                                QStringLiteral("EjecutarYEsperar"));
}
