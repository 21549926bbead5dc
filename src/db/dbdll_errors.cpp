// Error treatment with its log, and the schema tests.
#include "db/dbdll.h"

#include "platform/dates.h"
#include "platform/archivo_danado.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/paths.h"

#include <QFile>

namespace {

// Shared by the dialog and the log line, so both word an error alike: number 5 with description "
// x " gives "Ha ocurrido el Siguiente Error (5) x".
QString mensajeError(long numero, const QString& descripcion) {
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(numero) +
           QStringLiteral(") ") + descripcion.trimmed();
}

} // namespace

// The accent flag changes nothing but the Yes answer. A code outside the six cases gives an empty
// string, so the log line then ends after "Respondió : ".
QString DB_Dll::PalabraRespuesta(int respuesta, bool conAcento) {
    switch (respuesta) {
    case platform::mb::Retry:
        return QStringLiteral("Reintentar");
    case platform::mb::Ignore:
        return QStringLiteral("Ignorar");
    case platform::mb::Abort:
        return QStringLiteral("Abortar");
    case platform::mb::Cancel:
        return QStringLiteral("Cancelar");
    case platform::mb::Yes:
        return conAcento ? QStringLiteral("Sí") : QStringLiteral("Si");
    case platform::mb::No:
        return QStringLiteral("No");
    default:
        return {};
    }
}

QString DB_Dll::LineaLogErrores(const QDateTime& momento, const QString& rutina, long numero,
                                const QString& descripcion, int respuesta) {
    // A null routine adds nothing. Otherwise the trim further down drops the leading blank, so
    // "errAddField" is logged as "Rutina: - errAddField Mensaje ...".
    const QString parteRutina = rutina.isNull() ? QString() : QStringLiteral(" - ") + rutina;
    return momento.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ") +
           parteRutina.trimmed() + QStringLiteral(" Mensaje ") + mensajeError(numero, descripcion).trimmed() +
           QStringLiteral(" Respondió : ") + PalabraRespuesta(respuesta, true);
}

// Shows the error, logs it with the answer and hands that answer back. The caller does the
// repeating: the loops below go round again on Retry and give up on any other value.
int DB_Dll::TratamientoErrores(const platform::VbError& CodErr, std::optional<int> Botones,
                               const QString& Rutina) {
    if (CodErr.number() == 0) return 0;
    // The log is ours to write: it lies in the data folder unless a path was set.
    const QString ruta =
        gLogErr.trimmed().isEmpty() ? platform::paths::dataFile(QStringLiteral("BXERR.LOG")) : gLogErr;
    // The text goes through OcultaClaves before it is shown. The log call below does the same with
    // the bare description, because LineaLogErrores adds the number and prefix itself.
    const QString mensaje = funciones().OcultaClaves(mensajeError(CodErr.number(), CodErr.description()));
    const QString parteRutina = Rutina.isNull() ? QString() : QStringLiteral(" - ") + Rutina;
    const QString titulo = CodErr.source() + parteRutina + QStringLiteral(" Aviso al operador!!! - 5 ");
    const int estilo = Botones.value_or(platform::mb::AbortRetryIgnore + platform::mb::Critical);
    // After a damaged database file, what follows from it is not asked: the damage is told once.
    int respuesta = platform::mb::Abort;
    // When the question is skipped, Abort stands as the answer, so a caller looping on Retry
    // stops; the error is still logged.
    if (!platform::danos::Calla())
        respuesta = platform::MsgBox(mensaje, estilo, titulo);
    // A failure while logging must not replace the operator's answer, so exceptions end here and
    // the writer's false result is ignored.
    try {
        AgregaLineaLogErrores(ruta,
                              LineaLogErrores(platform::Now(), Rutina, CodErr.number(),
                                              funciones().OcultaClaves(CodErr.description()), respuesta));
    } catch (...) {
    }
    return respuesta;
}

bool DB_Dll::AgregaLineaLogErrores(const QString& ruta, const QString& linea) {
    return platform::AgregaAlLog(ruta, linea);
}

// ---------------------------------------------------------------- schema

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const std::optional<QString>& ValorDefault) {
    // Each Retry runs the whole body again, rebuilding the statement from the arguments; success
    // or any other answer leaves the method.
    for (;;) {
        try {
            const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
            QString porDefecto;
            // The default gets a named constraint: table Clientes, column Zona and default 0 give
            // " CONSTRAINT DF_Clientes_Zona DEFAULT (0)".
            if (ValorDefault)
                porDefecto = QStringLiteral(" CONSTRAINT DF_") + NombreSeguro(Tabla).trimmed() +
                             QStringLiteral("_") + NombreSeguro(Campo).trimmed() +
                             QStringLiteral(" DEFAULT (") + *ValorDefault + QStringLiteral(")");
            QString sql = QStringLiteral("ALTER TABLE dbo.") + NombreSeguro(Tabla) + QStringLiteral(" ADD ") +
                          NombreSeguro(Campo) + QStringLiteral(" ") + Tipo + nulos + porDefecto;
            // Being a non-const QString, sql selects the overload that writes the prepared text
            // back into it. Keep it built inside the loop, so that a retry starts from unprepared
            // text.
            EjecutaConsultaSQL(sql);
            // A silent write: the treatment below still gets to see the failure.
            if (!gCnn.errors().isEmpty()) {
                // Only the first provider error is turned into the exception; later ones in the
                // collection are not reported.
                const db::ProviderError e = gCnn.errors().Item(0);
                throw platform::VbError(e.number, e.description, e.source);
            }
            return;
        } catch (const platform::VbError& e) {
            // The question goes through gDB(), so the log path used is that of the program-wide
            // object even if this method runs on another DB_Dll.
            const int r = gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("errAddField"));
            if (r == platform::mb::Retry) continue;
            return;
        }
    }
}

namespace {

// The catalogue query of ExisteTablaDB and ExisteCampoDB: true when a row's first column equals the
// name (trimmed, any case). Retry asks again; any other answer gives false.
bool nombreEnCatalogo(DB_Dll& base, const QString& sql, const QString& nombre) {
    const QString buscado = nombre.trimmed();
    for (;;) {
        try {
            // Declared inside the try, so each retry opens a fresh recordset.
            db::Recordset rs;
            rs.Open(sql, base.gCnn, db::adOpenForwardOnly, db::adLockReadOnly);
            for (; !rs.Eof(); rs.MoveNext())
                if (rs.Fields(0).toString().trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return true;
            return false;
        } catch (const platform::VbError& e) {
            const int r = gDB().TratamientoErrores(e, std::nullopt, QStringLiteral("VerificaCampos"));
            if (r == platform::mb::Retry) continue;
            return false;
        }
    }
}

} // namespace

// Fetches the list of names and compares here, so Tabla never enters the query text. The Oracle
// branch joins USER_VIEWS so that a view counts as a table too.
bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    const QString sql = gCnn.engine() == db::Connection::Engine::Oracle
                            ? QStringLiteral("SELECT TABLE_NAME FROM USER_TABLES UNION ALL "
                                             "SELECT VIEW_NAME AS TABLE_NAME FROM USER_VIEWS")
                            : QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES");
    return nombreEnCatalogo(*this, sql, Tabla);
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // With an Oracle provider the catalogue is not consulted and each column counts as present, so
    // VerCampoDB adds none there.
    if (gDB().gProveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive)) return true;
    QString sql = QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ") +
                  db::sqlLiteral(Tabla);
    // The catalogue filter is added only for the SQL Server engine with a database name set;
    // otherwise the table name alone decides.
    if (gCnn.engine() == db::Connection::Engine::SqlServer && !gDBName.trimmed().isEmpty())
        sql += QStringLiteral(" AND TABLE_CATALOG = ") + db::sqlLiteral(gDBName);
    return nombreEnCatalogo(*this, sql, Campo);
}

bool DB_Dll::TieneTablaPropia(const QString& Tabla) {
    // An empty column makes the key the table name alone, so table and column answers share one
    // cache.
    return TieneCampoPropio(Tabla, QString());
}

bool DB_Dll::TieneCampoPropio(const QString& Tabla, const QString& Campo) {
    const quint64 apertura = gCnn.openSerial();
    // A changed serial means gCnn was opened again, perhaps on another database, so the old
    // answers are dropped before any lookup.
    if (apertura != m_aperturaEsquema) {
        m_esquemaPropio.clear();
        m_aperturaEsquema = apertura;
    }
    const QString tabla = Tabla.trimmed().toUpper();
    // Table " clientes " with column "zona" gives "CLIENTES.ZONA"; a blank column gives just
    // "CLIENTES".
    const QString clave = Campo.trimmed().isEmpty() ? tabla : tabla + u'.' + Campo.trimmed().toUpper();
    if (const auto it = m_esquemaPropio.constFind(clave); it != m_esquemaPropio.cend()) return *it;
    bool existe;
    if (clave == tabla) {
        existe = ExisteTablaDB(Tabla);
    } else {
        // A column of a table that is not there is not there either, on every engine.
        existe = TieneTablaPropia(Tabla) && ExisteCampoDB(Tabla, Campo);
    }
    // Closed, nothing is learnt: the next opening asks.
    if (apertura != 0) m_esquemaPropio.insert(clave, existe);
    return existe;
}

// The result does not tell whether a column was added: AddField puts its failures to the operator
// and returns nothing.
bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                        bool PermiteNulos, const std::optional<QString>& ValorDefault) {
    // A table that is not there ends the call before any ALTER TABLE is tried.
    if (!ExisteTablaDB(Tabla)) return true;
    if (!ExisteCampoDB(Tabla, Campo) && Agregar) AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}
