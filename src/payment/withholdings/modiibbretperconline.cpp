/*
 * Asks a web service for one supplier's withholding rate and turns the answer into a number or a
 * reported reason. PideAlicuotaIIBB drives the path: it checks the conditions, has
 * ConsultaAlicuotaOnLine build and start the POST, waits in a local event loop behind a status
 * window, and hands the body to LeeRespuesta. Failures once a request is attempted are logged and
 * shown in a message box; conditions unmet before that are just returned as a reason. The
 * settings, the window factory and the running flag are shared by the whole process.
 */
#include "payment/withholdings/modiibbretperconline.h"

#include "core/config_store.h"
#include "core/modglobal_convert.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "payment/withholdings/inet1.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTimer>

namespace ModIIBBRetPercOnLine {

namespace {

const QString kTitulo = QStringLiteral("Atencion - Rentas");
// Shown by falla, whatever the reason was; kFalloError below instead closes the message that the
// service itself sent.
const QString kFalloOnLine =
    QStringLiteral("Error en la peticion, no se pudo obtener ON-LINE la alicuota de Retencion!!!");
const QString kFalloError =
    QStringLiteral("Error en la peticion, no se pudo obtener la alicuota de Retencion!!!");

// The #...# marks are replaced in ArmaPeticion. The contributor count is fixed at 1, so the list
// must keep a single contributor.
const QString kPlantilla = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CONSULTA-ALICUOTA><fechaDesde>#FECHADESDE#</fechaDesde>"
    "<fechaHasta>#FECHAHASTA#</fechaHasta><cantidadContribuyentes>1</cantidadContribuyentes>"
    "<contribuyentes "
    "class=\"list\"><contribuyente><cuitContribuyente>#CUIT#</cuitContribuyente></contribuyente>"
    "</contribuyentes></CONSULTA-ALICUOTA>");

// Empty until setFabricaVentanaEstado is called; PideAlicuotaIIBB then uses SinVentana.
std::function<std::unique_ptr<VentanaEstado>()> gFabrica;
bool gEnCurso = false;

// "d/m/y" -> "yyyyMMdd", the year of any width written with four digits (year 100 is 0100); empty
// for a text that is no date, which the request never carries as it is.
QString aYYYYMMDD(const QString& fecha) {
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const QRegularExpressionMatch m = forma.match(fecha.trimmed());
    if (!m.hasMatch()) return {};
    // The pattern captures day, month and year, and QDate takes them in reverse. 31/2/2024 fits
    // the pattern but is refused as a date; 5/3/2024 comes out as 20240305.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid() || d.year() < 1) return {};
    return QStringLiteral("%1%2%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The text between a tag and the next one, found without regard to case.
QString entre(const QString& texto, const QString& abre, const QString& cierra) {
    const qsizetype i = texto.indexOf(abre, 0, Qt::CaseInsensitive);
    if (i < 0) return {};
    const qsizetype desde = i + abre.size();
    // The closing tag is searched from the end of the opening one, so an earlier stray closing tag
    // is not taken. If either is not found the result is empty, just as for an empty element.
    const qsizetype j = texto.indexOf(cierra, desde, Qt::CaseInsensitive);
    if (j < 0) return {};
    return texto.mid(desde, j - desde);
}

// The reason of a failure goes to the error log, never the request or the password.
void registraMotivo(const QString& motivo) {
    platform::AgregaAlLog(ModGlobal::ArchivoLogErrores(),
                          ModGlobal::LineaLogErrores(platform::Now(), QStringLiteral("ConsultaAlicuotaOnLine"), motivo,
                                                     0, false));
}

// The clerk sees a fixed text, and the precise reason goes to the log alone.
void falla(const QString& motivo) {
    registraMotivo(motivo);
    platform::MsgBox(kFalloOnLine, platform::mb::Critical, kTitulo);
}

// The request carries a user and password, so https is accepted for any host, while http needs a
// loopback host or permitirHttp. When the result is false, motivo holds the reason.
bool direccionPermitida(const QUrl& url, QString& motivo) {
    if (!url.isValid() || url.host().isEmpty()) {
        motivo = QStringLiteral("Direccion URLRentas no valida");
        return false;
    }
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("https")) return true;
    if (esquema == QLatin1String("http")) {
        const QString host = url.host();
        const QHostAddress ip(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
            (!ip.isNull() && ip.isLoopback()) || ajustes().permitirHttp)
            return true;
        motivo =
            QStringLiteral("URLRentas usa http sin cifrar hacia ") + host + QStringLiteral(": no se envia");
        return false;
    }
    motivo = QStringLiteral("URLRentas no es una direccion https");
    return false;
}

class SinVentana : public VentanaEstado {
public:
    void mostrar() override {}
    void AgregaMensaje(const QString&, int) override {}
    void cerrar() override {}
};

} // namespace

// The one instance lives as long as the process, so a change made through the reference counts
// from the next request on.
Ajustes& ajustes() {
    static Ajustes a;
    return a;
}

void setFabricaVentanaEstado(std::function<std::unique_ptr<VentanaEstado>()> fabrica) {
    gFabrica = std::move(fabrica);
}

QString CalculaMD5(const QString& texto) {
    return QString::fromLatin1(QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString ArmaPeticion(const QString& fechaDesde, const QString& fechaHasta, const QString& cuit) {
    // Both dates must convert. A single bad one gives an empty text, which ConsultaAlicuotaOnLine
    // takes as the sign not to send.
    const QString desde = aYYYYMMDD(fechaDesde), hasta = aYYYYMMDD(fechaHasta);
    if (desde.isEmpty() || hasta.isEmpty()) return {};
    QString limpio = cuit;
    limpio.remove(u'-');
    QString t = kPlantilla;
    t.replace(QStringLiteral("#FECHADESDE#"), desde, Qt::CaseInsensitive);
    t.replace(QStringLiteral("#FECHAHASTA#"), hasta, Qt::CaseInsensitive);
    t.replace(QStringLiteral("#CUIT#"), limpio.trimmed(), Qt::CaseInsensitive);
    return t;
}

QByteArray ArmaCuerpo(const QString& usuario, const QString& clave, const QString& peticion) {
    // In the body each delimiter is two dashes plus kBoundary, while the Content-Type header names
    // kBoundary alone. The last one also ends in two dashes, which closes the multipart; without
    // them the receiver would expect another part.
    const QByteArray delimitador = QByteArray("--") + kBoundary;
    const QByteArray fl = "\r\n";
    QByteArray b;
    b += delimitador + fl;
    // The doubled line break leaves the blank line that separates a part's headers from its
    // content.
    b += "Content-Disposition: form-data; name=\"user\"" + fl + fl;
    b += usuario.toUtf8() + fl;
    b += delimitador + fl;
    b += "Content-Disposition: form-data; name=\"password\"" + fl + fl;
    b += clave.toUtf8() + fl;
    b += delimitador + fl;
    // The file name carries the MD5 of the same Latin-1 bytes that are written below as the part's
    // content, so both must keep the same encoding.
    b += "Content-Disposition: form-data; name=\"file\"; filename=\"DFEServicioConsulta_" +
         CalculaMD5(peticion).toLatin1() + ".xml\"" + fl;
    b += "Content-Type: text/xml" + fl + fl;
    b += peticion.toLatin1() + fl;
    b += delimitador + "--";
    return b;
}

bool ConsultaAlicuotaOnLine(Inet1& inet, const QString& fechaDesde, const QString& fechaHasta,
                            const QString& cuit, QString* motivo) {
    const QString usuario = ModGlobal::Cfg(QStringLiteral("UserRentas"));
    const QString clave = ModGlobal::Cfg(QStringLiteral("PasswordRentas"));
    const QString direccion = ModGlobal::Cfg(QStringLiteral("URLRentas"));
    // StrictMode makes a malformed address invalid instead of repairing it, and direccionPermitida
    // then refuses it. Blanks around the stored value are removed first.
    const QUrl url(direccion.trimmed(), QUrl::StrictMode);
    QString porque;
    // Checked before the body is built, so a refused address stops the work before the password is
    // put into a request.
    if (!direccionPermitida(url, porque)) {
        if (motivo) *motivo = porque;
        return false;
    }
    const QString peticion = ArmaPeticion(fechaDesde, fechaHasta, cuit);
    if (peticion.isEmpty()) {
        if (motivo)
            *motivo = QStringLiteral("Fecha no valida para la peticion: %1 a %2 (se espera dia/mes/año)")
                          .arg(fechaDesde, fechaHasta);
        return false;
    }
    const QByteArray cuerpo = ArmaCuerpo(usuario, clave, peticion);
    const QList<QPair<QByteArray, QByteArray>> cabeceras{
        {"Content-Type", QByteArray("multipart/form-data; boundary=") + kBoundary}};
    if (!inet.Execute(url, "POST", cuerpo, cabeceras, ajustes().tiempoLimiteMs)) {
        if (motivo) *motivo = QStringLiteral("Ya hay una peticion en curso");
        return false;
    }
    return true;
}

// An answer with numeroComprobante is read as a rate, and a longer one without it as an error
// report. Each path that yields no rate fills motivo, writes the log and shows one message, so the
// caller must not show another.
std::optional<platform::Currency> LeeRespuesta(const QByteArray& bytes, QString* motivo) {
    const QString respuesta = QString::fromUtf8(bytes);
    auto sinTasa = [&](const QString& porque) {
        if (motivo) *motivo = porque;
        falla(porque);
        return std::optional<platform::Currency>();
    };
    // This tag decides the branch: once it is present, a missing or bad rate is a failure, and the
    // error tags are not looked at.
    if (respuesta.contains(QLatin1String("<numeroComprobante>"), Qt::CaseInsensitive)) {
        const qsizetype i = respuesta.indexOf(QLatin1String("<alicuotaRetencion>"), 0, Qt::CaseInsensitive);
        if (i < 0) return sinTasa(QStringLiteral("Respuesta sin alicuotaRetencion"));
        const qsizetype desde = i + int(qstrlen("<alicuotaRetencion>"));
        // The rate ends at its closing tag; an answer cut before it is no rate.
        const qsizetype hasta = respuesta.indexOf(QLatin1String("</alicuotaRetencion>"), desde, Qt::CaseInsensitive);
        if (hasta < 0) return sinTasa(QStringLiteral("Respuesta sin el cierre de alicuotaRetencion"));
        const QString tasa = respuesta.mid(desde, hasta - desde).trimmed();
        // One to three digits, then optionally a point or comma with decimals. 3,50 fits; -2 and
        // 1.000,50 do not. 150 fits, which is why the limit of 100 is tested as well. The reason
        // quotes at most 40 characters of the bad text.
        static const QRegularExpression numero(QStringLiteral("^\\d{1,3}([.,]\\d+)?$"));
        const auto valor = retenciones::LeeAlicuota(tasa);
        if (!valor || !numero.match(tasa).hasMatch() || *valor > platform::Currency::fromInt(100))
            return sinTasa(QStringLiteral("Alicuota no valida en la respuesta: ") + tasa.left(40));
        return *valor;
    }
    if (respuesta.trimmed().size() < 11) return sinTasa(QStringLiteral("Respuesta vacia o demasiado corta"));
    const bool hayTipo = respuesta.contains(QLatin1String("<tipoError>"), Qt::CaseInsensitive) &&
                         respuesta.contains(QLatin1String("</tipoError>"), Qt::CaseInsensitive);
    const bool hayMensaje = respuesta.contains(QLatin1String("<mensajeError>"), Qt::CaseInsensitive) &&
                            respuesta.contains(QLatin1String("</mensajeError>"), Qt::CaseInsensitive);
    // All four tags are required before anything is extracted, so that an error page or some other
    // text is reported as unrecognised rather than as an empty message.
    if (!hayTipo || !hayMensaje) return sinTasa(QStringLiteral("Respuesta no reconocida"));
    const QString tipo = entre(respuesta, QStringLiteral("<tipoError>"), QStringLiteral("</tipoError>"));
    const QString mensaje =
        entre(respuesta, QStringLiteral("<mensajeError>"), QStringLiteral("</mensajeError>"));
    if (motivo) *motivo = tipo + QStringLiteral(": ") + mensaje;
    // Logged directly and not through falla, because the box below shows the service's own type
    // and message.
    registraMotivo(tipo + QStringLiteral(": ") + mensaje);
    platform::MsgBox(tipo + QStringLiteral("\r\n") + mensaje + QStringLiteral("\r\n\r\n") + kFalloError,
                     platform::mb::Critical, kTitulo);
    return {};
}

bool ConsultaEnLinea() {
    return ModGlobal::Cfg(QStringLiteral("UsaIIBBRetPercOnLine"))
               .trimmed()
               .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

bool PideAlicuotaIIBB(std::optional<platform::Currency>& gAlicuotaIIBB, const QString& codigoIIBB,
                      const QDate& fecha, const QString& cuenta, QString* motivoFinal) {
    // Gives the reason without logging or showing it; where the clerk must be told, falla or
    // LeeRespuesta has done so already.
    const auto sinTasa = [motivoFinal](const QString& porque) {
        if (motivoFinal) *motivoFinal = porque;
        return false;
    };
    if (codigoIIBB.trimmed().isEmpty()) return sinTasa(QStringLiteral("no hay código de IIBB que consultar"));
    if (!ConsultaEnLinea())
        return sinTasa(QStringLiteral("la consulta en línea está apagada: UsaIIBBRetPercOnLine no es SI en "
                                      "TA_CONFIGURACION"));
    // A rate already present is what limits the request to once per order, so the caller has to
    // empty it for another order.
    if (gAlicuotaIIBB) return sinTasa(QStringLiteral("la orden ya tiene su alícuota"));
    // The wait lets events run: a second computation must not start another request.
    if (gEnCurso) return sinTasa(QStringLiteral("ya hay una consulta en curso"));
    gEnCurso = true;
    // The destructor clears the flag on each way out, exceptions included. A flag left set would
    // refuse later requests until the program restarts.
    struct Fin {
        ~Fin() { gEnCurso = false; }
    } fin;

    const QString mes = QString::number(fecha.month());
    // Four digits whatever the year: the request writes it so.
    const QString anio = QStringLiteral("%1").arg(fecha.year(), 4, 10, QLatin1Char('0'));
    // The range is the whole month of fecha, whatever its day. With 29 days for February 2024 the
    // texts are 01/2/2024 and 29/2/2024, which ArmaPeticion writes as 20240201 and 20240229.
    const QString desde = QStringLiteral("01/") + mes + u'/' + anio;
    const QString hasta = QString::number(ModGlobal::ObtieneDiasDelMes(mes, anio)) + u'/' + mes + u'/' + anio;
    const QString cuit = gFunciones().CampoATexto(
        gDB().DatosTabla(QStringLiteral("vt_proveedores"), cuenta, QStringLiteral("NUMERO_DOCUMENTO"),
                         QStringLiteral("CODIGO"), 8, QString(), true, true));

    Inet1 inet;
    QString motivo;
    // The body is complete and the transfer started when this returns true; the answer is still to
    // come.
    if (!ConsultaAlicuotaOnLine(inet, desde, hasta, cuit.trimmed(), &motivo)) {
        falla(motivo);
        return sinTasa(QStringLiteral("la consulta no se envió: ") + motivo);
    }
    std::unique_ptr<VentanaEstado> ventana = gFabrica ? gFabrica() : nullptr;
    // The factory may be unset or return null; the silent window lets the calls below go without a
    // null test.
    if (!ventana) ventana = std::make_unique<SinVentana>();
    ventana->mostrar();
    if (inet.StillExecuting()) {
        // Windows repaint and the dots move; no key or click reaches the form meanwhile.
        QEventLoop espera;
        // Connected before asking again whether the transfer runs. If it had ended before the
        // connection, the signal would be gone and the loop would have nothing to end it.
        QObject::connect(&inet, &Inet1::terminado, &espera, &QEventLoop::quit);
        if (inet.StillExecuting()) espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Closed before the outcome is examined, so the status window is gone when a message box
    // opens.
    ventana->cerrar();
    ventana.reset();

    // Tested before the body is read: a transfer cut halfway may have left part of an answer,
    // which must not be taken for a rate.
    if (inet.fallo()) {
        falla(QStringLiteral("Transferencia fallida: ") + inet.error());
        return sinTasa(QStringLiteral("Rentas no respondió: ") + inet.error());
    }
    // One call is enough, since its maximum equals the limit on what Inet1 keeps of an answer.
    const std::optional<platform::Currency> tasa = LeeRespuesta(inet.GetChunk(Inet1::kMaxRespuesta), &motivo);
    if (!tasa) return sinTasa(QStringLiteral("Rentas respondió: ") + motivo);
    // Assigned on success alone. After a failure the rate stays empty, and a later call for the
    // same order can ask again.
    gAlicuotaIIBB = tasa;
    return true;
}

} // namespace ModIIBBRetPercOnLine
