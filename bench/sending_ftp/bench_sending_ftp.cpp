// A 64 MiB upload and download by cFTP against bare libcurl, both on a local pyftpdlib server.
#include "sending/ftp/cftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>

namespace {

constexpr qint64 kTamano = 64ll * 1024 * 1024;

struct Servidor {
    QTemporaryDir tmp;
    QString raiz, local;
    int puerto = 0;
    QProcess proc;
    Servidor() {
        raiz = tmp.filePath(QStringLiteral("raiz"));
        QDir().mkpath(raiz);
        local = tmp.filePath(QStringLiteral("origen.bin"));
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        QByteArray bloque(1024 * 1024, 'x');
        for (int i = 0; i < 64; ++i)
            f.write(bloque);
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

size_t escribeArchivo(char* p, size_t s, size_t n, void* f) {
    return fwrite(p, s, n, static_cast<FILE*>(f)) * s;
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

void BM_Subida_cFTP(benchmark::State& st) {
    cFTP ftp;
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    ftp.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"),
                       servidor().puerto);
    int64_t ultimo = 0;
    ftp.FileTransferProgress = [&](int64_t a, int64_t) { ultimo = a; };
    for (auto _ : st) {
        QString l = servidor().local, r = QStringLiteral("subido_cftp.bin");
        if (!ftp.FTPUploadFile(l, r)) st.SkipWithError("falló la subida");
    }
    st.SetBytesProcessed(st.iterations() * kTamano);
}

void BM_Subida_libcurl(benchmark::State& st) {
    CURL* c = curl_easy_init();
    for (auto _ : st) {
        FILE* f = fopen(servidor().local.toLocal8Bit().constData(), "rb");
        curl_easy_reset(c);
        curlBase(c, url("subido_curl.bin"));
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READDATA, f);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kTamano));
        if (curl_easy_perform(c) != CURLE_OK) st.SkipWithError("falló la subida");
        fclose(f);
    }
    curl_easy_cleanup(c);
    st.SetBytesProcessed(st.iterations() * kTamano);
}

void BM_Bajada_cFTP(benchmark::State& st) {
    cFTP ftp;
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    ftp.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"),
                       servidor().puerto);
    int64_t ultimo = 0;
    ftp.FileTransferProgress = [&](int64_t a, int64_t) { ultimo = a; };
    for (auto _ : st) {
        QString l = servidor().tmp.filePath(QStringLiteral("bajado_cftp.bin")),
                r = QStringLiteral("bajar.bin");
        if (!ftp.FTPDownloadFile(l, r)) st.SkipWithError("falló la bajada");
    }
    st.SetBytesProcessed(st.iterations() * kTamano);
}

void BM_Bajada_libcurl(benchmark::State& st) {
    CURL* c = curl_easy_init();
    const QByteArray destino = servidor().tmp.filePath(QStringLiteral("bajado_curl.bin")).toLocal8Bit();
    for (auto _ : st) {
        FILE* f = fopen(destino.constData(), "wb");
        curl_easy_reset(c);
        curlBase(c, url("bajar.bin"));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribeArchivo);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
        if (curl_easy_perform(c) != CURLE_OK) st.SkipWithError("falló la bajada");
        fclose(f);
    }
    curl_easy_cleanup(c);
    st.SetBytesProcessed(st.iterations() * kTamano);
}

BENCHMARK(BM_Subida_cFTP)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Subida_libcurl)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Bajada_cFTP)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Bajada_libcurl)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (servidor().puerto <= 0) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
