/*
 * Sign-in checks a name and password against TA_USUARIOS, and a refused password leads to a login
 * form shown at most three times. The form's attempts run through the same check as a direct call:
 * what it reads are the login globals, and a good password may also renew the stored hash. A
 * sign-in that succeeds on another server or database hands the new names back through the shared
 * database object. The entry row in Control_Acceso, the central administrator test and the storing
 * of new passwords work on that same object.
 */
#include "app/user_check.h"

#include "app/base_local.h"
#include "app/clave_anticipada.h"
#include "app/frm_acceso.h"
#include "app/startup.h"
#include "core/login_context.h"
#include "core/modglobal_convert.h"

#include "db/dbdll.h"
#include "db/session.h"
#include "db/statements.h"
#include "ext/clave_usuario.h"
#include "ext/ext_funciones.h"
#include "ext/ext_sistema.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>

namespace ModGlobal {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The session's name wins; otherwise the program file's name loses just its last extension, so
// "a.b.exe" gives "a.b".
QString nombreEjecutable() {
    const QString nombre = db::session::nombreEjecutable();
    if (!nombre.isEmpty()) return nombre;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A number is true when not 0; the words True and False stand for themselves.
bool aBooleano(const QString& texto) {
    // With the blanks gone, " -1 " is true and "0" is false.
    const QString t = texto.trimmed();
    bool esNumero = false;
    const double n = t.toDouble(&esNumero);
    if (esNumero) return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("verdadero"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("falso"), Qt::CaseInsensitive) == 0)
        return false;
    // Empty text ends here too, since it is neither a number nor one of the four words. Callers
    // must either test for it first, as EsAdminCentral does, or be ready for the throw, as
    // UsuarioValido is.
    throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
}

// The brackets around the two SISTEMA tests matter: AND binds tighter than OR, so without them
// each 'QUORIN' row would match whatever the name.
QString sqlUsuario(const QString& usuario) {
    return QStringLiteral("Select * from TA_USUARIOS with(nolock) where NOMBRE = ") +
           db::sqlLiteral(usuario.trimmed()) +
           QStringLiteral(" and (SISTEMA = 'vk712ds' or SISTEMA = 'QUORIN')");
}

// A hash of the earlier form is replaced once the password is known to be right. Only the row
// that still holds the old hash changes; a failure leaves it for the next sign-in.
void renuevaHash(const QString& usuario, const QString& password, const QString& guardada) {
    if (!ext::claves::needsRehash(guardada)) return;
    DB_Dll& db = gDB();
    try {
        db.gCnn.errors().Clear();
        db.EjecutaConsultaSQL(QStringLiteral("UPDATE TA_USUARIOS SET Password = ") +
                              db::sqlLiteral(ext::claves::hashPassword(password)) +
                              QStringLiteral(" WHERE NOMBRE = ") + db::sqlLiteral(usuario.trimmed()) +
                              QStringLiteral(" and Password = ") + db::sqlLiteral(guardada) +
                              QStringLiteral(" and (SISTEMA = 'vk712ds' or SISTEMA = 'QUORIN')"));
    } catch (const platform::VbError&) {
    }
    // Clears what a failed update left, so that code reading the connection's error list later
    // does not take it for its own failure.
    db.gCnn.errors().Clear();
}

} // namespace

// Returns false alike for an unknown user, a wrong password and a recordset that did not open. An
// administrator value that is not a boolean throws instead.
bool UsuarioValido(const QString& Usuario, const QString& Password) {
    // A user named like the database no longer passes without a password: every user is
    // checked against the table.
    DB_Dll& db = gDB();
    db::Recordset rs;
    db.AbrirRecordset(sqlUsuario(Usuario), rs);
    if (rs.State() != db::adStateOpen) return false;
    bool valido = false;
    std::optional<QString> rehacer;
    if (!rs.Eof()) {
        // Both copies of the name are set once the row exists, before the password is tested.
        // After a wrong password the next showing of the form therefore offers this name; an
        // unknown name leaves both as they were.
        gUsuarioSistema = Usuario;
        db::session::gUsuarioSistema = Usuario;
        const QString guardada = gFunciones().CampoATexto(rs.Fields(QStringLiteral("Password")).Value());
        valido = app::VerificaClaveUsuario(Usuario, Password, guardada);
        if (valido) {
            // Kept for after the Close below, so the update does not run while this recordset is
            // still open on the same table.
            rehacer = guardada;
            try {
                db.gEsAdmin =
                    aBooleano(gFunciones().CampoATexto(rs.Fields(QStringLiteral("Administrador")).Value()));
            } catch (...) {
                // aBooleano throws on text it cannot read; the recordset is closed before the
                // error goes on to the caller.
                rs.Close();
                throw;
            }
        }
    }
    rs.Close();
    if (valido && rehacer) renuevaHash(Usuario, Password, *rehacer);
    return valido;
}

// Aceptado means the user passed on the server and database already in use; CambioConexion means
// db now holds other names and the caller has to connect with them, as no connection is opened
// here.
ResultadoIntentos IntentosInicioSesion(bool Avisar) {
    if (Avisar)
        platform::MsgBox(QStringLiteral("El usuario o clave en la base de datos es incorrecto!") + kCrLf +
                             QStringLiteral("Intentelo nuevamente"),
                         platform::mb::Critical, QStringLiteral("Atencion!"));
    DB_Dll& db = gDB();
    for (int intento = 1; intento <= 3; ++intento) {
        frmAcceso& form = gFrmAcceso();
        // Filled again on each pass from db, which this loop changes just on success, so a server
        // or database typed in a refused attempt is not carried over from here.
        form.CboPlataformaDB->setCurrentIndex(PlataformaPara(db.gServidor));
        form.TxtDbName->setText(db.gDBName);
        form.TxtServidor->setText(db.gServidor);
        form.TxtUserId->setText(gUsuarioSistema);
        // Every opening here follows a refused password: the form asks for it again, on an empty
        // box with the focus, so what is typed never lands in the user's box (nor in the audit).
        form.TxtUserPassword->clear();
        // Reset on each pass; a true left by the attempt before would make a Cancel look like an
        // acceptance.
        form.Aceptar = false;
        MuestraAcceso(form);
        if (!form.Aceptar) {
            DescargaFrmAcceso();
            // As a Cancel on the first showing: nobody signed in.
            platform::ExitHook::exitProgram(1);
            return ResultadoIntentos::Aceptado; // not reached when the hook ends the program
        }
        RecuerdaPlataforma(form.CboPlataformaDB->currentIndex());
        // Both values are copied out before the form is unloaded. For a local server the database
        // name is converted first, so the comparison below works with the converted name.
        QString base = form.TxtDbName->text();
        const QString servidor = form.ServidorElegido();
        if (app::EsServidorLocal(servidor)) base = app::NombreBaseLocal(base);
        SincronizaSesion();
        // Name and password come from the globals, not from the form's boxes, and SincronizaSesion
        // has just copied the login context to the database layer.
        if (UsuarioValido(gUsuarioSistema, gPasswordSistema)) {
            // Case does not count, but both parts must match: "Ventas" on "SRV1" equals "ventas"
            // on "srv1", while the same database on "SRV2" is a change of connection.
            const bool misma = base.compare(db.gDBName, Qt::CaseInsensitive) == 0 &&
                               servidor.compare(db.gServidor, Qt::CaseInsensitive) == 0;
            DescargaFrmAcceso();
            if (misma) return ResultadoIntentos::Aceptado;
            db.gDBName = base;
            db.gServidor = servidor;
            return ResultadoIntentos::CambioConexion;
        }
        platform::MsgBox(QStringLiteral("Usuario o Clave incorrecta"), platform::mb::Information,
                         QStringLiteral("Atencion"));
        // Each refused attempt is recorded, the third included; a Cancel has already left the loop
        // and is not.
        QString complemento = QStringLiteral("0");
        RegistraAccionComprobante(QString(), QString(), complemento, true, false,
                                  QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
    }
    DescargaFrmAcceso();
    platform::MsgBox(QStringLiteral("Demasiados intentos para iniciar sesion!") + kCrLf +
                         QStringLiteral("Comuniquese con el administrador de sistemas"),
                     platform::mb::Critical, QStringLiteral("Atencion!"));
    platform::ExitHook::exitProgram(1);
    return ResultadoIntentos::Aceptado;
}

// Writes one row to Control_Acceso for the form named, or for the program itself when Formulario
// is empty.
void RegistraIngresoTarea(const QString& Formulario) {
    DB_Dll& db = gDB();
    const QString entrada = Formulario.isEmpty() ? nombreEjecutable() : Formulario;
    // The fallback is stored in the global, so code that runs later sees the database login as the
    // user too.
    if (gUsuarioSistema.isEmpty()) gUsuarioSistema = db.gUsuario;
    const QString usuario = gUsuarioSistema;

    QString tarea;
    bool hayFila = false;
    try {
        // The name may stand anywhere in Proceso: "Ventas" finds "frmVentas2". When several tasks
        // match, the first row supplies the name.
        const QString sql =
            QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
            QStringLiteral(
                " FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
            QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") + db::sqlLiteral(usuario) +
            QStringLiteral(") AND (TA_MENU.Proceso LIKE ") +
            db::sqlLiteral(QLatin1Char('%') + entrada + QLatin1Char('%')) + QStringLiteral(")");
        db::Recordset rs;
        db.AbrirRecordset(sql, rs);
        if (rs.State() == db::adStateOpen) {
            if (!rs.Eof()) {
                hayFila = true;
                tarea = gFunciones().CampoATexto(rs.Fields(QStringLiteral("nombre")).Value());
            }
            rs.Close();
        }
    } catch (const platform::VbError&) {
        // Reading the name can fail after hayFila was set, so it is put back to make the fallback
        // below run.
        hayFila = false;
    }
    if (!hayFila) {
        // Without a matching task, the program's name is used if the database login equals the
        // database name or the supervisor's; for other logins Tarea stays blank.
        const bool loginPropio =
            db.gUsuario.compare(db.gDBName, Qt::CaseInsensitive) == 0 ||
            db.gUsuario.compare(ajustesInicio().usuarioSupervisor, Qt::CaseInsensitive) == 0;
        tarea = loginPropio ? nombreEjecutable() : QString();
    }

    auto campo = [](const char* nombre, QString valor, bool nueva) {
        AgregaCampo(QString::fromLatin1(nombre), valor, QStringLiteral("'"), nueva);
    };
    // This call alone passes true for `nueva`; a column placed ahead of Maquina has to take over
    // that flag.
    campo("Maquina", gSistema().NombreEquipo().trimmed().toUpper(), true);
    campo("Usuario", usuario.trimmed().toUpper(), false);
    campo("Formulario", entrada.trimmed().toUpper(), false);
    campo("Tarea", tarea.trimmed().toUpper(), false);
    // The time is the workstation's clock, not the server's.
    campo("Ingreso",
          platform::Format(QDateTime::currentDateTime(),
                           ObtieneFormatoFecha() + QLatin1Char(' ') + ObtieneFormatoHora()),
          false);
    // Unlike Usuario, this keeps the name as typed: "Ana" is stored here as "Ana" and there as
    // "ANA".
    campo("NombreUsuario", usuario, false);
    QStringList sentencias;
    QString condicion;
    ArmaSentencia(gCamposValores, sentencias, QStringLiteral("Control_Acceso"), false, condicion);
    bool hayError = false;
    long numero = 0;
    QString lote, textoError;
    GActualizarDatoScript(sentencias, hayError, numero, false, false, lote, textoError, true);
}

bool EsAdminCentral(const QString& Usuario) {
    const QVariant valor =
        gDB().DatosTabla(QStringLiteral("TA_USUARIOS"), Usuario, QStringLiteral("ADMINCENTRAL"),
                         QStringLiteral("NOMBRE"), 8, QString(), true, false);
    const QString texto = valor.toString().trimmed();
    // An empty value counts as no; aBooleano would throw on it.
    if (texto.isEmpty()) return false;
    return aBooleano(texto);
}

// Returns the first rule broken as text for the user, or an empty string when the password is
// acceptable.
QString ValidaClaveNueva(const QString& Clave) {
    if (Clave.isEmpty()) return QStringLiteral("La clave no puede quedar vacía.");
    // Must come before the next test, which a password of blanks would also fail, with a less
    // exact message.
    if (Clave.trimmed().isEmpty()) return QStringLiteral("La clave no puede ser solo espacios.");
    if (Clave.trimmed() != Clave)
        return QStringLiteral("La clave no puede empezar ni terminar con espacios: al iniciar el programa se "
                              "quitan y la clave no coincidiría.");
    if (Clave.contains(QLatin1Char(';')) || Clave.contains(QLatin1Char('=')))
        return QStringLiteral(
            "La clave no puede llevar \";\" ni \"=\": los parámetros de inicio los usan para "
            "separar los valores.");
    // The trim test sees just the ends; this one finds a tab or line break in the middle, as in
    // "ab\tcd".
    for (const QChar c : Clave)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("La clave no puede llevar caracteres de control.");
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two.
    if (Clave.size() > kLargoMaximoClave)
        return QStringLiteral("La clave no puede tener más de %1 caracteres.").arg(kLargoMaximoClave);
    return {};
}

// Stores Clave as given, without applying ValidaClaveNueva, so callers run that first. `error` may
// be null.
bool EstableceClaveUsuario(const QString& Usuario, const QString& Clave, QString* error) {
    DB_Dll& db = gDB();
    db::Recordset rs;
    db.AbrirRecordset(sqlUsuario(Usuario), rs);
    // Looked up beforehand because an UPDATE that matches no row raises no error, and a missing
    // user would pass for a success.
    const bool existe = rs.State() == db::adStateOpen && !rs.Eof();
    if (rs.State() == db::adStateOpen) rs.Close();
    if (!existe) {
        if (error) *error = QStringLiteral("El usuario %1 no existe.").arg(Usuario.trimmed());
        return false;
    }
    // Success is judged below by an empty error list, so an entry left from earlier work would be
    // reported as a failure of this update.
    db.gCnn.errors().Clear();
    QString sql = QStringLiteral("UPDATE TA_USUARIOS SET Password = ") +
                  db::sqlLiteral(ext::claves::hashPassword(Clave)) + QStringLiteral(" WHERE NOMBRE = ") +
                  db::sqlLiteral(Usuario.trimmed()) +
                  QStringLiteral(" and (SISTEMA = 'vk712ds' or SISTEMA = 'QUORIN')");
    db.EjecutaConsultaSQL(sql);
    if (!db.gCnn.errors().isEmpty()) {
        if (error)
            *error = QStringLiteral("No se pudo grabar la clave: ") + db.gCnn.errors().Item(0).description;
        return false;
    }
    return true;
}

} // namespace ModGlobal
