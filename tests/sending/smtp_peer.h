/*
 * Runs a Python mail server as a child process for as long as the object lives, and reads back
 * what it stored. The constructor blocks until the child prints one line with its port and
 * certificate path, so a test checks ok() before using either. Received mails are then read by
 * number from the files under the temporary folder.
 */
#pragma once
// A real SMTP server on the loopback address (aiosmtpd), started by the test and stopped with it:
// STARTTLS required, TLS at once, or plain only. Mails are kept as files in `root`.
#include "herramientas.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sendingtest {

class SmtpPeer {
public:
    explicit SmtpPeer(const QString& modo = QStringLiteral("starttls")) {
        root = tmp.filePath(QStringLiteral("correo"));
        QDir().mkpath(root);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::terminaConLaPrueba(proc);
        proc.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(PAGOS_SMTP_PEER), QStringLiteral("--root"), root, QStringLiteral("--user"),
                    user, QStringLiteral("--password"), password, QStringLiteral("--mode"), modo});
        if (!proc.waitForStarted(10000)) return;
        // A partial line is not enough, so the loop goes on until a whole one is there; it gives
        // up when 20 seconds bring no output or the child ends.
        while (!proc.canReadLine() && proc.waitForReadyRead(20000)) {
        }
        // Fewer than four words leave port at 0, which makes ok() false.
        const QStringList partes = QString::fromUtf8(proc.readLine()).trimmed().split(QLatin1Char(' '));
        if (partes.size() >= 4) {
            port = partes[1].toInt();
            cert = partes[3];
        }
    }
    ~SmtpPeer() {
        // Closing its input comes first and leaves the child five seconds to end by itself before
        // it is killed.
        proc.closeWriteChannel();
        if (!proc.waitForFinished(5000)) {
            proc.kill();
            proc.waitForFinished(2000);
        }
    }
    bool ok() const { return port > 0; }
    QStringList correos() const {
        return QDir(root).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    }
    QByteArray crudo(int n) const {
        // Numbers are padded to three digits: 1 reads "001.eml".
        QFile f(QDir(root).filePath(QStringLiteral("%1.eml").arg(n, 3, 10, QLatin1Char('0'))));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QJsonObject sobre(int n) const {
        QFile f(QDir(root).filePath(QStringLiteral("%1.json").arg(n, 3, 10, QLatin1Char('0'))));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QByteArray autenticaciones() const {
        QFile f(QDir(root).filePath(QStringLiteral("auth.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before proc, so the folder is removed only after the process object is gone.
    QTemporaryDir tmp;
    QString root, cert;
    QString user = QStringLiteral("envios@prueba.local");
    QString password = QStringLiteral("clave");
    int port = 0;
    QProcess proc;
};

} // namespace sendingtest
