/*
 * Decides which file an INI name stands for, then reads or writes the key through the platform
 * functions. Both directions start from RutaEscritura; reading may fall back to the copy in the
 * program folder, writing never does. The two files are not merged: once one exists in the data
 * folder, it alone is read.
 */
#include "ext/ext_ini.h"

#include "platform/ini.h"
#include "platform/pagos_ini.h"
#include "platform/paths.h"

#include <QFileInfo>

namespace {

bool esNombreSolo(const QString& archivo) {
    return !archivo.contains(u'/') && !archivo.contains(u'\\');
}

QString rutaDe(const QString& archivo) {
    // Only a backslash marks a Windows path; one written with "/" is used as given.
    return archivo.contains(u'\\') ? platform::paths::fromWindowsPath(archivo) : archivo;
}

} // namespace

QString ExtIni::RutaEscritura(const QString& archivo) {
    if (esNombreSolo(archivo))
        return platform::paths::findCaseInsensitive(platform::paths::dataFile(archivo));
    return platform::paths::findCaseInsensitive(rutaDe(archivo));
}

QString ExtIni::RutaLectura(const QString& archivo) {
    const QString escritura = RutaEscritura(archivo);
    // A copy shipped beside the program serves the suite's shared INI; the program's own pagos.ini is
    // the data folder's alone.
    if (!esNombreSolo(archivo) || QFileInfo::exists(escritura) ||
        archivo.compare(platform::pagosini::NombreArchivo(), Qt::CaseInsensitive) == 0)
        return escritura;
    const QString programa = platform::paths::findCaseInsensitive(
        platform::paths::joinPath(platform::paths::programFolder(), archivo));
    // With neither file present, the path in the data folder comes back.
    return QFileInfo::exists(programa) ? programa : escritura;
}

QString ExtIni::LeerClave(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& defecto) const {
    return platform::GetIni(RutaLectura(archivo), seccion, clave, defecto);
}

bool ExtIni::GrabarClave(const QString& archivo, const QString& seccion, const QString& clave,
                         const QString& valor) const {
    return platform::PutIni(RutaEscritura(archivo), seccion, clave, valor);
}

ExtIni& gIni() {
    static ExtIni instancia;
    return instancia;
}
