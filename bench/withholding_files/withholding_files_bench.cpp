// A 1,000,000-line rate file with the CUIT on its last line, read by the rate reader against a
// bare QFile::readLine loop (bound: 2x); a search in a 2,000,000-record padron (bound: 1 ms).
#include "payment/withholdings/archivos_retencion.h"
#include "platform/regional.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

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

double lecturaPelada(const QString& ruta) {
    QElapsedTimer t;
    t.start();
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    qint64 total = 0;
    while (!f.atEnd())
        total += f.readLine().size();
    const double s = t.nsecsElapsed() / 1e9;
    if (total == 0) std::printf("?\n");
    return s;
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

    double lector = 1e9, pelado = 1e9;
    for (int i = 0; i < 3; ++i) {
        pelado = std::min(pelado, lecturaPelada(tasas));
        QElapsedTimer t;
        t.start();
        const platform::Currency r =
            retenciones::LeeAlicuotaArchivo(tasas, QStringLiteral("30999999991"), {});
        lector = std::min(lector, t.nsecsElapsed() / 1e9);
        if (r.toDouble() != 3.5) std::printf("tasa inesperada %f\n", r.toDouble());
    }
    std::printf("archivo de tasas, %d lineas: lector %.3f s, readLine pelado %.3f s, razon %.2f (limite 2)\n",
                kLineas, lector, pelado, lector / pelado);

    double peor = 0, suma = 0;
    int lecturas = 0;
    const int busquedas = 200;
    for (int i = 0; i < busquedas; ++i) {
        QString c = carpeta.path() + u'/';
        QString buscado = QString::fromLatin1(cuit((kRegistros / busquedas) * i + 3));
        QString e, d, h;
        platform::Currency p, r;
        QElapsedTimer t;
        t.start();
        const int32_t n =
            retenciones::BuscaCuitPadronIIBBPciaBsAs(c, buscado, e, d, h, p, r, QDate(2024, 3, 15));
        const double ms = t.nsecsElapsed() / 1e6;
        if (n == 0) std::printf("no encontrado %s\n", qPrintable(buscado));
        peor = std::max(peor, ms);
        suma += ms;
        lecturas = std::max(lecturas, retenciones::lecturasUltimaBusqueda());
    }
    std::printf(
        "padron de %lld registros: busqueda media %.3f ms, peor %.3f ms, hasta %d lecturas (limite 1 ms)\n",
        kRegistros, suma / busquedas, peor, lecturas);
    return 0;
}
