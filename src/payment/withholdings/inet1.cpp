#include "payment/withholdings/inet1.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Inet1::Inet1(QObject* parent)
    : QObject(parent), m_red(new QNetworkAccessManager(this)), m_limite(new QTimer(this)) {
    m_limite->setSingleShot(true);
    connect(m_limite, &QTimer::timeout, this, [this] {
        if (!m_respuesta) return;
        m_vencido = true;
        m_respuesta->abort();
    });
}

Inet1::~Inet1() {
    Cancel();
}

bool Inet1::Execute(const QUrl& url, const QByteArray& operacion, const QByteArray& cuerpo,
                    const QList<QPair<QByteArray, QByteArray>>& cabeceras, int tiempoLimiteMs) {
    if (StillExecuting()) return false;
    m_cuerpo.clear();
    m_leido = 0;
    m_recibido = 0;
    m_error.clear();
    m_vencido = false;
    QNetworkRequest pedido(url);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [nombre, valor] : cabeceras)
        pedido.setRawHeader(nombre, valor);
    QNetworkReply* r = m_red->sendCustomRequest(pedido, operacion, cuerpo);
    m_respuesta = r;
    connect(r, &QNetworkReply::readyRead, this, &Inet1::leeDatos);
    connect(r, &QNetworkReply::finished, this, &Inet1::fin);
    if (tiempoLimiteMs > 0) m_limite->start(tiempoLimiteMs);
    return true;
}

bool Inet1::StillExecuting() const {
    return m_respuesta && m_respuesta->isRunning();
}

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
    leeDatos();
    const QVariant estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant largo = r->header(QNetworkRequest::ContentLengthHeader);
    // Only a whole answer of status 200 is an answer: a cut one would give a wrong rate.
    if (m_vencido) {
        m_error = QStringLiteral("Tiempo de espera agotado");
    } else if (r->error() != QNetworkReply::NoError) {
        m_error = r->errorString();
        if (m_error.isEmpty()) m_error = QStringLiteral("Error de transferencia %1").arg(int(r->error()));
    } else if (!estado.isValid() || estado.toInt() != 200) {
        m_error = QStringLiteral("Respuesta HTTP %1").arg(estado.isValid() ? estado.toString() : QStringLiteral("sin estado"));
    } else if (largo.isValid() && m_recibido != largo.toLongLong()) {
        m_error = QStringLiteral("Respuesta incompleta: %1 de %2 bytes").arg(m_recibido).arg(largo.toLongLong());
    }
    m_respuesta = nullptr;
    r->deleteLater();
    emit terminado();
}

QByteArray Inet1::GetChunk(qint64 maximo) {
    const QByteArray pieza = m_cuerpo.mid(m_leido, maximo);
    m_leido += pieza.size();
    return pieza;
}

void Inet1::Cancel() {
    if (!m_respuesta) return;
    QNetworkReply* r = m_respuesta;
    m_respuesta = nullptr;
    r->disconnect(this);
    r->abort();
    r->deleteLater();
    m_limite->stop();
}
