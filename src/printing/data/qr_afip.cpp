// The agency's codes, fixed-width numbers and the QR picture of electronic vouchers.
#include "printing/data/generador_comprobantes.h"

#include "core/modglobal_convert.h"
#include "ext/ext_sistema.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <cstring>
#include <qrencode.h>
#include <utility>

#include "platform/pagos_ini.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace printing::data {

namespace {
ServiciosAfip& instalados() {
    static ServiciosAfip s;
    return s;
}

bool igual(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The leading number of a text: blanks skipped, a sign, digits and "." as decimal point.
double numeroInicial(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const auto m = re.match(t);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// A JSON number from a text of digits, else the text itself.
QJsonValue numeroJson(const QString& t) {
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,15}$"));
    return digitos.match(t).hasMatch() ? QJsonValue(double(t.toLongLong())) : QJsonValue(t);
}

// A fixed-width text with `decimales` implied decimals back to its value.
double valorFijo(const QString& t, int decimales) {
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v / std::pow(10.0, decimales) : 1.0;
}
} // namespace

ServiciosAfip InstalaServiciosAfip(ServiciosAfip s) {
    return std::exchange(instalados(), std::move(s));
}

QString FormateaNumeroFijo(const QString& texto, int16_t enteros, int16_t decimales) {
    if (instalados().FormateaNumeroFijo) return instalados().FormateaNumeroFijo(texto, enteros, decimales);
    const QString sep = ModGlobal::ObtieneSeparadorDecimal() == QStringLiteral(",") ? QStringLiteral(",")
                                                                                    : QStringLiteral(".");
    const int p = int(texto.indexOf(sep));
    QString ent, dec;
    if (p >= 0) {
        ent = texto.left(p);
        dec = texto.mid(p + 1);
        if (dec.trimmed().size() < decimales)
            dec += QString(decimales - dec.trimmed().size(), u'0');
        else
            dec = dec.left(decimales);
    } else {
        ent = texto;
        dec = QString(decimales, u'0');
    }
    const double v = numeroInicial(ent);
    QString e;
    if (enteros <= 0) {
        e = QString::number(v, 'g', 15);
    } else {
        const long long n = std::llround(v);
        e = QString::number(std::llabs(n)).rightJustified(enteros, u'0');
        if (n < 0) e.prepend(u'-');
    }
    return e + dec.trimmed();
}

// The agency's voucher codes: invoices, debit and credit notes by letter; credit invoices apart.
int16_t CodigoCpteAfip(const QString& tc, const QString& letra, bool fce) {
    if (instalados().ObtieneCodigoCpteAfip) return instalados().ObtieneCodigoCpteAfip(tc, letra, fce);
    const int l = igual(letra, "A") ? 0 : igual(letra, "B") ? 1 : igual(letra, "C") ? 2 : -1;
    if (l < 0) return 0;
    int base = 0;
    if (igual(tc, "FC") || igual(tc, "FCE"))
        base = fce ? 201 : 1;
    else if (igual(tc, "ND"))
        base = fce ? 202 : 2;
    else if (igual(tc, "NC"))
        base = fce ? 203 : 3;
    else
        return 0;
    return int16_t(base + l * 5);
}

// The agency's document codes of the usual document types.
int16_t TipoDocAfip(const QString& documentoTipo) {
    if (instalados().ObtieneTipoDocAfip) return instalados().ObtieneTipoDocAfip(documentoTipo);
    const QString t = documentoTipo.trimmed().toUpper();
    if (t == QStringLiteral("CUIT") || t == QStringLiteral("80")) return 80;
    if (t == QStringLiteral("CUIL") || t == QStringLiteral("86")) return 86;
    if (t == QStringLiteral("CDI") || t == QStringLiteral("87")) return 87;
    if (t == QStringLiteral("DNI") || t == QStringLiteral("96")) return 96;
    if (t == QStringLiteral("PAS") || t == QStringLiteral("94")) return 94;
    if (t == QStringLiteral("LE") || t == QStringLiteral("89")) return 89;
    if (t == QStringLiteral("LC") || t == QStringLiteral("90")) return 90;
    return 99;
}

QString TextoQR(const DatosQR& d) {
    QJsonObject o;
    o.insert(QStringLiteral("ver"), d.ver);
    o.insert(QStringLiteral("fecha"), d.fecha);
    o.insert(QStringLiteral("cuit"), numeroJson(d.cuit));
    o.insert(QStringLiteral("ptoVta"), double(d.ptoVta));
    o.insert(QStringLiteral("tipoCmp"), double(d.tipoCmp));
    o.insert(QStringLiteral("nroCmp"), double(d.nroCmp));
    o.insert(QStringLiteral("importe"), valorFijo(d.importe, 2));
    o.insert(QStringLiteral("moneda"), d.moneda);
    o.insert(QStringLiteral("ctz"), d.ctz == QStringLiteral("1") ? 1.0 : valorFijo(d.ctz, 6));
    o.insert(QStringLiteral("tipoDocRec"), double(d.tipoDocRec));
    o.insert(QStringLiteral("nroDocRec"),
             numeroJson(d.nroDocRec.isEmpty() ? QStringLiteral("0") : d.nroDocRec));
    o.insert(QStringLiteral("tipoCodAut"), d.tipoCodAut);
    o.insert(QStringLiteral("codAut"), numeroJson(d.codAut.isEmpty() ? QStringLiteral("0") : d.codAut));
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    QString base = platform::pagosini::Lee(platform::pagosini::clave("QR", "Direccion"));
    if (base.trimmed().isEmpty()) base = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    return base.trimmed() + QString::fromLatin1(json.toBase64());
}

PyQR::~PyQR() {
    if (!m_ruta.isEmpty()) QFile::remove(m_ruta);
}

QString PyQR::crearArchivo() {
    if (!m_ruta.isEmpty()) QFile::remove(m_ruta);
    m_ruta = QDir(gSistema().CarpetaTemporal())
                 .filePath(QStringLiteral("qr_") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                           QStringLiteral(".png"));
    return m_ruta;
}

bool PyQR::EscribePng(const QString& texto, const QString& ruta) {
    const QByteArray u = texto.toUtf8();
    QRcode* c = QRcode_encodeString8bit(u.constData(), 0, QR_ECLEVEL_M);
    if (!c) return false;
    const int margen = 4, escala = 6, lado = c->width + 2 * margen;
    // One bit a pixel, white and black: the same picture in an eighth of the bytes to compress.
    QImage img(lado * escala, lado * escala, QImage::Format_Mono);
    img.setColorCount(2);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    // Each module row's pixels written once and copied to the rows below it.
    for (int y = 0; y < c->width; ++y) {
        const int arriba = (y + margen) * escala;
        for (int x = 0; x < c->width; ++x)
            if (c->data[y * c->width + x] & 1)
                for (int dx = 0; dx < escala; ++dx)
                    img.setPixel((x + margen) * escala + dx, arriba, 1);
        for (int dy = 1; dy < escala; ++dy)
            std::memcpy(img.scanLine(arriba + dy), img.constScanLine(arriba), size_t(img.bytesPerLine()));
    }
    QRcode_free(c);
    // zlib's fastest level: the same pixels, a picture written several times faster
    return img.save(ruta, "PNG", 80);
}

QString PyQR::GenerarImagen(const DatosQR& datos) {
    if (m_ruta.isEmpty()) crearArchivo();
    return EscribePng(TextoQR(datos), m_ruta) ? m_ruta : QString();
}

} // namespace printing::data
