// The sending form's HTTPS upload and the decoding of file names from addresses.
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/safe_files.h"
#include "sending/frm_enviar_web.h"
#include "sending/ftp/errores_transferencia.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {
// Milliseconds, used for Qt's own transfer limit and, plus one second, for the timer that ends the
// wait.
constexpr int kEspera = 60000;

// The libcurl code of the same failure, so the clerk reads the same words on every road.
int codigoEquivalente(QNetworkReply::NetworkError e) {
    // The numbers are libcurl's: 6 host not resolved, 7 no connection, 28 time-out, 60 certificate
    // not accepted, 52 empty reply, 56 failure while receiving, which also takes whatever has no
    // case of its own.
    switch (e) {
    case QNetworkReply::HostNotFoundError:
        return 6;
    case QNetworkReply::ConnectionRefusedError:
        return 7;
    case QNetworkReply::TimeoutError:
    // Qt aborts a request that exceeds its transfer timeout, which can surface as a cancellation,
    // so both count as a time-out.
    case QNetworkReply::OperationCanceledError:
        return 28;
    case QNetworkReply::SslHandshakeFailedError:
        return 60;
    case QNetworkReply::RemoteHostClosedError:
        return 52;
    default:
        return 56;
    }
}
} // namespace

// Sends the file as the multipart field "archivo", with its destination in the query of the
// address. Only status 200 counts as success; other outcomes go through the error helper and
// return false.
bool FrmEnviarWeb::SubirArchivoHTTPS(const QString& url, const QString& rutaArchivo,
                                     const QString& rutaDestino) const {
    // The helper returns false so that callers can report and leave in one statement. Silent mode
    // drops the message box, not the result.
    auto error = [this](const QString& texto) {
        if (!pSilencioso) platform::MsgBox(texto, platform::mb::Critical, QStringLiteral("Error"));
        return false;
    };
    QFile f(rutaArchivo);
    if (!QFileInfo(rutaArchivo).isFile())
        return error(QStringLiteral("Error: El archivo especificado no existe: ") + rutaArchivo);
    // Must come before open: once the database in use has been opened here, closing it is what
    // does the harm.
    if (const QString rechazo = platform::files::rechazoBaseEnUso(rutaArchivo); !rechazo.isEmpty())
        return error(rechazo);
    if (!f.open(QIODevice::ReadOnly))
        return error(QStringLiteral("Se produjo un error: No se puede leer el archivo ") + rutaArchivo);
    if (f.size() == 0)
        return error(QStringLiteral("Se produjo un error: El archivo especificado está vacío: ") + rutaArchivo);
    // Twenty-seven dashes and the milliseconds since midnight in hexadecimal. At 10:00:00.000 that
    // is 36000000, so the boundary ends in 2255100.
    const QByteArray frontera =
        QByteArray(27, '-') + QByteArray::number(QTime::currentTime().msecsSinceStartOfDay(), 16).toUpper();
    QByteArray cuerpo = "--" + frontera +
                        "\r\nContent-Disposition: form-data; name=\"archivo\"; filename=\"" +
                        platform::toCp1252(QFileInfo(rutaArchivo).fileName()) +
                        "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    cuerpo += f.readAll();
    // The closing boundary is the same text with two more dashes after it; without them the body
    // would have no end for the server.
    cuerpo += "\r\n--" + frontera + "--\r\n";

    QString destino;
    try {
        // URLEncode throws for a destination that is too long; turned into the usual message here,
        // it does not escape to the caller.
        destino = URLEncode(rutaDestino);
    } catch (const platform::VbError& e) {
        return error(QStringLiteral("Se produjo un error: ") + e.description());
    }
    const QUrl direccion(url + QStringLiteral("?ruta_destino=") + destino);
    if (!direccion.isValid() || direccion.host().isEmpty())
        return error(QStringLiteral("Se produjo un error: dirección no válida ") + url);
    QNetworkAccessManager red;
    QNetworkRequest pedido(direccion);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArray("multipart/form-data; boundary=") + frontera);
    pedido.setRawHeader("Cache-Control", "no-cache");
    pedido.setTransferTimeout(kEspera);
    QNetworkReply* r = red.post(pedido, cuerpo);
    QEventLoop espera;
    QObject::connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A second later than the transfer timeout, so Qt normally reports the failure itself and this
    // timer just guarantees that the wait ends.
    QTimer::singleShot(kEspera + 1000, &espera, &QEventLoop::quit);
    // If the reply had already finished, its signal would have come before the loop started and
    // the wait would last until the timer.
    if (!r->isFinished()) espera.exec();
    const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString texto = QString::fromUtf8(r->readAll());
    const QString falla = r->errorString();
    // Error and text are taken before abort, which could replace them on a reply still running. An
    // unfinished reply is reported as a time-out.
    const int codigo = codigoEquivalente(r->isFinished() ? r->error() : QNetworkReply::TimeoutError);
    r->abort();
    r->deleteLater();
    if (estado == 200) return true;
    // No status attribute converts to 0, meaning that no HTTP answer arrived. The failure is then
    // described by its transfer code, with the port shown if the address names one.
    if (estado == 0) {
        const QString servidor =
            direccion.host() +
            (direccion.port() > 0 ? QStringLiteral(":%1").arg(direccion.port()) : QString());
        ErroresTransferencia::Anota(QStringLiteral("SubirArchivoHTTPS ") + servidor, codigo, falla);
        return error(QStringLiteral("Se produjo un error: ") + ErroresTransferencia::Texto(codigo, servidor));
    }
    return error(QStringLiteral("Error en la subida: ") + QString::number(estado) + QStringLiteral(" - ") +
                 texto);
}

// Letters and digits of any alphabet stay as they are, a blank becomes "+", and other characters
// become one Windows-1252 byte in hexadecimal: "a b/c" gives "a+b%2Fc".
QString FrmEnviarWeb::URLEncode(const QString& texto) {
    // The encoder counts characters in 16 bits.
    if (texto.size() > 32767) throw platform::VbError(platform::err::Overflow, QStringLiteral("Desbordamiento"));
    QString r;
    for (QChar c : texto) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') ||
            c == QLatin1Char('!')) {
            r += c;
        } else if (c == QLatin1Char(' ')) {
            r += QLatin1Char('+');
        } else {
            const QByteArray b = platform::toCp1252(QString(c));
            // A character that does not convert to exactly one byte is sent as 63, the question
            // mark, so it appears as %3F.
            const int codigo = b.size() == 1 ? static_cast<unsigned char>(b[0]) : 63;
            r += QLatin1Char('%') + QStringLiteral("%1").arg(codigo, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return r;
}

// Decodes an address piece and gives two results: valor receives the decoded name with its blanks,
// and the return value is the same name with underscores. With "a%2520b%20c", valor becomes "a%20b
// c" and "a%20b_c" is returned.
QString FrmEnviarWeb::GetStringFile(QString& valor, bool forzar) {
    QString t = valor;
    if (forzar) t.replace(QLatin1Char('+'), QLatin1Char(' '));
    // An encoded percent sign waits as a null character until the loop is over; decoded at once,
    // it would be taken for the start of another code.
    t.replace(QStringLiteral("%25"), QString(QChar(0)), Qt::CaseInsensitive);
    for (int p = static_cast<int>(t.indexOf(QLatin1Char('%'))); p >= 0;
         p = static_cast<int>(t.indexOf(QLatin1Char('%')))) {
        // The two characters after it are the code; only at the very end may one stand alone.
        const QString digitos = t.mid(p + 1, 2);
        bool hex = !digitos.isEmpty();
        for (QChar c : digitos)
            hex = hex && QStringLiteral("0123456789abcdefABCDEF").contains(c);
        // A "%" with nothing after it, or with something that is not hexadecimal, stops the
        // decoding; valor has not been changed at that point.
        if (!hex) throw platform::VbError(platform::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
        const int codigo = digitos.toInt(nullptr, 16);
        const QString caracter =
            codigo == 0 ? QString(QChar(0)) : platform::fromCp1252(QByteArray(1, static_cast<char>(codigo)));
        // Replaces all equal codes in one go, whatever their letter case, so the next search finds
        // a different code or none.
        t.replace(QLatin1Char('%') + digitos, caracter, Qt::CaseInsensitive);
    }
    t.replace(QChar(0), QLatin1Char('%'));
    t.replace(QLatin1Char('/'), QLatin1Char('\\'));
    valor = t;
    return t.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString FrmEnviarWeb::NombreArchivoDeURL(QString& url) {
    const int barra = static_cast<int>(url.lastIndexOf(QLatin1Char('/')));
    if (barra < 0) return {};
    QString resto = url.mid(barra + 1);
    return GetStringFile(resto, true);
}
