#include "app/lbm_common.h"

#include "ext/ext_cifrado.h"
#include "ext/ext_funciones.h"

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/lectura_texto.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace LBM_Common {

namespace {

// The list's lines and the form it was written in; nothing, with `motivo` naming the file, when it
// cannot be read as text (UTF-16, a NUL) or is no small plain file (a link to a device or a pipe
// would stall the start-up or fill the memory). No list yet is an empty one.
std::optional<platform::texto::Archivo> LeeLista(const QString& ruta, QString* motivo) {
    struct stat st {};
    if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0 && errno == ENOENT) {
        platform::texto::Archivo vacia;
        vacia.ok = true;
        return vacia;
    }
    platform::texto::Archivo a = platform::texto::Lee(ruta, {}, platform::kLimiteArchivoTexto);
    if (!a.ok) {
        if (motivo) *motivo = a.aviso;
        return std::nullopt;
    }
    return a;
}

} // namespace

QString RutaRegistroBases() {
    return platform::paths::findCaseInsensitive(platform::paths::dataFile(QStringLiteral("BASES.TXT")));
}

QString ClaveConexion(const QString& servidor, const QString& base) {
    QString s = servidor.trimmed().toUpper();
    const int dosPuntos = s.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) s = s.left(dosPuntos);
    return base.trimmed().toUpper() + QStringLiteral(" / ") + s;
}

std::vector<ConexionRegistrada> LeeConexiones(const QString& ruta, QString* motivo) {
    std::vector<ConexionRegistrada> lista;
    const auto leida = LeeLista(ruta, motivo);
    if (!leida) return lista;
    for (const QString& linea : leida->lineas) {
        const QStringList campos = linea.split(QLatin1Char(','));
        if (campos.size() != 5) continue;
        lista.push_back({campos[0], campos[1], campos[2], campos[3], campos[4]});
    }
    return lista;
}

void GrabaConexion(const QString& clave, const QString& base, const QString& usuario, const QString& password,
                   const QString& servidor) {
    const QString ruta = RutaRegistroBases();
    QString motivo;
    const auto leida = LeeLista(ruta, &motivo);
    if (!leida) throw platform::VbError(75, motivo, QStringLiteral("GrabaConexion"));
    QStringList lineas = leida->lineas;
    // Passwords of the earlier cipher, or in clear text, are written in the current one, whatever
    // line ends the list has.
    for (QString& linea : lineas) {
        QStringList campos = linea.split(QLatin1Char(','));
        if (campos.size() != 5 || !ext::cifrado::esFormatoAnterior(campos[3])) continue;
        campos[3] = ext::cifrado::recifra(campos[3]);
        linea = campos.join(QLatin1Char(','));
    }
    const QString cifrada = gFunciones().Cifra(password).trimmed();
    const QString linea = clave.trimmed() + QLatin1Char(',') + base.trimmed() + QLatin1Char(',') +
                          usuario.trimmed() + QLatin1Char(',') + cifrada + QLatin1Char(',') + servidor.trimmed();
    // The old lines keep their own ends (and the list its BOM, and with it UTF-8); the new one is
    // appended with CR LF, after a lone CR when the last line had no end.
    const auto cifra = [utf8 = leida->forma.bom](const QString& texto) {
        return utf8 ? texto.toUtf8() : platform::toCp1252(texto);
    };
    QByteArray bytes = leida->forma.bom ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QByteArray fin = leida->finales.value(i);
        bytes += cifra(lineas.at(i)) + (fin.isEmpty() ? QByteArrayLiteral("\r") : fin);
    }
    bytes += cifra(linea) + "\r\n";
    // Written whole and renamed into place: a failure keeps the list as it was, and a link or
    // special file under the name stays as it is.
    QString aviso;
    if (!platform::files::grabaArchivoPropio(ruta, bytes, &aviso))
        throw platform::VbError(75, aviso, QStringLiteral("GrabaConexion"));
}

int32_t ObtieneLargo(const QString& texto, bool) {
    return int32_t(texto.size());
}

QString ObtieneNombreTemporal() {
    QString carpeta = qEnvironmentVariable("TEMP");
    if (carpeta.isEmpty()) carpeta = qEnvironmentVariable("TMP");
    if (carpeta.isEmpty()) carpeta = platform::paths::programFolder();
    if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    const int numero = int(QRandomGenerator::global()->bounded(1000000));
    return carpeta + QStringLiteral("%1.tmp").arg(numero, 8, 10, QLatin1Char('0'));
}

} // namespace LBM_Common
