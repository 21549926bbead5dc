// SQL script runner: batches run one by one, the whole script again while objects are missing.
#include "db/script_runner.h"

#include "db/dbdll.h"
#include "db/statements.h"

#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"
#include "platform/pagos_ini.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/text.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <vector>

namespace stuff3 {

namespace {

// The last Valor given to DibujaProgreso. A call with -1 draws with it again, so a change of
// status text does not move the bar.
double g_ultimoValor = 0;
// Set by Ejecutar as soon as its log is created; empty when no log could be made.
QString g_ultimoLog;

const QString kCrLf = QStringLiteral("\r\n");

// Lets pending window events run, so the progress repaints during a long script. Event handlers
// can therefore run between two batches.
void cede() {
    QCoreApplication::processEvents();
}

// A blank TEMP falls back to the system's temporary folder. Callers append the file name straight
// to the result, so it has to end in a separator.
QString carpetaTemporalLog() {
    const QString temp = platform::Trim(qEnvironmentVariable("TEMP"));
    return gFunciones().Carpeta(temp.isEmpty() ? gSistema().CarpetaTemporal() : temp);
}

// Errors with these numbers are not logged during the passes and do not by themselves raise the
// closing notice. Ejecutar tests for InvalidObject separately, so a silent number can still cause
// a retry.
bool errorSilencioso(long n) {
    for (long x : {208L, 1779L, 1781L, 1913L, 2714L, 2729L})
        if (n == x) return true;
    return false;
}

// The native number wins unless it is 0. Both the silent list and the retry test compare against
// this result.
long numeroNativo(const db::ProviderError& e) {
    return e.nativeError != 0 ? e.nativeError : e.number;
}

// Owns the open file from construction on. When Ejecutar returns early without calling cierra, the
// QFile closes itself on destruction.
class Log {
public:
    // The temporary folder is shared: the log is a new file of ours, never a planted link.
    explicit Log(const QString& ruta) { m_ruta = platform::files::createNew(ruta, m_archivo); }
    // The path created ("Script<hms>_1.TXT" when the name was taken); empty when none could be.
    const QString& ruta() const { return m_ruta; }
    void entrada(long numero, const QString& descripcion, const QString& lote) {
        const QString estrellas(112, u'*');
        const QDateTime ahora = platform::Now();
        QString t = estrellas + kCrLf;
        t += ahora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
             ahora.toString(QStringLiteral("HH:mm:ss")) + kCrLf;
        t += QStringLiteral("  Error ") + QString::number(numero) + u' ' + descripcion + kCrLf;
        t += estrellas + kCrLf + lote + kCrLf + estrellas + kCrLf;
        m_archivo.write(t.toUtf8());
        // Flushed after each entry, so what was logged so far is in the file if the program ends
        // in the middle of a script.
        m_archivo.flush();
    }
    void cierra() { m_archivo.close(); }

private:
    QFile m_archivo;
    QString m_ruta;
};

// The commands are searched in any case, but the exemptions must match exactly: "truncate table
// MA_CUENTAS_SALDOS" in lower case still asks for the key.
bool protegida(const QString& linea) {
    if (!linea.contains(QLatin1String("drop table"), Qt::CaseInsensitive) &&
        !linea.contains(QLatin1String("truncate table"), Qt::CaseInsensitive))
        return false;
    for (const char* exenta :
         {"TRUNCATE TABLE AC_VentasFormTStock", "TRUNCATE TABLE MA_CUENTAS_SALDOS", "DROP TABLE #TTEmp"})
        if (linea.contains(QLatin1String(exenta))) return false;
    return true;
}

// The table guard; false when the run must stop.
bool permiteEliminar(const QString& linea, bool& Permiso) {
    // Permiso belongs to the caller. Once a key is accepted it stays true, so the operator is
    // asked once and not for each protected line, also in later runs that pass the same variable.
    if (Permiso || !protegida(linea)) return true;
    const std::optional<QString> clave = platform::DialogService::instance().inputBox(
        QStringLiteral("Ingresa la Clave para permitir ejecutar este comando..") + kCrLf + linea,
        QStringLiteral("Atencion"), QString());
    // Cancelling the box counts as a wrong key.
    if (!clave || *clave != ClaveAdministrador()) {
        platform::MsgBox(
            QStringLiteral("SE HA DETECTADO UN COMANDO DE ELIMINACION DE TABLA... NO ESTA PERMITIDO LA "
                           "EJECUCION DE ESTOS COMANDOS...") +
                kCrLf + QStringLiteral("OPERACION ABORTADA!!!"),
            platform::mb::OkOnly + platform::mb::Critical, QStringLiteral("ATENCION!"));
        return false;
    }
    Permiso = true;
    return true;
}

// Both forms create the same view. The confidential one joins accounts to users through the group
// and keeps the rows of the user whose Nombre equals SYSTEM_USER; the other shows every account.
QString vistaCuentas(bool confidencial) {
    if (confidencial)
        return QStringLiteral("CREATE VIEW dbo.SS_MA_CUENTAS ") + QStringLiteral(" AS ") +
               QStringLiteral(" SELECT MA_CUENTAS.* ") +
               QStringLiteral(" FROM MA_CUENTAS_USUARIOS INNER JOIN ") + QStringLiteral(" MA_CUENTAS ON  ") +
               QStringLiteral(" MA_CUENTAS_USUARIOS.Cuenta = MA_CUENTAS.CODIGO INNER  ") +
               QStringLiteral(" Join TA_USUARIOS ON ") +
               QStringLiteral(" MA_CUENTAS_USUARIOS.GrupoUser = TA_USUARIOS.Grupo  ") +
               QStringLiteral(" Where (TA_USUARIOS.Nombre = SYSTEM_USER)");
    return QStringLiteral("CREATE VIEW dbo.SS_MA_CUENTAS ") + QStringLiteral(" AS ") +
           QStringLiteral(" SELECT * ") + QStringLiteral(" FROM MA_CUENTAS");
}

// Works on a copy, so the stored batch keeps its marks and each pass fills them afresh. On 5 March
// 2024 <DATE> gives 05/03/2024 and <DATE+YEAR> gives 05/03/2025; from 29 February the year steps
// land on 28 February. Marks must be in upper case.
QString sustituye(QString lote) {
    const QDate hoy = platform::Date();
    const QString corta = QStringLiteral("dd/MM/yyyy");
    lote.replace(QLatin1String("<DATE>"), hoy.toString(corta));
    lote.replace(QLatin1String("<NOW>"), platform::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    lote.replace(QLatin1String("<DATE+YEAR>"), hoy.addYears(1).toString(corta));
    lote.replace(QLatin1String("<DATE-YEAR>"), hoy.addYears(-1).toString(corta));
    lote.replace(QLatin1String("<DATABASE>"), gDB().gDBName.toUpper());
    return lote;
}

// Reads the script; false when the operator gave up.
bool leeScript(const QString& ruta, QStringList& lineas) {
    for (;;) {
        bool ok = false;
        QString motivo;
        const QString local = platform::paths::fromWindowsPath(ruta);
        lineas = platform::readCp1252Lines(local, &ok, &motivo);
        if (ok) return true;
        // A script that is there but is no text this reader takes (UTF-16) is named for that.
        const platform::VbError e(platform::err::FileNotFound,
                                  QFileInfo::exists(local) && !motivo.isEmpty()
                                      ? motivo
                                      : QStringLiteral("No se encontró el archivo ") + ruta,
                                  QStringLiteral("stuff3"));
        const int r = gFunciones().PreguntaError(e, std::nullopt, QStringLiteral("Ejecutar"));
        if (r == platform::mb::Retry) continue;
        // Ignore goes on with whatever lines the failed read left in `lineas`; any answer other
        // than Retry or Ignore gives up.
        return r == platform::mb::Ignore;
    }
}

// Lines are decoded as cp1252, so the three bytes of a UTF-8 mark arrive as three characters, and
// mid(3) drops them. Otherwise the first line would not be recognised as a comment or a GO. Lines
// without the mark keep their indentation.
QString quitaMarcaBom(const QString& linea) {
    const QString recortada = platform::Trim(linea);
    const QString bom = QStringLiteral("\u00EF\u00BB\u00BF");
    return recortada.startsWith(bom) ? recortada.mid(3) : linea;
}

// The last statement shows its error outright. Earlier ones ask whether to go on showing errors,
// and a No turns `mostrar` off for the rest of the run while the status line still reports them.
void ejecutaSentencia(QString sentencia, bool& mostrar, Progreso* form, bool final) {
    DB_Dll& db = gDB();
    sentencia.remove(u'\r').remove(u'\n');
    db.EjecutaConsultaSQL(sentencia);
    db::Errors& errores = db.gCnn.errors();
    if (errores.isEmpty()) return;
    const QString descripcion = errores.Item(0).description;
    if (final) {
        platform::MsgBox(descripcion);
    } else {
        if (mostrar &&
            platform::MsgBox(QStringLiteral("Ocurrio el siguiente error ") + descripcion + kCrLf +
                                 QStringLiteral("- De continuar los errores, desea seguir visualizandolos?"),
                             platform::mb::YesNo, QStringLiteral("Atencion")) == platform::mb::No)
            mostrar = false;
        MuestraEstado(QStringLiteral("Ejecutando... ERROR"), form);
    }
    // Cleared so the next statement is not judged by this one's errors.
    errores.Clear();
}

// Gathers lines into one statement until a line starting with IF NOT EXISTS begins the next. With
// "IF NOT EXISTS a", "x", "IF NOT EXISTS b", the first two run together and the third runs after
// the loop. There are no passes here and nothing is written to the log.
void modoSentencias(const QStringList& lineas, Progreso* form, bool& Permiso) {
    QString actual;
    bool mostrar = true;
    bool primera = true;
    for (QString linea : lineas) {
        linea = quitaMarcaBom(linea);
        const QString recortada = platform::Trim(linea);
        if (recortada.startsWith(QLatin1String("--"))) continue;
        MuestraEstado(QStringLiteral("Analizando Script 0"), form);
        if (!permiteEliminar(linea, Permiso)) return;
        if (recortada.startsWith(QLatin1String("go"))) continue;
        // Nothing has been gathered at the first line, so it must not trigger a run. Skipped
        // comment lines leave `primera` true. The untrimmed line is tested, so an indented IF NOT
        // EXISTS does not split.
        if (linea.startsWith(QLatin1String("IF NOT EXISTS")) && !primera) {
            ejecutaSentencia(actual, mostrar, form, false);
            actual = linea + kCrLf;
        } else if (!recortada.isEmpty()) {
            actual += linea + kCrLf;
        }
        cede();
        MuestraEstado(QStringLiteral("Ejecutando... ") + gFunciones().Cortar(linea, 100), form);
        primera = false;
    }
    // No further IF NOT EXISTS follows the last statement to send it off, so it runs here.
    if (!platform::Trim(actual).isEmpty()) ejecutaSentencia(actual, mostrar, form, true);
}

} // namespace

QString ClaveAdministrador() {
    return platform::pagosini::Lee(platform::pagosini::clave("Scripts", "ClaveAdministrador"), QStringLiteral("KWEZ@"));
}

QString UltimoLog() {
    return g_ultimoLog;
}

// Splits the script into batches and runs them in passes, so a batch may use an object created
// further down. If view A reads view B defined after it, A fails in pass 1 with InvalidObject, B
// is created, and pass 2 runs only A. Permiso carries the operator's permission in and out.
void Ejecutar(const QString& Ruta, Progreso* Formulario, const QString& Filtro, bool& Permiso,
              bool ModoSentencias) {
    if (Ruta.isEmpty()) return;
    DB_Dll& db = gDB();
    const QTime t = platform::Now().time();
    // Hours, minutes and seconds with two digits each, so that two times never share a name.
    Log log(carpetaTemporalLog() + QStringLiteral("Script") + t.toString(QStringLiteral("HHmmss")) +
            QStringLiteral(".TXT"));
    // Taken from the log because the created name can differ from the one asked for. It is
    // published before the script is read, so UltimoLog names this run's log even after an early
    // return.
    const QString rutaLog = log.ruta();
    g_ultimoLog = rutaLog;

    bool confidencial = false;
    if (Ruta.contains(QLatin1String("VISTAS")))
        confidencial =
            platform::Trim(db::contexto::Cfg(QStringLiteral("SS_Confidencialidad"))) == QLatin1String("SI");

    QStringList lineas;
    if (!leeScript(Ruta, lineas)) return;
    if (ModoSentencias) {
        modoSentencias(lineas, Formulario, Permiso);
        return;
    }

    // Starts with one empty batch, so lotes.back() is valid from the first line on. A GO at the
    // end of the script leaves an empty last batch, which the run skips.
    std::vector<QString> lotes(1);
    for (QString linea : lineas) {
        linea = quitaMarcaBom(linea);
        const QString recortada = platform::Trim(linea);
        if (recortada.startsWith(QLatin1String("--"))) continue;
        MuestraEstado(QStringLiteral("Analizando Script ") + QString::number(lotes.size() - 1), Formulario);
        // The guard goes over the whole script before any batch is sent, so a refusal here means
        // that none has run.
        if (!permiteEliminar(linea, Permiso)) return;
        // Only a line that is exactly GO or / once trimmed ends a batch; "GO 5" stays in the batch
        // text.
        if (recortada == QLatin1String("GO") || recortada == QLatin1String("/"))
            lotes.emplace_back();
        else if (!recortada.isEmpty())
            lotes.back() += linea + kCrLf;
        cede();
    }

    db.EjecutaConsultaSQL(QStringLiteral("SET NOCOUNT ON"));
    // A failure here is shown but does not stop the run; the list is cleared so it is not blamed
    // on the first batch.
    if (!db.gCnn.errors().isEmpty()) {
        platform::MsgBox(db.gCnn.errors().Item(0).description);
        db.gCnn.errors().Clear();
    }

    bool huboErrores = false;
    const int ultimo = int(lotes.size()) - 1;
    // Indexed like `lotes` and kept across passes, so a batch that succeeded is not run twice.
    std::vector<bool> ejecutado(lotes.size(), false);
    // Batches still failing with a missing object in the last pass, for the final report.
    struct Faltante {
        long numero;
        QString descripcion;
        QString lote;
    };
    std::vector<Faltante> faltantes;
    bool reintentar = false;
    // The limit ends scripts whose objects never appear. A pass without a missing object ends the
    // loop sooner. While passes go on, batches that failed for another reason are tried again too.
    for (int pasada = 1; pasada <= 20; ++pasada) {
        reintentar = false;
        faltantes.clear();
        for (int i = 0; i <= ultimo; ++i) {
            QString lote = sustituye(lotes[size_t(i)]);
            cede();
            // The filter is case-sensitive and sees the text after the marks are filled in, but
            // before the accounts view is replaced.
            if (!Filtro.isEmpty() && !lote.contains(Filtro)) continue;
            if ((Ruta.contains(QLatin1String("VISTAS")) || Ruta.contains(QLatin1String("COMPLETO"))) &&
                lote.contains(QLatin1String("CREATE VIEW dbo.SS_MA_CUENTAS")))
                lote = vistaCuentas(confidencial);
            MuestraEstado(QStringLiteral("Ciclo: ") + QString::number(pasada) + u'(' + QString::number(i) +
                              QStringLiteral(" de ") + QString::number(ultimo) + u')',
                          Formulario);
            // A batch that ran in an earlier pass is not run again; a drop is never repeated.
            const bool omitir = platform::Trim(lote).isEmpty() || ejecutado[size_t(i)] ||
                                (pasada == 1 && lote.contains(QLatin1String("FMT_ESTADISTICAFH"))) ||
                                (pasada > 1 && lote.contains(QLatin1String("drop ")));
            if (!omitir) {
                try {
                    // An exception is dropped because the outcome is read from the connection's
                    // error list just below.
                    db.EjecutaConsultaSQL(lote);
                } catch (...) {
                }
                db::Errors& errores = db.gCnn.errors();
                if (errores.isEmpty()) {
                    ejecutado[size_t(i)] = true;
                } else {
                    // Only the first error in the list decides whether the batch is logged or
                    // retried.
                    const long n = numeroNativo(errores.Item(0));
                    if (!errorSilencioso(n)) {
                        log.entrada(n, errores.Item(0).description, lote);
                        huboErrores = true;
                    }
                    if (n == db::native::InvalidObject) {
                        reintentar = true;
                        // Keeps copies, since the error list is cleared before the next batch.
                        faltantes.push_back({n, errores.Item(0).description, lote});
                    }
                }
            }
            db.gCnn.errors().Clear();
            cede();
        }
        if (!reintentar) break;
    }
    // Objects that never appeared: the script did not run completely, and the log says why.
    if (reintentar) {
        // Errors with a silent number were kept out of the log during the passes, so this is where
        // a missing object of that kind gets written.
        for (const Faltante& f : faltantes)
            log.entrada(f.numero, f.descripcion, f.lote);
        huboErrores = !faltantes.empty() || huboErrores;
    }
    log.cierra();

    // An "Automatica" run shows no box and opens no file; the log remains on disk.
    if (huboErrores && db::contexto::parametroAdicional() != QLatin1String("Automatica")) {
        platform::MsgBox(QStringLiteral("Se detectaron errores, consulte el archivo ") + rutaLog);
        platform::OpenFile(rutaLog);
    }
}

void MuestraEstado(const QString& Texto, Progreso* Formulario) {
    if (!Formulario) return;
    // A failure to draw must not stop the script that is running.
    try {
        DibujaProgreso(Formulario, -1, 100, false, Texto);
    } catch (...) {
    }
}

// Valor -1 means draw again with the last value: after 40 of 100, a call with -1 and 100 shows 40%
// again. Only Valor is remembered, not Maximo, so the percentage follows the Maximo of each call.
// A Maximo of 0 gives 0%.
void DibujaProgreso(Progreso* Picture, double Valor, double Maximo, bool Exacto, const QString& Titulo) {
    Q_UNUSED(Exacto);
    double fraccion = 0;
    if (Valor == -1) {
        fraccion = Maximo != 0 ? g_ultimoValor / Maximo : 0;
    } else {
        g_ultimoValor = Valor;
        fraccion = Maximo != 0 ? Valor / Maximo : 0;
    }
    // Rounds halves up: 1 of 8 is 12.5 and shows 13%. The fraction is not limited, so 150 of 100
    // shows 150%.
    const int porcentaje = int(std::floor(fraccion * 100 + 0.5));
    if (Picture) Picture->dibuja(Titulo + u' ' + QString::number(porcentaje) + u'%', fraccion);
}

// Extension is changed for the caller too: "txt" comes back as ".txt", and an empty one as ".".
QString ArchivoTemporal(const QString& Nombre, QString& Extension) {
    if (!Extension.startsWith(u'.')) Extension = u'.' + Extension;
    QString carpeta;
    if (!qEnvironmentVariable("TEMP").isEmpty() || !qEnvironmentVariable("temp").isEmpty()) {
        carpeta = platform::Trim(qEnvironmentVariable("TMP"));
        if (carpeta.isEmpty()) carpeta = platform::Trim(qEnvironmentVariable("tmp"));
    }
    if (carpeta.isEmpty()) carpeta = gSistema().CarpetaTemporal();
    carpeta = gFunciones().Carpeta(carpeta);
    // Without a name the time serves as one: 09:05:07 gives "090507".
    const QString nombre =
        Nombre.isEmpty() ? platform::Now().time().toString(QStringLiteral("HHmmss")) : Nombre;
    // Created here, empty, as a file of ours: a link planted at the name is never written through.
    QFile archivo;
    const QString ruta = platform::files::createNew(carpeta + nombre + Extension, archivo, true);
    // Closed so the caller can open it by path. Use the returned path rather than building one
    // from Nombre, since createNew decides it.
    archivo.close();
    return ruta;
}

} // namespace stuff3
