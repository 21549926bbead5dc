#pragma once
// Print data of invoices, notes, delivery notes, orders, budgets and work orders: the
// workstation's rows of AUX_MV_CPTE (headings, tasks, supplies with their batches, other
// concepts, texts) and the QR and logo pictures of AUX_MV_CPTEQR. No widgets, no questions:
// a failing step is logged and the run goes on; the failures come back to the caller.
#include "platform/currency.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ModGlobal {

// Selects by ListaIdComprobante, by ListaId, or by the range From..To of type TC; TC comes back
// in its code form. Returns one text per failed step (empty when all went well).
QStringList GeneraAuxiliarComprobantes(QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                                       const QString& LetraDesde, const QString& IdComplementoDesde,
                                       int16_t LineasSeccion, const QString& SucursalHasta,
                                       const QString& NumeroHasta, const QString& LetraHasta,
                                       const QString& IdComplementoHasta, const QString& ListaId,
                                       const QString& ListaIdComprobante, const QString& IdTarea,
                                       bool ConservarFilas);

// "\e1" -> "a" and the other four accented vowels, in any case; the intact "\'e1" forms first.
QString ReemplazaEscapesRtf(QString& texto);

// "A|B|" -> {"A", "B", ""}: trimmed entries and one empty one at the end.
void Cuenta_Series_Y_Lotes(const QString& texto, QStringList& lista);
// The batches whose paired number is above zero, each followed by a blank; `lotes` comes back
// without the code-255 characters.
QString Cuenta_Series_Lotes(QString& lotes, const QString& pareados);

} // namespace ModGlobal

namespace printing::data {

// The text the agency's QR carries: the address and base64 of the JSON of the thirteen values.
struct DatosQR {
    int ver = 1;
    QString fecha; // yyyy-MM-dd
    QString cuit;
    long ptoVta = 0;
    long tipoCmp = 0;
    long nroCmp = 0;
    QString importe; // fixed width, 2 implied decimals
    QString moneda;
    QString ctz; // fixed width, 6 implied decimals; "1" in pesos
    long tipoDocRec = 0;
    QString nroDocRec;
    QString tipoCodAut = QStringLiteral("E"); // a CAE; the agency keeps "A" for a CAEA
    QString codAut;
};
QString TextoQR(const DatosQR& d);

// The QR picture maker: crearArchivo creates a fresh temporary file (createNew), GenerarImagen
// writes the PNG into it and answers its path ("" when no picture was made).
class PyQR {
public:
    ~PyQR();
    QString crearArchivo();
    QString GenerarImagen(const DatosQR& datos);
    // The PNG of a QR carrying `texto` (empty when it cannot be encoded).
    static QByteArray Png(const QString& texto);

private:
    QString m_ruta;
    QFile m_archivo;
};

// Every statement the builder sends (measurements and tests).
void EstableceRegistroSentencias(std::function<void(const QString&)> registro);

} // namespace printing::data
