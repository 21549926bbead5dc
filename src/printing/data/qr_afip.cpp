// The QR text and picture of electronic vouchers.
#include "printing/data/generador_comprobantes.h"

#include "ext/ext_sistema.h"

#include <QBuffer>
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

#include "platform/pagos_ini.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

namespace printing::data {

namespace {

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
    m_archivo.close();
    // Made new and kept open: the picture goes into this very file, never through a name another
    // user planted in the temporary folder.
    m_ruta = platform::files::createNew(
        QDir(gSistema().CarpetaTemporal())
            .filePath(QStringLiteral("qr_") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                      QStringLiteral(".png")),
        m_archivo);
    return m_ruta;
}

QByteArray PyQR::Png(const QString& texto) {
    const QByteArray u = texto.toUtf8();
    QRcode* c = QRcode_encodeString8bit(u.constData(), 0, QR_ECLEVEL_M);
    if (!c) return {};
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
    QByteArray png;
    QBuffer salida(&png);
    salida.open(QIODevice::WriteOnly);
    return img.save(&salida, "PNG", 80) ? png : QByteArray();
}

QString PyQR::GenerarImagen(const DatosQR& datos) {
    if (m_ruta.isEmpty() || !m_archivo.isOpen()) crearArchivo();
    if (m_ruta.isEmpty()) return {};
    const QByteArray png = Png(TextoQR(datos));
    const bool escrito = !png.isEmpty() && m_archivo.write(png) == png.size() && m_archivo.flush();
    m_archivo.close();
    return escrito ? m_ruta : QString();
}

} // namespace printing::data
