#pragma once
// Attached pictures: a copy in an image folder of the data folder with a systematic name, and a
// reduced bitmap of it in the sub-folder "thumbs5" for uploading.
#include <QSizeF>
#include <QString>
#include <cstdint>

namespace Rt_ImgThumbs {

// The size fitted into the box, proportions kept, never enlarged. A negative box gives the size
// unchanged (there is nothing to fit into).
QSizeF AjustaEnCaja(QSizeF tamano, QSizeF caja);

// Copies the source to <data>/<carpeta><nombre trimmed>[_<Str(n)>].<ext> (handing that relative
// path back in `rutaRelativa`) and writes <data>/<carpeta>thumbs5/<nombre>.bmp fitted into the
// box. `carpeta` is relative to the data folder ("\" accepted) and ends in a separator.
// False when the copy fails (with a message), the picture has no size, or a limit is negative.
bool CopiaImagenConMiniatura(const QString& carpeta, const QString& origen, const QString& nombre, int16_t n,
                             QString& rutaRelativa, int maxAncho, int maxAlto);

// A path relative to the data folder made absolute; folders come back with a trailing separator.
// Fewer than 3 characters give "".
QString ResuelveRutaImagen(const QString& ruta);

} // namespace Rt_ImgThumbs
