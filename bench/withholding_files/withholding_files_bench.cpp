// A 1,000,000-line rate file with the CUIT on its last line, read by the rate reader against a
// bare QFile::readLine loop (bound: 2x); searches in a 2,000,000-record padron against the same
// binary search done bare with pread (bounds: worst search under 1 ms, at most 2x the bare one).
// Each pair alternated in one process.
#include "../alternado.h"
#include "payment/withholdings/archivos_retencion.h"
#include "platform/regional.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kLineas = 1000000;
constexpr qint64 kRegistros = 2000000;

QByteArray cuit(qint64 n) {
    return QByteArray::number(20000000000LL + n * 7);
}

void escribeArchivoTasas(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QByteArray bloque;
    for (int i = 0; i < kLineas; ++i) {
        bloque += "2024;01;Proveedor " + QByteArray::number(i) + ";" +
                  (i == kLineas - 1 ? QByteArray("30999999991") : cuit(i)) + ";35;X\r\n";
        if (bloque.size() > (1 << 20)) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
}

void escribePadron(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QByteArray bloque;
    for (qint64 i = 0; i < kRegistros; ++i) {
        bloque += "R;01032024;01042024;30042024;" + cuit(i) + ";N;0,001,50;  \r\n";
        if (bloque.size() > (1 << 20)) {
            f.write(bloque);
            bloque.clear();
        }
    }
    f.write(bloque);
}

void lecturaPelada(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    qint64 total = 0;
    while (!f.atEnd())
        total += f.readLine().size();
    if (total == 0) std::printf("?\n");
}

// The same search bare: open, records 1 and n, then halving, 56 bytes read at each probe.
qint64 busquedaPelada(const QString& ruta, const QByteArray& buscado) {
    const int fd = ::open(ruta.toLocal8Bit().constData(), O_RDONLY);
    const qint64 n = ::lseek(fd, 0, SEEK_END) / 56;
    char r[56];
    auto cuit = [&](qint64 k) {
        ::pread(fd, r, 56, (k - 1) * 56);
        return std::memcmp(r + 29, buscado.constData(), 11);
    };
    qint64 hallado = 0;
    if (cuit(1) == 0)
        hallado = 1;
    else if (cuit(n) == 0)
        hallado = n;
    else
        for (qint64 bajo = 1, alto = n, i = 0; i < 40 && !hallado; ++i) {
            const qint64 medio = bajo + (alto - bajo + 1) / 2;
            const int c = cuit(medio);
            if (c == 0)
                hallado = medio;
            else if (c < 0)
                bajo = medio;
            else
                alto = medio;
        }
    ::close(fd);
    return hallado;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::RegionalSettings::resetToDefault();
    QTemporaryDir carpeta;
    const QString tasas = carpeta.filePath(QStringLiteral("ARCH_RET.txt"));
    std::printf("Generando archivos...\n");
    escribeArchivoTasas(tasas);
    escribePadron(carpeta.filePath(QStringLiteral("PadronRGSRet032024.txt")));

    const int rondas = argc > 1 ? std::atoi(argv[1]) : 5;
    bool bien = true;
    const auto z = bench::alterna(
        rondas,
        [&] {
            bien = retenciones::LeeAlicuotaArchivo(tasas, QStringLiteral("30999999991"), {}).toDouble() == 3.5 &&
                   bien;
        },
        [&] { lecturaPelada(tasas); });
    bench::imprime("rate file, 1,000,000 lines", "rate reader", "bare readLine", z, rondas, 2.0);
    if (!bien) std::printf("  unexpected rate\n");

    // Every search of a round: 200 CUITs spread over the file, its first and its last.
    const QString padron = carpeta.filePath(QStringLiteral("PadronRGSRet032024.txt"));
    std::vector<QByteArray> buscados;
    for (int i = 0; i < 200; ++i)
        buscados.push_back(cuit((kRegistros / 200) * i + 3));
    buscados.push_back(cuit(0));
    buscados.push_back(cuit(kRegistros - 1));
    // The worst case is the slowest CUIT, each timed at its best over the rounds: a single
    // preemption of this process on a loaded machine is not the search's.
    double peor = 0;
    std::vector<double> mejorDe(buscados.size(), 1e9);
    int lecturas = 0;
    const auto p = bench::alterna(
        rondas,
        [&] {
            for (size_t i = 0; i < buscados.size(); ++i) {
                const QByteArray& b = buscados[i];
                QString c = carpeta.path() + u'/';
                QString buscado = QString::fromLatin1(b);
                QString e, d, h;
                platform::Currency pe, re;
                QElapsedTimer t;
                t.start();
                const int32_t n =
                    retenciones::BuscaCuitPadronIIBBPciaBsAs(c, buscado, e, d, h, pe, re, QDate(2024, 3, 15));
                const double ms = t.nsecsElapsed() / 1e6;
                peor = std::max(peor, ms);
                mejorDe[i] = std::min(mejorDe[i], ms);
                lecturas = std::max(lecturas, retenciones::lecturasUltimaBusqueda());
                if (n == 0) std::printf("  not found %s\n", b.constData());
            }
        },
        [&] {
            for (const QByteArray& b : buscados)
                if (!busquedaPelada(padron, b)) std::printf("  bare: not found %s\n", b.constData());
        });
    bench::imprime("padron, 2,000,000 records, 202 searches", "search", "bare pread", p, rondas, 2.0);
    const double peorCuit = *std::max_element(mejorDe.begin(), mejorDe.end());
    std::printf("  worst search %.3f ms (bound 1 ms)%s, up to %d records read; slowest single run %.3f ms\n",
                peorCuit, peorCuit < 1.0 ? "" : "  ** OVER THE BOUND **", lecturas, peor);
    return 0;
}
