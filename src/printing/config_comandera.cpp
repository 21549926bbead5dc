#include "printing/config_comandera.h"

#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QBuffer>
#include <QFile>

namespace ModGlobal {

RegistroComandera gComandera;

namespace {

const QString kArchivo = QStringLiteral("Comanderas.cfg");

} // namespace

RegistroComandera LeeRegistroComandera(const QByteArray& registro) {
    auto campo = [&](int desde, int ancho) {
        return gFunciones().QuitaRelleno(platform::fromCp1252(registro.mid(desde, ancho)));
    };
    RegistroComandera r;
    r.puesto = campo(0, 254);
    r.impresora = campo(254, 150);
    r.puerto = campo(404, 5);
    r.reservado1 = campo(409, 2);
    r.imprimeLinea1 = campo(411, 1);
    r.linea1 = campo(412, 150);
    r.imprimeLinea2 = campo(562, 1);
    r.linea2 = campo(563, 150);
    r.imprimeCpte = campo(713, 1);
    r.imprimeNombre = campo(714, 1);
    r.imprimePie = campo(715, 1);
    r.pie = campo(716, 150);
    r.reservado2 = campo(866, 1);
    r.reservado3 = campo(867, 20);
    r.reservado4 = campo(887, 20);
    r.imprimeImportes = campo(907, 1);
    r.reservado5 = campo(908, 2);
    return r;
}

QString ArchivoConfigComandera() {
    // The program folder is read-only here: a file prepared for this machine goes to the data folder.
    for (const QString& carpeta : {platform::paths::dataFolder(), platform::paths::programFolder()}) {
        const QString ruta =
            platform::paths::findCaseInsensitive(platform::paths::joinPath(carpeta, kArchivo));
        // Whatever is under the name is this folder's file: one that cannot be read is named.
        if (!ruta.isEmpty() && platform::files::existeNombre(ruta)) return ruta;
    }
    return {};
}

QByteArray BuscaRegistroComandera(const QString& impresora, QByteArray* ultimo) {
    try {
        const QString ruta = ArchivoConfigComandera();
        if (ruta.isEmpty()) return {};
        // Read as the program's own files are: a pipe never waited on, only a bounded plain file;
        // anything else is named once and counts as no settings.
        QString aviso;
        const auto contenido = platform::files::leeArchivoPropio(ruta, platform::kLimiteArchivoTexto, &aviso);
        if (!contenido) {
            platform::files::avisaUnaVez(ruta, aviso);
            return {};
        }
        QBuffer archivo;
        archivo.setData(*contenido);
        archivo.open(QIODevice::ReadOnly);
        const qint64 registros = archivo.size() / kLargoRegistroComandera;
        const QString clave =
            (gSistema().PrimeraIdentidad() + u'|' + gSistema().SegundaIdentidad()).trimmed();
        for (qint64 n = 0; n < registros; ++n) {
            const QByteArray datos = archivo.read(kLargoRegistroComandera);
            if (datos.size() < kLargoRegistroComandera) break;
            if (ultimo) *ultimo = datos;
            const RegistroComandera r = LeeRegistroComandera(datos);
            if (clave.compare(r.puesto, Qt::CaseInsensitive) != 0) continue;
            if (r.impresora.isEmpty()) continue;
            if (impresora.isEmpty() || r.impresora.compare(impresora, Qt::CaseInsensitive) == 0) return datos;
        }
    } catch (...) {
        // A settings file that cannot be read is as if there were none.
    }
    return {};
}

void LeeConfigComandera(bool& encontrado, const QString& impresora) {
    QByteArray ultimo;
    const QByteArray hallado = BuscaRegistroComandera(impresora, &ultimo);
    if (!ultimo.isEmpty()) gComandera = LeeRegistroComandera(ultimo);
    if (!hallado.isEmpty()) encontrado = true;
}

} // namespace ModGlobal
