/*
 * Runs a Python script as a child process over a temporary root folder, passing it the account and
 * options as arguments and reading its ports and certificate path from the first line it prints.
 * The constructor cannot stop a test, so a test checks ok() before it uses the ports. Files are
 * placed and read straight on disk through path(), without going over FTP, and comandos() tells
 * what the server received.
 */
#pragma once
// A real FTP server (and an HTTP server on the same root) on the loopback address, started by
// the test and stopped with it. The script path comes from PAGOS_FTP_PEER.
#include "herramientas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sendingtest {

struct FtpPeerOptions {
    bool noMlsd = false;
    bool https = false;
    bool tls = false;  // FTP offers AUTH TLS with the peer's own certificate (`cert`)
    QByteArray canned; // when set, every listing answers these bytes
    // Sets the fields by position and leaves tls at false; a test that wants TLS sets that field
    // itself.
    static FtpPeerOptions with(bool noMlsd, bool https = false, QByteArray canned = {}) {
        FtpPeerOptions o;
        o.noMlsd = noMlsd;
        o.https = https;
        o.canned = std::move(canned);
        return o;
    }
};

class FtpPeer {
public:
    explicit FtpPeer(const FtpPeerOptions& o = {}) {
        // The log and the canned listing go beside this folder, not in it, so they never appear
        // among the served files.
        root = tmp.filePath(QStringLiteral("raiz"));
        QDir().mkpath(root);
        QStringList args{QStringLiteral(PAGOS_FTP_PEER),
                         QStringLiteral("--root"),
                         root,
                         QStringLiteral("--user"),
                         user,
                         QStringLiteral("--password"),
                         password};
        if (o.noMlsd) args << QStringLiteral("--no-mlsd");
        if (o.https) args << QStringLiteral("--https");
        if (o.tls) args << QStringLiteral("--tls");
        log = tmp.filePath(QStringLiteral("comandos.log"));
        args << QStringLiteral("--log") << log;
        if (!o.canned.isEmpty()) {
            const QString f = tmp.filePath(QStringLiteral("canned.txt"));
            QFile c(f);
            c.open(QIODevice::WriteOnly);
            c.write(o.canned);
            // Closed before the script starts, so the bytes are on disk when it reads them.
            c.close();
            args << QStringLiteral("--canned") << f;
        }
        // Errors of the script go to the test's own output, and its standard output is left for
        // the line with the ports.
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::terminaConLaPrueba(proc);
        proc.start(QStringLiteral("/usr/bin/python3"), args);
        if (!proc.waitForStarted(10000)) return;
        // Waits for a whole line, and gives up when 15 seconds pass without new data or the script
        // ends.
        while (!proc.canReadLine() && proc.waitForReadyRead(15000)) {
        }
        const QStringList parts = QString::fromLatin1(proc.readLine()).split(QLatin1Char(' '));
        // Words at odd positions are the values: ports at 1 and 3, certificate at 5. A short line
        // leaves the ports at 0, and ok() is then false.
        if (parts.size() >= 6) {
            ftpPort = parts[1].toInt();
            httpPort = parts[3].toInt();
            cert = parts[5].trimmed();
        }
    }
    ~FtpPeer() {
        // The script sees the end of its input as the signal to stop. It must be gone before the
        // temporary folder is removed.
        proc.closeWriteChannel();
        if (!proc.waitForFinished(5000)) {
            proc.kill();
            proc.waitForFinished(2000);
        }
    }
    bool ok() const { return ftpPort > 0 && httpPort > 0; }
    QString path(const QString& rel) const { return QDir(root).filePath(rel); }
    QString port() const { return QString::number(ftpPort); }
    // The login commands as the server saw them, each with "tls" or "plain".
    QStringList comandos() const {
        QFile f(log);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    QTemporaryDir tmp;
    QString root, log, cert;
    QString user = QStringLiteral("usuario");
    QString password = QStringLiteral("clave");
    int ftpPort = 0;
    int httpPort = 0;
    QProcess proc;
};

// Makes the missing folders and replaces earlier content. A failed ASSERT leaves only this helper:
// the test is marked as failed but goes on.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    // A marker text, so that a missing file is not taken for an empty one.
    if (!f.open(QIODevice::ReadOnly)) return "<no existe>";
    return f.readAll();
}

} // namespace sendingtest
