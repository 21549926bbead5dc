#pragma once
// The quotation of a foreign-currency means of payment: the dialog FrmCotiz is reached through
// the window interface below, so the routine is tested with a fake and the library needs no
// widgets.
#include "platform/currency.h"

#include <QString>
#include <functional>
#include <memory>

namespace ModMediosDePago {

// What PideCotizacionMoneda needs of the quotation dialog.
class VentanaCotiz {
public:
    virtual ~VentanaCotiz() = default;
    virtual QString Cantidad() const = 0; // TxtCantidad
    virtual void setCantidad(const QString& texto) = 0;
    virtual QString Importe() const = 0; // TxtImporte
    virtual void setImporte(const QString& texto) = 0;
    virtual QString Cotizacion() const = 0; // TxtCotiz
    virtual void setCotizacion(const QString& texto) = 0;
    // CmbMoneda: the currencies in code order; ListIndex -1 when none is chosen.
    virtual int ListCount() const = 0;
    virtual int ListIndex() const = 0;
    virtual void setListIndex(int indice) = 0;
    virtual void setMonedaHabilitada(bool habilitada) = 0;
    // Returns when either button (or the window's frame) closed it.
    virtual void mostrarModal() = 0;
};

using FabricaVentanaCotiz = std::function<std::unique_ptr<VentanaCotiz>()>;
// The dialog registers its factory at start-up; tests register fakes. Without one nothing is
// shown and the arguments stay as they are.
void setFabricaVentanaCotiz(FabricaVentanaCotiz fabrica);
std::unique_ptr<VentanaCotiz> crearVentanaCotiz();

// Asks the quotation of a currency (its number, counted from 1 in the list of TA_MONEDAS) for a
// quantity of it. The list is fixed to that currency and the day's rate is proposed. Whichever
// way the dialog closes, the boxes come back: quantity, quotation, amount and the currency.
// Errors go to the database layer's treatment: Retry repeats the step, Ignore goes on.
void PideCotizacionMoneda(QString& moneda, QString& cotizacion, QString& cantidad, QString& importe,
                          const QString& fecha);

// Quantity times quotation, both read as amounts, formatted with the configured decimals.
QString ImporteCotizado(const QString& cantidad, const QString& cotizacion);
// Why a quotation typed in the dialog cannot be stored as the entry keeps it (more than four
// decimals, or past its fourteen figures); empty when it can.
QString RechazoCotizacion(const QString& cotizacion);
// Why a quantity typed in the dialog cannot make its amount as shown (more than four decimals);
// empty when it can.
QString RechazoCantidad(const QString& cantidad);
// A rate as the workstation writes a number ("1015,75", "0").
QString TextoCotizacion(platform::Currency cotizacion);

} // namespace ModMediosDePago
