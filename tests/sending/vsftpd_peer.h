#pragma once
// vsftpd on the loopback address, started by the test with a configuration, a self-made
// certificate and a root folder of its own, and stopped with it. It offers TLS and refuses a
// login or a data connection in clear; anonymous login with any password (it runs as whoever
// starts it, so no account of the machine is involved, and without a chroot: paths are the
// machine's, so callers work under `root`). Its log holds every command and the TLS version of
// each session.
#include "herramientas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace sendingtest {

class VsftpdPeer {
public:
    // The programs' paths (vsftpdSiHay finds them).
    VsftpdPeer(const QString& vsftpd, const QString& openssl) {
        root = tmp.filePath(QStringLiteral("raiz"));
        QDir().mkpath(root);
        cert = tmp.filePath(QStringLiteral("cert.pem"));
        log = tmp.filePath(QStringLiteral("vsftpd.log"));
        salida = tmp.filePath(QStringLiteral("vsftpd.salida"));
        const QString key = tmp.filePath(QStringLiteral("key.pem"));
        QProcess certificado;
        certificado.setProcessChannelMode(QProcess::MergedChannels);
        certificado.start(openssl,
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
        if (!certificado.waitForFinished(30000) || certificado.exitCode() != 0) return;
        // The port is chosen free and handed over; another program may take it meanwhile: try again.
        for (int intento = 0; intento < 3 && ftpPort == 0; ++intento) {
            QTcpServer libre;
            if (!libre.listen(QHostAddress::LocalHost, 0)) return;
            const int puerto = libre.serverPort();
            libre.close();
            const QString conf = tmp.filePath(QStringLiteral("vsftpd.conf"));
            QFile f(conf);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
            f.write(QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                                   "background=NO\nseccomp_sandbox=NO\nrun_as_launching_user=YES\n"
                                   "anonymous_enable=YES\nlocal_enable=NO\nanon_root=%2\nwrite_enable=YES\n"
                                   "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                                   "anon_other_write_enable=YES\nanon_umask=022\n"
                                   "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
                                   "force_anon_data_ssl=YES\nrsa_cert_file=%3\nrsa_private_key_file=%4\n"
                                   "pasv_enable=YES\npasv_address=127.0.0.1\nconnect_from_port_20=NO\n"
                                   "xferlog_enable=YES\nvsftpd_log_file=%5\ndual_log_enable=YES\n"
                                   "log_ftp_protocol=YES\ndebug_ssl=YES\n")
                        .arg(puerto)
                        .arg(root, cert, key, log)
                        .toUtf8());
            f.close();
            // Not the test's own output: vsftpd resets the parent-death signal, so one outliving a
            // crashed test would hold ctest's pipe open until the time-out.
            proc.setProcessChannelMode(QProcess::MergedChannels);
            proc.setStandardOutputFile(salida);
            proc.start(vsftpd, {conf});
            if (!proc.waitForStarted(10000)) return;
            for (int i = 0; i < 100 && proc.state() == QProcess::Running; ++i) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(puerto));
                if (s.waitForConnected(200) && s.waitForReadyRead(2000) && s.readAll().startsWith("220")) {
                    ftpPort = puerto;
                    break;
                }
                QThread::msleep(50);
            }
            if (ftpPort == 0) {
                proc.kill();
                proc.waitForFinished(2000);
            }
        }
    }
    ~VsftpdPeer() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    VsftpdPeer(const VsftpdPeer&) = delete;
    VsftpdPeer& operator=(const VsftpdPeer&) = delete;

    bool ok() const { return ftpPort > 0; }
    QString port() const { return QString::number(ftpPort); }
    QString path(const QString& rel) const { return QDir(root).filePath(rel); }
    QString registro() const { return leer(log); }
    // What the server wrote to its output: a refused configuration says why there.
    QString salidaDelServidor() const { return leer(salida); }

    static QString leer(const QString& nombre) {
        QFile f(nombre);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir tmp;
    QString root, cert, log, salida;
    QString user = QStringLiteral("anonymous");
    QString password = QStringLiteral("clave");
    int ftpPort = 0;
    QProcess proc;
};

// Null when vsftpd or openssl is missing (a skip, or a failure under CI, is recorded).
inline std::unique_ptr<VsftpdPeer> vsftpdSiHay() {
    const QString vsftpd = testsupport::herramienta(QStringLiteral("vsftpd"));
    if (vsftpd.isEmpty()) return nullptr;
    const QString openssl = testsupport::herramienta(QStringLiteral("openssl"));
    if (openssl.isEmpty()) return nullptr;
    return std::make_unique<VsftpdPeer>(vsftpd, openssl);
}

} // namespace sendingtest
