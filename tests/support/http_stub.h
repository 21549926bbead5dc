#pragma once
// A tiny HTTP peer on the loopback address: answers queued (status, body) pairs, keeps each raw
// request, and can be told to accept and never answer (time-out tests).
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <deque>
#include <utility>
#include <vector>

namespace testsupport {

class HttpStub : public QObject {
public:
    struct Request {
        QByteArray head, body;
    };
    HttpStub() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const int fin = buffer->indexOf("\r\n\r\n");
                    if (fin < 0) return;
                    const QByteArray head = buffer->left(fin);
                    int length = 0;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toInt();
                    if (buffer->size() < fin + 4 + length) return;
                    requests.push_back({head, buffer->mid(fin + 4, length)});
                    buffer->clear();
                    if (neverAnswer) return;
                    auto [status, body] =
                        answers.empty() ? std::pair<int, QByteArray>{500, ""} : answers.front();
                    if (!answers.empty()) answers.pop_front();
                    s->write("HTTP/1.1 " + QByteArray::number(status) +
                             " X\r\nContent-Type: text/plain\r\n"
                             "Connection: close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    QUrlQuery form(size_t i) const { return QUrlQuery(QString::fromUtf8(requests.at(i).body)); }

    QTcpServer server;
    std::deque<std::pair<int, QByteArray>> answers;
    std::vector<Request> requests;
    bool neverAnswer = false;
    int connections = 0;
};

} // namespace testsupport
