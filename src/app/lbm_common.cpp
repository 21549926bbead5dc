#include "app/lbm_common.h"

#include "ext/ext_cifrado.h"
#include "ext/ext_funciones.h"

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace LBM_Common {

namespace {

std::optional<QByteArray> LeeLista(const QString& ruta, QString* motivo) {
    // No list yet is an empty one; anything else named so must be a small plain file (a link to a
    // device or a pipe would stall the start-up or fill the memory).
    struct stat st {};
    if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0 && errno == ENOENT) return QByteArray();
    return platform::files::leeArchivoPropio(ruta, platform::kLimiteArchivoTexto, motivo);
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
    const std::optional<QByteArray> bytes = LeeLista(ruta, motivo);
    if (!bytes) return lista;
    const QString texto = platform::fromCp1252(*bytes);
    static const QRegularExpression finDeLinea(QStringLiteral("\r\n|\r|\n"));
    for (const QString& linea : texto.split(finDeLinea)) {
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
    const std::optional<QByteArray> leida = LeeLista(ruta, &motivo);
    if (!leida) throw platform::VbError(75, motivo, QStringLiteral("GrabaConexion"));
    const QByteArray& existente = *leida;
    QStringList piezas = platform::fromCp1252(existente).split(QStringLiteral("\r\n"));
    const bool sinFinDeLinea = !existente.isEmpty() && !piezas.last().trimmed().isEmpty();
    // Passwords of the earlier cipher, or in clear text, are written in the current one.
    for (QString& pieza : piezas) {
        QStringList campos = pieza.split(QLatin1Char(','));
        if (campos.size() != 5 || !ext::cifrado::esFormatoAnterior(campos[3])) continue;
        campos[3] = ext::cifrado::recifra(campos[3]);
        pieza = campos.join(QLatin1Char(','));
    }
    const QString cifrada = gFunciones().Cifra(password).trimmed();
    QString linea = clave.trimmed() + QLatin1Char(',') + base.trimmed() + QLatin1Char(',') +
                    usuario.trimmed() + QLatin1Char(',') + cifrada + QLatin1Char(',') + servidor.trimmed() +
                    QStringLiteral("\r\n");
    if (sinFinDeLinea) linea.prepend(QLatin1Char('\r'));
    const QByteArray bytes = existente.isEmpty()
                                 ? platform::toCp1252(linea)
                                 : platform::toCp1252(piezas.join(QStringLiteral("\r\n")) + linea);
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
