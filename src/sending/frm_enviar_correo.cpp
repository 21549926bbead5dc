// The e-mail road of the sending form: the mail account, the send command and its outcome.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/session.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "sending/emailaux.h"
#include "sending/frm_enviar_web.h"
#include "sending/pyemail.h"

#include <QDate>

// Shared by all forms: cmdSend_Click sets 1 or 0 from the automatic box, cmdExit_Click sets 2.
int16_t FrmEnviarWeb::gEstadoEnvioAutomatico = 0;
// Addresses picked in the lookup, shared by all forms. CargaCuentaCorreo empties them, so a newly
// loaded account does not inherit an earlier choice.
QStringList FrmEnviarWeb::DireccionesElegidas;

namespace {

bool igual(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A silent send shows nothing here, so what must be kept has to be logged by the caller.
void aviso(bool silencioso, const QString& texto, int estilo, const QString& titulo) {
    if (!silencioso) platform::MsgBox(texto, estilo, titulo);
}

// What the clerk is told of an error raised while sending, by its number: text and title.
std::pair<QString, QString> textoErrorEnvio(const platform::VbError& e) {
    // Known numbers get a fixed text and title; any other shows the error's own description.
    switch (e.number()) {
    case 3749:
        return {QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la configuracion de su "
                               "Cuenta"),
                QStringLiteral("Aviso al Operador")};
    case -2147220973:
        return {QStringLiteral(" No hay conexión a internet. Proceso cancelado."),
                QStringLiteral("Error al enviar correo")};
    case -2147220979:
        return {QStringLiteral("Faltan Datos. Verifique su Configuracion"), QStringLiteral("Error al enviar correo")};
    case -2147220975:
        return {QStringLiteral("La direccion de correo y/o la contraseña\r\nno son correctas."),
                QStringLiteral(" No se envió el correo ")};
    default:
        return {e.description(), QStringLiteral(" No se enviar el correo. ")};
    }
}

// The window hooks are optional: one that is not set is skipped, so the form's logic also runs
// without a window.
template <typename F> void llama(const F& f) {
    if (f) f();
}

// Splits at ";" and drops blank parts: " a ; ;b;" gives "a" and "b", and a blank list gives none.
// Recipients and attachments both use it.
QStringList piezas(const QString& lista) {
    QStringList r;
    for (const QString& p : lista.trimmed().split(QLatin1Char(';')))
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r;
}

} // namespace

// The picked addresses count only while the box still shows the marker or exactly those addresses
// joined by ";". Once the clerk types something else, the typed text wins, although the list is
// still in memory.
bool FrmEnviarWeb::UsaElegidas() const {
    if (DireccionesElegidas.isEmpty()) return false;
    const QString p = Para.trimmed();
    return p.compare(QLatin1String("Seleccion Multiple"), Qt::CaseInsensitive) == 0 ||
           p.compare(DireccionesElegidas.join(QLatin1Char(';')), Qt::CaseInsensitive) == 0;
}

QString FrmEnviarWeb::ParaEnvio() const {
    return UsaElegidas() ? DireccionesElegidas.join(QLatin1Char(';')) : Para.trimmed();
}

// Gathers the log's texts at the moment of the call. `Para` goes through ParaEnvio, so the row
// names the real addresses and not the marker text of a multiple choice.
EnvioMensajes::DatosEnvio FrmEnviarWeb::DatosEnvio() const {
    EnvioMensajes::DatosEnvio d;
    d.De = De;
    d.Para = ParaEnvio();
    d.Asunto = Asunto;
    d.Mensaje = Mensaje;
    d.Adjunto = Adjunto;
    d.TC = TC;
    d.IdComprobante = IdComprobante;
    d.Cuenta = Cuenta;
    d.CuentaEmail = CuentaCorreo.usuario;
    d.Usuario = ModGlobal::gUsuarioSistema;
    if (SinAdjunto) d.EstadoEnviado = QStringLiteral("OK SIN ADJUNTO");
    return d;
}

// Prepares the HTML body only; the plain text body keeps its accents. Just the acute vowels in the
// table are replaced, so "ñ" and "ü" reach TextoAHtml as typed.
QString FrmEnviarWeb::HtmlCorreo(const QString& texto) {
    // A capital stays a capital: "MARTÍNEZ" must not arrive as "MARTiNEZ".
    QString t = texto;
    const std::pair<const char16_t*, const char*> vocales[] = {
        {u"á", "a"}, {u"é", "e"}, {u"í", "i"}, {u"ó", "o"}, {u"ú", "u"},
        {u"Á", "A"}, {u"É", "E"}, {u"Í", "I"}, {u"Ó", "O"}, {u"Ú", "U"}};
    for (const auto& [con, sin] : vocales)
        t.replace(QString::fromUtf16(con), QLatin1String(sin));
    return eMailAux::TextoAHtml(t);
}

// The sender's box is filled only when blank, so an address already given is kept over the
// account's own.
void FrmEnviarWeb::CargaCuentaCorreo() {
    CuentaCorreo = ModCorreo::CargaCuentaCorreo(ModGlobal::gUsuarioSistema);
    DireccionesElegidas.clear();
    if (De.trimmed().isEmpty()) De = CuentaCorreo.remitente;
}

void FrmEnviarWeb::CargaMensaje() {
    // A blank message takes the text last sent by this user from this program, stored by
    // EnviarPyMail under the same "UM_" key. That text comes back through the second argument. A
    // message already present is not replaced.
    if (Mensaje.trimmed().isEmpty()) {
        QString plantilla;
        const QString programa = db::session::nombreEjecutable();
        if (!igual(programa, "v_FacturacionAutomatica"))
            ModGlobal::Cfg(QStringLiteral("UM_") + ModGlobal::gUsuarioSistema.trimmed() + programa.trimmed(),
                           &plantilla);
        // One "http:" anywhere drops the whole stored text, not just the link.
        if (plantilla.contains(QLatin1String("http:"), Qt::CaseInsensitive)) plantilla.clear();
        Mensaje = plantilla;
    }
    // Tested on the cleaned text, so a message made only of characters that cleaning removes
    // counts as blank too. It then becomes two line breaks and the configured name.
    if (gFunciones().LimpiarTexto(Mensaje).trimmed().isEmpty())
        Mensaje = QStringLiteral("\r\n\r\n") + ModGlobal::Cfg(QStringLiteral("Nombre")).trimmed();
}

// The automatic state is set before the subject is checked, so it holds even when a blank subject
// stops the send.
void FrmEnviarWeb::cmdSend_Click() {
    gEstadoEnvioAutomatico = ChkAutomatico ? 1 : 0;
    if (Asunto.trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Debe informar el asunto del mensaje"), platform::mb::Information,
                         QStringLiteral("Aviso al operador!"));
        llama(ventana.enfocaAsunto);
        return;
    }
    EnviarPyMail();
}

// State 2 tells that the form was left by its exit command. The flags are set before the window
// closes, so code run by the closing already sees them.
void FrmEnviarWeb::cmdExit_Click() {
    gEstadoEnvioAutomatico = 2;
    EnvioManual = false;
    pSalir = true;
    llama(ventana.cerrar);
}

// The log row is written first, so each of the endings below leaves one. A send tied to an event
// hides the window; one to two or more picked addresses ends without a notice; any other shows a
// short notice unless silent.
void FrmEnviarWeb::MensajeEnviado() {
    EnvioMensajes::RegistrarEnvio(DatosEnvio(), false, {}, {}, false);
    if (!IdEvento.isEmpty()) {
        lblProgress.clear();
        llama(ventana.ocultar);
        return;
    }
    if (UsaElegidas() && DireccionesElegidas.size() >= 2) {
        lblProgress.clear();
        return;
    }
    if (!pSilencioso)
        platform::DialogService::instance().timedNotice(QStringLiteral("Mensaje Enviado correctamente"),
                                                        QStringLiteral("Aviso del mail"), 2000);
    lblProgress.clear();
}

// Puts the server's reason, if any, on a second line and leaves telling, window and log to
// ErrorEnvio.
void FrmEnviarWeb::MensajeNoEnviado(const QString& motivo) {
    const QString texto =
        QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta");
    ErrorEnvio(motivo.trimmed().isEmpty() ? texto : texto + QStringLiteral("\r\n") + motivo.trimmed());
}

// The message appears only for a form on screen that is not silent, but the row is written in
// either case. The window gets its commands back before the logging, which may itself stop to ask
// about an error.
void FrmEnviarWeb::ErrorEnvio(const QString& texto) {
    if (MostrarAntes && !pSilencioso)
        platform::MsgBox(QStringLiteral("El envío del Email falló por las posibles razones:: \r\n") + texto);
    lblProgress.clear();
    if (ventana.ocupado) ventana.ocupado(false);
    if (ventana.habilitaEnviar) ventana.habilitaEnviar(true);
    EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
}

// Sends in a fixed order: store the message, save the contact, check the addresses, then go by the
// external program or by PyEmail. On the second road it connects, sets sender and recipients,
// chooses the body, attaches and sends. Failures end in `reabre`, which keeps the form for another
// try, in `cierre`, which closes it, or, before the window is set busy, in a plain return.
void FrmEnviarWeb::EnviarPyMail() {
    lstStatus.clear();
    const QString programa = db::session::nombreEjecutable();
    // Stored before the send, so the text can be offered again even if the send fails.
    // CargaMensaje skips the same program name when reading.
    if (!igual(programa, "v_FacturacionAutomatica"))
        ModGlobal::GrabaDfg(QStringLiteral("UM_") + ModGlobal::gUsuarioSistema.trimmed() + programa.trimmed(),
                            QString(), Mensaje.trimmed(), false, QStringLiteral("DATOS"));
    // With no hook, blank arguments are passed: an address already among the contacts is left as
    // it is, and no account is linked.
    if (GrabarContacto)
        GrabarContacto();
    else
        GrabarContactoCon({}, {}, {});

    // The server and port are settled from the account together with the configured port, not
    // taken straight from either.
    const auto [servidor, puerto] =
        ModCorreo::ServidorYPuerto(CuentaCorreo, ModGlobal::Cfg(QStringLiteral("email_puerto")).trimmed());
    // The ending that closes the form. The sender is stored as "email_de" only when the form was
    // shown and no such setting exists, so a configured sender is not overwritten.
    auto cierre = [&] {
        if (ventana.habilitaEnviar) ventana.habilitaEnviar(true);
        if (MostrarAntes && !De.trimmed().isEmpty() &&
            ModGlobal::Cfg(QStringLiteral("email_de")).trimmed().isEmpty())
            ModGlobal::GrabaDfg(QStringLiteral("email_de"), De.trimmed(), {}, false, QStringLiteral("DATOS"));
        if (ventana.ocupado) ventana.ocupado(false);
        pSalir = true;
        EnvioManual = false;
        llama(ventana.cerrar);
    };
    // Leaves the form open for another try, with its commands back.
    auto reabre = [&] {
        if (ventana.habilitaEnviar) ventana.habilitaEnviar(true);
        if (ventana.ocupado) ventana.ocupado(false);
    };
    const int critico = platform::mb::Critical;
    const QString titulo = QStringLiteral("Aviso al operador");
    const bool porOutlook = igual(ModGlobal::Cfg(QStringLiteral("eMail_Outlook")), "SI");

    // A send reaches every address or none: one that cannot be an address stops it before anything
    // goes out, named so the clerk can mend it; the external program is given none either.
    {
        QStringList malas;
        // A blank list passes this loop, since there is no piece to test; the missing recipient is
        // caught further down on the PyEmail road.
        for (const QString& d : piezas(ParaEnvio()))
            if (!PyEmail::DireccionValida(d)) malas << d;
        if (!malas.isEmpty()) {
            const QString texto =
                (malas.size() == 1 ? QStringLiteral("La dirección de correo no es válida: ")
                                   : QStringLiteral("Las direcciones de correo no son válidas: ")) +
                malas.join(QStringLiteral("; ")) + QStringLiteral(". Corríjala y vuelva a intentarlo.");
            aviso(pSilencioso, texto, critico, titulo);
            EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
            // Only a form on screen has a clerk who can correct the address; otherwise the form is
            // closed.
            if (MostrarAntes)
                reabre();
            else
                cierre();
            return;
        }
    }

    if (porOutlook) {
        bool enviado = false;
        try {
            // The hook takes the place of the external program when set. An error thrown by either
            // leaves `enviado` false and so counts as not sent.
            enviado = EnviarDesdeOutLook ? EnviarDesdeOutLook() : EnviarPorProgramaExterno();
        } catch (const platform::VbError& e) {
            const auto [texto, tituloError] = textoErrorEnvio(e);
            aviso(pSilencioso, texto, critico, tituloError);
        }
        // The clerk's typed message is not lost: a form on screen stays open for another try.
        if (!enviado && MostrarAntes) {
            reabre();
            return;
        }
        cierre();
        return;
    }

    // The factory hook may supply another mail object. The pointer owns it, so it is released on
    // every return below.
    std::unique_ptr<PyEmail> correo = getPyMail ? getPyMail() : std::make_unique<PyEmail>();
    if (!correo) {
        aviso(pSilencioso,
              QStringLiteral(
                  "No se encuentra la biblioteca PyEmail.DLL o la misma no esta registrada correctamente, "
                  "verifiquelo y vuelva a intentarlo"),
              critico, titulo);
        return;
    }
    // The connection is tried before the send command is disabled and the busy state set, so this
    // return has nothing to undo in the window.
    if (!correo->Conectar(servidor, CuentaCorreo.usuario, CuentaCorreo.password, puerto)) {
        const QString texto = correo->UltimoError();
        lstStatus << texto;
        aviso(pSilencioso, texto, critico,
              correo->LoginRechazado() ? titulo : QStringLiteral("Error al enviar correo"));
        // Every send that did not go leaves its row: a silent send shows no message.
        EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
        return;
    }
    if (ventana.habilitaEnviar) ventana.habilitaEnviar(false);
    lstStatus.clear();
    if (ventana.ocupado) ventana.ocupado(true);

    if (!correo->Crear()) {
        aviso(pSilencioso,
              QStringLiteral(
                  "No se ha podido crear el correo con los parametros indicados, verifiquelo y vuelva a "
                  "intentarlo"),
              critico, titulo);
        cierre();
        return;
    }
    // The account's user is always the sender; the address typed in `De`, or else the "email_de"
    // setting, only receives the replies. A `De` without "@" counts as not given, and with no
    // setting either the send stops.
    if (De.contains(QLatin1Char('@'))) {
        correo->Remitente(CuentaCorreo.usuario);
        correo->ResponderA(De);
    } else if (const QString deClave = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
               !deClave.isEmpty()) {
        correo->Remitente(CuentaCorreo.usuario);
        correo->ResponderA(deClave);
    } else {
        aviso(pSilencioso, QStringLiteral("Por favor escriba el Email De, y vuelva a intentar"),
              platform::mb::Information, titulo);
        llama(ventana.enfocaDe);
        reabre();
        return;
    }

    const QStringList destinatarios = piezas(ParaEnvio());
    if (destinatarios.isEmpty()) {
        // Named as the missing "De" is; a send that did not go leaves its row like any other.
        const QString texto = QStringLiteral("Por favor escriba el Email Para, y vuelva a intentar");
        lstStatus << texto;
        aviso(pSilencioso, texto, platform::mb::Information, titulo);
        EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
        reabre();
        return;
    }
    int aceptados = 0;
    // One accepted address is enough to go on; only zero stops the send.
    for (const QString& d : destinatarios)
        if (correo->AgregarDestinatario(d)) ++aceptados;
    if (aceptados == 0) {
        const QString texto = QStringLiteral(
            "No se ha podido agregar los destinatarios el correo con los parametros indicados, "
            "verifiquelo y vuelva a intentarlo");
        lstStatus << texto;
        aviso(pSilencioso, texto, critico, titulo);
        EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
        reabre();
        return;
    }
    // Only the first letter stays a capital: "FACTURA Nro 15" goes out as "Factura nro 15". The
    // log keeps the subject as typed.
    correo->Motivo(Asunto.left(1).toUpper() + Asunto.mid(1).toLower());

    const QString html = HtmlCorreo(Mensaje);
    // Without the hook the message box counts as visible, so the normal body is used.
    const bool visible = !ventana.mensajeVisible || ventana.mensajeVisible();
    const ModCorreo::CuentaPredeterminada predeterminada = ModCorreo::LeeCuentaPredeterminada();
    // A link replaces the message only when the message box is hidden and the account's server is
    // "Otro" or the default account's server. A blank default does not match, so a blank server is
    // not taken for it.
    const bool porLink =
        !visible &&
        (igual(CuentaCorreo.servidor, "Otro") ||
         (!predeterminada.servidor.isEmpty() &&
          CuentaCorreo.servidor.trimmed().compare(predeterminada.servidor, Qt::CaseInsensitive) == 0));
    // Hidden message and no link: the same text serves as plain and HTML body, without passing
    // through HtmlCorreo.
    if (!visible && !porLink) {
        correo->MensajeTexto(Mensaje);
        correo->MensajeHTML(Mensaje);
    } else {
        if (porLink) {
            const QStringList lista = piezas(Adjunto);
            // Uploads need two attachments. The second goes first, under its own name up to the
            // first dot; the first is named by today's date and keeps everything after its first
            // dot, so "a.tar.gz" gives "tar.gz". Further ones are not uploaded.
            if (lista.size() >= 2) {
                QString nombre = gFunciones().NombreArchivo(lista[1]).section(QLatin1Char('.'), 0, 0);
                QString ext = gFunciones().Extension(lista[1]);
                uploadAdjuntoWeb(lista[1], nombre, ext, true, false, false);
                QString nombre0 = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
                QString ext0 = gFunciones().NombreArchivo(lista[0]).section(QLatin1Char('.'), 1);
                uploadAdjuntoWeb(lista[0], nombre0, ext0, false, false, false);
            }
        }
        // Read after the uploads. If there is still no link, the message itself is sent, so the
        // mail does not go out with an empty reference.
        if (porLink && !LinkWeb.trimmed().isEmpty()) {
            correo->MensajeHTML(QStringLiteral("Adjunto link con la informacion: ") + LinkWeb);
            correo->MensajeTexto(QStringLiteral("Adjunto link con la informacion: ") + LinkWeb);
        } else {
            correo->MensajeTexto(Mensaje);
            correo->MensajeHTML(html);
        }
    }

    // Every attachment must go: a list without one of them is not what the user sent.
    for (const QString& ruta : piezas(Adjunto)) {
        // The first failure stops the send before anything goes out. The clerk sees the mail
        // object's reason, or the general text with the path when there is none; the log takes the
        // general text.
        if (correo->Adjuntar(ruta)) continue;
        const QString texto = QStringLiteral(
            "No se ha podido Adjuntar al correo con los parametros indicados, verifiquelo y vuelva a "
            "intentarlo");
        const QString motivo = correo->UltimoError();
        aviso(pSilencioso, motivo.isEmpty() ? texto + QStringLiteral("\r\n") + ruta : motivo, critico, titulo);
        EnvioMensajes::RegistrarEnvio(DatosEnvio(), true, texto, {}, false);
        reabre();
        return;
    }

    if (correo->Enviar()) {
        // Enviar() can succeed with some addresses refused, so the refused list decides whether
        // this was a full send.
        const QStringList rechazados = correo->Rechazados();
        if (rechazados.isEmpty()) {
            MensajeEnviado();
        } else {
            // Not every address got it: never told or logged as sent to all. The log keeps who
            // got it and who did not, a row each.
            QStringList llegaron;
            // Case is ignored, so an address returned in other capitals is still taken out of
            // those that got the mail.
            for (const QString& d : destinatarios)
                if (!rechazados.contains(d, Qt::CaseInsensitive)) llegaron << d;
            aviso(pSilencioso,
                  QStringLiteral("El servidor rechazó estos destinatarios:\r\n") +
                      rechazados.join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\nEl mensaje se envió solamente a:\r\n") +
                      llegaron.join(QStringLiteral("\r\n")),
                  platform::mb::Exclamation, titulo);
            // One set of texts serves both rows and only `Para` changes. With a, b and c sent and
            // b refused, the first row holds "a;c" as sent and the second "b" as an error.
            EnvioMensajes::DatosEnvio d = DatosEnvio();
            d.Para = llegaron.join(QLatin1Char(';'));
            EnvioMensajes::RegistrarEnvio(d, false, {}, {}, false);
            d.Para = rechazados.join(QLatin1Char(';'));
            EnvioMensajes::RegistrarEnvio(d, true, QStringLiteral("El servidor rechazó el destinatario"), {},
                                          false);
            lblProgress.clear();
            if (MostrarAntes) {
                reabre();
                return;
            }
        }
    } else {
        // The reason is kept in the status list even when a silent send shows no message.
        if (!correo->UltimoError().isEmpty()) lstStatus << correo->UltimoError();
        // Every recipient refused: the addresses, each named, are what the clerk must mend, not
        // the account.
        if (const QStringList rechazados = correo->Rechazados();
            !rechazados.isEmpty() && rechazados.size() >= destinatarios.size())
            ErrorEnvio(correo->UltimoError());
        else
            MensajeNoEnviado(correo->UltimoError());
        // The clerk's typed message is not lost: a form on screen stays open for another try.
        if (MostrarAntes) {
            reabre();
            return;
        }
    }
    // Reached after a full send, and also after a partial or failed one when no form was on
    // screen.
    cierre();
}
