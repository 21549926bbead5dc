// A 1,000,000-line rate file with the CUIT on its last line, read by the rate reader against a
// bare loop doing the same work (the file read by megabyte blocks, each line found with memchr,
// field 4 found and compared, the rate read; bound: 2x); searches in a 2,000,000-record padron against the same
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

// The same work bare, the library at its best: the file read a megabyte at a time (unbuffered),
// each line found with memchr, field 4 found and trimmed, compared with the CUIT, and the rate
// of the matching line (field 5, in tenths) returned.
double lecturaPelada(const QString& ruta, const QByteArray& buscado) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    qint64 lleno = 0;
    for (;;) {
        const qint64 leidos = f.read(bloque.data() + lleno, bloque.size() - lleno);
        if (leidos > 0) lleno += leidos;
        const char* p = bloque.constData();
        const char* finBloque = p + lleno;
        while (p < finBloque) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(finBloque - p)));
            if (!nl) {
                if (leidos > 0) break; // the rest comes with the next block
                nl = finBloque;
            }
            const char* fin = nl;
            while (fin > p && fin[-1] == '\r')
                --fin;
            const char* campo = p;
            p = nl + 1;
            for (int k = 0; k < 3 && campo; ++k) {
                campo = static_cast<const char*>(std::memchr(campo, ';', size_t(fin - campo)));
                if (campo) ++campo;
            }
            if (!campo) continue;
            const char* finCampo = static_cast<const char*>(std::memchr(campo, ';', size_t(fin - campo)));
            if (!finCampo) finCampo = fin;
            while (campo < finCampo && *campo == ' ')
                ++campo;
            while (finCampo > campo && finCampo[-1] == ' ')
                --finCampo;
            if (finCampo - campo != buscado.size() ||
                std::memcmp(campo, buscado.constData(), size_t(buscado.size())) != 0)
                continue;
            return finCampo < fin ? std::strtod(finCampo + 1, nullptr) / 10 : 0;
        }
        if (leidos <= 0) return 0;
        lleno = finBloque - std::min(p, finBloque);
        std::memmove(bloque.data(), std::min(p, finBloque), size_t(lleno));
    }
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
        [&] { bien = lecturaPelada(tasas, "30999999991") == 3.5 && bien; });
    bench::imprime("rate file, 1,000,000 lines", "rate reader",
                   "bare block reads, field 4 compared", z, rondas, 2.0);
    std::printf("  rate found by both: %s\n",
                bien ? "3.50" : "DIFFERENT ** THE SIDES DID NOT FIND THE SAME RATE **");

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
