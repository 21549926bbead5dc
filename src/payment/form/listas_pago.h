#pragma once
// What the pending-vouchers and credits lists and the grid lines fed from them decide without a
// window: item keys, the state colour and tooltip of an item, the load's own tick, the texts of
// balances and amounts, and the identity of a line for the duplicate tests.
#include "platform/currency.h"

#include <QColor>
#include <QString>
#include <initializer_list>

class ListaPago;
namespace db {
class Recordset;
}

namespace listaspago {

struct Columna {
    const char* titulo;
    int ancho; // twips
};
// A list about to be loaded: emptied before its columns change (so the old items are not laid
// out again for each column), given its columns, and the rows of `sentencia` opened read-only.
void AbreLista(ListaPago& lista, std::initializer_list<Columna> columnas, const QString& sentencia,
               db::Recordset& rs);
// A field's index in the rows opened: found once, since a load reads thousands of rows; -1 when
// the rows could not be opened or lack the field.
int IndiceCampo(const db::Recordset& rs, const char* campo);

// Item colours: the state of a voucher, read back by the tick handlers and the validation.
QColor Verde();    // another currency
QColor Rojo();     // blocked for payment
QColor Amarillo(); // not payable in the current proforma mode
bool MismoColor(const QColor& a, const QColor& b);

// A pending voucher's key: type left in 4, branch right in 4, number right in 8, letter in 1.
QString ClavePendiente(const QString& tc, const QString& suc, const QString& nro, const QString& letra);
// A credit's key: the pending key, four blanks and the item's sequence in the load.
QString ClaveCredito(const QString& tc, const QString& suc, const QString& nro, const QString& letra,
                     qint64 secuencia);
// The voucher of a credit key (type without blanks, then branch, number and letter) and its parts.
QString CpteDeClaveCredito(const QString& clave);
struct PartesClave {
    QString tco, suc, nro, letra;
};
PartesClave PartesDeClave(const QString& clave);
// The voucher of a means line for the credits list: account, number and series cells joined.
QString CpteDeLineaMP(const QString& cuenta, const QString& numero, const QString& serie);

struct Marca {
    QColor color = Qt::black;
    QString tip;
};
// The state of a pending voucher. Currency, blocked and proforma rules in that order, each
// overriding the earlier; MezclarProformas clears the currency and proforma marks only.
Marca MarcaPendiente(const QString& moneda, const QString& descripcionMoneda, const QString& estado,
                     const QString& tc, bool proforma, bool mezclarProformas);
// The state of a credit: yellow when the proforma mode does not allow it.
Marca MarcaCredito(const QString& tc, bool proforma, bool mezclarProformas);

// Whether the load itself ticks a pending voucher: "Marcar" or the data sheet's pre-selection,
// never for an item the user could not tick (red, yellow or NCPE).
bool TildaAlCargar(bool marcar, const QString& tc, const QString& sucNroLetra, const QString& tcPreseleccion,
                   const QString& cptePreseleccion, const QColor& color);
// Whether the user may tick a pending voucher, and the refusal's text (empty when silent).
bool PuedeTildar(const QString& texto, const QColor& color, QString& mensaje);

// A list balance: FmtMoneda with the configured decimals, no thousands, right in 10.
QString TextoSaldo(platform::Currency saldo);
// An amount cell: the regional form with the configured decimals, no grouping; more decimals
// only where the amount has them.
QString TextoImporte(platform::Currency importe);
// The Tag of CmdReimprimir for an item: type left in 4, branch, number and letter.
QString TagDeItem(const QString& texto, const QString& suc, const QString& nro, const QString& letra);

// A means line's identity for the duplicate tests: bank, series and number cells trimmed, joined.
QString IdentidadMP(const QString& banco, const QString& serie, const QString& numero);

// The lists' statements for an account (trimmed), with the unit filter when `porUnidad`: the
// columns the lists and their lines read, the unit of the voucher's first entry line and, for the
// pending vouchers, the currency's name.
QString SentenciaPendientes(const QString& cuenta, bool porUnidad);
QString SentenciaCreditos(const QString& cuenta, bool porUnidad);

// Texts shown to the user.
QString MensajeBloqueado();
QString MensajeNCPE();
QString MensajeYaNoPendiente();
// A ticked credit that is no longer pending (applied elsewhere meanwhile).
QString MensajeYaNoCredito();

} // namespace listaspago
