#pragma once
// The FTP transfer driver: one command text of KEY=value; pairs says what to move, and the run
// connects, creates the remote folder and uploads, downloads or deletes, showing its progress in
// the notification window. The windows are reached through the hooks below (the program installs
// them; tests put fakes there).
#include "sending/ftp/cftp.h"

#include <QString>
#include <functional>
#include <memory>

namespace SWFTPc {

// The notification window as the driver sees it.
class VentanaNotificacion : public VentanaProgresoFtp {
public:
    virtual void Caption(const QString& texto) = 0;
    virtual void Titulo(const QString& texto) = 0; // LblTitulo, repainted
    virtual void Info(const QString& texto) = 0;   // LblInfo, repainted
    // Shows it in the corner by the task bar (false) or slides it away and closes it (true).
    virtual void Muestra(bool ocultar) = 0;
};

struct Ventanas {
    std::function<std::unique_ptr<VentanaNotificacion>()> notificacion;
    std::function<void()> abreInteractiva;   // the interactive FTP window, not modal
    std::function<void()> cierraInteractiva; // closes it when open
};
// Returns the hooks installed before.
Ventanas InstalaVentanas(Ventanas ventanas);

// The value of one key: matched whole and in any case, at the start or after ";" (blanks
// allowed after it); the character after the key is skipped; the value runs to the next ";".
// Empty when the key is missing; a key without a closing ";" raises error 5.
QString LeeClave(const QString& comando, const QString& clave);

// HuboError: True exactly when something asked for (or the connection) failed after its retry.
// RutaLocal: the folder of the list file; an empty one becomes the data folder.
void TransfiereFTP(const QString& Comando, bool& HuboError, QString& RutaLocal);
// Why the last run that set HuboError failed, in the clerk's words ("" after a run without error).
QString UltimoMotivo();

// A name listed by the server that may be written locally: no "/", "\" or NUL, not "." or "..".
bool NombreRemotoAdmisible(const QString& nombre);

// The second server tried when the first refuses ("pagos.ini" [FTP] ServidorAlternativo; empty:
// no second try).
QString ServidorAlternativo();
// A certificate file of an authority of our own ("pagos.ini" [FTP] ArchivoCA; empty: the system's
// authorities only): the FTP client checks the servers' TLS certificates against it too, and so
// does the HTTPS check of published documents.
QString ArchivoCA();
// Refuses (with a message) a value holding ";", which a command text cannot carry.
bool GrabaServidorAlternativo(const QString& servidor);
bool ValorAdmisibleEnComando(const QString& valor, bool silencioso);

} // namespace SWFTPc
