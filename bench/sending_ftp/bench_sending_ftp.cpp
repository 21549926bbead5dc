// A 64 MiB upload and download by cFTP against bare libcurl, both on one local pyftpdlib server,
// alternated. Bound: cFTP at most 1.2 times bare libcurl. The files both sides sent and received
// are compared with their source afterwards, byte for byte (by digest).
// Both sides drive libcurl's multi handle: 7.88's curl_easy_perform sits out a whole second before
// a passive data connection whose address came in at once (most rounds on one shared core).
// Both downloads land as cFTP's do: a temporary file beside the destination, one write(2) per
// chunk, fdatasync and rename. The files live on /dev/shm when there is one (the argument after
// the rounds names another folder): the disk, shared with the whole machine, stays out of it.
// A third line downloads through the FTP window (offscreen, its progress bar showing), as a clerk
// does: the window follows the transfer's events, one per 255 bytes.
#include "../alternado.h"
#include "sending/ftp/cftp.h"
#include "sending/ui/frm_main_ftp.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kTamano = 64ll * 1024 * 1024;

QString g_carpeta; // where the temporary folder goes

QString plantilla() {
    const QString base = !g_carpeta.isEmpty() ? g_carpeta
                         : QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                             : QDir::tempPath();
    return base + QStringLiteral("/bench_sending_ftp-XXXXXX");
}

struct Servidor {
    QTemporaryDir tmp{plantilla()};
    QString raiz, local;
    int puerto = 0;
    QProcess proc;
    Servidor() {
        raiz = tmp.filePath(QStringLiteral("raiz"));
        QDir().mkpath(raiz);
        local = tmp.filePath(QStringLiteral("origen.bin"));
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        // Bytes that differ from place to place: a block lost, doubled or moved shows.
        QByteArray bloque(1024 * 1024, Qt::Uninitialized);
        quint32 x = 2463534242u;
        for (int i = 0; i < 64; ++i) {
            for (char& b : bloque) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                b = char(x);
            }
            f.write(bloque);
        }
        f.close();
        QFile::copy(local, raiz + QStringLiteral("/bajar.bin"));
        proc.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(PAGOS_FTP_PEER), QStringLiteral("--root"), raiz, QStringLiteral("--user"),
                    QStringLiteral("u"), QStringLiteral("--password"), QStringLiteral("p")});
        proc.waitForStarted();
        while (!proc.canReadLine() && proc.waitForReadyRead(15000)) {
        }
        puerto = QString::fromLatin1(proc.readLine()).split(QLatin1Char(' ')).value(1).toInt();
    }
    ~Servidor() {
        proc.closeWriteChannel();
        proc.waitForFinished(5000);
    }
};

Servidor& servidor() {
    static Servidor s;
    return s;
}

size_t descarta(char*, size_t s, size_t n, void*) {
    return s * n;
}

size_t escribeArchivo(char* p, size_t s, size_t n, void* fd) {
    return ::write(*static_cast<int*>(fd), p, s * n) == static_cast<ssize_t>(s * n) ? s * n : 0;
}

void curlBase(CURL* c, const std::string& url) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, "u");
    curl_easy_setopt(c, CURLOPT_PASSWORD, "p");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, descarta);
}

std::string url(const char* nombre) {
    return "ftp://127.0.0.1:" + std::to_string(servidor().puerto) + "/" + nombre;
}

bool g_bien = true;
CURLM* g_multi = nullptr;

// The multi handle's loop, looking again within 5 ms as cFTP's does.
CURLcode realiza(CURL* c) {
    curl_multi_add_handle(g_multi, c);
    int activos = 1;
    for (;;) {
        if (curl_multi_perform(g_multi, &activos) != CURLM_OK || activos == 0) break;
        long espera = -1;
        curl_multi_timeout(g_multi, &espera);
        if (espera < 0 || espera > 5) espera = 5;
        if (curl_multi_poll(g_multi, nullptr, 0, static_cast<int>(espera), nullptr) != CURLM_OK) break;
    }
    CURLcode r = CURLE_FAILED_INIT;
    int quedan = 0;
    while (CURLMsg* m = curl_multi_info_read(g_multi, &quedan))
        if (m->msg == CURLMSG_DONE && m->easy_handle == c) r = m->data.result;
    curl_multi_remove_handle(g_multi, c);
    return r;
}

struct Sesion {
    cFTP ftp;
    Sesion() {
        ftp.SetModePassive();
        ftp.SetTransferBinary();
        ftp.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"),
                           servidor().puerto);
        ftp.FileTransferProgress = [](int64_t, int64_t) {};
    }
};

void subidaCurl(CURL* c) {
    FILE* f = fopen(servidor().local.toLocal8Bit().constData(), "rb");
    curl_easy_reset(c);
    curlBase(c, url("subido_curl.bin"));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READDATA, f);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kTamano));
    g_bien = realiza(c) == CURLE_OK && g_bien;
    fclose(f);
}

void bajadaCurl(CURL* c) {
    const QByteArray destino = servidor().tmp.filePath(QStringLiteral("bajado_curl.bin")).toLocal8Bit();
    QByteArray temporal = destino + "XXXXXX";
    int fd = mkstemp(temporal.data());
    curl_easy_reset(c);
    curlBase(c, url("bajar.bin"));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribeArchivo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &fd);
    g_bien = realiza(c) == CURLE_OK && fd >= 0 && ::fdatasync(fd) == 0 && g_bien;
    ::close(fd);
    g_bien = ::rename(temporal.constData(), destino.constData()) == 0 && g_bien;
}

QByteArray digesto(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return f.size() == kTamano ? h.result() : QByteArray();
}

// Each file a side left equal to the one it sent.
bool mismosArchivos() {
    const QByteArray origen = digesto(servidor().local);
    bool iguales = !origen.isEmpty();
    for (const QString& r : {servidor().raiz + QStringLiteral("/subido_cftp.bin"),
                             servidor().raiz + QStringLiteral("/subido_curl.bin"),
                             servidor().tmp.filePath(QStringLiteral("bajado_cftp.bin")),
                             servidor().tmp.filePath(QStringLiteral("bajado_ventana.bin")),
                             servidor().tmp.filePath(QStringLiteral("bajado_curl.bin"))}) {
        const bool igual = digesto(r) == origen;
        if (!igual) std::printf("  %s differs from the file sent\n", qPrintable(QFileInfo(r).fileName()));
        iguales = iguales && igual;
    }
    return iguales;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 11;
    if (argc > 2) g_carpeta = QString::fromLocal8Bit(argv[2]);
    if (servidor().puerto <= 0) return 1;
    Sesion s;
    CURL* c = curl_easy_init();
    g_multi = curl_multi_init();
    std::printf("FTP transfer of %lld MiB on the loopback, files in %s\n", kTamano >> 20,
                qPrintable(QFileInfo(servidor().tmp.path()).absolutePath()));
    const auto sube = bench::alterna(
        rondas,
        [&] {
            QString l = servidor().local, r = QStringLiteral("subido_cftp.bin");
            g_bien = s.ftp.FTPUploadFile(l, r) && g_bien;
        },
        [&] { subidaCurl(c); });
    bench::imprime("  upload", "cFTP", "bare libcurl", sube, rondas, 1.2);
    const auto baja = bench::alterna(
        rondas,
        [&] {
            QString l = servidor().tmp.filePath(QStringLiteral("bajado_cftp.bin")), r = QStringLiteral("bajar.bin");
            g_bien = s.ftp.FTPDownloadFile(l, r) && g_bien;
        },
        [&] { bajadaCurl(c); });
    bench::imprime("  download", "cFTP", "bare libcurl", baja, rondas, 1.2);

    // The window keeps its last connection in the data folder: the benchmark's own.
    qputenv("PAGOS_HOME", QFile::encodeName(servidor().tmp.path()));
    frmMainFTP ventana;
    ventana.show();
    ventana.txtServer->setText(QStringLiteral("127.0.0.1:") + QString::number(servidor().puerto));
    ventana.txtUser->setText(QStringLiteral("u"));
    ventana.txtPassword->setText(QStringLiteral("p"));
    ventana.cmdConnect_Click();
    ventana.pb->show();
    const auto enVentana = bench::alterna(
        rondas,
        [&] {
            QString l = servidor().tmp.filePath(QStringLiteral("bajado_ventana.bin")), r = QStringLiteral("bajar.bin");
            g_bien = ventana.mFTP()->FTPDownloadFile(l, r) && g_bien;
        },
        [&] { bajadaCurl(c); });
    bench::imprime("  download in the window", "cFTP", "bare libcurl", enVentana, rondas, 1.2);
    curl_multi_cleanup(g_multi);
    curl_easy_cleanup(c);
    if (!g_bien) std::printf("  some transfer failed\n");
    const bool iguales = mismosArchivos();
    std::printf("  files sent and received: %s\n",
                iguales ? "equal to their source" : "DIFFERENT ** THE SIDES DID NOT DO THE SAME WORK **");
    g_bien = g_bien && iguales;
    return g_bien ? 0 : 1;
}
