#pragma once
// What the sending form does without its window: the send log, contacts, WhatsApp addresses and
// the budget page's link.
#include <QString>
#include <functional>

namespace EnvioMensajes {

// The texts a send leaves in the log.
struct DatosEnvio {
    QString De, Para, Asunto, Mensaje, Adjunto;
    QString TC, IdComprobante, Cuenta;
    QString CuentaEmail;                   // the mail account's user
    QString ParaWhatsapp, MensajeWhatsapp; // the WhatsApp boxes
    QString Usuario;                       // the logged-in user
    QString EstadoEnviado;                 // the status of a send that went ("" is "OK")
};

// One row of v_ma_emailmov. Status "OK" (or EstadoEnviado), else the activating code, else "ERROR AL ENVIAR: " and
// the text shown; texts are cut to the column widths. Errors ask Abort, Retry or Ignore.
bool RegistrarEnvio(const DatosEnvio& d, bool hayError, const QString& textoError,
                    const QString& codigoActivador, bool esWhatsapp);
// Marks the logged message with this UIDL as answered; a blank UIDL changes nothing.
void ActualizaContestado(const QString& usuario, const QString& uidl);

// The contact whose address is the "Para" text or the given address; 0 when none.
long ObtenerIdContacto(const QString& para, const QString& email);

// Without blanks, "-", "/" and "+", cleaned of control characters, "549" in front unless it
// starts with it, then "+".
QString NumeroWhatsApp(const QString& texto);
// "https://" + host + "/send?phone=" + number + "&text=" + the text, both as UTF-8 and
// percent-encoded, each line break one "%0A".
QString UrlWhatsApp(const QString& servidor, const QString& numero, const QString& texto);

// The account code with two random digits (1 to 9) beside each character, the character first,
// in the middle and last in turn. `azar` gives numbers in [0, 1).
QString MezclarIdLink(const QString& id, const std::function<double()>& azar = {});
// "https://" + host + "/ac/budget_file?id=" + mixed account + "&ib=" + DATABASE_ID_WEB ("106")
// + "&idc=" + contact. The flag does not change the result. "" when no host is given.
QString ArmarLinkPresupuesto(const QString& host, const QString& cuenta, const QString& contacto, bool flag,
                             const std::function<double()>& azar = {});

} // namespace EnvioMensajes
