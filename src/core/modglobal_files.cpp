#include "core/modglobal_files.h"

#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

#include <cmath>

namespace ModGlobal {

QString FormateaMinutos(double minutos, int32_t& horas, int32_t& restoMinutos, bool forzarDosPuntos) {
    QString separador = LeeConfiguracion(QStringLiteral("SeparadorHora"), QStringLiteral("DATOS"));
    if (forzarDosPuntos || separador.trimmed().isEmpty()) separador = QStringLiteral(":");
    if (separador != QStringLiteral(".")) {
        const int32_t total = platform::CLng(QVariant(minutos));
        horas = total / 60;
        restoMinutos = total % 60;
        auto dos = [](int32_t n) {
            return (n < 0 ? QStringLiteral("-") : QString()) +
                   QString::number(std::abs(n)).rightJustified(2, u'0');
        };
        return dos(horas) + separador + dos(restoMinutos);
    }
    // "#####.00" with a point whatever the regional settings: no leading zero (30 -> ".50").
    const double h = platform::Round(minutos / 60.0, 2);
    const double a = std::fabs(h);
    const long long entero = static_cast<long long>(a);
    const long long cent = std::llround((a - double(entero)) * 100.0);
    return (h < 0 ? QStringLiteral("-") : QString()) + (entero == 0 ? QString() : QString::number(entero)) +
           u'.' + QString::number(cent).rightJustified(2, u'0');
}

QString ObtieneRutaAbsoluta(const QString& ruta) {
    if (ruta.size() < 3) return {};
    auto& f = gFunciones();
    const bool absoluta = ruta.startsWith(QStringLiteral("\\\\")) || ruta[1] == u':' || ruta.startsWith(u'/');
    QString relativa = ruta;
    if (!absoluta) relativa.replace(u'\\', u'/');
    const int punto = int(ruta.indexOf(u'.'));
    if (punto >= 1) return absoluta ? ruta : f.CarpetaPrograma() + relativa;
    return absoluta ? f.Carpeta(ruta) : f.Carpeta(f.CarpetaPrograma() + relativa);
}

void LimpiaFilaGrilla(CeldasGrilla& grilla, int32_t fila, int32_t primeraColumna) {
    for (int32_t c = std::max(primeraColumna, 0); c <= grilla.Cols() - 1; ++c)
        grilla.SetTextMatrix(fila, c, QString());
}

bool ExisteArchivo(const QString& ruta) {
    QString limpia = ruta;
    limpia.remove(u'"');
    if (limpia.isEmpty()) return false;
    const QString real = platform::paths::findCaseInsensitive(limpia);
    // Asked without opening it: a descriptor of ours on a database file the program has open,
    // once closed, would drop the connections' locks.
    return QFileInfo(real).isFile() && ::access(QFile::encodeName(real).constData(), R_OK) == 0;
}

bool CopiaArchivo(const QString& origen, const QString& destino) {
    if (!ExisteArchivo(origen)) return false;
    QString o = origen;
    o.remove(u'"');
    o = platform::paths::findCaseInsensitive(o);
    // A file copied onto itself is already in place.
    const QFileInfo io(o), id(destino);
    if (id.exists() && io.canonicalFilePath() == id.canonicalFilePath()) return true;

    // A database file this program has open is never copied behind its connections' back.
    if (platform::files::esBaseAbierta(o)) return false;
    QFile entrada(o);
    if (!entrada.open(QIODevice::ReadOnly)) return false;
    // Written aside and put in place at the end: a failed copy leaves the old destination whole.
    QSaveFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly)) return false;
    // Pieces of a fixed size: any length, no limit of the old piece counter.
    constexpr qint64 kPieza = 1 << 16;
    QByteArray buffer(kPieza, '\0');
    while (true) {
        const qint64 leidos = entrada.read(buffer.data(), kPieza);
        if (leidos < 0) return false;
        if (leidos == 0) break;
        if (salida.write(buffer.constData(), leidos) != leidos) return false;
    }
    return entrada.atEnd() && salida.commit();
}

void AbreArchivo(const QString& ruta, bool minimizado) {
    QString r = ruta;
    if (!r.contains(u'"') && r.contains(u' ')) r = u'"' + r + u'"';
    gSistema().AbrirConShell(0, QString(), r, QString(), QString(), minimizado ? 6 : 1);
}

QString GeneraArchivoPie() {
    const QString ruta = CarpetaTemporalGeneral() + QStringLiteral("PiePag.htm");
    // The company name is data: it must not turn into markup.
    const QString empresa =
        platform::Trim(LeeConfiguracion(QStringLiteral("NOMBRE"), QStringLiteral("DATOS")));
    const QStringList lineas = {QStringLiteral("<HTML>"),
                                QStringLiteral("<HEAD>"),
                                QStringLiteral("</HEAD>"),
                                QStringLiteral("<BODY>"),
                                QStringLiteral("<BR>"),
                                QStringLiteral("<B>") + empresa.toHtmlEscaped() + QStringLiteral("</B><BR>"),
                                QStringLiteral("<BR>"),
                                QStringLiteral("<BR>"),
                                QStringLiteral("</BODY>"),
                                QStringLiteral("</HTML>")};
    QByteArray texto;
    for (const QString& linea : lineas)
        texto += platform::toCp1252(linea) + "\r\n";
    while (true) {
        // The temporary folder is shared: the footer is a new file of ours, never a planted link.
        QFile archivo;
        const QString creada = platform::files::createNew(ruta, archivo, true);
        if (!creada.isEmpty() && archivo.write(texto) == texto.size() && archivo.flush()) return creada;
        if (!creada.isEmpty()) QFile::remove(creada);
        const int r = TrataErrorGeneral(
            platform::VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta,
                              QStringLiteral("ModGlobal")),
            std::nullopt, QStringLiteral("GeneraArchivoPie"));
        if (r == platform::mb::Retry) continue;
        // Not even Ignore hands back the path of a footer that was never written.
        return {};
    }
}

} // namespace ModGlobal
