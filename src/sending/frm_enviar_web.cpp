/*
 * Publishes a document on the configured server and leaves its link ready for the message, along
 * with the helpers for temporary files, logs and process output that the external sending road
 * uses. An upload reads the account, places a copy in the data folder, writes a transfer list,
 * runs the FTP transfer and then asks the web server whether the link answers. The result travels
 * in the form's own fields, not in the return value: LinkWeb has the link or an error text,
 * NoSubidos the reasons, and SubidaSinConfigurar tells whether the upload stopped at the settings.
 * Account values must pass ValorAdmisibleEnComando because they are joined into one command
 * separated by semicolons.
 */
#include "sending/frm_enviar_web.h"

#include "core/config_store.h"
#include "core/modglobal_files.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/pagos_ini.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "sending/ftp/swftpc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace {

namespace pi = platform::pagosini;
const QString kSeccion = pi::Seccion(pi::clave("ServidorDocumentos", "Servidor"));
// A key of that section, by its listed name.
QString claveDocumentos(const pi::Clave& c) {
    return pi::Nombre(c);
}
constexpr int kEsperaHead = 30000;

QString archivoIni() {
    return pi::Ruta();
}

// Does nothing without an application object, so the code can also run where none was created.
void dejaCorrerEventos() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Outer blanks and letter case in the first text do not count: " pr " equals "PR".
bool igual(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString aleatorio8() {
    static const char letras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QLatin1Char(letras[QRandomGenerator::system()->bounded(36)]);
    return s;
}

// Each piece of the path percent-encoded; the base is kept as configured.
QString direccion(const QString& base, const QStringList& piezas) {
    QString d = base;
    while (d.endsWith(QLatin1Char('/')))
        d.chop(1);
    for (const QString& p : piezas)
        d += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(p));
    return d;
}

} // namespace

ServidorDocumentos ServidorDocumentos::Lee() {
    platform::IniFile ini(archivoIni());
    ServidorDocumentos s;
    s.servidor = ini.read(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Servidor"))).trimmed();
    // If the key is missing, the value the structure starts with is kept; the user below works the
    // same way.
    s.puerto = ini.read(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Puerto")), s.puerto).trimmed();
    s.usuario = ini.read(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Usuario")), s.usuario);
    s.password = gFunciones().Descifra(ini.read(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Password"))));
    s.direccionPublica = ini.read(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "DireccionPublica"))).trimmed();
    // Covers a key that is present but blank, which the default above does not; 21 is the standard
    // FTP port.
    if (s.puerto.isEmpty()) s.puerto = QStringLiteral("21");
    return s;
}

// The four values that go into the transfer command are checked before anything is written, so a
// rejected one leaves the file as it was. The public address is not part of that command and is
// not checked. The writes stop at the first failure, and those already made remain.
bool ServidorDocumentos::Graba(const ServidorDocumentos& s) {
    for (const QString& v : {s.servidor, s.puerto, s.usuario, s.password})
        if (!SWFTPc::ValorAdmisibleEnComando(v, false)) return false;
    platform::IniFile ini(archivoIni());
    return ini.write(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Servidor")), s.servidor) &&
           ini.write(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Puerto")), s.puerto) &&
           ini.write(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Usuario")), s.usuario) &&
           ini.write(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "Password")),
                     s.password.isEmpty() ? QString() : gFunciones().Cifra(s.password)) &&
           ini.write(kSeccion, claveDocumentos(pi::clave("ServidorDocumentos", "DireccionPublica")), s.direccionPublica);
}

// Without a configured address, the documents are assumed to be served over https by the same host
// that receives them.
QString ServidorDocumentos::DireccionPublica() const {
    return direccionPublica.isEmpty() ? QStringLiteral("https://") + servidor.trimmed() : direccionPublica;
}

// Other files get the time and a random part, so that two uploads do not collide: "factura" with
// "pdf" becomes "factura_20240305090702_k3x9q0ab.pdf". With mantenerNombre it is plain
// "factura.pdf", which can replace an earlier upload.
QString FrmEnviarWeb::NombreRemoto(const QString& origen, const QString& nombre, QString& extension,
                                   bool mantenerNombre, const QDateTime& momento, const QString& aleatorio) {
    const QString o = origen.toLower();
    if (o.contains(QLatin1String(".html")) || o.contains(QLatin1String(".css"))) {
        // A page and its style sheet keep the names under which they refer to each other.
        extension = gFunciones().Extension(origen);
        return gFunciones().NombreArchivo(origen);
    }
    if (mantenerNombre) return nombre + QLatin1Char('.') + extension;
    return nombre + QLatin1Char('_') + momento.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') +
           aleatorio + QLatin1Char('.') + extension;
}

// The returned string is empty on all paths; callers must look at LinkWeb, NoSubidos and
// SubidaSinConfigurar. nombre and extension may be changed on the way.
QString FrmEnviarWeb::uploadAdjuntoWeb(const QString& origen, QString& nombre, QString& extension,
                                       bool mantenerNombre, bool contrato, bool presupuesto) {
    QString codigo = ModGlobal::CfgBX(QStringLiteral("FTP_CODIGOCTA"));
    if (codigo.trimmed().isEmpty()) codigo = ModGlobal::CfgBX(QStringLiteral("FTP_CODIGOCTA"));
    if (contrato) mantenerNombre = true;
    // Stays true through the early returns below and is cleared once the settings have passed, so
    // a caller can tell a missing configuration from a failed transfer. Those early returns leave
    // LinkWeb as it was.
    SubidaSinConfigurar = true;
    if (codigo.trimmed().isEmpty()) {
        if (!pSilencioso)
            platform::MsgBox(
                QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Quorin Brix Plus."),
                platform::mb::Information, QStringLiteral("Aviso"));
        return {};
    }
    const ServidorDocumentos cuenta = ServidorDocumentos::Lee();
    if (cuenta.servidor.isEmpty()) {
        if (!pSilencioso)
            platform::MsgBox(QStringLiteral("Debe configurar el servidor de documentos!"),
                             platform::mb::Information, QStringLiteral("Aviso"));
        return {};
    }
    const QString datos = gFunciones().Carpeta(platform::paths::dataFolder());
    // A semicolon in one of these values could end its field in the command and begin another, so
    // they are checked before the command is built.
    for (const QString& v : {codigo, cuenta.servidor, cuenta.puerto, cuenta.usuario, cuenta.password, datos})
        if (!SWFTPc::ValorAdmisibleEnComando(v, pSilencioso)) return {};

    SubidaSinConfigurar = false;

    if (nombre.isEmpty()) nombre = QStringLiteral("DOCUMENTO_TMP");
    // The dot is added when the name is built, so ".pdf" must become "pdf" here to avoid two in a
    // row.
    extension.remove(QLatin1Char('.'));
    const QString remoto = NombreRemoto(origen, nombre, extension, mantenerNombre,
                                        ModGlobal::ObtieneFechaServidor(), aleatorio8());
    // The transfer list carries just the remote name, so the file has to stand in the data folder
    // under that same name.
    const QString copia = datos + remoto;
    // A source that already is the staging copy must survive the clean-up.
    const bool origenEsCopia = QFileInfo(origen).absoluteFilePath() == QFileInfo(copia).absoluteFilePath();
    if (!origenEsCopia && ModGlobal::ExisteArchivo(origen)) {
        QFile::remove(copia);
        ModGlobal::CopiaArchivo(origen, copia);
    }

    // The folders here must match the pieces of LinkWeb further down, or the link would point
    // somewhere else. For code 123 in March 2024 an ordinary document goes to
    // Clientes/123/202403/.
    const QString dirWeb =
        contrato      ? QStringLiteral("Clientes/") + codigo + QStringLiteral("/CONTRATOS/")
        : presupuesto ? QStringLiteral("Clientes/") + codigo + QStringLiteral("/PRESUPUESTOS/")
                      : QStringLiteral("Clientes/") + codigo + QLatin1Char('/') +
                            QDate::currentDate().toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
    dejaCorrerEventos();
    const QString lista = datos + QStringLiteral("ComandosI.txt");
    // crearArchivo appends in this call, so a list left from an earlier upload would have its
    // files sent again.
    QFile::remove(lista);
    dejaCorrerEventos();
    crearArchivo(lista, remoto, false);

    const QString comando = QStringLiteral("DOWNLOAD=NO;PUERTO=") + cuenta.puerto +
                            QStringLiteral(";SERVER=") + cuenta.servidor + QStringLiteral(";USUARIO=") +
                            cuenta.usuario + QStringLiteral(";PASSWORD=") + cuenta.password +
                            QStringLiteral(";ARCHIVO=ComandosI.txt;DIRWEB=") + dirWeb +
                            QStringLiteral(";DIRDESTINO=") + datos + QStringLiteral(";");
    // Starts as failed, so a transfer that returns without setting it is not taken for a success.
    bool huboError = true;
    QString rutaLista;
    SWFTPc::TransfiereFTP(comando, huboError, rutaLista);

    const QString base = cuenta.DireccionPublica();
    if (contrato)
        LinkWeb = direccion(
            base, {QStringLiteral("Clientes"), codigo.trimmed(), QStringLiteral("CONTRATOS"), remoto});
    else if (presupuesto)
        LinkWeb = direccion(
            base, {QStringLiteral("Clientes"), codigo.trimmed(), QStringLiteral("PRESUPUESTOS"), remoto});
    else
        LinkWeb = direccion(base, {QStringLiteral("Clientes"), codigo,
                                   QDate::currentDate().toString(QStringLiteral("yyyyMM")), remoto});
    // A kept name already on the server answers too: the transfer itself must have gone through.
    const bool publicado = !huboError && ExisteArchivoHTTPS(LinkWeb);
    dejaCorrerEventos();
    if (!publicado) {
        QString motivo = huboError ? SWFTPc::UltimoMotivo()
                                   : QStringLiteral("el servidor no lo publica en ") + LinkWeb;
        while (motivo.endsWith(QLatin1Char('.')))
            motivo.chop(1);
        // The last value is true when the transfer itself worked and only the link did not answer,
        // which lets the two cases be told apart later.
        NoSubidos.append({QFileInfo(origen).fileName(), motivo, !huboError});
        // Uploaded with a link that does not answer is no failed upload: the text says which.
        LinkWeb = (huboError ? QStringLiteral("** Error al subir el archivo ")
                             : QStringLiteral("** Archivo subido, pero su link no responde: ")) +
                  remoto;
    }
    if (!origenEsCopia) QFile::remove(copia);
    dejaCorrerEventos();
    return {};
}

// Asks with HEAD, so the headers come back without the file. Any status from 200 to 299 counts as
// present; an invalid address, a time-out or no answer gives false.
bool FrmEnviarWeb::ExisteArchivoHTTPS(const QString& direccion) {
    const QUrl url(direccion);
    if (!url.isValid() || url.host().isEmpty()) return false;
    QNetworkAccessManager red;
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(kEsperaHead);
    // A document server with an authority of its own: its certificate is trusted besides the
    // system's authorities, never instead of checking.
    if (const QString ca = SWFTPc::ArchivoCA(); !ca.isEmpty() && url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(ca, QSsl::Pem);
        pedido.setSslConfiguration(tls);
    }
    QNetworkReply* respuesta = red.head(pedido);
    QEventLoop espera;
    QObject::connect(respuesta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // The extra second leaves Qt's own timeout to act first; this one ends the wait if no finished
    // signal comes.
    QTimer::singleShot(kEsperaHead + 1000, &espera, &QEventLoop::quit);
    if (!respuesta->isFinished()) espera.exec();
    const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = respuesta->isFinished() && estado >= 200 && estado < 300;
    respuesta->abort();
    respuesta->deleteLater();
    return ok;
}

// Adds a line end to the text and either replaces the file or appends to it, depending on
// sobrescribir.
void FrmEnviarWeb::crearArchivo(const QString& ruta, const QString& texto, bool sobrescribir) {
    // One of the program's own files: never written through a link or into a pipe.
    const QByteArray linea = (texto + QStringLiteral("\r\n")).toUtf8();
    if (sobrescribir)
        platform::files::grabaArchivoPropio(ruta, linea);
    else
        platform::files::agregaArchivoPropio(ruta, linea);
    dejaCorrerEventos();
}

// Takes the earlier link out of the message and, for a budget with the option enabled, adds a new
// one. Mensaje is assigned at the very end, so returning sooner leaves the old text and its link
// in place.
void FrmEnviarWeb::ObtenerLink(const QString&, const QString&, const QString&, bool cambiaLink,
                               const QString&, const QString&) {
    if (!cambiaLink) return;
    const long contacto = ObtenerIdContacto ? ObtenerIdContacto(Para) : 0;
    const bool presupuesto = igual(TC, "PR") && igual(HabilitaLinkPresupuesto, "SI");
    const QString leyenda =
        presupuesto ? QStringLiteral("LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI") : QString();
    QString mensaje = Mensaje;
    const int p = static_cast<int>(mensaje.indexOf(QLatin1String("<a href='"), 0, Qt::CaseInsensitive));
    if (p >= 0) {
        const int q = static_cast<int>(mensaje.indexOf(QLatin1String("' </a>.")));
        // The 7 is the length of the closing mark "' </a>.", so the text continues right after it.
        // The mark must come after the opening one; otherwise the message is not cut.
        if (q > p) mensaje = mensaje.left(p) + QStringLiteral("\r\n") + mensaje.mid(q + 7);
    }
    if (!presupuesto) return;
    const QString link =
        ArmarLinkPresupuesto
            ? ArmarLinkPresupuesto(Cuenta, QString::number(contacto).trimmed(), false)
            : EnvioMensajes::ArmarLinkPresupuesto(ModCorreo::LeeAjustes().servidorPresupuestos, Cuenta,
                                                  QString::number(contacto).trimmed(), false);
    if (link.isEmpty()) {
        if (!pSilencioso && !AvisoSinServidorPresupuestos)
            platform::MsgBox(QStringLiteral("No se agrega el link del presupuesto: falta el servidor de "
                                            "presupuestos (ServidorPresupuestos, sección [Correo] de "
                                            "pagos.ini)."),
                             platform::mb::Information, QStringLiteral("Aviso"));
        // Set in silent mode too, so that the notice is not shown later for the same form.
        AvisoSinServidorPresupuestos = true;
        return;
    }
    // The beginning and end of this text must stay the same as the marks searched for above. That
    // is how another call finds this link and replaces it instead of adding a second.
    Mensaje = mensaje + QStringLiteral("\r\n<a href='") + link + QStringLiteral("'> '") + leyenda +
              QStringLiteral("' </a>.");
}

QString FrmEnviarWeb::GetWindowsTempFolder() {
    return gFunciones().Carpeta(platform::paths::tempFolder());
}

// Only makes up a name, such as "quorinbrix_mail_body_20240305_090702_48213.html"; nothing is
// created. The extension may come with or without its dot. The random part makes a clash unlikely,
// and createNew deals with one if it happens.
QString FrmEnviarWeb::TempFilePath(const QString& prefijo, const QString& extension) {
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    const int azar = static_cast<int>(std::lround(QRandomGenerator::global()->generateDouble() * 1000000));
    return GetWindowsTempFolder() + prefijo + QLatin1Char('_') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_') +
           QString::number(azar) + ext;
}

// Callers must use the returned path, since it can differ from the one they asked for. The file
// starts with a byte order mark, which marks the text as UTF-8 for whoever reads it.
QString FrmEnviarWeb::SaveUtf8(const QString& ruta, const QString& texto) {
    // Created new, never through a link (others may plant names in the temporary folder); a name
    // taken by anything but this user's own file moves on to "<name>_1".
    QFile f;
    const QString creada = platform::files::createNew(ruta, f, true);
    const QByteArray datos = "\xEF\xBB\xBF" + texto.toUtf8();
    // The flush is part of the test because a full disk may show up only when the buffered bytes
    // are really written.
    if (creada.isEmpty() || f.write(datos) != datos.size() || !f.flush()) {
        if (!creada.isEmpty()) {
            // An incomplete file is closed and removed, so a failed write does not leave half a
            // text behind.
            f.close();
            QFile::remove(creada);
        }
        throw platform::VbError(75, QStringLiteral("No se puede escribir el archivo ") + ruta);
    }
    return creada;
}

// Writes one dated entry, such as "2024-03-05 09:07:02 | ExitCode=0". A failed write throws error
// 75, so it interrupts the caller.
void FrmEnviarWeb::AppendLogFile(const QString& ruta, const QString& texto) {
    QString aviso;
    if (!platform::files::agregaArchivoPropio(
            ruta, (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                   QStringLiteral(" | ") + texto + QStringLiteral("\r\n"))
                      .toUtf8(),
            &aviso))
        throw platform::VbError(75, aviso.isEmpty() ? QStringLiteral("No se puede escribir el archivo ") + ruta : aviso);
}

// Adds what has arrived to both texts without clearing them, so it can be called again and again
// while the process runs. One more call after it ends is needed to get an unfinished last line.
void FrmEnviarWeb::ReadProcessOutput(QProcess& proceso, QString& salida, QString& errores) {
    auto lee = [&](QProcess::ProcessChannel canal, QString& destino) {
        // canReadLine, bytesAvailable and readLine work on the channel selected here, so it must
        // be set before the loop.
        proceso.setReadChannel(canal);
        // Whole lines only; a last line without its end comes when the process has finished.
        while (proceso.canReadLine() ||
               (proceso.state() == QProcess::NotRunning && proceso.bytesAvailable() > 0)) {
            QString linea = QString::fromLocal8Bit(proceso.readLine());
            // Both kinds of line end are cut and "\r\n" is put back, so "uno\n" and "uno\r\n" are
            // stored alike.
            while (linea.endsWith(QLatin1Char('\n')) || linea.endsWith(QLatin1Char('\r')))
                linea.chop(1);
            destino += linea + QStringLiteral("\r\n");
        }
    };
    lee(QProcess::StandardOutput, salida);
    lee(QProcess::StandardError, errores);
}
