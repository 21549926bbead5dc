/*
 * Sends one HTTP request at a time without blocking, gathers the reply and words any failure in
 * Spanish for the clerk. Execute clears the last outcome and sends; leeDatos collects bytes as
 * they arrive; fin judges the whole reply, sets m_error if it cannot be used, and emits terminado.
 * The caller then takes the body in pieces with GetChunk. A non-null m_respuesta marks the request
 * in hand, and the handlers do nothing without it. Progress and the time limit both depend on a
 * running event loop.
 */
#include "payment/withholdings/inet1.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// What the server is, as the clerk knows it: its host and port.
QString servidorDe(const QUrl& url) {
    // QUrl gives port -1 when the address names none, and then the host stands alone.
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

// An HTTP status other than 200, in Spanish with its meaning.
QString causaHttp(int estado, const QString& servidor) {
    QString nombre;
    switch (estado) {
    case 400: nombre = QStringLiteral("pedido mal formado"); break;
    case 401: nombre = QStringLiteral("pide usuario y contraseña"); break;
    case 403: nombre = QStringLiteral("acceso prohibido"); break;
    case 404: nombre = QStringLiteral("la dirección no existe en el servidor"); break;
    case 405: nombre = QStringLiteral("el servidor no admite el envío a esa dirección"); break;
    case 408: nombre = QStringLiteral("el servidor se cansó de esperar el pedido"); break;
    case 413: nombre = QStringLiteral("el pedido es demasiado grande para el servidor"); break;
    case 429: nombre = QStringLiteral("demasiados pedidos seguidos"); break;
    case 500: nombre = QStringLiteral("error interno del servidor"); break;
    case 502: nombre = QStringLiteral("la puerta de enlace recibió una respuesta no válida"); break;
    case 503: nombre = QStringLiteral("el servicio no está disponible por ahora"); break;
    case 504: nombre = QStringLiteral("la puerta de enlace no recibió respuesta a tiempo"); break;
    default:
        // The bounds are tested from the top down, so 418 reads as a rejected request, 302 as a
        // redirect and 204 as no success.
        nombre = estado >= 500   ? QStringLiteral("error del servidor")
                 : estado >= 400 ? QStringLiteral("pedido rechazado")
                 : estado >= 300 ? QStringLiteral("el servidor manda a otra dirección, que no se sigue")
                                 : QStringLiteral("no es una respuesta de éxito");
    }
    return QStringLiteral("el servidor %1 respondió con el estado HTTP %2 (%3)").arg(servidor).arg(estado).arg(nombre);
}

// A transfer that failed below HTTP, in Spanish with its cause; Qt's own text is English.
QString causaRed(QNetworkReply::NetworkError e, const QString& servidor) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("el servidor %1 no acepta la conexión (verifique la dirección y el puerto)").arg(servidor);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("el servidor %1 cerró la conexión sin responder").arg(servidor);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("no se encuentra el servidor %1 (verifique su nombre y la conexión a internet)")
            .arg(servidor);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("el servidor %1 no respondió a tiempo").arg(servidor);
    // An abort by the time limit also carries this error, but fin tests m_vencido first and
    // reports a timeout instead.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("se canceló la conexión con el servidor %1").arg(servidor);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("no se pudo establecer la conexión segura con el servidor %1: su certificado no es "
                              "válido o no es de confianza")
            .arg(servidor);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("la red no está disponible");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("no se pudo pasar por el proxy configurado hacia el servidor %1").arg(servidor);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("la dirección del servidor %1 no es http ni https").arg(servidor);
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("el servidor %1 manda a otra dirección, que no se sigue").arg(servidor);
    default:
        return QStringLiteral("falló la conexión con el servidor %1 (error de red %2)").arg(servidor).arg(int(e));
    }
}

} // namespace

Inet1::Inet1(QObject* parent)
    : QObject(parent), m_red(new QNetworkAccessManager(this)), m_limite(new QTimer(this)) {
    m_limite->setSingleShot(true);
    // The flag is set before the abort because abort makes the reply emit finished, and fin needs
    // the flag to tell a timeout from other cancellations.
    connect(m_limite, &QTimer::timeout, this, [this] {
        if (!m_respuesta) return;
        m_vencido = true;
        m_respuesta->abort();
    });
}

Inet1::~Inet1() {
    // Detaches the reply first, so that its abort cannot call fin on an object being destroyed.
    Cancel();
}

bool Inet1::Execute(const QUrl& url, const QByteArray& operacion, const QByteArray& cuerpo,
                    const QList<QPair<QByteArray, QByteArray>>& cabeceras, int tiempoLimiteMs) {
    // A refused call leaves the running request and its collected data untouched, so this test
    // must stay ahead of the clearing below.
    if (StillExecuting()) return false;
    m_cuerpo.clear();
    m_leido = 0;
    m_recibido = 0;
    m_error.clear();
    m_vencido = false;
    QNetworkRequest pedido(url);
    // Redirects are not followed: a 3xx status reaches fin as the final answer and is reported
    // there as a failure.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [nombre, valor] : cabeceras)
        pedido.setRawHeader(nombre, valor);
    QNetworkReply* r = m_red->sendCustomRequest(pedido, operacion, cuerpo);
    m_respuesta = r;
    connect(r, &QNetworkReply::readyRead, this, &Inet1::leeDatos);
    connect(r, &QNetworkReply::finished, this, &Inet1::fin);
    // Zero or a negative limit starts no timer.
    if (tiempoLimiteMs > 0) m_limite->start(tiempoLimiteMs);
    return true;
}

bool Inet1::StillExecuting() const {
    return m_respuesta && m_respuesta->isRunning();
}

// Two counts are kept: m_recibido takes every byte read, while m_cuerpo stops growing at
// kMaxRespuesta. The length check in fin needs the full count. The isOpen test matters after an
// abort, which closes the reply before fin calls here.
void Inet1::leeDatos() {
    if (!m_respuesta || !m_respuesta->isOpen()) return;
    const QByteArray datos = m_respuesta->readAll();
    m_recibido += datos.size();
    const qint64 cabe = kMaxRespuesta - m_cuerpo.size();
    if (cabe > 0) m_cuerpo += datos.left(cabe);
}

void Inet1::fin() {
    QNetworkReply* r = m_respuesta;
    if (!r) return;
    m_limite->stop();
    // Picks up bytes still waiting in the reply, which would otherwise be missing from the body
    // and from the length check.
    leeDatos();
    const QVariant estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant largo = r->header(QNetworkRequest::ContentLengthHeader);
    const QString servidor = servidorDe(r->url());
    // Only a whole answer of status 200 is an answer: a cut one would give a wrong rate. The cause
    // is said in Spanish: an HTTP status by its meaning, a failure below it by what happened.
    if (m_vencido) {
        m_error = QStringLiteral("el servidor %1 no respondió a tiempo").arg(servidor);
    } else if (estado.isValid() && estado.toInt() != 200) {
        // The status is tested before the network error because Qt also sets an error for 4xx and
        // 5xx replies, and the status gives the clearer cause.
        m_error = causaHttp(estado.toInt(), servidor);
    } else if (r->error() != QNetworkReply::NoError) {
        m_error = causaRed(r->error(), servidor);
    } else if (!estado.isValid()) {
        m_error = QStringLiteral("el servidor %1 respondió sin estado HTTP").arg(servidor);
    } else if (largo.isValid() && m_recibido != largo.toLongLong()) {
        // With a declared length of 120 and 80 bytes received, the message says 80 of 120. A reply
        // that declares no length skips this check.
        m_error = QStringLiteral("la respuesta del servidor %1 llegó incompleta: %2 de %3 bytes")
                      .arg(servidor)
                      .arg(m_recibido)
                      .arg(largo.toLongLong());
    }
    // Cleared before the signal, so a slot of terminado may call Execute again at once. The reply
    // is still emitting finished here, hence deleteLater and not delete.
    m_respuesta = nullptr;
    r->deleteLater();
    emit terminado();
}

// Each call moves m_leido on, so a piece is handed out once. A body of 10 bytes read with maximo 4
// gives 4, 4, 2 and then an empty piece, which marks the end.
QByteArray Inet1::GetChunk(qint64 maximo) {
    const QByteArray pieza = m_cuerpo.mid(m_leido, maximo);
    m_leido += pieza.size();
    return pieza;
}

// Disconnecting before the abort keeps fin from running, so a cancelled request emits no terminado
// and sets no error; whoever waits for that signal must be released by other means. With no
// request in hand it does nothing, so repeated calls are harmless.
void Inet1::Cancel() {
    if (!m_respuesta) return;
    QNetworkReply* r = m_respuesta;
    m_respuesta = nullptr;
    r->disconnect(this);
    r->abort();
    r->deleteLater();
    m_limite->stop();
}
