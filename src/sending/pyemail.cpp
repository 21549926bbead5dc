/*
 * Drives one libcurl handle through an SMTP session in two stages. Conectar stores the server's
 * URL and credentials and proves them with a bare command. Enviar then uploads the text that
 * ArmaMensaje builds from the fields filled since Crear. Both set the handle up afresh through
 * preparaHandle, so its options come from the stored members. libcurl reports a single result for
 * a whole send, so alDepurar feeds the dialogue to anota, which works out which recipients, or the
 * message itself, were refused. Enviar needs an earlier successful Conectar and at least one
 * recipient.
 */
#include "platform/safe_files.h"
#include "sending/pyemail.h"

#include "sending/ftp/errores_transferencia.h"

#include "sending/ftp/curl_diferida.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <mutex>

namespace {

// A header value never carries a line break (that would start another header).
QString unaLinea(QString s) {
    // Each CR and LF becomes a blank, so "a\r\nb" turns into "a", two blanks and "b" on one line.
    // The outer blanks are then trimmed.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// Mail headers are plain ASCII, so text with any byte of 0x80 or above is wrapped as an RFC 2047
// encoded word, while pure ASCII goes out as it is. "Año" is 41 C3 B1 6F in UTF-8 and becomes
// =?UTF-8?B?QcOxbw==?=.
QByteArray palabraCodificada(const QString& texto) {
    const QByteArray utf8 = texto.toUtf8();
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

// Mail bodies travel with CR LF line ends, whatever the box or the file gave.
QString conCrLf(const QString& texto) {
    QString t = texto;
    // The pairs must be folded to LF before the lone CRs: the other way round, each CR LF would
    // count as two line ends. "a\r\nb\rc" becomes "a\nb\nc", and the last step then widens each LF
    // to CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// MIME limits an encoded line to 76 characters. 100 bytes give 136 base64 characters, sent as one
// line of 76 and one of 60; the reserve of 136 + 2 + 2 = 140 holds both with their line ends.
// Empty data gives an empty result.
QByteArray base64EnLineas(const QByteArray& datos) {
    const QByteArray b = datos.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        r += b.mid(i, 76) + "\r\n";
    return r;
}

// RFC 2231: name*=UTF-8''percent-encoded.
QByteArray nombre2231(const QString& nombre) {
    // The listed characters stay readable next to letters and digits. The asterisk, the apostrophe
    // and the percent sign are left out of the list because they have a meaning of their own in
    // this notation. "factura ñ.pdf" becomes UTF-8''factura%20%C3%B1.pdf.
    return "UTF-8''" + QUrl::toPercentEncoding(nombre, QByteArray("!#$&+-.^_`|~"));
}

// libcurl hands over the whole conversation here. Only server replies and sent commands go on to
// anota; the message body and the TLS traffic are dropped. The text comes with a length and no
// closing NUL, hence the sized QByteArray. libcurl expects 0 back.
int alDepurar(CURL*, curl_infotype tipo, char* datos, size_t largo, void* ud) {
    if (tipo != CURLINFO_HEADER_IN && tipo != CURLINFO_HEADER_OUT) return 0;
    static_cast<PyEmail*>(ud)->anota(tipo == CURLINFO_HEADER_IN,
                                     QByteArray(datos, static_cast<qsizetype>(largo)));
    return 0;
}

// The message being uploaded and how far libcurl has read into it. It must outlive easy_perform,
// because the handle keeps only its address.
struct Lectura {
    QByteArray datos;
    qsizetype pos = 0;
};

// Copies at most s * n bytes and moves the position on, so the next call continues from there.
// With 40000 bytes and a buffer of 16384 the calls return 16384, 16384 and 7232, and then 0, which
// tells libcurl that the data has ended.
size_t alLeer(char* p, size_t s, size_t n, void* ud) {
    auto* l = static_cast<Lectura*>(ud);
    const size_t resto = static_cast<size_t>(l->datos.size() - l->pos);
    const size_t k = std::min(resto, s * n);
    memcpy(p, l->datos.constData() + l->pos, k);
    l->pos += static_cast<qsizetype>(k);
    return k;
}

// Replies are already followed through the debug callback, so their data is dropped here instead
// of going to the standard output, libcurl's default. Returning less than s * n would make libcurl
// abort the transfer.
size_t descarta(char*, size_t s, size_t n, void*) {
    return s * n;
}

} // namespace

// The library's global start-up runs once per process, however many objects are created and from
// whichever thread. The easy handle belongs to this object and is released in the destructor.
PyEmail::PyEmail(const ModCorreo::AjustesCorreo& ajustes) : m_ajustes(ajustes) {
    static std::once_flag una;
    std::call_once(una, [] { curld::global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curld::easy_init();
}

PyEmail::~PyEmail() {
    if (m_curl) curld::easy_cleanup(m_curl);
}

QString PyEmail::MensajeAutenticacion() {
    return QStringLiteral(
        "No se ha podido autenticar en el server SMTP con los parametros indicados\r\n"
        "Verifique los puertos habituales son: 587 465 25 verifique tambien usuario y contraseña\r\n"
        "y vuelva a intentarlo");
}

void PyEmail::anota(bool entrada, const QByteArray& linea) {
    const QString t = QString::fromUtf8(linea).trimmed();
    if (!entrada) {
        // A new command ends the wait for an answer about the message; it is set again below when
        // the command is MAIL FROM or DATA.
        m_mensajeEnCurso = false;
        if (t.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive)) {
            m_rcptEnCurso = t.mid(8).trimmed();
            m_rcptEnCurso.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        } else if (t.startsWith(QLatin1String("MAIL FROM:"), Qt::CaseInsensitive) ||
                   t.compare(QLatin1String("DATA"), Qt::CaseInsensitive) == 0) {
            m_mensajeEnCurso = true;
        }
        return;
    }
    // In a reply of several lines every line but the last has a hyphen after the code, as in
    // "250-SIZE". Only the last one settles the answer, so the others must not use up the pending
    // mark.
    if (t.size() < 4 || t[3] == QLatin1Char('-')) return;
    // SMTP codes that begin with 4 are temporary refusals and those with 5 permanent ones; both
    // count as a refusal here.
    const bool negativa = t[0] == QLatin1Char('4') || t[0] == QLatin1Char('5');
    // 354 opens the message's text: the next answer is the server's word on the message itself.
    if (t.startsWith(QLatin1String("354"))) {
        m_mensajeEnCurso = true;
        return;
    }
    if (m_mensajeEnCurso) {
        // The message refused as a whole (its size, its content, its sender), not a recipient.
        if (negativa && m_rechazoMensaje.isEmpty()) m_rechazoMensaje = t;
        m_mensajeEnCurso = false;
        return;
    }
    if (m_rcptEnCurso.isEmpty()) return;
    if (negativa) m_rechazados << m_rcptEnCurso;
    // The pending recipient is cleared after its reply whether accepted or not, so that a later
    // answer is not charged to the same address.
    m_rcptEnCurso.clear();
}

// Gives the handle the options common to the login test and the send; the caller then adds its
// own. The reset matters because Conectar's custom command would otherwise still be set when
// Enviar uploads. It drops options but keeps open connections, so the send can go on over the
// session that Conectar opened. The URL, user and password members must be set beforehand.
void PyEmail::preparaHandle() {
    curld::easy_reset(m_curl);
    curld::easy_setopt(m_curl, CURLOPT_URL, m_url.toUtf8().constData());
    curld::easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curld::easy_setopt(m_curl, CURLOPT_USERNAME, m_usuario.toUtf8().constData());
    curld::easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    // An smtps URL speaks TLS from the first byte, so this choice concerns smtp only.
    // CURLUSESSL_ALL fails when the server offers no STARTTLS, while CURLUSESSL_TRY carries on
    // without encryption.
    if (!m_url.startsWith(QLatin1String("smtps")))
        curld::easy_setopt(m_curl, CURLOPT_USE_SSL,
                           static_cast<long>(m_ajustes.permitirSinCifrado ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    if (!m_ajustes.archivoCA.trimmed().isEmpty())
        curld::easy_setopt(m_curl, CURLOPT_CAINFO, m_ajustes.archivoCA.trimmed().toLocal8Bit().constData());
    curld::easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curld::easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A server that never answers is given up after the wait; a long upload that keeps moving
    // is not.
    const long espera = std::max(1, m_ajustes.esperaServidorSeg);
    curld::easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, espera);
    curld::easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, espera);
    curld::easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curld::easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, espera);
    // Keeps libcurl from using signals for its time limits, which would disturb a program with
    // several threads.
    curld::easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    m_detalle[0] = 0;
    // libcurl keeps the pointer and writes its text there during the transfer, so the buffer is a
    // member and not a local. It is emptied first so that an old text is not logged with a new
    // failure.
    curld::easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_detalle);
    curld::easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, descarta);
    curld::easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, alDepurar);
    curld::easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    // Without verbose mode libcurl never calls the debug function, and anota would see neither
    // commands nor replies.
    curld::easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
}

// Turns a libcurl result into the user's text and the two flags, and logs the code with libcurl's
// own words. The login flag is set first because the text depends on it. Enviar may then replace
// m_error with a more exact reason taken from the server's replies.
void PyEmail::registraError(int codigo) {
    m_loginRechazado = codigo == CURLE_LOGIN_DENIED;
    m_errorCertificado = ErroresTransferencia::EsDeCertificado(codigo);
    m_error = m_loginRechazado ? MensajeAutenticacion() : ErroresTransferencia::Texto(codigo, m_servidor);
    ErroresTransferencia::Anota(QStringLiteral("PyEmail ") + m_servidor, codigo,
                                QString::fromUtf8(m_detalle));
}

// m_conectado goes false at the start and true only after the server has accepted the login, so a
// failed attempt also cancels an earlier good one. The user is trimmed, but the password is kept
// exactly as given, since blanks may belong to it.
bool PyEmail::Conectar(const QString& servidor, const QString& usuario, const QString& password, int puerto) {
    m_conectado = false;
    m_error.clear();
    m_loginRechazado = false;
    m_errorCertificado = false;
    const QString host = servidor.trimmed();
    // These characters would change the meaning of the URL built below: in "user@host" the part
    // before the "@" would be read as a login, and a slash would start a path.
    static const QRegularExpression malo(QStringLiteral("[/\\\\@?#\\s]"));
    if (host.isEmpty() || usuario.trimmed().isEmpty() || host.contains(malo)) {
        m_error = QStringLiteral("Faltan Datos. Verifique su Configuracion");
        return false;
    }
    const bool ssl = puerto > 0 && m_ajustes.puertosSsl.contains(QString::number(puerto));
    m_url = (ssl ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host +
            (puerto > 0 ? QLatin1Char(':') + QString::number(puerto) : QString());
    m_servidor = host + (puerto > 0 ? QLatin1Char(':') + QString::number(puerto) : QString());
    m_usuario = usuario.trimmed();
    m_password = password;
    preparaHandle();
    // A command alone: greeting, TLS and login, nothing sent.
    curld::easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode rc = curld::easy_perform(m_curl);
    if (rc != CURLE_OK) {
        registraError(rc);
        return false;
    }
    m_conectado = true;
    return true;
}

// Empties the message but leaves the connection data alone, so several messages can follow one
// Conectar. It must come before the setters, whose values it would erase.
bool PyEmail::Crear() {
    m_remitente.clear();
    m_responderA.clear();
    m_motivo.clear();
    m_texto.clear();
    m_html.clear();
    m_destinatarios.clear();
    m_adjuntos.clear();
    m_rechazados.clear();
    return true;
}

bool PyEmail::DireccionValida(const QString& direccion) {
    // Both sides exclude "@", so exactly one is accepted: "ana@host" passes, while "a@b@c" and
    // "a@b;c@d" fail. No dot is asked for in the domain. Because blanks and angle brackets are
    // excluded too, an accepted address fits in a header or between "<" and ">" without further
    // cleaning.
    static const QRegularExpression forma(QStringLiteral("^[^\\s<>@,;\"]+@[^\\s<>@,;\"]+$"));
    return forma.match(direccion.trimmed()).hasMatch();
}

bool PyEmail::AgregarDestinatario(const QString& direccion) {
    const QString d = direccion.trimmed();
    if (!DireccionValida(d)) return false;
    m_destinatarios << d;
    return true;
}

bool PyEmail::Adjuntar(const QString& ruta) {
    QFileInfo info(ruta.trimmed());
    if (!info.isFile() || !info.isReadable()) return false;
    // Opening the program's open database file, once closed, would drop its connections' locks.
    m_error = platform::files::rechazoBaseEnUso(info.filePath());
    if (!m_error.isEmpty()) return false;
    // Opening the file proves that it can be read now. Only the path is kept; ArmaMensaje reads
    // the contents again when the message is built.
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    m_adjuntos << info.filePath();
    return true;
}

// Nests two multipart levels: the outer "mixed" holds an inner "alternative" with both bodies,
// followed by the attachments. Bodies and files are all base64, whose alphabet has no underscore,
// so a boundary beginning "=_" cannot turn up inside them.
QByteArray PyEmail::ArmaMensaje() const {
    const QByteArray frontera1 =
        "=_mezcla_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const QByteArray frontera2 =
        "=_alterna_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    QByteArray m;
    // The C locale keeps the day and month names in English, as mail dates require, whatever the
    // language of the workstation.
    m += "Date: " +
         QLocale::c()
             .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t"))
             .toUtf8() +
         "\r\n";
    m += "From: " + unaLinea(m_remitente.isEmpty() ? m_usuario : m_remitente).toUtf8() + "\r\n";
    if (!m_responderA.trimmed().isEmpty()) m += "Reply-To: " + unaLinea(m_responderA).toUtf8() + "\r\n";
    m += "To: " + m_destinatarios.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "Subject: " + palabraCodificada(unaLinea(m_motivo)) + "\r\n";
    m += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "@pagos>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + frontera1 + "\"\r\n\r\n";
    m += "--" + frontera1 + "\r\n";
    m += "Content-Type: multipart/alternative; boundary=\"" + frontera2 + "\"\r\n\r\n";
    m += "--" + frontera2 +
         "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // The plain text goes before the HTML because mail readers take the last alternative they can
    // show.
    m += base64EnLineas(conCrLf(m_texto).toUtf8());
    m += "--" + frontera2 +
         "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64EnLineas(conCrLf(m_html).toUtf8());
    m += "--" + frontera2 + "--\r\n";
    for (const QString& ruta : m_adjuntos) {
        if (platform::files::esBaseAbierta(ruta)) continue; // Adjuntar refused it
        QFile f(ruta);
        // A file that no longer opens is left out, and the rest of the message is still built.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray nombre = nombre2231(QFileInfo(ruta).fileName());
        // The type by the file's extension (a PDF opens as one), else a plain byte stream.
        const QMimeType tipo = QMimeDatabase().mimeTypeForFile(ruta, QMimeDatabase::MatchExtension);
        const QByteArray tipoMime = tipo.isDefault() ? QByteArray("application/octet-stream") : tipo.name().toLatin1();
        m += "--" + frontera1 + "\r\nContent-Type: " + tipoMime + "; name*=" + nombre +
             "\r\nContent-Disposition: attachment; filename*=" + nombre +
             "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += base64EnLineas(f.readAll());
    }
    m += "--" + frontera1 + "--\r\n";
    return m;
}

// Clears the marks of the previous send, builds the message, hands it to libcurl and then turns
// the outcome into m_error and m_rechazados. With three recipients and one refused it returns true
// and Rechazados holds that one; with all three refused it returns false.
bool PyEmail::Enviar() {
    m_error.clear();
    m_rechazados.clear();
    m_rcptEnCurso.clear();
    m_rechazoMensaje.clear();
    m_mensajeEnCurso = false;
    if (!m_conectado) {
        m_error = QStringLiteral("Faltan Datos. Verifique su Configuracion");
        return false;
    }
    if (m_destinatarios.isEmpty()) {
        m_error = QStringLiteral("No hay destinatarios");
        return false;
    }
    Lectura lectura{ArmaMensaje()};
    preparaHandle();
    const QString desde = unaLinea(m_remitente.isEmpty() ? m_usuario : m_remitente);
    curld::easy_setopt(m_curl, CURLOPT_MAIL_FROM,
                       (QLatin1Char('<') + desde + QLatin1Char('>')).toUtf8().constData());
    // libcurl uses the list in place without copying it, so it must exist until easy_perform
    // returns. It is detached from the handle before being freed, or the handle would be left
    // pointing at released memory.
    curl_slist* para = nullptr;
    for (const QString& d : m_destinatarios)
        para = curld::slist_append(para, (QLatin1Char('<') + d + QLatin1Char('>')).toUtf8().constData());
    curld::easy_setopt(m_curl, CURLOPT_MAIL_RCPT, para);
    // Without this option the first refused recipient would end the send for the others as well.
    curld::easy_setopt(m_curl, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    curld::easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curld::easy_setopt(m_curl, CURLOPT_READFUNCTION, alLeer);
    curld::easy_setopt(m_curl, CURLOPT_READDATA, &lectura);
    // The exact size lets libcurl announce it to servers that support SIZE, which can then refuse
    // a message that is too big before its text travels.
    curld::easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(lectura.datos.size()));
    const CURLcode rc = curld::easy_perform(m_curl);
    curld::easy_setopt(m_curl, CURLOPT_MAIL_RCPT, nullptr);
    curld::slist_free_all(para);
    if (rc != CURLE_OK) {
        registraError(rc);
        // Every recipient refused: that, not the connection, is what the clerk must mend.
        if (!m_rechazoMensaje.isEmpty())
            m_error = QStringLiteral("El servidor %1 rechazó el mensaje:\r\n%2").arg(m_servidor, m_rechazoMensaje);
        else if (!m_rechazados.isEmpty() && m_rechazados.size() >= m_destinatarios.size())
            m_error = QStringLiteral("El servidor %1 rechazó todos los destinatarios:\r\n%2")
                          .arg(m_servidor, m_rechazados.join(QStringLiteral("\r\n")));
        return false;
    }
    return true;
}
