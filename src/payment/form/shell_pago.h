#pragma once
// The shell of the payment form over its state interface: the reset for a new payment, the
// grids' set-up, the detail switch and the field sizes from the form's table. FrmMvPagos runs
// them on its widgets; tests on FormularioMemoria.
#include "payment/modelo/formulario_pago.h"

#include <QString>

class ServiciosPago;
namespace db {
class Recordset;
}

// Empties both grids and sets their columns, hides the editors, resets the balance panel and
// recomputes the totals.
void InicializaGridsPago(FormularioPago& f);

// True opens the order's detail; False leaves only the supplier field (and Total in the order
// modes) to be typed.
void DetalleOnPago(FormularioPago& f, bool on);

// What the reset needs beyond the form.
struct ContextoReset {
    QString lineaComando;                 // the program's command line ("@CLIENTE" presets a supplier)
    QString parametroAdicional;           // the additional parameter of the parameter text
    bool verProforma = false;             // the user may see proforma payments
    const db::Recordset* tabla = nullptr; // the form's table recordset, for the field sizes
};

// The reset for a new payment, step by step under the form's error treatment ("Inicializa").
// False when the user left the error question.
bool InicializaPago(FormularioPago& f, ServiciosPago& s, const ContextoReset& c);
