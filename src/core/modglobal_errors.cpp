#include "core/modglobal_errors.h"
#include "db/dbdll.h"

#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/archivo_danado.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QFile>
#include <QFileInfo>

namespace ModGlobal {
namespace {

QString variableEntorno(const char* mayusculas, const char* minusculas) {
    QString v = qEnvironmentVariable(mayusculas);
    if (v.isEmpty()) v = qEnvironmentVariable(minusculas);
    return v;
}

bool letraODigito(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// A password typed by the user never reaches a log line or a box, even inside a driver's text:
// the value of a password item, and the password where it stands as a word of its own. Inside
// another word it stays, or the mask would tell the password ("***istrador" for "admin").
QString sinClaves(const QString& texto) {
    QString r = gFunciones().OcultaClaves(texto);
    const QString& clave = gPasswordSistema;
    if (clave.size() < 3) return r;
    for (qsizetype i = r.indexOf(clave); i >= 0; i = r.indexOf(clave, i)) {
        const qsizetype fin = i + clave.size();
        const bool sola = (i == 0 || !letraODigito(r[i - 1]) || !letraODigito(clave.front())) &&
                          (fin == r.size() || !letraODigito(r[fin]) || !letraODigito(clave.back()));
        if (!sola) {
            ++i;
            continue;
        }
        r.replace(i, clave.size(), QStringLiteral("***"));
        i += 3;
    }
    return r;
}

} // namespace

QString CarpetaTemporalGeneral() {
    QString carpeta;
    if (!variableEntorno("TEMP", "temp").isEmpty()) carpeta = platform::Trim(variableEntorno("TMP", "tmp"));
    if (carpeta.isEmpty()) carpeta = gSistema().CarpetaTemporal();
    carpeta = gFunciones().Carpeta(carpeta);
    if (!carpeta.endsWith(u'/') && !carpeta.endsWith(u'\\')) carpeta += u'/';
    return carpeta;
}

QString CarpetaLogErrores() {
    return CarpetaTemporalGeneral();
}

QString ArchivoLogErrores() {
    // A temporary folder that does not exist is not created (TEMP may name anything): the line
    // goes to the data folder's log instead of being lost.
    const QString carpeta = CarpetaLogErrores();
    if (!QFileInfo(carpeta).isDir()) return platform::paths::dataFile(QStringLiteral("BXERR.LOG"));
    return carpeta + QStringLiteral("BXERR.LOG");
}

QString PalabraRespuesta(int resultado, bool conAcento) {
    return DB_Dll::PalabraRespuesta(resultado, conAcento);
}

QString LineaLogErrores(const QDateTime& momento, const QString& rutina, const QString& mensaje,
                        int resultado, bool conAcento) {
    const QString parteRutina = rutina.isEmpty() ? QString() : QStringLiteral(" - ") + rutina;
    return momento.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ") +
           platform::Trim(sinClaves(parteRutina)) + QStringLiteral(" Mensaje ") +
           platform::Trim(sinClaves(mensaje)) +
           (conAcento ? QStringLiteral(" Respondió : ") : QStringLiteral(" Respondio : ")) +
           PalabraRespuesta(resultado, conAcento);
}

int TrataErrorGeneral(const platform::VbError& error, std::optional<int> estilo, const QString& rutina) {
    // Nothing in here may raise: the caller is already handling an error.
    try {
        const QString log = ArchivoLogErrores();
        // Opened before anything is shown, so the file exists even when nothing is written.
        const bool abierto = DB_Dll::AgregaLineaLogErrores(log, QString());
        if (error.number() == 0) return 0;

        const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2")
                                    .arg(error.number())
                                    .arg(platform::Trim(error.description()));
        const QString parteRutina = rutina.isEmpty() ? QString() : QStringLiteral(" - ") + rutina;
        const QString titulo = error.source() + parteRutina + QStringLiteral(" Aviso al operador!!! - 2 ");
        // After a damaged database file, what follows from it is not asked: the damage is told once.
        int resultado = platform::mb::Abort;
        if (!platform::danos::Calla())
            resultado = platform::MsgBox(sinClaves(mensaje),
                                         estilo.value_or(platform::mb::AbortRetryIgnore | platform::mb::Critical),
                                         sinClaves(titulo));
        if (abierto)
            DB_Dll::AgregaLineaLogErrores(
                log, LineaLogErrores(platform::Now(), rutina, mensaje, resultado, false));
        return resultado;
    } catch (const platform::ProgramExitRequested&) {
        throw;
    } catch (...) {
        return 0;
    }
}

} // namespace ModGlobal
