// The WhatsApp road of the sending form.
#include "core/config_store.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "sending/frm_enviar_web.h"

#include <QDate>
#include <QRegularExpression>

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
    NoSubidos.clear();
    SubidaSinConfigurar = false;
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
            // Missing settings stop every upload alike: the clerk is told once.
            if (SubidaSinConfigurar) break;
            // Last first, as the old text had them; style sheets are no document of their own.
            if (!LinkWeb.isEmpty() && !LinkWeb.contains(QLatin1String(".css"), Qt::CaseInsensitive))
                links = LinkWeb + QStringLiteral("\r\n") + links;
        }
        LinkWeb = links.isEmpty() ? QString() : QStringLiteral("\r\n") + links + QStringLiteral("\r\n");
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
    // A number without a digit ("abc", "--//") reaches nobody: refused as a blank one.
    static const QRegularExpression cifra(QStringLiteral("[0-9]"));
    if (!ParaWhatsapp.contains(cifra)) {
        platform::MsgBox(QStringLiteral("Debe informar el número de contacto"), platform::mb::Information,
                         QStringLiteral("Aviso"));
        return;
    }
    if (MensajeWhatsapp.trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Debe informar el mensaje a enviar"), platform::mb::Information,
                         QStringLiteral("Aviso"));
        return;
    }
    const QString numero = EnvioMensajes::NumeroWhatsApp(ParaWhatsapp);
    // The form stays open after a send: the same message to the same number is never opened and
    // logged again by a second press the clerk did not mean.
    if (numero == WhatsappEnviadoA && MensajeWhatsapp == WhatsappEnviado &&
        platform::MsgBox(QStringLiteral("Este mensaje ya se envió a %1. ¿Enviarlo otra vez?").arg(numero),
                         platform::mb::YesNo | platform::mb::Question | platform::mb::DefaultButton2,
                         QStringLiteral("Aviso")) != platform::mb::Yes)
        return;
    EnvioMensajes::DatosEnvio d = DatosEnvio();
    d.ParaWhatsapp = ParaWhatsapp;
    d.MensajeWhatsapp = MensajeWhatsapp;
    // A document that did not reach the server has no link: never sent as if it had one.
    if (!NoSubidos.isEmpty()) {
        // What happened to each: not uploaded, or uploaded with a link that does not answer.
        QStringList frases;
        for (const bool subido : {false, true}) {
            QStringList documentos, motivos;
            for (const DocumentoNoSubido& n : NoSubidos) {
                if (n.subido != subido) continue;
                documentos << n.documento;
                if (!motivos.contains(n.motivo)) motivos << n.motivo;
            }
            if (documentos.isEmpty()) continue;
            frases << (subido ? QStringLiteral("El documento %1 se subió, pero su link no responde: %2.")
                              : QStringLiteral("No se pudo subir el documento %1: %2."))
                          .arg(documentos.join(QStringLiteral(", ")), motivos.join(QStringLiteral("; ")));
        }
        const int r = platform::MsgBox(frases.join(u' ') + QStringLiteral(" ¿Enviar el mensaje sin el link?"),
                                       platform::mb::YesNo | platform::mb::Question, QStringLiteral("Aviso"));
        if (r != platform::mb::Yes) {
            EnvioMensajes::RegistrarEnvio(d, true, QStringLiteral("documento no subido"), {}, true);
            return;
        }
        MensajeWhatsapp = SinLinksFallidos(MensajeWhatsapp);
        d.MensajeWhatsapp = MensajeWhatsapp;
        d.EstadoEnviado = QStringLiteral("OK SIN LINK");
    }
    const QString url =
        EnvioMensajes::UrlWhatsApp(ModCorreo::LeeAjustes().servidorWhatsApp, numero, MensajeWhatsapp);
    // The browser that did not open sent nothing: logged as a failure, the clerk told, the form
    // left open with its text.
    if (!platform::OpenUrl(url)) {
        const QString texto = QStringLiteral("No se pudo abrir WhatsApp Web: el mensaje no se envió");
        EnvioMensajes::RegistrarEnvio(d, true, texto, {}, true);
        platform::MsgBox(texto, platform::mb::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    EnvioMensajes::RegistrarEnvio(d, false, {}, {}, true);
    WhatsappEnviadoA = numero;
    WhatsappEnviado = MensajeWhatsapp;
    pSalir = true;
    // WhatsApp Web sends it only when the clerk confirms it there.
    if (!pSilencioso)
        platform::DialogService::instance().timedNotice(
            QStringLiteral("Se abrió WhatsApp Web con el mensaje para %1: confírmelo allí para enviarlo.").arg(numero),
            QStringLiteral("Aviso"), 4000);
}

QString FrmEnviarWeb::SinLinksFallidos(const QString& texto) {
    const QString titulo = QStringLiteral("Link del documento :");
    QStringList lineas = QString(texto).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    QStringList limpias;
    for (const QString& l : lineas) {
        qsizetype p = l.indexOf(QStringLiteral("** Error al subir el archivo "));
        if (p < 0) p = l.indexOf(QStringLiteral("** Archivo subido, pero su link no responde: "));
        if (p < 0)
            limpias << l;
        else if (!l.left(p).trimmed().isEmpty())
            limpias << l.left(p).trimmed();
    }
    lineas = limpias;
    QStringList r;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& l = lineas[i];
        if (l.trimmed() == titulo) {
            // The heading takes the next link up, or goes when no link is left.
            qsizetype j = i + 1;
            while (j < lineas.size() && lineas[j].trimmed().isEmpty())
                ++j;
            if (j < lineas.size() && lineas[j].trimmed().contains(QLatin1String("://"))) {
                r << titulo + QLatin1Char(' ') + lineas[j].trimmed();
                i = j;
                continue;
            }
            while (!r.isEmpty() && r.last().trimmed().isEmpty())
                r.removeLast();
            continue;
        }
        r << l;
    }
    return r.join(QStringLiteral("\r\n"));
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
