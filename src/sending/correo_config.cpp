/*
 * Settles which server, port and login a mail goes out with. Each reader first makes sure its
 * section exists in pagos.ini, copying it from the shipped file when missing, and then reads it
 * over the struct defaults. CargaCuentaCorreo fills an account field by field from the user's row
 * and the configuration keys, and falls back to the built-in account when no user name is found.
 * ServidorYPuerto turns that account and the typed port into the connection target, rereading both
 * sections on each call.
 */
#include "sending/correo_config.h"

#include "core/config_store.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/ini.h"
#include "platform/pagos_ini.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace ModCorreo {

namespace {

namespace pi = platform::pagosini;
const QString kCorreo = pi::Seccion(pi::clave("Correo", "ServidorGmail"));
const QString kPredeterminado = pi::Seccion(pi::clave("CorreoPredeterminado", "Direccion"));

QString archivoIni() {
    return pi::Ruta();
}

// Copies the shipped section into pagos.ini the first time it is asked for.
void copiaSiFalta(const QString& seccion) {
    platform::IniFile ini(archivoIni());
    // A section already present is left alone, even when some of its keys are missing, so values
    // edited there survive.
    if (ini.sections().contains(seccion, Qt::CaseInsensitive)) return;
    platform::IniFile origen(ArchivoPorDefecto());
    for (const QString& clave : origen.keys(seccion)) {
        QString valor = origen.read(seccion, clave);
        // Enciphered on its way in because LeeCuentaPredeterminada deciphers what it reads; an
        // empty password stays empty.
        if (clave.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 && !valor.isEmpty())
            valor = gFunciones().Cifra(valor);
        ini.write(seccion, clave, valor);
    }
}

bool esSi(const QString& v) {
    return v.trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString ArchivoPorDefecto() {
    return platform::paths::findCaseInsensitive(platform::paths::programFolder() +
                                                QStringLiteral("/config/correo.ini"));
}

AjustesCorreo LeeAjustes() {
    copiaSiFalta(kCorreo);
    platform::IniFile ini(archivoIni());
    AjustesCorreo a;
    auto lee = [&](const pi::Clave& c, QString& valor) { valor = pi::Lee(ini, c, valor); };
    lee(pi::clave("Correo", "ServidorGmail"), a.servidorGmail);
    lee(pi::clave("Correo", "ServidorHotmail"), a.servidorHotmail);
    lee(pi::clave("Correo", "ArchivoCA"), a.archivoCA);
    lee(pi::clave("Correo", "ProgramaExterno"), a.programaExterno);
    lee(pi::clave("Correo", "ServidorWhatsApp"), a.servidorWhatsApp);
    lee(pi::clave("Correo", "ServidorPresupuestos"), a.servidorPresupuestos);
    const QString puertos =
        pi::Lee(ini, pi::clave("Correo", "PuertosSSL"), a.puertosSsl.join(QLatin1Char(',')));
    a.puertosSsl.clear();
    // Commas, semicolons and blanks all separate, and empty pieces drop out: "465; 587" gives
    // "465" and "587".
    for (const QString& p : puertos.split(QRegularExpression(QStringLiteral("[,; ]")), Qt::SkipEmptyParts))
        a.puertosSsl << p.trimmed();
    // Nothing but "SI" (any case, blanks around it allowed) switches this on; a typing slip leaves
    // it off.
    a.permitirSinCifrado =
        esSi(pi::Lee(ini, pi::clave("Correo", "PermitirSinCifrado"), QStringLiteral("NO")));
    bool ok = false;
    const int espera = pi::Lee(ini, pi::clave("Correo", "EsperaProgramaMs")).toInt(&ok);
    // Zero, negative or non-numeric text keeps the 60000 ms of the struct; the server wait below
    // follows the same rule with its 60 seconds.
    if (ok && espera > 0) a.esperaProgramaMs = espera;
    const int segundos = pi::Lee(ini, pi::clave("Correo", "EsperaServidorSeg")).toInt(&ok);
    if (ok && segundos > 0) a.esperaServidorSeg = segundos;
    return a;
}

CuentaPredeterminada LeeCuentaPredeterminada() {
    copiaSiFalta(kPredeterminado);
    platform::IniFile ini(archivoIni());
    CuentaPredeterminada c;
    c.direccion = ini.read(kPredeterminado, pi::Nombre(pi::clave("CorreoPredeterminado", "Direccion")));
    c.servidor = ini.read(kPredeterminado, pi::Nombre(pi::clave("CorreoPredeterminado", "Servidor")));
    c.password = gFunciones().Descifra(ini.read(kPredeterminado, pi::Nombre(pi::clave("CorreoPredeterminado", "Password"))));
    c.direccionAlternativa = ini.read(kPredeterminado, pi::Nombre(pi::clave("CorreoPredeterminado", "DireccionAlternativa")));
    bool ok = false;
    const int puerto = ini.read(kPredeterminado, pi::Nombre(pi::clave("CorreoPredeterminado", "Puerto")), QStringLiteral("465")).toInt(&ok);
    if (ok && puerto > 0) c.puerto = puerto;
    return c;
}

CuentaCorreo CargaCuentaCorreo(const QString& usuarioSistema) {
    CuentaCorreo c;
    if (gDB().gOpenFlag) {
        db::Recordset rs;
        gDB().AbrirRecordset(QStringLiteral("SELECT * FROM ta_usuarios WHERE nombre = ") +
                                 gDB().SQLValue(usuarioSistema, QStringLiteral("'")).toString(),
                             rs);
        if (rs.State() != db::adStateClosed && !rs.Eof()) {
            auto campo = [&](const char* nombre) {
                // A column that cannot be read counts as empty, so the configuration key below can
                // still fill the field.
                try {
                    return gFunciones().CampoATexto(rs.Fields(QString::fromLatin1(nombre)).Value());
                } catch (...) {
                    return QString();
                }
            };
            c.servidor = campo("eMail_Server");
            c.usuario = campo("email_usuario");
            c.password = gFunciones().Descifra(campo("email_Password"));
            c.servidorOtro = campo("email_ServerOtro");
            c.remitente = campo("email_de");
        }
        gDB().CierraRecordset(rs);
    }
    auto deClave = [](QString& valor, const char* clave) {
        if (valor.trimmed().isEmpty()) valor = ModGlobal::Cfg(QString::fromLatin1(clave)).trimmed();
    };
    deClave(c.servidor, "email_server");
    deClave(c.usuario, "email_usuario");
    deClave(c.password, "email_password");
    deClave(c.servidorOtro, "eMail_OtroServer");
    if (c.usuario.trimmed().isEmpty()) {
        // User, server and password are replaced together, so the built-in login is not paired
        // with a server or password found earlier under no user name.
        const CuentaPredeterminada p = LeeCuentaPredeterminada();
        c.usuario = p.direccion;
        c.servidor = p.servidor;
        c.password = p.password;
    }
    deClave(c.remitente, "eMail_De");
    return c;
}

std::pair<QString, int> ServidorYPuerto(const CuentaCorreo& cuenta, const QString& puertoClave) {
    // Takes the number at the start of the text and passes over what follows: "587 tls" gives 587,
    // "465,6" rounds to 466, and a text with no leading number gives 0, read below as no port
    // given.
    static const QRegularExpression numero(QStringLiteral("^\\s*[-+]?\\d+(?:[.,]\\d+)?"));
    const auto m = numero.match(puertoClave);
    int puerto = m.hasMatch()
                     ? static_cast<int>(std::nearbyint(
                           m.captured(0).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble()))
                     : 0;
    const AjustesCorreo a = LeeAjustes();
    const CuentaPredeterminada p = LeeCuentaPredeterminada();
    // An empty right side matches nothing, so an unset alternative address cannot claim an account
    // whose user is blank.
    auto igual = [](const QString& x, const QString& y) {
        return !y.trimmed().isEmpty() && x.trimmed().compare(y.trimmed(), Qt::CaseInsensitive) == 0;
    };
    if (igual(cuenta.servidor, QStringLiteral("Hotmail"))) return {a.servidorHotmail, puerto ? puerto : 25};
    if (igual(cuenta.servidor, QStringLiteral("Gmail"))) return {a.servidorGmail, puerto ? puerto : 465};
    // The built-in account uses its own port whatever was typed; the presets above give way to a
    // typed one.
    if (igual(cuenta.usuario, p.direccion) || igual(cuenta.usuario, p.direccionAlternativa))
        return {p.servidor, p.puerto};
    return {cuenta.servidorOtro.trimmed(), puerto};
}

} // namespace ModCorreo
