// Pictures of the WhatsApp messages.
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "sending/frm_enviar_web.h"
#include "sending/rt_imgthumbs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

QString carpetaImagenes() {
    return gFunciones().Carpeta(platform::paths::dataFolder()) + QStringLiteral("IMAGENES/");
}

} // namespace

// On 5 March 2024 at 09:07:02 a picture from a file gets "202435972" and a pasted one "20243972".
// If that id is taken, "_2", "_3" and so on are tried until neither the picture nor its TMP_ file
// exists.
QString FrmEnviarWeb::IdImagen(const QDateTime& momento, bool pegada) {
    const QDate d = momento.date();
    const QTime h = momento.time();
    QString base = QString::number(d.year()) + QString::number(d.month());
    if (!pegada) base += QString::number(d.day());
    for (const int parte : {h.hour(), h.minute(), h.second()})
        base += QString::number(parte);
    QString id = base;
    // The id repeats (a paste has no day, parts have no leading zeros): another picture under the
    // same id keeps its files.
    for (int n = 2; QFile::exists(carpetaImagenes() + id + QStringLiteral(".jpg")) ||
                    QFile::exists(carpetaImagenes() + QStringLiteral("TMP_") + id + QStringLiteral(".jpg"));
         ++n)
        id = base + QLatin1Char('_') + QString::number(n);
    return id;
}

// Expects the TMP_ file already written. On success tmp and RutaImagen point to the thumbs5 bitmap
// and the TMP_ file is removed. True means that the bitmap exists; how the upload went is told by
// LinkWeb.
bool FrmEnviarWeb::GeneraThumb(QString& tmp, const QString& id) {
    QString relativa;
    const bool copiada =
        Rt_ImgThumbs::CopiaImagenConMiniatura(QStringLiteral("IMAGENES/"), tmp, id, 0, relativa, 1100, 950);
    if (copiada) {
        // Cleared so that a link from an earlier picture is not taken for the result of this
        // upload.
        LinkWeb.clear();
        tmp = carpetaImagenes() + QStringLiteral("thumbs5/") + id + QStringLiteral(".bmp");
        if (QFile::exists(tmp)) {
            QString nombre = QStringLiteral("DOCUMENTO_IMAGEN"), ext = QStringLiteral("bmp");
            uploadAdjuntoWeb(tmp, nombre, ext, false, false, false);
            RutaImagen = tmp;
            QFile::remove(carpetaImagenes() + QStringLiteral("TMP_") + id + QStringLiteral(".jpg"));
            return true;
        }
    }
    platform::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente."),
                     platform::mb::Information, QStringLiteral("Aviso"));
    return false;
}

// Saves the picture as a TMP_ JPG, which GeneraThumb then turns into the final files and uploads.
// The text that the upload leaves in LinkWeb is added to the WhatsApp message.
bool FrmEnviarWeb::AgregaImagen(const QImage& imagen, bool pegada) {
    if (imagen.isNull()) {
        platform::MsgBox(QStringLiteral("Imagen no válida"), platform::mb::Critical, QStringLiteral("Aviso"));
        return false;
    }
    // Saving an image does not create folders, so this one must exist first.
    QDir().mkpath(carpetaImagenes());
    const QString id = IdImagen(ModGlobal::ObtieneFechaServidor(), pegada);
    QString tmp = carpetaImagenes() + QStringLiteral("TMP_") + id + QStringLiteral(".jpg");
    if (!imagen.save(tmp, "JPG")) {
        platform::MsgBox(QStringLiteral("Imagen no válida"), platform::mb::Critical, QStringLiteral("Aviso"));
        return false;
    }
    const bool ok = GeneraThumb(tmp, id);
    if (!LinkWeb.isEmpty()) MensajeWhatsapp += QStringLiteral("\r\nLink del documento : ") + LinkWeb;
    return ok;
}

bool FrmEnviarWeb::AgregaImagenArchivo(const QString& ruta) {
    if (ruta.trimmed().isEmpty()) return false;
    // Read as a picture, the database in use would lose the program's locks on closing.
    if (const QString rechazo = platform::files::rechazoBaseEnUso(ruta.trimmed()); !rechazo.isEmpty()) {
        platform::MsgBox(rechazo, platform::mb::Exclamation, QStringLiteral("Aviso"));
        return false;
    }
    // Holds the chosen file for now; GeneraThumb changes it to the bitmap once that is made.
    RutaImagen = ruta.trimmed();
    QImageReader lector(RutaImagen);
    // Applies the orientation stored in the file to the pixels, so a photo taken sideways is saved
    // upright.
    lector.setAutoTransform(true);
    const QImage imagen = lector.read();
    if (imagen.isNull()) return false;
    return AgregaImagen(imagen, false);
}
