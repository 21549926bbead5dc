/*
 * Copies a picture into an image folder under the data folder and writes a reduced bitmap next to
 * it for uploading. CopiaImagenConMiniatura builds the name, copies, loads the copy and takes its
 * reduced size from AjustaEnCaja. ResuelveRutaImagen goes the other way and turns a stored
 * relative path into a full one. Stored paths may use backslashes; local() converts them just
 * before the disk is touched.
 */
#include "sending/rt_imgthumbs.h"

#include "core/modglobal_files.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>

namespace Rt_ImgThumbs {

namespace {

QString datos() {
    return gFunciones().Carpeta(platform::paths::dataFolder());
}

QString local(QString ruta) {
    return ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Accepts a network path (two backslashes), a leading slash or a drive such as "C:". A single
// leading backslash still counts as relative to the data folder.
bool absoluta(const QString& ruta) {
    return ruta.startsWith(QLatin1String("\\\\")) || ruta.startsWith(QLatin1Char('/')) ||
           (ruta.size() > 1 && ruta[1] == QLatin1Char(':'));
}

// The runtime's number text: a blank in the sign position of a positive number.
QString conSigno(int16_t n) {
    return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n);
}

// Brings one side to its limit and the other along in proportion: 800 by 600 with a limit of 400
// has a ratio of 75 and gives 400 by 300. A side of 0 uses the ratio 0 and so avoids a division by
// zero.
void reduce(float& lado, float& otro, float limite) {
    const float razon = lado > 0 ? otro * 100 / lado : 0;
    lado = lado - (lado - limite);
    otro = lado * razon / 100;
}

} // namespace

QSizeF AjustaEnCaja(QSizeF tamano, QSizeF caja) {
    float w = static_cast<float>(tamano.width()), h = static_cast<float>(tamano.height());
    const float mw = static_cast<float>(caja.width()), mh = static_cast<float>(caja.height());
    if (mw < 0 || mh < 0) return tamano;
    // One turn may not be enough: 600 by 400 in a box of 300 by 100 becomes 300 by 200 and, on the
    // next turn, 150 by 100. The turn limit guarantees an end even if rounding kept a side above
    // its limit.
    for (int vuelta = 0; vuelta < 1000; ++vuelta) {
        const bool anchoExcede = w > mw, altoExcede = h > mh;
        if (!anchoExcede && !altoExcede) break;
        if (anchoExcede && !altoExcede)
            reduce(w, h, mw);
        else if (altoExcede && !anchoExcede)
            reduce(h, w, mh);
        else if (w < h)
            reduce(h, w, mh);
        else
            reduce(w, h, mw);
    }
    return {w, h};
}

bool CopiaImagenConMiniatura(const QString& carpeta, const QString& origen, const QString& nombre, int16_t n,
                             QString& rutaRelativa, int maxAncho, int maxAlto) {
    if (maxAncho < 0 || maxAlto < 0) return false;
    const QString extension = gFunciones().Extension(origen);
    // With folder "img\", name "foto", number 3 and extension jpg this gives "img\foto_ 3.jpg";
    // number 0 drops the suffix and gives "img\foto.jpg".
    rutaRelativa = carpeta + nombre.trimmed() + (n != 0 ? QLatin1Char('_') + conSigno(n) : QString()) +
                   QLatin1Char('.') + extension;
    const QString copia = datos() + local(rutaRelativa);
    // A source that already is the target, in any of these spellings, must not be copied onto
    // itself.
    const bool copiar = rutaRelativa != origen && copia != origen && datos() + rutaRelativa != origen;
    const QString carpetaImagenes = datos() + local(carpeta);
    QDir().mkpath(carpetaImagenes);
    QDir().mkpath(carpetaImagenes + QStringLiteral("/thumbs5"));
    if (copiar && !ModGlobal::CopiaArchivo(origen, copia)) {
        platform::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + origen + QStringLiteral("\r\nen ") +
                         rutaRelativa);
        return false;
    }
    const QImage imagen(copia);
    if (imagen.isNull() || imagen.width() < 1 || imagen.height() < 1) return false;
    const QSizeF ajustado = AjustaEnCaja(QSizeF(imagen.width(), imagen.height()), QSizeF(maxAncho, maxAlto));
    // Halves to even, as the old conversion to whole numbers did.
    const int w = std::max(1, static_cast<int>(std::nearbyint(ajustado.width())));
    const int h = std::max(1, static_cast<int>(std::nearbyint(ajustado.height())));
    const QImage reducida = imagen.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString miniatura =
        QDir(carpetaImagenes).filePath(QStringLiteral("thumbs5/") + nombre + QStringLiteral(".bmp"));
    // The old bitmap goes first, so a failed save does not leave the thumbnail of an earlier
    // picture.
    QFile::remove(miniatura);
    return reducida.save(miniatura, "BMP");
}

QString ResuelveRutaImagen(const QString& ruta) {
    if (ruta.size() < 3) return {};
    // The text alone decides, without looking at the disk: a dot after the first character means a
    // file, none means a folder.
    const bool esCarpeta = ruta.indexOf(QLatin1Char('.'), 1) < 0;
    if (absoluta(ruta)) return esCarpeta ? gFunciones().Carpeta(ruta) : ruta;
    const QString completa = datos() + local(ruta);
    return esCarpeta ? gFunciones().Carpeta(completa) : completa;
}

} // namespace Rt_ImgThumbs
