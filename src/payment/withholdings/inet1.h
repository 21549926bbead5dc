#pragma once
// The payment form's Internet transfer control: start one request, tell whether it still runs,
// read the answer. Over QNetworkAccessManager, certificates verified, with a time limit.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class Inet1 : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxRespuesta = 1024 * 1024; // what is kept of an answer

    explicit Inet1(QObject* parent = nullptr);
    ~Inet1() override;

    // Starts the request; false when another one still runs.
    bool Execute(const QUrl& url, const QByteArray& operacion, const QByteArray& cuerpo,
                 const QList<QPair<QByteArray, QByteArray>>& cabeceras, int tiempoLimiteMs);
    bool StillExecuting() const;
    // The next piece of the answer body, at most `maximo` bytes.
    QByteArray GetChunk(qint64 maximo);
    // The transfer failed (refused, unknown host, TLS, time limit...): why, for the log.
    bool fallo() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool vencido() const { return m_vencido; }
    void Cancel();

signals:
    void terminado();

private:
    void leeDatos();
    void fin();

    QNetworkAccessManager* m_red = nullptr;
    QPointer<QNetworkReply> m_respuesta;
    QTimer* m_limite = nullptr;
    QByteArray m_cuerpo; // the answer read so far
    qint64 m_leido = 0;  // what GetChunk has handed out
    qint64 m_recibido = 0; // bytes of the body that arrived, kept or not
    QString m_error;
    bool m_vencido = false;
};
