/*
 * Turns a libcurl result code into a sentence for the user, a yes or no about certificates, and a
 * line for the error log. Texto and EsDeCertificado depend on the code alone and never call the
 * library, so they also work when it could not be loaded. Anota is the one that asks for libcurl's
 * own text, through curld.
 */
#include "sending/ftp/errores_transferencia.h"

#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "platform/dialogs.h"

#include "sending/ftp/curl_diferida.h"
#include <QDateTime>

namespace ErroresTransferencia {

// These are the same seven codes that Texto answers with its two certificate messages; a code
// added to one belongs in the other. CURLE_SSL_CONNECT_ERROR and CURLE_USE_SSL_FAILED stay out,
// being failures of the TLS connection and not of a certificate.
bool EsDeCertificado(int codigo) {
    switch (codigo) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}

QString Texto(int codigo, const QString& servidor) {
    // A blank name gets a placeholder, so that the sentence still reads whole.
    const QString s = servidor.trimmed().isEmpty() ? QStringLiteral("(sin nombre)") : servidor.trimmed();
    switch (codigo) {
    // Success gives an empty text.
    case CURLE_OK:
        return {};
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("No se encuentra el servidor %1: verifique su nombre y la conexión a internet.")
            .arg(s);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("El servidor %1 no acepta la conexión: verifique el servidor y el puerto.")
            .arg(s);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("El servidor %1 no respondió a tiempo. Proceso cancelado.").arg(s);
    // Kept apart from the next group because the cause is a local file that cannot be read, not
    // the certificate the server showed.
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
        return QStringLiteral("No se puede leer el archivo de certificados de confianza (ArchivoCA) para el "
                              "servidor %1.")
            .arg(s);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral(
                   "El certificado del servidor %1 no es válido: no lo emitió una autoridad de confianza o "
                   "no corresponde a ese nombre. Si el servidor usa una autoridad propia, indique su "
                   "certificado en ArchivoCA.")
            .arg(s);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("No se pudo establecer la conexión segura (TLS) con el servidor %1.").arg(s);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("El servidor %1 no ofrece conexión segura (TLS).").arg(s);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("El servidor %1 rechazó el usuario o la contraseña.").arg(s);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Se cortó la conexión con el servidor %1.").arg(s);
    // FTP moves listings and files over a second connection. These codes mean that one failed
    // after the server had already been reached, hence the advice on mode and firewall.
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
        return QStringLiteral("No se pudo abrir la conexión de datos con el servidor %1: verifique el modo "
                              "(pasivo o activo) y el cortafuegos.")
            .arg(s);
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("El servidor %1 no permite el acceso a esa carpeta o archivo.").arg(s);
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("El servidor %1 no aceptó el archivo.").arg(s);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("El archivo no existe en el servidor %1.").arg(s);
    // This code and the next are about the local side; the server is named only to place the
    // transfer.
    case CURLE_READ_ERROR:
        return QStringLiteral("No se puede leer el archivo local que se envía a %1.").arg(s);
    case CURLE_WRITE_ERROR:
        return QStringLiteral("No se puede escribir el archivo local recibido de %1.").arg(s);
    case CURLE_QUOTE_ERROR:
        return QStringLiteral("El servidor %1 rechazó la operación.").arg(s);
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Se canceló la transferencia con el servidor %1.").arg(s);
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("El nombre del servidor %1 o del archivo no es válido.").arg(s);
    // The number is kept so that an unlisted code can still be looked up: code 16 ends in "(error
    // 16)".
    default:
        return QStringLiteral("Falló la comunicación con el servidor %1 (error %2).").arg(s).arg(codigo);
    }
}

void Anota(const QString& rutina, int codigo, const QString& detalle) {
    // Code 28 gives "(28) " followed by libcurl's text. When the library is not loaded, curld
    // supplies a fixed text, so the line is still written with its code.
    QString mensaje = QStringLiteral("(%1) %2").arg(codigo).arg(
        QString::fromUtf8(curld::easy_strerror(static_cast<CURLcode>(codigo))));
    // A blank detail adds nothing, which avoids a line ending in a bare colon.
    if (!detalle.trimmed().isEmpty()) mensaje += QStringLiteral(": ") + detalle.trimmed();
    DB_Dll::AgregaLineaLogErrores(
        ModGlobal::ArchivoLogErrores(),
        ModGlobal::LineaLogErrores(QDateTime::currentDateTime(), rutina, mensaje, platform::mb::Ok, false));
}

} // namespace ErroresTransferencia
