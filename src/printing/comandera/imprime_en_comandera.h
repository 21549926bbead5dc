#pragma once
// Kitchen and bar order tickets on the workstation's serial ticket printer: header, items, total,
// section label, footer and paper cut, in ESC/POS.
#include "platform/currency.h"
#include "printing/comandera/registro_comandera.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace ModImprimeEnComandera {

// Prints the ticket of the voucher (the print routine passes "PE" for orders). Without a record
// for the workstation and printer it says so and sends nothing; errors go to the central error
// treatment under "ImprimeEnComandera".
void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& DestinoConfigurado,
                        bool SoloCocina, bool SoloBarra);

// The first AnchoLinea - 9 characters of the text (padded), "$ " and the amount right-aligned in 7
// characters; a longer amount widens the line, it is never cut.
QString FormateaLineaComandera(const QString& TextoLinea, platform::Currency ImporteLinea, double AnchoLinea);

// What the ticket reads from the voucher.
struct CabeceraTicket {
    QString transporte; // the table
    QString mozo;       // the waiter's name
    QString nombre;     // the customer
    platform::Currency importe;
};
struct ItemTicket {
    QString descripcion;
    platform::Currency importe; // unit amount
    double cantidad = 0, cantidadPreparada = 0, cantidadAFacturar = 0;
    bool pesable = false;
    QString talleDefault; // "C" kitchen, "B" bar
};

// The writes of one ticket, in order (each mode sequence and each line is one write).
// empresa and direccion are the texts of those lines, already completed from the configuration.
QList<QByteArray> ArmaTicket(const RegistroComandera& registro, const QString& TC,
                             const QString& IdComprobante, const CabeceraTicket& cabecera,
                             const QList<ItemTicket>& items, bool SoloCocina, bool SoloBarra,
                             const QDateTime& ahora, const QString& empresa, const QString& direccion);

// ESC "!" n, CR, ESC "a" m.
QByteArray Modo(int n, int m);

// Puts ImprimeEnComandera behind the print routine's ticket-printer road.
void InstalaComandera();

} // namespace ModImprimeEnComandera
