/*
 * Finds the configured printer among the installed ones and passes it to the report class.
 * VerificaImpresora drives the search: it calls ImpresoraDisponible, which reads the list through
 * a replaceable source, and asks the user when nothing matches. That source is one setting for the
 * whole process, so whoever replaces it should put the returned one back.
 */
#include "printing/impresoras.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "printing/engine/ext_reportes.h"

#include <QPrinterInfo>

namespace printing {
namespace {

// The queues are listed anew on each call, which lets a retry find a printer added while the
// question was open.
QList<ImpresoraInstalada> impresorasDelSistema() {
    QList<ImpresoraInstalada> lista;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        lista.append({info.printerName(), QString()});
    return lista;
}

ListaImpresoras& fuente() {
    static ListaImpresoras f = impresorasDelSistema;
    return f;
}

// The meanings given here to Si, No and Cancelar must match the branches of VerificaImpresora.
QString preguntaImpresora(const QString& nombre) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La impresora configurada para este comprobante no esta disponible:") + crlf +
           nombre + crlf + crlf +
           QStringLiteral("Debe reconfigurarse desde Utilidades > Configuracion de impresion de comprobantes "
                          "(lo debe hacer un administrador).") +
           crlf + crlf + QStringLiteral("Si = Reintentar") + crlf +
           QStringLiteral("No = Ver el comprobante en pantalla") + crlf +
           QStringLiteral("Cancelar = No imprimir");
}

} // namespace

ListaImpresoras EstableceListaImpresoras(ListaImpresoras lista) {
    return std::exchange(fuente(), lista ? std::move(lista) : ListaImpresoras(impresorasDelSistema));
}

QList<ImpresoraInstalada> ImpresorasInstaladas() {
    return fuente()();
}

// "HP|LPT1" gives HP and LPT1, and "A|B|C" gives A and "B|C". A blank text clears both outputs
// without an error; when the error is raised they keep their former values.
void SeparaImpresora(const QString& texto, QString& nombre, QString& puerto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        nombre.clear();
        puerto.clear();
        return;
    }
    // A text without "|" is a setting the splitting cannot take: the run-time error reaches the
    // print routine's trap, where the user retries, ignores or leaves.
    const int p = int(t.indexOf(u'|'));
    if (p < 0)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Llamada a procedimiento o argumento no válido: la impresora "
                                               "configurada \"") +
                                    t + QStringLiteral("\" no tiene la forma nombre|puerto"),
                                QStringLiteral("SeparaImpresora"));
    nombre = t.left(p).trimmed();
    puerto = t.mid(p + 1).trimmed();
}

// True means that printing may go on, not that the printer exists: it is also returned when the
// user chose the window.
bool VerificaImpresora(QString nombre, QString puerto) {
    auto& reportes = engine::gReportes();
    QString instalada = nombre;
    for (;;) {
        // Both are reset on each try because ImpresoraDisponible writes to them.
        instalada = nombre;
        QString puertoHallado = puerto;
        if (ModGlobal::ImpresoraDisponible(nombre, instalada, puertoHallado)) {
            nombre = instalada;
            puerto = puertoHallado;
            break;
        }
        const int r =
            platform::MsgBox(preguntaImpresora(nombre), platform::mb::YesNoCancel | platform::mb::Exclamation,
                             QStringLiteral("No se pudo imprimir el comprobante"));
        if (r == platform::mb::Yes) continue;
        if (r == platform::mb::No) {
            // The destination becomes the window and the loop ends; the configured name is still
            // handed over below.
            reportes.AsignarDestino(reportes.DestinoPantalla());
            break;
        }
        // Cancel leaves the report class with the printer it had.
        return false;
    }
    reportes.DispositivoImpresora(nombre);
    reportes.NombreImpresora(nombre);
    reportes.PuertoImpresora(puerto);
    return true;
}

} // namespace printing

namespace ModGlobal {

// Only the last parenthesis counts, and only if "redir" follows it: "Canon (2) (redir 1)" gives
// "Canon (2)", while "Canon (2)" stays whole.
QString QuitaSufijoRedireccion(const QString& nombre) {
    QString n = nombre;
    const int p = int(n.lastIndexOf(u'('));
    if (p >= 0 && n.mid(p).contains(QStringLiteral("redir"), Qt::CaseInsensitive)) n = n.left(p);
    return n.trimmed();
}

bool ImpresoraDisponible(const QString& nombre, QString& instalada, QString& puerto) {
    instalada = nombre;
    const QList<printing::ImpresoraInstalada> lista = printing::ImpresorasInstaladas();
    const QString buscado = nombre.trimmed();
    if (buscado.isEmpty()) return !lista.isEmpty();
    // Exact names go first, so a printer installed under the configured name wins over a
    // redirected one. The caller's name and port are then kept.
    for (const auto& i : lista)
        if (i.nombre.trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return true;
    const QString base = QuitaSufijoRedireccion(nombre);
    for (const auto& i : lista) {
        // The suffix is dropped on both sides, so a configured "HP (redir 3)" matches an installed
        // "HP (redir 7)". The first match in the list wins.
        if (QuitaSufijoRedireccion(i.nombre.trimmed()).compare(base, Qt::CaseInsensitive) == 0) {
            instalada = i.nombre.trimmed();
            puerto = i.puerto.trimmed();
            return true;
        }
    }
    return false;
}

} // namespace ModGlobal
