/*
 * Logs sent messages and builds the WhatsApp and budget addresses. RegistrarEnvio reduces a mail
 * or a WhatsApp message to one row of v_ma_emailmov and repeats the insert as long as the error
 * treatment answers Retry. NumeroWhatsApp shapes a typed number for the address UrlWhatsApp
 * builds, and ArmarLinkPresupuesto spreads the account among random digits through MezclarIdLink.
 * These builders only return text; opening or sending it is left to the caller.
 */
#include "sending/envios.h"

#include "core/config_store.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"

#include <QRandomGenerator>
#include <QUrl>

namespace EnvioMensajes {

bool RegistrarEnvio(const DatosEnvio& d, bool hayError, const QString& textoError,
                    const QString& codigoActivador, bool esWhatsapp) {
    QString para = d.Para, de = d.De, asunto = d.Asunto, mensaje = d.Mensaje, adjunto = d.Adjunto,
            cuentaEmail = d.CuentaEmail;
    if (esWhatsapp) {
        de = d.Usuario;
        para = gFunciones().LimpiarTexto(gFunciones().QuitaCaracteres(
            d.ParaWhatsapp, QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("/")));
        asunto = QStringLiteral("Enviado Via Whatsapp");
        mensaje = d.MensajeWhatsapp;
        adjunto.clear();
        cuentaEmail = QStringLiteral("Whatsapp");
    }
    // A failure overrides this: the status becomes `codigoActivador` when one is given, otherwise
    // the prefix and the reason, of which 233 characters fit in the 250 kept.
    QString estado = d.EstadoEnviado.isEmpty() ? QStringLiteral("OK") : d.EstadoEnviado;
    // A failure is never logged blank or as sent, on either road; its reason follows the status
    // text, since a silent send leaves no other trace of why it failed.
    if (hayError)
        estado = !codigoActivador.isEmpty() ? codigoActivador : QStringLiteral("ERROR AL ENVIAR: ") + textoError;
    const QString fecha = ModGlobal::ObtieneFechaServidor().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Each text is cut before it is quoted, so a cut cannot take off the closing apostrophe or
    // split a doubled one. The values follow the column list by position: a new column needs its
    // value at the same place.
    const QString sql =
        QStringLiteral(
            "INSERT INTO v_ma_emailmov (De, Para, Asunto, mensaje, Adjunto, CodigoActivador, FechaHora, "
            "Usuario, TC, IdComprobante, status, Cuenta, CuentaEmail, Tipo) VALUES (") +
        QStringList{db::sqlLiteral(de.left(500)),
                    db::sqlLiteral(para.left(500)),
                    db::sqlLiteral(asunto.left(250)),
                    db::sqlLiteral(mensaje),
                    db::sqlLiteral(adjunto.left(2000)),
                    db::sqlLiteral(codigoActivador.left(250)),
                    db::sqlLiteral(fecha),
                    db::sqlLiteral(d.Usuario.left(50)),
                    db::sqlLiteral(d.TC.left(10)),
                    db::sqlLiteral(d.IdComprobante.left(13)),
                    db::sqlLiteral(estado.left(250)),
                    db::sqlLiteral(d.Cuenta.left(15)),
                    db::sqlLiteral(cuentaEmail.left(100)),
                    db::sqlLiteral(QStringLiteral("E"))}
            .join(QLatin1Char(',')) +
        QLatin1Char(')');
    for (;;) {
        // Emptied before each try: an error left from an earlier statement would otherwise make a
        // good insert look failed.
        gDB().gCnn.errors().Clear();
        gDB().EjecutaConsultaSQL(sql);
        if (gDB().gCnn.errors().isEmpty()) return true;
        const platform::VbError e(gDB().gCnn.errors().Item(0).nativeError,
                                  gDB().gCnn.errors().Item(0).description, QStringLiteral("RegistrarEnvio"));
        // 4 is Retry, which sends the same statement with the same time; any other answer gives up
        // and returns false.
        if (ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("RegistrarEnvio")) != 4)
            return false;
    }
}

void ActualizaContestado(const QString& usuario, const QString& uidl) {
    // Without this guard an empty id would mark every row whose uidl is empty as answered.
    if (uidl.trimmed().isEmpty()) return;
    gDB().EjecutaConsultaSQL(QStringLiteral("Update V_MA_EMAILMOV set STATUS='HTML',contestadopor=") +
                             db::sqlLiteral(usuario.trimmed()) + QStringLiteral(" where uidl=") +
                             db::sqlLiteral(uidl));
}

long ObtenerIdContacto(const QString& para, const QString& email) {
    db::Recordset rs;
    // With no ORDER BY, the server picks which contact comes back when several match; 0 means none
    // was found.
    gDB().AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM MA_CONTACTOS where email = ") +
                             db::sqlLiteral(para.trimmed()) + QStringLiteral(" or email = ") +
                             db::sqlLiteral(email.trimmed()),
                         rs);
    long id = 0;
    if (rs.State() != db::adStateClosed && !rs.Eof())
        id = rs.Fields(QStringLiteral("IdContacto")).Value().toLongLong();
    gDB().CierraRecordset(rs);
    return id;
}

QString NumeroWhatsApp(const QString& texto) {
    QString n = gFunciones().LimpiarTexto(gFunciones().QuitaCaracteres(
        texto, QStringList{QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("+")}));
    // A prefix already there is not doubled: "1123456789" and "5491123456789" both give
    // "+5491123456789".
    if (!n.startsWith(QLatin1String("549"))) n.prepend(QStringLiteral("549"));
    return QLatin1Char('+') + n;
}

QString UrlWhatsApp(const QString& servidor, const QString& numero, const QString& texto) {
    QString t = texto;
    // CR LF goes first; the other way round it would turn into two line ends.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Both values come from the clerk's boxes: percent-encoded whole, so none changes the address
    // ("+" of the number as "%2B", which a query would otherwise read as a blank).
    return QStringLiteral("https://") + servidor.trimmed() + QStringLiteral("/send?phone=") +
           QString::fromLatin1(QUrl::toPercentEncoding(numero)) + QStringLiteral("&text=") +
           QString::fromLatin1(QUrl::toPercentEncoding(t));
}

QString MezclarIdLink(const QString& id, const std::function<double()>& azar) {
    auto digito = [&] {
        // `azar` must stay in [0, 1): 0 gives "1" and 0.999 gives "9", while 1.0 would run past
        // "9" to ":".
        const double r = azar ? azar() : QRandomGenerator::global()->generateDouble();
        return QChar(u'0' + static_cast<char16_t>(static_cast<int>(r * 9 + 1)));
    };
    QString r;
    int k = 0;
    // Each character becomes three, its own place moving 0, 1, 2 and back to 0. With every random
    // digit a 7, "1234" gives "177727773477", so character i, counted from 0, stands at 3i + i mod
    // 3.
    for (QChar c : id) {
        const QChar d1 = digito(), d2 = digito();
        if (k == 0)
            r += QString(c) + d1 + d2;
        else if (k == 1)
            r += QString(d1) + c + d2;
        else
            r += QString(d1) + d2 + c;
        k = (k + 1) % 3;
    }
    return r;
}

QString ArmarLinkPresupuesto(const QString& host, const QString& cuenta, const QString& contacto, bool,
                             const std::function<double()>& azar) {
    // No host means no link at all, so the caller must be ready for an empty result.
    if (host.trimmed().isEmpty()) return {};
    QString ib = ModGlobal::Cfg(QStringLiteral("DATABASE_ID_WEB")).trimmed();
    if (ib.isEmpty()) ib = QStringLiteral("106");
    return QStringLiteral("https://") + host.trimmed() + QStringLiteral("/ac/budget_file?id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(MezclarIdLink(cuenta, azar))) +
           QStringLiteral("&ib=") + QString::fromLatin1(QUrl::toPercentEncoding(ib)) +
           QStringLiteral("&idc=") + contacto.trimmed();
}

} // namespace EnvioMensajes
