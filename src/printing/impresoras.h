#pragma once
// Printers of voucher printing: the installed ones (CUPS queues), finding a configured printer
// under a redirected name, the question when it is missing, and the printer, copies and default
// destination configured for a voucher type and letter.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace printing {

struct ImpresoraInstalada {
    QString nombre; // device name (the queue's name)
    QString puerto; // empty for CUPS queues
};
using ListaImpresoras = std::function<QList<ImpresoraInstalada>()>;
// Replaces where the installed printers come from (null: the system's); returns the previous one.
ListaImpresoras EstableceListaImpresoras(ListaImpresoras lista);
QList<ImpresoraInstalada> ImpresorasInstaladas();

// "name|port" split at its first "|"; a text without "|" raises error 5 (invalid call).
void SeparaImpresora(const QString& texto, QString& nombre, QString& puerto);

// Checks the printer and hands it to the report class (device, name, port). When it is not
// installed the user retries, turns to the window or cancels: false on Cancel.
bool VerificaImpresora(QString nombre, QString puerto);

} // namespace printing

namespace ModGlobal {

// "HP LaserJet (redirigido 3)" -> "HP LaserJet"; other names unchanged (trimmed).
QString QuitaSufijoRedireccion(const QString& nombre);
// Whether the printer is installed, also under a redirected name; then `instalada` and `puerto`
// become that printer's. An empty name asks whether any printer is installed.
bool ImpresoraDisponible(const QString& nombre, QString& instalada, QString& puerto);

// Printer, copies, lines and default destination of a voucher type and letter: the
// workstation's row, else the row for every workstation. A blank user key means this workstation.
void ObtieneImpresoraComprobante(const QString& tc, const QString& letra, QString& impresora, int16_t& copias,
                                 int16_t& lineas, QString& destino, const QString& usuario);

// The workstation key: both identity texts joined by "|", as the system gives them.
QString ClavePuesto();

} // namespace ModGlobal
