// The events of the combo of open orders in liquidation mode.
#include "payment/form/formulario_comun.h"
#include "payment/form/sentencias_liquidacion.h"
#include "payment/form/servicios_pago.h"

void FormularioPagoComun::CmbOrden_Click() {
    serviciosPago().AsiganarDatosOPG(*this);
}

void FormularioPagoComun::CmbOrden_LostFocus() {
    // Tabbing through the combo keeps what the clerk typed since the order was loaded.
    const QString elegido = liquidacion::IdDeItem(Desplegable(QStringLiteral("CmbOrden")).Text());
    if (elegido.compare(estado().mIdOrdenALiquidar, Qt::CaseInsensitive) == 0) return;
    serviciosPago().AsiganarDatosOPG(*this);
}

void FormularioPagoComun::CmbOrden_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) EnviaTab();
    KeyAscii = 0;
}
