/*
 * Trades the session's credentials for a ticket over HTTP and opens the module page with that
 * ticket in a browser. AbrirQuorinCoreDirecto is the way in from a command line: it extracts the
 * address, gathers credentials and base Id, and calls AbrirModuloQuorinCore, which checks the
 * data, has SolicitarTicket fetch the ticket and starts the browser. If the server answers 428,
 * the user is asked for the Id and the opening is tried once more. Settings, credential source and
 * SQL runner are process-wide objects handed out by reference, so start-up code must put its own
 * in place before the first opening.
 */
#include "core/modquorincore.h"

#include "core/login_context.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/workstation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace ModQuorinCore {

namespace {

const QString kTitulo = QStringLiteral("QuorinCore");

// The fallback is a phrase, not a number, because the result is inserted in the middle of the
// sentences PedirIdBase shows.
QString telefono() {
    const QString t = ajustes().telefonoSoporte.trimmed();
    return t.isEmpty() ? QStringLiteral("numero de soporte") : t;
}

bool enBlanco(const QString& s) {
    return s.trimmed().isEmpty();
}

// Joins program name, system user and computer name with '|', for instance "caja|ana|PC1". The
// server receives it as the nombreSesion field.
QString nombreSesion() {
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return exe + u'|' + ModGlobal::gUsuarioSistema + u'|' + platform::workstation::computerName();
}

// The browser that opens a page as an application window.
QString navegadorApp() {
    // A configured program wins and is returned without checking that it exists. Otherwise the
    // first name found on the search path is used, so the order of the list is the order of
    // preference. An empty result makes AbrirEnModoApp hand the address to the system's browser.
    if (!ajustes().comandoNavegador.trimmed().isEmpty()) return ajustes().comandoNavegador.trimmed();
    if (!ajustes().buscarChromium) return {};
    for (const char* p : {"chromium", "chromium-browser", "google-chrome", "microsoft-edge"}) {
        const QString ruta = QStandardPaths::findExecutable(QLatin1String(p));
        if (!ruta.isEmpty()) return ruta;
    }
    return {};
}

} // namespace

Ajustes& ajustes() {
    // Created on first use and shared from then on. The functions here read it at the moment of
    // use, so a changed setting applies to the next call.
    static Ajustes a;
    return a;
}

QStringList HostsAutorizados() {
    QStringList hosts;
    for (const QString& h : ajustes().hostsPermitidos)
        if (!h.trimmed().isEmpty()) hosts << h.trimmed();
    // Blank entries do not count, so a list made up only of blanks falls back to the central host
    // as an empty list does. With that blank too the result is empty and SolicitarTicket refuses
    // every server.
    if (hosts.isEmpty() && !ajustes().hostCentral.trimmed().isEmpty())
        hosts << ajustes().hostCentral.trimmed();
    return hosts;
}

std::function<Credenciales()>& fuenteCredenciales() {
    // The default knows only the login's user and password. The SQL fields stay empty, and
    // AbrirModuloQuorinCore then stops at "Falta servidor SQL.", so a source that fills them has
    // to be assigned through the returned reference.
    static std::function<Credenciales()> f = [] {
        Credenciales c;
        c.usuarioSistema = ModGlobal::gUsuarioSistema;
        c.passwordSistema = ModGlobal::gPasswordSistema;
        return c;
    };
    return f;
}

std::function<void(const QString&)>& ejecutorSql() {
    // Until a real runner is assigned, any statement throws. PedirIdBase catches that and reports
    // that the Id could not be saved.
    static std::function<void(const QString&)> f = [](const QString&) {
        throw platform::VbError(91, QStringLiteral("No hay conexión con la base de datos."), kTitulo);
    };
    return f;
}

// Percent-encodes the text as UTF-8, leaving only letters, digits and - . _ ~ as they are. The
// output is therefore pure ASCII, which lets SolicitarTicket convert the request body with
// toLatin1 without losing characters.
QString UrlEncode(const QString& s) {
    static const char* hex = "0123456789ABCDEF";
    QString out;
    auto byte = [&out](unsigned b) {
        out += u'%';
        out += QLatin1Char(hex[(b >> 4) & 0xF]);
        out += QLatin1Char(hex[b & 0xF]);
    };
    for (QChar ch : s) {
        const unsigned c = ch.unicode();
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += QStringLiteral("%20");
        } else if (c < 128) {
            byte(c);
        } else if (c < 2048) {
            // Two-byte form: "ñ" is 0xF1, so the upper bits give 0xC3 and the lower six 0xB1,
            // written "%C3%B1".
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else {
            // Three-byte form: "€" is 0x20AC and comes out as "%E2%82%AC".
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Returns the value of the --app= switch, or an empty string when the switch or its value is
// absent. A quoted value runs to the matching quote and may contain blanks; an unquoted one ends
// at the first blank. So --app="uno dos" --x gives "uno dos". Without a closing quote, everything
// to the end is taken.
QString ExtraerUrlApp(const QString& comando) {
    const int i = comando.indexOf(QStringLiteral("--app="), 0, Qt::CaseInsensitive);
    if (i < 0) return {};
    QString resto = comando.mid(i + 6).trimmed();
    if (resto.isEmpty()) return {};
    int fin = -1;
    if (resto.startsWith(u'"') || resto.startsWith(u'\'')) {
        const QChar q = resto.at(0);
        resto = resto.mid(1);
        fin = resto.indexOf(q);
    } else {
        fin = resto.indexOf(u' ');
    }
    if (fin >= 0) resto = resto.left(fin);
    return resto.trimmed();
}

// Keeps scheme, host and port, without the slash that follows. The search starts after "://" so
// that its own slashes are not taken for the end of the host. Text without "://" gives an empty
// string, which callers treat as not being an address.
QString BaseUrl(const QString& url) {
    const int i = url.indexOf(QStringLiteral("://"), 0, Qt::CaseInsensitive);
    if (i < 0) return {};
    const int barra = url.indexOf(u'/', i + 3);
    return barra < 0 ? url : url.left(barra);
}

// Returns what follows the base, without the leading slash, query or fragment:
// "/ventas/lista?directo=1" after the host gives "ventas/lista". This is the module name sent with
// the ticket request.
QString RutaModulo(const QString& url) {
    const QString base = BaseUrl(url);
    if (base.isEmpty()) return {};
    QString r = url.mid(base.size());
    if (r.startsWith(u'/')) r = r.mid(1);
    int q = r.indexOf(u'?');
    if (q >= 0) r = r.left(q);
    q = r.indexOf(u'#');
    if (q >= 0) r = r.left(q);
    return r.trimmed();
}

bool EsServidorCentral(const QString& url) {
    const QString host = ajustes().hostCentral.trimmed();
    // The empty check is needed because contains() is true for an empty string, which would make
    // every address count as central. The answer only decides whether the base Id is asked for
    // beforehand; which host may receive credentials is settled separately in SolicitarTicket.
    return !host.isEmpty() && url.contains(host, Qt::CaseInsensitive);
}

// Picks a hint by HTTP status and lists the call's data around it. Passwords are not among the
// parameters, so the function cannot add them to the text. The server's answer is appended only
// when it is not blank, already cut to 500 characters by SolicitarTicket.
QString MensajeErrorTicket(int status, const QString& urlLlamada, const QString& baseUrl,
                           const QString& modulo, const QString& servidorSql, const QString& baseDatos,
                           const QString& usuarioSistema, const QString& respuesta) {
    QString pista;
    if (status == 400)
        pista =
            QStringLiteral("La solicitud llego a QuorinCore, pero algun dato enviado no es valido. Revisar "
                           "nombres de campos y modulo.");
    else if (status == 401 || status == 403)
        pista = QStringLiteral(
            "QuorinCore rechazo las credenciales o permisos. Revisar usuario/clave del sistema y "
            "credenciales SQL.");
    else if (status == 404)
        pista =
            QStringLiteral("No existe el endpoint en esa URL. Revisar serverBaseUrl, puerto y que QuorinCore "
                           "tenga publicado POST /api/vb6/auth-ticket.");
    else if (status == 405)
        pista = QStringLiteral(
            "El endpoint existe, pero no acepta POST. Revisar la ruta /api/vb6/auth-ticket en QuorinCore.");
    else if (status == 428)
        pista = QStringLiteral("Falta configurar Cfg(\"QUORINCORE_IDBASE\") en este equipo (Id de la base en "
                               "QUORIN_CENTRAL).");
    else if (status >= 500 && status <= 599)
        pista = QStringLiteral(
            "QuorinCore recibio la solicitud pero fallo del lado servidor. Revisar logs de QuorinCore.");
    else
        pista = QStringLiteral("Revisar respuesta HTTP y logs de QuorinCore.");

    QString m = QStringLiteral("No se pudo obtener el ticket de QuorinCore.\n\nHTTP: ") +
                QString::number(status) + QStringLiteral("\nURL llamada: ") + urlLlamada +
                QStringLiteral("\nURL base: ") + baseUrl + QStringLiteral("\nModulo: ") + modulo +
                QStringLiteral("\nServidor/Base SQL: ") + servidorSql + QStringLiteral(" / ") + baseDatos +
                QStringLiteral("\nUsuario sistema: ") + usuarioSistema + QStringLiteral("\n\nPista: ") +
                pista;
    if (!enBlanco(respuesta)) m += QStringLiteral("\n\nRespuesta QuorinCore:\n") + respuesta;
    return m;
}

// Returns the ticket, or an empty string on failure with the reason in mensaje. A successful
// answer with an empty body also gives an empty string but leaves mensaje untouched, and the
// caller supplies the text. faltaIdBase is only ever set to true here, so the caller must clear it
// first.
QString SolicitarTicket(const QString& baseUrl, const QString& modulo, const QString& servidorSql,
                        const QString& baseDatos, const QString& usuarioSql, const QString& passwordSql,
                        const QString& usuarioSistema, const QString& passwordSistema,
                        const QString& nombreSesion, const QString& idBase, bool& faltaIdBase,
                        QString& mensaje) {
    const QString url = baseUrl + QStringLiteral("/api/vb6/auth-ticket");
    // Each refusal before the request, and each failure without a usable HTTP answer, leaves
    // through this helper: it fills mensaje and returns the empty string that means "no ticket".
    auto falla = [&](const QString& detalle) {
        mensaje = QStringLiteral("No se pudo solicitar el ticket a QuorinCore.\nURL: ") + url +
                  QStringLiteral("\nModulo: ") + modulo + QStringLiteral("\nBase: ") + servidorSql +
                  QStringLiteral(" / ") + baseDatos + QStringLiteral("\nDetalle: ") + detalle;
        return QString();
    };

    const QUrl destino(url);
    const QString esquema = destino.scheme().toLower();
    if (!destino.isValid() || destino.host().isEmpty())
        return falla(QStringLiteral("La dirección no es válida."));
    // Credentials travel only over a verified HTTPS connection, unless a local test server is allowed.
    if (esquema != u"https" && !(esquema == u"http" && ajustes().permitirHttp))
        return falla(QStringLiteral("La dirección debe usar HTTPS."));
    // The passwords go only to a host this workstation names; with none named, to none.
    bool permitido = false;
    // The whole host name has to match, ignoring case. The entries must be bare names: one written
    // with a scheme or port never equals destino.host().
    for (const QString& h : HostsAutorizados())
        if (destino.host().compare(h, Qt::CaseInsensitive) == 0) permitido = true;
    if (!permitido)
        return falla(QStringLiteral("El servidor ") + destino.host() +
                     QStringLiteral(" no está autorizado para recibir las credenciales."));

    QString cuerpo = QStringLiteral("servidor=") + UrlEncode(servidorSql) + QStringLiteral("&baseDatos=") +
                     UrlEncode(baseDatos) + QStringLiteral("&usuarioSql=") + UrlEncode(usuarioSql) +
                     QStringLiteral("&passwordSql=") + UrlEncode(passwordSql) +
                     QStringLiteral("&usuarioSistema=") + UrlEncode(usuarioSistema) +
                     QStringLiteral("&passwordSistema=") + UrlEncode(passwordSistema) +
                     QStringLiteral("&modulo=") + UrlEncode(modulo);
    // The optional fields are left out altogether when blank rather than sent empty.
    if (!enBlanco(nombreSesion)) cuerpo += QStringLiteral("&nombreSesion=") + UrlEncode(nombreSesion);
    if (!enBlanco(idBase)) cuerpo += QStringLiteral("&idBaseCentral=") + UrlEncode(idBase);

    QNetworkAccessManager red;
    QNetworkRequest req(destino);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    req.setRawHeader("Accept", "text/plain");
    // A redirect is answered as a refusal: the credentials never go to another address.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This limit concerns a transfer that stops making progress. The timer further down limits the
    // whole exchange, even one that keeps advancing slowly.
    req.setTransferTimeout(ajustes().tiempoRecepcionMs);

    QNetworkReply* reply = red.post(req, cuerpo.toLatin1());
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    bool vencido = false;
    // The flag is set before abort() because aborting finishes the reply and so ends the wait.
    // Without it the user would read the reply's own cancellation text instead of the timeout
    // message.
    QObject::connect(&limite, &QTimer::timeout, &espera, [&] {
        vencido = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // The three settings are added into one overall limit: with the defaults, 10000 + 10000 +
    // 30000 = 50000 ms.
    limite.start(ajustes().tiempoConexionMs + ajustes().tiempoEnvioMs + ajustes().tiempoRecepcionMs);
    // Makes the asynchronous request look synchronous to the caller. Timers and network events
    // still run, but user input is held back, so a click cannot start a second opening during the
    // wait. A reply that has already finished skips the loop.
    if (!reply->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString texto = QString::fromUtf8(reply->readAll());
    const QString error = vencido ? QStringLiteral("Tiempo de espera agotado.") : reply->errorString();
    reply->deleteLater();
    // Without a status no HTTP answer arrived, as when the connection or the TLS handshake fails,
    // so the network error is the only explanation. A timeout counts as a failure even if the
    // status line had come in. Answers such as 404 do carry a status and go on to
    // MensajeErrorTicket.
    if (!status.isValid() || vencido) return falla(error);

    const int codigo = status.toInt();
    if (codigo >= 200 && codigo <= 299) return texto.trimmed();
    // Tells AbrirQuorinCoreDirecto that the server lacks the base Id, the one failure it can cure
    // by asking the user and trying again.
    if (codigo == 428) faltaIdBase = true;
    mensaje = MensajeErrorTicket(codigo, url, baseUrl, modulo, servidorSql, baseDatos, usuarioSistema,
                                 texto.trimmed().left(500));
    return {};
}

int AbrirEnModoApp(const QString& url) {
    const QString navegador = navegadorApp();
    platform::LaunchResult r;
    if (!navegador.isEmpty()) {
        platform::LaunchRequest req;
        req.kind = platform::LaunchRequest::Kind::Program;
        req.target = navegador;
        // The switch and the address form a single list element, so the address is not split into
        // several arguments.
        req.arguments = {QStringLiteral("--app=") + url};
        r = platform::Launcher::instance().launch(req);
    } else {
        platform::LaunchRequest req;
        req.kind = platform::LaunchRequest::Kind::Url;
        req.target = url;
        r = platform::Launcher::instance().launch(req);
    }
    // Reduces the launch result to two codes around the limit of 32 that the caller tests: 33 for
    // started, 0 for not started. It says nothing about whether the page loaded.
    return r.started ? 33 : 0;
}

bool AbrirModuloQuorinCore(const QString& baseUrl, const QString& modulo, const QString& servidorSql,
                           const QString& baseDatos, const QString& usuarioSql, const QString& passwordSql,
                           const QString& usuarioSistema, const QString& passwordSistema,
                           const QString& nombreSesion, const QString& idBase, bool& faltaIdBase,
                           QString& mensaje) {
    // Both outputs are reset first so that nothing from an earlier attempt survives; the retry
    // loop relies on this. Exceptions derived from std::exception do not leave the function: they
    // become false plus a message.
    mensaje.clear();
    faltaIdBase = false;
    try {
        QString base = baseUrl.trimmed();
        const QString ruta = modulo.trimmed();
        // The paths appended later begin with a slash, so one at the end of the base would be
        // doubled.
        if (base.endsWith(u'/')) base.chop(1);
        const std::pair<bool, const char*> faltas[] = {
            {base.isEmpty(), "Falta serverBaseUrl."},
            {ruta.isEmpty(), "Falta modulo."},
            {enBlanco(servidorSql), "Falta servidor SQL."},
            {enBlanco(baseDatos), "Falta base de datos."},
            {enBlanco(usuarioSql), "Falta usuario SQL."},
            {enBlanco(passwordSql), "Falta clave SQL."},
            {enBlanco(usuarioSistema), "Falta usuario del sistema."},
            {enBlanco(passwordSistema), "Falta clave del sistema."},
        };
        // The first missing item in table order is the one reported, and nothing has been sent at
        // that point.
        for (const auto& [falta, texto] : faltas) {
            if (falta) {
                mensaje = QString::fromLatin1(texto);
                return false;
            }
        }
        const QString ticket =
            SolicitarTicket(base, ruta, servidorSql, baseDatos, usuarioSql, passwordSql, usuarioSistema,
                            passwordSistema, nombreSesion, idBase, faltaIdBase, mensaje);
        if (ticket.isEmpty()) {
            if (mensaje.isEmpty()) mensaje = QStringLiteral("QuorinCore no devolvio ticket.");
            return false;
        }
        // The ticket is encoded because characters such as '&' or '+' would otherwise change the
        // query.
        const QString url = base + QStringLiteral("/vb6/consume?t=") + UrlEncode(ticket);
        const int codigo = AbrirEnModoApp(url);
        if (codigo > 32) return true;
        const QString navegador = navegadorApp();
        mensaje = QStringLiteral("No se pudo abrir QuorinCore en modo app del navegador.\nURL: ") + url +
                  QStringLiteral("\nComando: ") +
                  (navegador.isEmpty() ? QStringLiteral("navegador del sistema ") + url
                                       : navegador + QStringLiteral(" --app=") + url) +
                  QStringLiteral("\nCodigo: ") + QString::number(codigo);
        return false;
    } catch (const std::exception& e) {
        const auto* vb = dynamic_cast<const platform::VbError*>(&e);
        mensaje = QStringLiteral("No se pudo abrir QuorinCore.\n") +
                  (vb ? vb->description() : QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Asks for the base Id, validates it and stores it in TA_CONFIGURACION. idBase is written only
// after both statements have succeeded; in the other cases the function tells the user why and
// returns false.
bool PedirIdBase(QString& idBase) {
    try {
        const QString prompt =
            QStringLiteral(
                "Este equipo todavia no tiene configurado el Id de base de QuorinCore SaaS.\n\n"
                "Es el numero que identifica esta base en QUORIN_CENTRAL (Admin > Bases dentro de "
                "QuorinCore).\n\nSi no lo sabes, consultale al administrador del sistema o escribinos "
                "por WhatsApp al ") +
            telefono() + u'.';
        const QString respuesta =
            platform::DialogService::instance()
                .inputBox(prompt, QStringLiteral("QuorinCore - Falta un dato de configuracion"))
                .value_or(QString())
                .trimmed();
        // Cancelling the box and leaving it blank arrive here as the same empty text.
        if (respuesta.isEmpty()) {
            platform::MsgBox(
                QStringLiteral("No se configuro el Id de base.\nConsultale al administrador del sistema "
                               "o escribinos por WhatsApp al ") +
                    telefono() + QStringLiteral(" para poder abrir este modulo."),
                platform::mb::Information, kTitulo);
            return false;
        }
        bool esNumero = false;
        const double valor = respuesta.toDouble(&esNumero);
        if (!esNumero) {
            platform::MsgBox(
                QStringLiteral("El Id de base tiene que ser un numero.\nConsultale al administrador del "
                               "sistema o escribinos por WhatsApp al ") +
                    telefono() + u'.',
                platform::mb::Exclamation, kTitulo);
            return false;
        }
        // The range is checked after rounding: 0.5 becomes 0 and is refused, while 1.5 becomes 2
        // and is accepted. The upper bound is the largest signed 32-bit integer.
        const double entero = std::nearbyint(valor); // half to even, as the old conversion did
        if (entero < 1 || entero > 2147483647.0) {
            platform::MsgBox(QStringLiteral("El Id de base no es valido."), platform::mb::Exclamation,
                             kTitulo);
            return false;
        }
        const QString numero = QString::number(static_cast<long long>(entero));
        // The value is a checked whole number, so it cannot change the statement.
        ejecutorSql()(
            QStringLiteral("IF NOT EXISTS(SELECT 1 FROM TA_CONFIGURACION WHERE CLAVE = 'QUORINCORE_IDBASE') "
                           "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
                           "'QUORINCORE_IDBASE', '") +
            numero + QStringLiteral("')"));
        // The insert covers only a missing row. An existing row, even one with a blank value, gets
        // its value from this update, so both statements are needed.
        ejecutorSql()(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '") + numero +
                      QStringLiteral("' WHERE CLAVE = 'QUORINCORE_IDBASE'"));
        idBase = numero;
        return true;
    } catch (const std::exception& e) {
        const auto* vb = dynamic_cast<const platform::VbError*>(&e);
        platform::MsgBox(QStringLiteral("No se pudo guardar el Id de base.\n") +
                             (vb ? vb->description() : QString::fromLocal8Bit(e.what())),
                         platform::mb::Critical, kTitulo);
        return false;
    }
}

} // namespace ModQuorinCore

namespace ModOfertasVencidas {

// False means only that the command is not a direct link, so the caller can still handle it. Once
// it is recognised the answer is true even if the user cancels or the opening fails, which keeps
// the same command from being run a second way.
bool AbrirQuorinCoreDirecto(const QString& comando, bool mostrarErrores) {
    using namespace ModQuorinCore;
    const QString url = ExtraerUrlApp(comando);
    if (url.isEmpty() || !url.contains(QStringLiteral("directo=1"), Qt::CaseInsensitive)) return false;
    const QString base = BaseUrl(url), ruta = RutaModulo(url);
    if (base.isEmpty() || ruta.isEmpty()) return false;
    try {
        const QString sesion = nombreSesion();
        const Credenciales c = fuenteCredenciales()();
        QString idBase;
        bool yaPregunto = false;
        // Runs at most twice. A second pass happens only after a 428 and a newly entered Id, and
        // yaPregunto stops a server that keeps answering 428 from causing endless questions.
        for (;;) {
            if (idBase.isEmpty())
                idBase =
                    ModGlobal::LeeConfiguracion(QStringLiteral("QUORINCORE_IDBASE"), QStringLiteral("DATOS"))
                        .trimmed();
            // The central server needs the Id, so it is requested before credentials are sent.
            // This question does not set yaPregunto, so a 428 can still lead to another one.
            if (idBase.isEmpty() && EsServidorCentral(base) && !PedirIdBase(idBase)) return true;
            bool falta = false;
            QString mensaje;
            if (AbrirModuloQuorinCore(base, ruta, c.servidor, c.baseDatos, c.usuarioSql, c.passwordSql,
                                      c.usuarioSistema, c.passwordSistema, sesion, idBase, falta, mensaje))
                return true;
            if (falta && !yaPregunto) {
                yaPregunto = true;
                // On success idBase already holds the new number, so the next pass uses it without
                // reading the configuration again.
                if (PedirIdBase(idBase)) continue;
                return true;
            }
            if (mostrarErrores) platform::MsgBox(mensaje, platform::mb::Critical, kTitulo);
            return true;
        }
    } catch (const std::exception& e) {
        // mostrarErrores silences only the messages raised in this function; the boxes of
        // PedirIdBase appear regardless.
        if (mostrarErrores) {
            const auto* vb = dynamic_cast<const platform::VbError*>(&e);
            platform::MsgBox(QStringLiteral("No se pudo abrir QuorinCore.\n") +
                                 (vb ? vb->description() : QString::fromLocal8Bit(e.what())),
                             platform::mb::Critical, kTitulo);
        }
        return true;
    }
}

} // namespace ModOfertasVencidas
