// The WhatsApp road of the sending form.
#include "core/config_store.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "sending/frm_enviar_web.h"

#include <QDate>

namespace {

QStringList entradas(const QString& lista) {
    QStringList r;
    for (const QString& p : lista.split(QLatin1Char(';')))
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r;
}

} // namespace

void FrmEnviarWeb::EntraWhatsapp() {
    LinkWeb.clear();
    if (archAdjunto.isEmpty()) archAdjunto = Adjunto;
    const QStringList lista = entradas(archAdjunto);
    const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    if (lista.size() == 1) {
        QString nombre = TC.isEmpty() ? hoy : TC + IdComprobante;
        QString ext = !TC.isEmpty() || lista[0].contains(QLatin1String(".pdf"), Qt::CaseInsensitive)
                          ? QStringLiteral("PDF")
                          : QStringLiteral("HTML");
        uploadAdjuntoWeb(lista[0], nombre, ext, false, false, false);
    } else if (lista.size() > 1) {
        QString links;
        for (int i = 0; i < lista.size(); ++i) {
            LinkWeb.clear();
            QString nombre = hoy + QLatin1Char('_') + QString::number(i), ext = QStringLiteral("PDF");
            uploadAdjuntoWeb(lista[i], nombre, ext, false, false, false);
            // Last first, as the old text had them; style sheets are no document of their own.
            if (!LinkWeb.contains(QLatin1String(".css"), Qt::CaseInsensitive))
                links = LinkWeb + QStringLiteral("\r\n") + links;
        }
        LinkWeb = QStringLiteral("\r\n") + links + QStringLiteral("\r\n");
    }

    QString t = Mensaje.trimmed().isEmpty() ? QString() : Mensaje + QStringLiteral("\r\n");
    if (t.contains(QLatin1String("SALDO CONSOLIDADO DE CAJA "), Qt::CaseInsensitive)) t.clear();
    for (const char* pieza : {"<a href='", "'> '", "'>", "' </a>.", "</a>."})
        t.remove(QLatin1String(pieza), Qt::CaseInsensitive);
    t.replace(QStringLiteral("LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI"),
              QStringLiteral("\r\nLINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI"),
              Qt::CaseInsensitive);
    if (!t.trimmed().isEmpty()) t += QStringLiteral(" \r\n");
    t += QStringLiteral("\r\n") + Asunto.trimmed();
    if (!LinkWeb.isEmpty()) t += QStringLiteral("\r\n\r\nLink del documento : ") + LinkWeb.trimmed();
    t += QStringLiteral("\r\n");
    MensajeWhatsapp = t;
}

void FrmEnviarWeb::cmdEnviarWhatsapp_Click() {
    if (ParaWhatsapp.trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Debe informar el número de contacto"), platform::mb::Information,
                         QStringLiteral("Aviso"));
        return;
    }
    if (MensajeWhatsapp.trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Debe informar el mensaje a enviar"), platform::mb::Information,
                         QStringLiteral("Aviso"));
        return;
    }
    const QString url = EnvioMensajes::UrlWhatsApp(ModCorreo::LeeAjustes().servidorWhatsApp,
                                                   EnvioMensajes::NumeroWhatsApp(ParaWhatsapp), MensajeWhatsapp);
    EnvioMensajes::DatosEnvio d = DatosEnvio();
    d.ParaWhatsapp = ParaWhatsapp;
    d.MensajeWhatsapp = MensajeWhatsapp;
    // The browser that did not open sent nothing: logged as a failure, the clerk told, the form
    // left open with its text.
    if (!platform::OpenUrl(url)) {
        const QString texto = QStringLiteral("No se pudo abrir WhatsApp Web: el mensaje no se envió");
        EnvioMensajes::RegistrarEnvio(d, true, texto, {}, true);
        platform::MsgBox(texto, platform::mb::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    EnvioMensajes::RegistrarEnvio(d, false, {}, {}, true);
    pSalir = true;
}

void FrmEnviarWeb::cmdSalir_Click() {
    pSalir = true;
    SalidaWhatsapp = true;
    EnvioManual = false;
    if (ventana.cerrar) ventana.cerrar();
}

void FrmEnviarWeb::AbrirAdjunto(const QString& ruta, bool) {
    // The launcher hands the path over whole: no quoting needed.
    platform::OpenFile(QString(ruta).remove(QLatin1Char('"')).trimmed());
}
