// Lookups of the suite's tables, the login-context values they read, and the engine
// adaptation of SQL fragments and files into binary fields.
#include "db/dbdll.h"
#include "db/statements.h"

#include "ext/ext_funciones.h"
#include "platform/archivo_danado.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/text.h"

#include <QFile>

namespace db::contexto {

namespace {
QString g_parametroAdicional;
bool g_bloqueoCuentas = false;
bool g_utilizarFechaDia = false;
// The function-local static is built on first use, so a reader can be installed even during static
// initialisation. An empty function tests as false, which is how Cfg and hayLectorCfg know that
// none is installed.
LectorCfg& lectorCfg() {
    static LectorCfg lector;
    return lector;
}
} // namespace

QString parametroAdicional() {
    return g_parametroAdicional;
}
void setParametroAdicional(const QString& valor) {
    g_parametroAdicional = valor;
}
bool bloqueoCuentas() {
    return g_bloqueoCuentas;
}
void setBloqueoCuentas(bool activo) {
    g_bloqueoCuentas = activo;
}
bool utilizarFechaDia() {
    return g_utilizarFechaDia;
}
void setUtilizarFechaDia(bool activo) {
    g_utilizarFechaDia = activo;
}
void setLectorCfg(LectorCfg lector) {
    lectorCfg() = std::move(lector);
}
bool hayLectorCfg() {
    return bool(lectorCfg());
}

QString SentenciaCfg(const QString& tabla, const QString& clave, const QString& grupo) {
    // Only the key is trimmed; a group other than DATOS goes into its literal as given.
    QString sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + tabla +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = ") + db::sqlLiteral(clave.trimmed());
    if (!platform::EqualsText(grupo, QStringLiteral("DATOS")))
        sql += QStringLiteral(" AND GRUPO =") + db::sqlLiteral(grupo);
    return sql;
}

// Opening, reading and closing are separate steps, so the treatment decides about an error in
// each. The caller gets values only when the run finished and the recordset really opened;
// otherwise it gets a default result with completa false.
LecturaCfg LeeFilaCfg(DB_Dll& base, QString sql, const QString& clave,
                      platform::StepRunner::Treatment tratamiento, bool soloAux) {
    const QString c = clave.trimmed();
    if (platform::EqualsText(c, QStringLiteral("[FECHA DESDE]")) ||
        platform::EqualsText(c, QStringLiteral("[FECHA HASTA]")))
        sql = sql.toUpper();
    LecturaCfg lectura;
    db::Recordset rs;
    bool abierto = false;
    platform::StepRunner runner(std::move(tratamiento));
    const bool completo = runner.run({
        [&] {
            base.AbrirRecordset(sql, rs);
            // A read the operator already abandoned in the database layer ends here.
            abierto = rs.State() != db::adStateClosed;
        },
        [&] {
            if (!abierto) return;
            if (rs.Eof()) {
                // One blank marks a missing key and keeps it distinct from the empty text of a
                // failed read.
                lectura.valor = QStringLiteral(" ");
                lectura.valorAux = soloAux ? QStringLiteral(" ") : QString();
            } else {
                lectura.valor = gFunciones().CampoATexto(rs[QStringLiteral("Valor")].Value());
                lectura.valorAux = gFunciones().CampoATexto(rs[QStringLiteral("ValorAux")].Value());
            }
        },
        [&] { base.CierraRecordset(rs); },
    });
    if (!completo || !abierto) {
        // The run may have stopped with the recordset still open, so it is closed here again. An
        // error in this close is ignored because the read has already failed.
        try {
            base.CierraRecordset(rs);
        } catch (const platform::VbError&) {
        }
        return {};
    }
    lectura.completa = true;
    return lectura;
}

// A missing key arrives as one blank, which trims to nothing and so also gives "1". Cfg does not
// apply the rule to a failed read, which stays empty text.
QString ReglaThemeCfg(const QString& clave, const QString& valor) {
    if (platform::EqualsText(clave, QStringLiteral("THEME")) && valor.trimmed().isEmpty())
        return QStringLiteral("1");
    return valor;
}

QString Cfg(const QString& clave, const QString& grupo) {
    // An installed reader answers alone: the open check, the THEME rule and the clearing of errors
    // below belong to the fallback read.
    if (const LectorCfg& lector = lectorCfg()) return lector(clave, grupo);
    DB_Dll& db = gDB();
    if (!db.gOpenFlag) return {};
    // No operator to ask here: a failed read is empty text.
    const LecturaCfg lectura = LeeFilaCfg(
        db, SentenciaCfg(QStringLiteral("TA_CONFIGURACION"), clave, grupo), clave,
        [](const platform::VbError&) { return platform::mb::Abort; }, false);
    // GActualizarDatoScript judges success by this same collection, so an error left over from a
    // failed read could be taken for one of its own.
    db.gCnn.errors().Clear();
    return lectura.completa ? ReglaThemeCfg(clave, lectura.valor) : QString();
}

} // namespace db::contexto

namespace ModGlobal {

namespace {

// A date (and time) as an unambiguous literal; midnight keeps the date alone.
QString literalFecha(const QDateTime& momento) {
    // 5 March 2024 at midnight gives 20240305, and at half past two in the afternoon 20240305
    // 14:30:00. SQL Server reads the form without separators the same way under any language or
    // date-order setting.
    const bool soloFecha = momento.time() == QTime(0, 0);
    return db::sqlLiteral(
        momento.toString(soloFecha ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMMdd HH:mm:ss")));
}

// The empty result for codes outside 1 to 5 is what ObtieneCotizacion tests to refuse a currency.
// The fixed names also keep the caller's text out of the column name.
QString columnaCotizacion(int codigo) {
    switch (codigo) {
    case 1:
        return QStringLiteral("Moneda1");
    case 2:
        return QStringLiteral("Moneda2");
    case 3:
        return QStringLiteral("moneda3");
    case 4:
        return QStringLiteral("moneda4");
    case 5:
        return QStringLiteral("moneda5");
    default:
        return {};
    }
}

// Swallows every exception, so clean-up cannot replace a result already obtained. A recordset that
// is not open is left alone.
void cierra(db::Recordset& rs) {
    try {
        if (rs.State() == db::adStateOpen) rs.Close();
    } catch (...) {
    }
}

} // namespace

// Looks for a rate at the exact moment, then for the latest one before it, and falls back to 1
// when there is neither. With rows for 1 and 5 March, code 2 on 3 March reads Moneda2 of the 1
// March row. Both arguments are changed for the caller: the code is trimmed and an empty moment
// becomes today's date.
std::optional<platform::Currency> ObtieneCotizacion(QString& Moneda, QString& Momento) {
    Moneda = platform::Trim(Moneda);
    if (Moneda.isEmpty()) return platform::Currency::fromInt(1);
    if (platform::Trim(Momento).isEmpty()) Momento = platform::Date().toString(QStringLiteral("dd/MM/yyyy"));
    bool numero = false;
    // The code must be a whole number: "02" is read as 2, while a text such as "USD" gives
    // nothing.
    const int codigo = Moneda.toInt(&numero);
    if (!numero || columnaCotizacion(codigo).isEmpty()) return std::nullopt;
    const std::optional<QDateTime> momento = platform::MomentoGuardado(QVariant(Momento));
    if (!momento) return std::nullopt;
    const QString fecha = literalFecha(*momento);

    DB_Dll& db = gDB();
    db::Recordset rs;
    // Stays empty until a rate is settled, so a query that throws gives the caller nothing instead
    // of a made-up rate.
    std::optional<platform::Currency> tasa;
    try {
        db.AbrirRecordset(
            QStringLiteral("select * from ta_Cotizacion  with(nolock)  where fecha_hora = ") + fecha, rs);
        const bool exacta = rs.State() == db::adStateOpen && !rs.Eof();
        if (exacta && codigo == 1) {
            // The local currency at an exact moment is always 1.
            tasa = platform::Currency::fromInt(1);
        } else {
            if (!exacta)
                db.AbrirRecordset(
                    QStringLiteral("select top 1 * from ta_Cotizacion  with(nolock)  where fecha_hora < ") +
                        fecha + QStringLiteral(" order by fecha_hora desc"),
                    rs);
            if (rs.State() != db::adStateOpen || rs.Eof())
                tasa = platform::Currency::fromInt(1);
            else
                tasa = rs.Fields(columnaCotizacion(codigo)).toCurrency();
        }
    } catch (...) {
    }
    cierra(rs);
    return tasa;
}

// Builds a SELECT on one table, opens it and tells whether it has a row. A given LRCS stays open
// for the caller to read and close; without one, a private recordset is used just for the test.
bool BuscaRegistro(const QString& Tabla, const QString& Valor, const QString& Campo, db::Recordset* LRCS,
                   int Tipo, const QString& Condicion, bool SoloLectura) {
    DB_Dll& db = gDB();
    const QString tabla = DB_Dll::NombreSeguro(Tabla);
    QString sql;
    // A non-empty condition replaces the whole comparison: Valor, Campo and Tipo are then ignored.
    if (Condicion.isEmpty()) {
        const QString campo = DB_Dll::NombreSeguro(Campo);
        const QString base =
            QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral("  with(nolock)  WHERE ");
        // Tipo chooses the comparison. Type 8 trims the column but not the value, type 7 trims the
        // value but not the column, and types 3 to 5 convert the text to a number and compare
        // without quotes. Other types compare the value as given.
        switch (Tipo) {
        case 8:
            sql = base + QStringLiteral("LTRIM(RTRIM(") + campo + QStringLiteral(")) =") +
                  db::sqlLiteral(Valor);
            break;
        case 7:
            sql = base + campo + QStringLiteral(" = ") + db::sqlLiteral(platform::Trim(Valor)) + u' ';
            break;
        case 3:
        case 4:
        case 5: {
            const platform::Currency n = gFunciones().TextoANumero(Valor);
            sql = base + campo + QStringLiteral(" = ") + n.toSqlString();
            break;
        }
        default:
            sql = base + campo + QStringLiteral(" = ") + db::sqlLiteral(Valor);
            break;
        }
    } else {
        // A condition with its own WHERE needs a blank on both sides of the word to be recognised:
        // " WHERE ID = 3" is used as it stands, while "ID = 3" gets the word added.
        const QString union_ = Condicion.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive)
                                   ? QStringLiteral(" ")
                                   : QStringLiteral(" WHERE ");
        sql =
            QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  ") + union_ + Condicion;
    }
    sql = db.SS_TSinonimos(sql);

    db::Recordset propio;
    db::Recordset& rs = LRCS ? *LRCS : propio;
    bool hallado = false;
    int paso = 0;
    // Step 0 opens, step 1 tests for a row and step 2 closes the private recordset. The counter
    // rises only after a step succeeds, so Retry repeats the failed step and Ignore moves past it.
    // Abort leaves the loop with hallado as it stands, so a failure while closing does not undo a
    // row already found.
    while (paso < 3) {
        try {
            if (paso == 0) {
                // Closed first because the caller's recordset may come in open, and because a
                // retry passes here again.
                cierra(rs);
                const int cursor = SoloLectura || !LRCS ? db::adOpenForwardOnly : db::adOpenDynamic;
                const int bloqueo = SoloLectura || !LRCS ? db::adLockReadOnly : db::adLockOptimistic;
                rs.Open(sql, db.gCnn, cursor, bloqueo, -1);
            } else if (paso == 1) {
                // Right after opening, Bof is true only for an empty result, so no move is needed.
                hallado = !rs.Bof();
            } else if (!LRCS) {
                cierra(rs);
            }
            ++paso;
        } catch (const platform::VbError& e) {
            // When messages are silenced the error counts as Abort, so an unattended run does not
            // wait for an answer.
            const int r = platform::danos::Calla()
                              ? int(platform::mb::Abort)
                              : platform::MsgBox(e.description(), platform::mb::AbortRetryIgnore + platform::mb::Critical,
                                                 QStringLiteral("Aviso al Operador"));
            if (r == platform::mb::Retry) continue;
            if (r == platform::mb::Ignore) {
                ++paso;
                continue;
            }
            break;
        }
    }
    return hallado;
}

// Searches by the code the flag names and then by the other one. If "A1" is the optional code of
// account 1101 and the flag comes in false, the search by Codigo fails, the second one matches,
// Cuenta becomes "1101" and the flag turns true.
bool ExisteCuenta(QString& Cuenta, db::Recordset* LRCS, bool SoloLectura, bool& PorCodigoOpcional) {
    DB_Dll& db = gDB();
    db::Recordset propio;
    db::Recordset& rs = LRCS ? *LRCS : propio;
    const int cursor = SoloLectura ? db::adOpenForwardOnly : db::adOpenDynamic;
    const int bloqueo = SoloLectura ? db::adLockReadOnly : db::adLockOptimistic;
    // Cuenta is captured by reference but rewritten only after a match, so the second query still
    // looks for the caller's original text. Both queries reuse rs, which therefore ends on the
    // last one run.
    auto consulta = [&](bool opcional) {
        const QString campo = opcional ? QStringLiteral("CodigoOpcional") : QStringLiteral("Codigo");
        db.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") + campo +
                              QStringLiteral(" =  ") + db::sqlLiteral(Cuenta),
                          rs, nullptr, cursor, bloqueo, -1);
        return rs.State() == db::adStateOpen && !rs.Eof();
    };
    bool existe = false;
    if (consulta(PorCodigoOpcional)) {
        existe = true;
        Cuenta = rs.Fields(QStringLiteral("codigo")).toString();
    } else if (PorCodigoOpcional) {
        existe = consulta(false);
    } else if (consulta(true)) {
        existe = true;
        PorCodigoOpcional = true;
        Cuenta = rs.Fields(QStringLiteral("codigo")).toString();
    }
    // A caller's recordset is left as the last query left it, even when no account was found, so
    // closing it is the caller's task.
    if (!LRCS) cierra(rs);
    return existe;
}

int16_t ObtienePeriodo(const QString& Fecha) {
    DB_Dll& db = gDB();
    // The time is set to midnight so that the literal is the date alone. A period whose [FECHA
    // HASTA] is stored as midnight of its last day then still includes that day.
    const QString fecha =
        literalFecha(QDateTime(platform::FechaGuardadaOError(QVariant(Fecha)), QTime(0, 0)));
    db::Recordset rs;
    db.AbrirRecordset(QStringLiteral("Select * from MV_EJERCICIOS  with(nolock)  where [FECHA DESDE] <= ") +
                          fecha + QStringLiteral(" and [FECHA HASTA] >= ") + fecha,
                      rs);
    // The period stays 1 when no row covers the date.
    int16_t periodo = 1;
    if (rs.State() == db::adStateOpen && !rs.Eof())
        periodo = (platform::CInt(rs.Fields(QStringLiteral("Periodo")).Value()));
    cierra(rs);
    return periodo;
}

// Access is open unless the restriction is active and the user has a group. The first lookup then
// asks for the account together with that group, the second for the account with any group.
bool ValidaCuentaUsuario(const QString& Usuario, const QString& Cuenta) {
    if (!db::contexto::bloqueoCuentas()) return true;
    DB_Dll& db = gDB();
    const QString grupo =
        platform::Trim(db.DatosTabla(QStringLiteral("TA_USUARIOS"), Usuario, QStringLiteral("GRUPO"),
                                     QStringLiteral("NOMBRE"), 8, QString(), true, false)
                           .toString());
    if (grupo.isEmpty()) return true;
    const QString condicion = QStringLiteral(" CUENTA = ") + db::sqlLiteral(Cuenta) +
                              QStringLiteral(" AND GRUPOUSER = ") + db::sqlLiteral(grupo);
    if (db.ExisteEnTabla(QStringLiteral("MA_CUENTAS_USUARIOS"), Cuenta, QStringLiteral("CUENTA"), nullptr, 8,
                         condicion, true))
        return true;
    // An account with no row at all is open to everyone. If 1101 is listed only for group A, a
    // user of group B is refused it, but may use 1102 when that has no rows.
    return !db.ExisteEnTabla(QStringLiteral("MA_CUENTAS_USUARIOS"), Cuenta, QStringLiteral("CUENTA"), nullptr,
                             8, QString(), true);
}

QDateTime ObtieneFechaServidor() {
    DB_Dll& db = gDB();
    db::Recordset rs;
    try {
        rs = db.gCnn.Execute(QStringLiteral("select  getDate() as fecha"));
        if (rs.State() == db::adStateOpen && !rs.Eof()) {
            const QDateTime t = rs.Fields(QStringLiteral("fecha")).toDateTime();
            cierra(rs);
            // The date is rebuilt from whole seconds, which drops the milliseconds the server
            // sends.
            if (t.isValid())
                return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
            return platform::Now();
        }
    } catch (...) {
        db.gCnn.errors().Clear();
        // The server cannot be asked: the workstation's clock is the best answer.
        return platform::Now();
    }
    cierra(rs);
    // Reached only when the query ran without an exception but gave no row; a query that throws
    // has already returned the workstation's clock. A FECHAOPERHASTA that does not read as a date
    // also ends at that clock.
    if (db::contexto::utilizarFechaDia()) {
        const QString hasta = db::contexto::Cfg(QStringLiteral("FECHAOPERHASTA"));
        if (const std::optional<QDate> dia = platform::FechaGuardada(QVariant(hasta)))
            return QDateTime(*dia, QTime(0, 0));
    }
    return platform::Now();
}

QString AdaptaSQLMotor(const QString& Texto) {
    if (!gDB().gConnString.contains(QLatin1String("oracle"), Qt::CaseInsensitive)) return Texto;
    // A single word is handled as a function name, so LEN in any case becomes LENGTH and another
    // word returns unchanged.
    if (gFunciones().CuentaPalabras(Texto) <= 1)
        return Texto.toUpper() == QLatin1String("LEN") ? QStringLiteral("LENGTH") : Texto;
    if (!Texto.contains(QLatin1String("top "), Qt::CaseInsensitive)) return Texto;
    // "SELECT TOP 5 * FROM T" is cut into "SELECT ", the number 5 and " FROM T", then joined as
    // SELECT * FROM T WHERE ROWNUM <= 5. The limit is added as a WHERE at the end, so this form
    // suits a fragment that has none of its own.
    const qsizetype p = Texto.indexOf(QLatin1String("top"), 0, Qt::CaseInsensitive);
    const QString cabeza = Texto.left(p);
    const QString resto = Texto.mid(p + 3);
    const qsizetype asterisco = resto.indexOf(u'*');
    const QString numero = asterisco < 0 ? resto : resto.left(asterisco);
    const QString cola = asterisco < 0 ? QString() : resto.mid(asterisco + 1);
    return cabeza + QStringLiteral(" * ") + cola + QStringLiteral(" WHERE ROWNUM <= ") + numero;
}

namespace {

// The entry carries the file-not-found number whatever went wrong; the real cause is in the text.
// A blank gLogErr sends it to BXERR.LOG among the program's data files.
void registraFalloArchivo(const QString& rutina, const QString& ruta, const QString& motivo) {
    const QString log = gDB().gLogErr.trimmed().isEmpty()
                            ? platform::paths::dataFile(QStringLiteral("BXERR.LOG"))
                            : gDB().gLogErr;
    DB_Dll::AgregaLineaLogErrores(
        log, DB_Dll::LineaLogErrores(
                 platform::Now(), rutina, platform::err::FileNotFound,
                 QStringLiteral("No se pudo leer el archivo ") + ruta + QStringLiteral(": ") + motivo, 0));
}

// The field is set only after the whole file is in memory, so a failed read leaves it as it was.
// Each failure is logged under the public routine's name and returns false.
bool cargaArchivo(db::Field& campo, const QString& ruta, const QString& rutina, bool porPartes) {
    const QString real = platform::paths::findCaseInsensitive(platform::paths::fromWindowsPath(ruta));
    // Reading a database file the program has open would drop its connections' locks.
    if (platform::files::esBaseAbierta(real)) {
        registraFalloArchivo(rutina, ruta, QStringLiteral("es una base de datos abierta por el programa"));
        return false;
    }
    // Must stay after the check above: with POSIX locks, closing this second handle is enough to
    // release those the process holds on the file.
    QFile archivo(real);
    if (!archivo.open(QIODevice::ReadOnly)) {
        registraFalloArchivo(rutina, ruta, archivo.errorString());
        return false;
    }
    QByteArray datos;
    const qint64 n = archivo.size();
    if (!porPartes) {
        datos = archivo.readAll();
    } else {
        // The remainder first, then whole blocks of 1024, as the field's chunks were appended.
        datos = archivo.read(n % 1024);
        // A file of 2500 bytes gives 452 first and then two blocks of 1024. The bytes keep the
        // file's order, so the result equals that of readAll.
        for (qint64 i = 0; i < n / 1024; ++i)
            datos += archivo.read(1024);
    }
    // The size was taken before reading, so a read cut short by an error or by a shrinking file is
    // caught here and not stored as if complete.
    if (datos.size() != n) {
        registraFalloArchivo(rutina, ruta, archivo.errorString());
        return false;
    }
    try {
        campo.setValue(datos);
    } catch (const platform::VbError& e) {
        registraFalloArchivo(rutina, ruta, e.description());
        return false;
    }
    return true;
}

} // namespace

bool GrabaArchivoEnCampo(db::Field Campo, const QString& Ruta) {
    return cargaArchivo(Campo, Ruta, QStringLiteral("GrabaArchivoEnCampo"), false);
}

// Stores the same bytes as GrabaArchivoEnCampo; only the way of reading and the routine name in
// the log differ.
bool GrabaArchivoEnCampoPorPartes(db::Field Campo, const QString& Ruta) {
    return cargaArchivo(Campo, Ruta, QStringLiteral("GrabaArchivoEnCampoPorPartes"), true);
}

} // namespace ModGlobal
