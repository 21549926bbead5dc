#pragma once
// A real FTP server (and an HTTP server on the same root) on the loopback address, started by
// the test and stopped with it. The script path comes from PAGOS_FTP_PEER.
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sendingtest {

struct FtpPeerOptions {
    bool noMlsd = false;
    bool https = false;
    QByteArray canned; // when set, every listing answers these bytes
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
        if (!o.canned.isEmpty()) {
            const QString f = tmp.filePath(QStringLiteral("canned.txt"));
            QFile c(f);
            c.open(QIODevice::WriteOnly);
            c.write(o.canned);
            c.close();
            args << QStringLiteral("--canned") << f;
        }
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QStringLiteral("/usr/bin/python3"), args);
        if (!proc.waitForStarted(10000)) return;
        while (!proc.canReadLine() && proc.waitForReadyRead(15000)) {
        }
        const QStringList parts = QString::fromLatin1(proc.readLine()).split(QLatin1Char(' '));
        if (parts.size() >= 4) {
            ftpPort = parts[1].toInt();
            httpPort = parts[3].trimmed().toInt();
        }
    }
    ~FtpPeer() {
        proc.closeWriteChannel();
        if (!proc.waitForFinished(5000)) {
            proc.kill();
            proc.waitForFinished(2000);
        }
    }
    bool ok() const { return ftpPort > 0 && httpPort > 0; }
    QString path(const QString& rel) const { return QDir(root).filePath(rel); }
    QString port() const { return QString::number(ftpPort); }

    QTemporaryDir tmp;
    QString root;
    QString user = QStringLiteral("usuario");
    QString password = QStringLiteral("clave");
    int ftpPort = 0;
    int httpPort = 0;
    QProcess proc;
};

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<no existe>";
    return f.readAll();
}

} // namespace sendingtest
