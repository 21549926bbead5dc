/*
 * Runs FTP operations synchronously on one libcurl easy handle driven through a multi handle. A
 * public method checks its preconditions, describes the request in an Operacion and passes it to
 * ejecuta, which sets the handle up afresh and lets realiza drive it to the end. Meanwhile the
 * debug callback feeds server replies to anotaRespuesta, whose last code and text then decide
 * fallbacks and error messages. OpenConnection has to succeed first, since the other operations
 * refuse to run without it. Block transfers may process Qt events midway, so a busy flag keeps the
 * same object from being entered again.
 */
#include "sending/ftp/cftp.h"

#include "core/modglobal_errors.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/safe_files.h"
#include "sending/ftp/errores_transferencia.h"
#include "sending/ftp/modftp.h"

#include "sending/ftp/curl_diferida.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <mutex>

namespace {

constexpr int64_t kBloque = 255;
// Minimum gap in milliseconds between two turns of the Qt event loop, and between two refreshes of
// the progress window, during a transfer.
constexpr int kMsEntreEventos = 50;
// The longest our transfer loop waits without looking at libcurl again (see cFTP::realiza).
constexpr long kMsEsperaMaxima = 5;

// Held in a function-local static, so it exists whenever it is first asked for; the one installed
// factory serves all cFTP instances.
std::function<VentanaMensajesFtp*()>& fabricaMensajes() {
    static std::function<VentanaMensajesFtp*()> f;
    return f;
}

// A monotonic clock shared by the instances. Its readings are only compared with each other, so a
// change of the system time does not disturb the pacing of events.
QElapsedTimer& reloj() {
    static QElapsedTimer t;
    if (!t.isValid()) t.start();
    return t;
}

// libcurl's global set-up has to come before any handle is created; call_once keeps it to a single
// run even when several instances are built at the same time.
void iniciaCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curld::global_init(CURL_GLOBAL_DEFAULT); });
}

// A line break or NUL inside a name would end the command and start another.
bool nombreSeguro(const QString& s) {
    return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')) && !s.contains(QChar(0));
}

} // namespace

// Lives on the stack of the method that starts the request. libcurl gets a bare pointer to it, and
// the lambdas capture locals by reference, so it must outlive the call to ejecuta; that holds
// because ejecuta returns only when the transfer is over.
struct cFTP::Operacion {
    QString url;
    bool sinCuerpo = false;
    QStringList comandos;
    QString pedido;      // a command in place of LIST
    bool subida = false; // upload from `lee`
    // A negative size means unknown and is not passed on to libcurl.
    int64_t tamanoSubida = -1;
    std::function<int64_t(char*, size_t)> lee;        // -1 aborts
    std::function<bool(const char*, size_t)> escribe; // false aborts
    int codigo = 0;
};

namespace {

// libcurl takes a count different from the one it offered as a failed write, so returning 0 ends
// the transfer with CURLE_WRITE_ERROR. With no receiver set, the data is accepted and dropped.
size_t alEscribir(char* p, size_t s, size_t n, void* ud) {
    auto* op = static_cast<cFTP::Operacion*>(ud);
    if (!op->escribe) return s * n;
    return op->escribe(p, s * n) ? s * n : 0;
}

// Returning 0 tells libcurl that the upload is complete, so a read error must not look like 0: a
// negative result becomes the abort code instead.
size_t alLeer(char* p, size_t s, size_t n, void* ud) {
    auto* op = static_cast<cFTP::Operacion*>(ud);
    const int64_t r = op->lee ? op->lee(p, s * n) : 0;
    return r < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(r);
}

} // namespace

// Collects the server's replies; the password the client sends is never looked at.
static int alDepurar(CURL*, curl_infotype tipo, char* datos, size_t largo, void* ud) {
    // For FTP, this kind of data is what arrives on the control connection, that is, the reply
    // lines.
    if (tipo != CURLINFO_HEADER_IN) return 0;
    auto* yo = static_cast<cFTP*>(ud);
    yo->anotaRespuesta(QString::fromUtf8(datos, static_cast<qsizetype>(largo)));
    return 0;
}

// Builds up a reply until its closing line. With "230-Hello" followed by "230 Logged in", the
// first line is only accumulated; the second sets the code to 230 and stores both lines as the
// last reply.
void cFTP::anotaRespuesta(const QString& texto) {
    // Replies come line by line; "nnn " closes one (a multi-line reply opens with "nnn-").
    m_respuestaEnCurso += texto;
    const QString linea = texto.trimmed();
    static const QRegularExpression fin(QStringLiteral("^(\\d{3}) "));
    const auto m = fin.match(linea);
    if (!m.hasMatch()) return;
    m_ultimoCodigo = m.captured(1).toLong();
    m_ultimaRespuesta = m_respuestaEnCurso.trimmed();
    m_respuestaEnCurso.clear();
    if (m_ultimoCodigo == 234) m_controlTls = true; // AUTH TLS accepted
    // 257 carries a quoted path in which a quote is doubled: 257 "/a""b" yields /a"b. MKD is
    // answered with 257 too, but m_pwd is read only in OpenConnection, so creating a folder does
    // not move the current one.
    if (m_ultimoCodigo == 257) {
        const int a = linea.indexOf(QLatin1Char('"'));
        const int b = linea.lastIndexOf(QLatin1Char('"'));
        if (a >= 0 && b > a)
            m_pwd = linea.mid(a + 1, b - a - 1).replace(QLatin1String("\"\""), QLatin1String("\""));
    }
}

// Only the handles are created here; no server is contacted until OpenConnection.
cFTP::cFTP() {
    iniciaCurl();
    m_curl = curld::easy_init();
    m_multi = curld::multi_init();
}

cFTP::~cFTP() {
    if (m_multi) curld::multi_cleanup(m_multi);
    if (m_curl) curld::easy_cleanup(m_curl);
}

void cFTP::setFabricaMensajes(std::function<VentanaMensajesFtp*()> fabrica) {
    fabricaMensajes() = std::move(fabrica);
}

// Creates an empty list on demand, so the reference is valid even before the first listing or
// after one that failed.
cDirList& cFTP::Directory() {
    if (!m_lista) m_lista = std::make_unique<cDirList>();
    return *m_lista;
}

// Does nothing while a transfer runs: its callbacks can process events, and a close arriving that
// way would destroy handles still in use by the loop in realiza.
void cFTP::CloseConnection() {
    if (m_ocupado) return;
    // The control connection lives in the multi handle's pool: closing that closes it.
    if (m_multi) curld::multi_cleanup(m_multi);
    if (m_curl) curld::easy_cleanup(m_curl);
    // Fresh handles are made at once so that the object can connect again. Server, user and
    // current folder stay as they were until the next OpenConnection.
    m_curl = curld::easy_init();
    m_multi = curld::multi_init();
    m_conectado = false;
    m_controlTls = false;
}

// Works on the text alone, without asking the server. From "/a/b", the path "../c" drops b and
// gives "/a/c", while "/x" ignores the current folder. A ".." at the root is ignored, and an empty
// path gives the current folder itself.
QString cFTP::RutaRemota(const QString& ruta) const {
    QStringList partes;
    if (!ruta.startsWith(QLatin1Char('/'))) partes = m_carpeta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty()) partes.removeLast();
            continue;
        }
        partes << p;
    }
    return QLatin1Char('/') + partes.join(QLatin1Char('/'));
}

// The leading %2F makes the path start at the server's root instead of the login folder. Segments
// are encoded one by one so that their separators survive: "/a b/c" as a folder ends in
// "/%2Fa%20b/c/". The root folder becomes "/%2F/", because the text ends in "%2F" and still gets
// its slash.
QString cFTP::url(const QString& absoluta, bool carpeta) const {
    QString host = m_servidor;
    // A bare IPv6 address needs brackets, or its colons would be confused with the one before the
    // port.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString u = QStringLiteral("ftp://") + host + QLatin1Char(':') + QString::number(m_puerto) +
                QStringLiteral("/%2F");
    QStringList partes;
    for (const QString& p : absoluta.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        partes << QString::fromLatin1(QUrl::toPercentEncoding(p));
    u += partes.join(QLatin1Char('/'));
    if (carpeta && !u.endsWith(QLatin1Char('/'))) u += QLatin1Char('/');
    return u;
}

// The reset wipes the options of the previous operation, such as an upload or a custom command,
// but not the open connection. Anything set on the handle before this call is lost, so ejecuta
// adds the request's own options afterwards. libcurl copies string options, which is why
// temporaries may be passed.
void cFTP::preparaHandle() {
    curld::easy_reset(m_curl);
    curld::easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // The password crosses in clear only to a server that cannot speak TLS; one that offers it
    // and shows a certificate nobody vouches for is refused, not spoken to in clear.
    curld::easy_setopt(m_curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curld::easy_setopt(m_curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curld::easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curld::easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl closes an upload's TLS 1.3 data connection with the server's session ticket still
    // unread: the kernel resets it and the server keeps the file cut short (vsftpd answers 426),
    // curl issue 6149. TLS 1.2 carries the file whole.
    curld::easy_setopt(m_curl, CURLOPT_SSLVERSION,
                       static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                           static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    if (!ArchivoCA.trimmed().isEmpty())
        curld::easy_setopt(m_curl, CURLOPT_CAINFO, ArchivoCA.trimmed().toLocal8Bit().constData());
    // Emptied first so that a failure for which libcurl writes no detail does not show the text of
    // an earlier one. libcurl keeps the pointer, so the buffer has to be a member.
    m_detalle[0] = 0;
    curld::easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_detalle);
    curld::easy_setopt(m_curl, CURLOPT_USERNAME, m_usuario.toUtf8().constData());
    curld::easy_setopt(m_curl, CURLOPT_PASSWORD, m_clave.toUtf8().constData());
    // One CWD with the whole path, instead of one for each level.
    curld::easy_setopt(m_curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // libcurl cannot open an active data connection inside TLS (the PORT fails, or the transfer
    // waits until the time-out): over TLS the data connections are passive whatever was chosen.
    if (!m_pasivo && !m_controlTls) curld::easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
    curld::easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, m_binario ? 0L : 1L);
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    curld::easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Limits in seconds: 20 to connect, 60 waiting for a reply, and 120 with the transfer slower
    // than one byte per second. They bound how long a dead server can hold the caller.
    curld::easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curld::easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    curld::easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curld::easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, 120L);
    curld::easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, alDepurar);
    curld::easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    // Without verbose mode libcurl does not call the debug function, and no reply codes or texts
    // would be collected: the starting folder, the MLSD fallback and the server's error texts
    // depend on it.
    curld::easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
}

// The reply state is cleared first so that callers can take m_ultimoCodigo as belonging to this
// operation. It stays 0 if the server never answered.
bool cFTP::ejecuta(Operacion& op) {
    m_ultimaRespuesta.clear();
    m_respuestaEnCurso.clear();
    m_ultimoCodigo = 0;
    preparaHandle();
    curld::easy_setopt(m_curl, CURLOPT_URL, op.url.toUtf8().constData());
    curl_slist* lista = nullptr;
    for (const QString& c : op.comandos)
        lista = curld::slist_append(lista, c.toUtf8().constData());
    // Quoted commands go out after the login and before the transfer itself.
    if (lista) curld::easy_setopt(m_curl, CURLOPT_QUOTE, lista);
    // No data connection is opened: with a folder URL libcurl just enters the folder, and with a
    // file URL it asks for the size.
    if (op.sinCuerpo) curld::easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    if (!op.pedido.isEmpty())
        curld::easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, op.pedido.toUtf8().constData());
    curld::easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, alEscribir);
    curld::easy_setopt(m_curl, CURLOPT_WRITEDATA, &op);
    if (op.subida) {
        curld::easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
        curld::easy_setopt(m_curl, CURLOPT_READFUNCTION, alLeer);
        curld::easy_setopt(m_curl, CURLOPT_READDATA, &op);
        if (op.tamanoSubida >= 0)
            curld::easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(op.tamanoSubida));
    }
    // The callbacks run inside realiza and may process events, from which a user action could call
    // this object again. While the flag is set, puedeOperar, OpenConnection and CloseConnection
    // turn such calls away.
    m_ocupado = true;
    op.codigo = realiza();
    m_ocupado = false;
    // libcurl does not copy this list, so it has to live until the transfer ends and be detached
    // from the handle before it is freed.
    curld::easy_setopt(m_curl, CURLOPT_QUOTE, nullptr);
    curld::slist_free_all(lista);
    return op.codigo == CURLE_OK;
}

// When the reply to EPSV/PASV is already in as libcurl 7.88 ends a transfer's first step, it opens
// the data connection only at the multi handle's next turn, and curl_easy_perform's loop waits up
// to a second for the control connection before taking it (a fast or local server paid a second
// per transfer). This loop looks again within a few milliseconds; while bytes flow it wakes on them.
int cFTP::realiza() {
    if (curld::multi_add_handle(m_multi, m_curl) != CURLM_OK) return CURLE_FAILED_INIT;
    int activos = 1;
    CURLMcode mc = CURLM_OK;
    for (;;) {
        mc = curld::multi_perform(m_multi, &activos);
        if (mc != CURLM_OK || activos == 0) break;
        long espera = -1;
        curld::multi_timeout(m_multi, &espera);
        // libcurl's suggestion is capped: -1 (no timer) and 1000 both become 5, while 0 stays 0
        // and polls without waiting.
        if (espera < 0 || espera > kMsEsperaMaxima) espera = kMsEsperaMaxima;
        mc = curld::multi_poll(m_multi, nullptr, 0, static_cast<int>(espera), nullptr);
        if (mc != CURLM_OK) break;
    }
    // A loop broken off by the multi handle itself has no result of its own.
    int codigo = mc == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
    int quedan = 0;
    // The transfer's own result arrives as a message, not from multi_perform, and replaces the
    // failure code assumed above.
    while (CURLMsg* m = curld::multi_info_read(m_multi, &quedan))
        if (m->msg == CURLMSG_DONE && m->easy_handle == m_curl) codigo = m->data.result;
    // The handle must leave the multi handle so that the next operation can set it up and add it
    // again; the connection remains in the multi handle's pool.
    curld::multi_remove_handle(m_multi, m_curl);
    return codigo;
}

// Keeps two texts: the full one, such as "InternetConnect error code: 3 Message: ...", and the
// bare reason. A server reply of 400 or above replaces only the full one. Pass deServidor false
// for failures found locally, because the last reply may still be that of an earlier operation.
void cFTP::RegistraError(long numero, const QString& mensaje, const QString& paso, bool deServidor) {
    m_ultimoError = paso + QStringLiteral(" error code: ") + QString::number(numero) +
                    QStringLiteral(" Message: ") + mensaje;
    m_ultimoMotivo = mensaje;
    m_errorMostrado = false;
    if (!deServidor || m_ultimoCodigo < 400 || m_ultimaRespuesta.isEmpty()) return;
    // The server said why: its reply is the text.
    m_ultimoError = m_ultimaRespuesta;
    if (!OcultarMsg && fabricaMensajes())
        if (VentanaMensajesFtp* v = fabricaMensajes()()) {
            v->Mensaje(m_ultimoError);
            m_errorMostrado = true;
        }
}

// Logs libcurl's detail together with the server and step, then records the readable text. Call it
// before another operation starts, since that clears both the detail and the last reply.
void cFTP::errorDeCurl(int codigo, const QString& paso) {
    const QString servidor = m_servidor + QLatin1Char(':') + QString::number(m_puerto);
    ErroresTransferencia::Anota(QStringLiteral("cFTP ") + paso + QLatin1Char(' ') + servidor, codigo,
                                QString::fromUtf8(m_detalle));
    RegistraError(codigo, ErroresTransferencia::Texto(codigo, servidor), paso, true);
}

// The gate that operations on an open connection pass first. A refusal is recorded as a local
// error, with no server text.
bool cFTP::puedeOperar(const QString& paso) {
    if (m_ocupado) {
        RegistraError(CURLE_RECURSIVE_API_CALL, QStringLiteral("Hay una transferencia en curso"), paso,
                      false);
        return false;
    }
    if (!m_conectado) {
        RegistraError(CURLE_COULDNT_CONNECT, QStringLiteral("No hay una conexión abierta"), paso, false);
        return false;
    }
    return true;
}

// Sends raw commands by attaching them to a request for the root folder that transfers nothing.
// All of them are checked before any is sent, so a bad second name cannot leave a rename half
// started. libcurl stops at the first command the server refuses.
bool cFTP::comandos(const QStringList& lista, const QString& paso) {
    if (!puedeOperar(paso)) return false;
    for (const QString& c : lista)
        if (!nombreSeguro(c)) {
            RegistraError(CURLE_URL_MALFORMAT, QStringLiteral("Nombre no válido"), paso, false);
            return false;
        }
    Operacion op;
    op.url = url(QStringLiteral("/"), true);
    op.sinCuerpo = true;
    op.comandos = lista;
    if (ejecuta(op)) return true;
    errorDeCurl(op.codigo, paso);
    return false;
}

// RNTO is valid only straight after RNFR, so both travel in one operation and in this order.
bool cFTP::RenameFTPFile(const QString& desde, const QString& hacia) {
    return comandos(
        {QStringLiteral("RNFR ") + RutaRemota(desde), QStringLiteral("RNTO ") + RutaRemota(hacia)},
        QStringLiteral("RenameFTPFile"));
}

bool cFTP::CreateFTPDirectory(const QString& carpeta) {
    return comandos({QStringLiteral("MKD ") + RutaRemota(carpeta)}, QStringLiteral("CreateFTPDirectory"));
}

bool cFTP::RemoveFTPDirectory(const QString& carpeta) {
    return comandos({QStringLiteral("RMD ") + RutaRemota(carpeta)}, QStringLiteral("RemoveFTPDirectory"));
}

bool cFTP::DeleteFTPFile(const QString& remoto) {
    return comandos({QStringLiteral("DELE ") + RutaRemota(remoto)}, QStringLiteral("DeleteFTPFile"));
}

// A port that is not a number (empty text included) or lies outside 0 to 65535 throws before
// anything is touched, so an existing connection survives. Other failures return false with the
// error recorded.
bool cFTP::OpenConnection(const QString& servidor, const QString& usuario, const QString& clave,
                          const QVariant& puerto) {
    const QString textoPuerto = puerto.toString().trimmed();
    bool ok = false;
    const long numero = textoPuerto.toLong(&ok);
    if (!ok) throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
    if (numero < 0 || numero > 65535)
        throw platform::VbError(platform::err::Overflow, QStringLiteral("Desbordamiento"));
    if (m_ocupado) {
        RegistraError(CURLE_RECURSIVE_API_CALL, QStringLiteral("Hay una transferencia en curso"),
                      QStringLiteral("InternetConnect"), false);
        return false;
    }
    // From here on the previous connection is gone, even if the new one fails.
    CloseConnection();
    // The host goes into the URL unencoded. These characters would change how it is read: in
    // "host/dir", for example, the end would become a path.
    static const QRegularExpression malo(QStringLiteral("[/\\\\@?#\\s]"));
    const QString host = servidor.trimmed();
    if (host.isEmpty() || host.contains(malo)) {
        RegistraError(CURLE_URL_MALFORMAT, QStringLiteral("Nombre de servidor no válido"),
                      QStringLiteral("InternetConnect"), false);
        return false;
    }
    m_servidor = host;
    m_usuario = usuario;
    m_clave = clave;
    // Port 0 stands for the standard FTP port.
    m_puerto = numero ? static_cast<int>(numero) : 21;
    // Forgets the folder of the previous server, which would otherwise be used if this one reports
    // none.
    m_pwd.clear();
    Operacion op;
    // This URL has no %2F: the session stays in the login folder, which libcurl asks for with PWD
    // and anotaRespuesta picks up from the 257 reply.
    op.url = QStringLiteral("ftp://%1:%2/")
                 .arg(host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                 .arg(m_puerto);
    op.sinCuerpo = true;
    if (!ejecuta(op)) {
        errorDeCurl(op.codigo, QStringLiteral("InternetConnect"));
        // Drops whatever the failed attempt left in the pool and resets the connection flags.
        CloseConnection();
        return false;
    }
    m_conectado = true;
    // Remote paths here are built from the root, so a reported folder that does not begin with a
    // slash cannot serve as a base and the root is used.
    m_carpeta = m_pwd.startsWith(QLatin1Char('/')) ? m_pwd : QStringLiteral("/");
    return true;
}

// Answers from the folder tracked here, without a request. An empty result means busy or not
// connected, with the error recorded.
QString cFTP::GetFTPDirectory() {
    if (!puedeOperar(QStringLiteral("FtpGetCurrentDirectory"))) return {};
    return m_carpeta;
}

bool cFTP::SetFTPDirectory(const QString& carpeta) {
    return cambiaCarpeta(carpeta, true);
}

// Entering the folder is the test that it exists. m_carpeta changes only after the server accepts,
// so a refusal leaves the current folder as it was.
bool cFTP::cambiaCarpeta(const QString& carpeta, bool anota) {
    const QString paso = QStringLiteral("FtpSetCurrentDirectory");
    if (!puedeOperar(paso)) return false;
    if (!nombreSeguro(carpeta)) {
        RegistraError(CURLE_URL_MALFORMAT, QStringLiteral("Nombre no válido"), paso, false);
        return false;
    }
    const QString destino = RutaRemota(carpeta);
    Operacion op;
    op.url = url(destino, true);
    op.sinCuerpo = true;
    if (!ejecuta(op)) {
        if (anota) errorDeCurl(op.codigo, paso);
        return false;
    }
    m_carpeta = destino;
    return true;
}

void cFTP::FtpCreaArbolDirectorios(const QString& carpeta) {
    // Probing is no failure: only a level that cannot be made, or entered once made, is logged.
    const bool existe = cambiaCarpeta(carpeta, false);
    QString camino;
    // Walks the levels from the root: "/a/b" tries "/a" and then "/a/b", and the empty piece
    // before the first slash is skipped. A missing level is created and then entered. A level that
    // fails does not stop the loop; its error is recorded.
    for (const QString& parte : carpeta.split(QLatin1Char('/'))) {
        if (parte.trimmed().isEmpty()) continue;
        camino += QLatin1Char('/') + parte.trimmed();
        if (existe) {
            SetFTPDirectory(camino);
        } else if (!cambiaCarpeta(camino, false)) {
            CreateFTPDirectory(camino.trimmed());
            SetFTPDirectory(camino);
        }
    }
}

int64_t cFTP::GetFTPFileSize(const QString& archivo) {
    const QString paso = QStringLiteral("FtpFindFirstFile");
    if (!puedeOperar(paso)) return -2;
    if (!nombreSeguro(archivo)) return -1;
    Operacion op;
    op.url = url(RutaRemota(archivo), false);
    op.sinCuerpo = true;
    if (!ejecuta(op)) {
        // A missing file is an answer here, not a failure, so -1 is returned without recording an
        // error.
        if (op.codigo == CURLE_REMOTE_FILE_NOT_FOUND || op.codigo == CURLE_FTP_COULDNT_RETR_FILE ||
            m_ultimoCodigo == 550)
            return -1;
        errorDeCurl(op.codigo, paso);
        return -2;
    }
    curl_off_t tamano = -1;
    curld::easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamano);
    // libcurl gives -1 when it learned no size, so that case also comes out as -1.
    return tamano < 0 ? -1 : static_cast<int64_t>(tamano);
}

// The previous list is destroyed first, which invalidates pointers obtained from an earlier call.
// The object owns the list it returns.
cDirList* cFTP::GetDirectoryListing(const QString& filtro) {
    m_lista.reset();
    const QString paso = QStringLiteral("FtpFindFirstFile");
    if (!puedeOperar(paso)) return nullptr;
    QByteArray datos;
    Operacion op;
    op.url = url(m_carpeta, true);
    op.pedido = QStringLiteral("MLSD");
    op.escribe = [&datos](const char* p, size_t n) {
        datos.append(p, static_cast<qsizetype>(n));
        return true;
    };
    bool mlsd = true;
    if (!ejecuta(op)) {
        // Servers without MLSD say they do not know it: list the old way.
        const long c = m_ultimoCodigo;
        // These codes mean that the command or its parameters are not supported. Any other
        // failure, a missing folder for example, would fail with LIST too and is reported at once.
        if (c != 500 && c != 501 && c != 502 && c != 504) {
            errorDeCurl(op.codigo, paso);
            return nullptr;
        }
        // Text received from the first attempt must not mix with the LIST output, which goes
        // through the other parser. With pedido empty, the reset in preparaHandle leaves libcurl's
        // own LIST in place.
        datos.clear();
        mlsd = false;
        op.pedido.clear();
        if (!ejecuta(op)) {
            errorDeCurl(op.codigo, paso);
            return nullptr;
        }
    }
    QRegularExpression patron;
    const QString f = filtro.trimmed();
    // "*.*" has to be caught here: taken as a pattern, it would leave out names without a dot.
    const bool todos = f.isEmpty() || f == QLatin1String("*.*") || f == QLatin1String("*");
    if (!todos)
        patron = QRegularExpression(QRegularExpression::wildcardToRegularExpression(f),
                                    QRegularExpression::CaseInsensitiveOption);
    cDirList& lista = Directory();
    for (const QByteArray& crudo : datos.split('\n')) {
        const QString linea = QString::fromUtf8(crudo);
        const auto e = mlsd ? modFTP::LineaMlsd(linea) : modFTP::LineaList(linea);
        // Lines from which the parser gets no entry are skipped.
        if (!e) continue;
        if (!todos && !patron.match(e->nombre).hasMatch()) continue;
        // Just one time is taken from each entry, so it fills creation, access and write alike.
        const double fecha = modFTP::FileTimeAFecha(e->modificado);
        lista.Add(e->carpeta ? ftpattr::Directory : ftpattr::Normal, fecha, fecha, fecha, e->tamano,
                  e->nombre);
    }
    return lista.Count() ? &lista : nullptr;
}

// Both byte counts are divided by 1024 twice: 1572864 of 3145728 gives 1.5 and 3 before
// formatting.
QString cFTP::MuestraMB(int64_t x, int64_t tamano) {
    const QString patron = QStringLiteral("###,###,###,###.#0");
    return platform::Format(static_cast<double>(x) / 1024 / 1024, patron) + QStringLiteral(" de ") +
           platform::Format(static_cast<double>(tamano) / 1024 / 1024, patron) + QStringLiteral(" MB");
}

// Lets the interface repaint and react during a transfer, at most once per interval unless forced.
// User actions can run in here, which is why m_ocupado must be set around transfers.
void cFTP::dejaCorrerEventos(bool forzar) {
    const qint64 ahora = reloj().elapsed();
    if (!forzar && ahora - m_ultimosEventos < kMsEntreEventos) return;
    m_ultimosEventos = ahora;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Calls the listener once for each boundary passed since the last call. With avisado at -1 and 600
// bytes done it reports 255 and 510; at 700 nothing is due, as the next boundary is 765; the final
// call then reports 700. Since avisado carries over between calls, no boundary is repeated.
void cFTP::avisaProgreso(int64_t hecho, int64_t total, int64_t& avisado, bool final) {
    if (FileTransferProgress) {
        for (int64_t b = (std::max<int64_t>(avisado, 0) / kBloque + 1) * kBloque; b <= hecho; b += kBloque) {
            FileTransferProgress(b, total);
            avisado = b;
        }
        if (final && avisado != hecho) {
            FileTransferProgress(hecho, total);
            avisado = hecho;
        }
    } else {
        avisado = hecho;
    }
    // Uses the same time stamp as dejaCorrerEventos, so the window is updated just before the
    // events that paint it. The final update is always made.
    const bool toca = final || reloj().elapsed() - m_ultimosEventos >= kMsEntreEventos;
    if (toca && OcultarMsg && m_ventana) {
        m_ventana->Barra(total, hecho);
        m_ventana->Progreso(MuestraMB(hecho, total));
    }
    if (!final) dejaCorrerEventos(false);
}

// Moves one file in either direction. Without conEventos there is no progress, no event processing
// and no question to the user if the local file cannot be opened.
bool cFTP::transfiereBloques(bool subida, const QString& local, const QString& remoto, bool conEventos) {
    const QString pasoAbrir =
        subida ? QStringLiteral("FtpOpenFile:PutFile") : QStringLiteral("FtpOpenFile:GetFile");
    if (!puedeOperar(pasoAbrir)) return false;
    if (!nombreSeguro(remoto)) {
        RegistraError(CURLE_URL_MALFORMAT, QStringLiteral("Nombre no válido"), pasoAbrir, false);
        return false;
    }
    // Starts at -1, not 0, so that uploading an empty file still gives one final report of 0
    // bytes.
    int64_t avisado = -1;
    int64_t hecho = 0;
    Operacion op;
    op.url = url(RutaRemota(remoto), false);
    if (subida) {
        // The local file first: a missing one must not leave an empty file on the server. The
        // program's open database is never opened: closing it would drop the connections' locks.
        if (const QString rechazo = platform::files::rechazoBaseEnUso(local); !rechazo.isEmpty()) {
            RegistraError(CURLE_READ_ERROR, rechazo, pasoAbrir, false);
            return false;
        }
        QFile origen(local);
        if (!origen.open(QIODevice::ReadOnly)) {
            RegistraError(CURLE_READ_ERROR, QStringLiteral("No se puede abrir el archivo ") + local,
                          pasoAbrir, false);
            return false;
        }
        const int64_t tamano = origen.size();
        if (conEventos && OcultarMsg && m_ventana) m_ventana->Barra(tamano, 0);
        op.subida = true;
        op.tamanoSubida = tamano;
        // libcurl pulls the file through this in pieces of at most n bytes; 0 marks the end of the
        // file and -1 aborts the upload.
        op.lee = [&](char* p, size_t n) -> int64_t {
            const qint64 r = origen.read(p, static_cast<qint64>(n));
            if (r < 0) return -1;
            hecho += r;
            if (conEventos && r > 0) avisaProgreso(hecho, tamano, avisado, false);
            return r;
        };
        if (!ejecuta(op)) {
            errorDeCurl(op.codigo, QStringLiteral("InternetWriteFile"));
            return false;
        }
        if (conEventos) avisaProgreso(hecho, tamano, avisado, true);
        return true;
    }

    // Asked for in an operation of its own before the download, because both the progress and the
    // final length check need it. A size of 0, -1 or -2 ends here, before the local file is
    // touched.
    const int64_t tamano = GetFTPFileSize(remoto);
    if (tamano <= 0) return false;
    if (conEventos && OcultarMsg && m_ventana) m_ventana->Barra(tamano, 0);
    // Into a temporary file renamed on success: a failed download never spoils what was there.
    QSaveFile destino(local);
    // Unbuffered: libcurl hands over 16 KiB at a time, exactly Qt's write buffer, which would copy
    // every chunk into itself before writing it; each chunk goes to the file as it comes.
    while (!destino.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const platform::VbError e(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + local,
                                  QStringLiteral("cFTP"));
        // An answer of 4 tries to open the file again, for instance after the user has closed the
        // program holding it. Any other answer, or a silent transfer, records the error and gives
        // up.
        if (!conEventos ||
            ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("ftpdownloadfile")) != 4) {
            RegistraError(e.number(), e.description(), QStringLiteral("FtpOpenFile:GetFile"), false);
            return false;
        }
    }
    op.escribe = [&](const char* p, size_t n) {
        // A short write, as on a full disk, returns false, which stops the transfer instead of
        // leaving a gap in the file.
        if (destino.write(p, static_cast<qint64>(n)) != static_cast<qint64>(n)) return false;
        hecho += static_cast<int64_t>(n);
        if (conEventos) avisaProgreso(hecho, tamano, avisado, false);
        return true;
    };
    if (!ejecuta(op)) {
        destino.cancelWriting();
        errorDeCurl(op.codigo, QStringLiteral("InternetReadFile"));
        return false;
    }
    // Success from libcurl is not enough: if 1000 bytes were announced and 900 arrived, the
    // temporary file is discarded and the existing local file stays.
    if (hecho != tamano) {
        destino.cancelWriting();
        RegistraError(CURLE_PARTIAL_FILE,
                      QStringLiteral("Se recibieron %1 de %2 bytes").arg(hecho).arg(tamano),
                      QStringLiteral("InternetReadFile2"), false);
        return false;
    }
    // This is the moment the download takes the place of the local file; until here the old
    // content is still there.
    if (!destino.commit()) {
        RegistraError(CURLE_WRITE_ERROR, QStringLiteral("No se puede escribir el archivo ") + local,
                      QStringLiteral("InternetReadFile2"), false);
        return false;
    }
    if (conEventos) avisaProgreso(hecho, tamano, avisado, true);
    return true;
}

// Both arguments are trimmed in place, so the caller sees the trimmed names afterwards. An empty
// one returns false without recording an error.
bool cFTP::FTPUploadFile(QString& local, QString& remoto) {
    local = local.trimmed();
    remoto = remoto.trimmed();
    if (local.isEmpty() || remoto.isEmpty()) return false;
    return transfiereBloques(true, local, remoto, true);
}

bool cFTP::FTPDownloadFile(QString& local, QString& remoto) {
    local = local.trimmed();
    remoto = remoto.trimmed();
    if (local.isEmpty() || remoto.isEmpty()) return false;
    return transfiereBloques(false, local, remoto, true);
}

// The silent variants take the names exactly as given and block until the transfer ends, with no
// events processed meanwhile.
bool cFTP::SimpleFTPPutFile(const QString& local, const QString& remoto) {
    return transfiereBloques(true, local, remoto, false);
}

bool cFTP::SimpleFTPGetFile(const QString& local, const QString& remoto) {
    return transfiereBloques(false, local, remoto, false);
}
