// The pending-vouchers and credits lists of the window: the user's ticks, clicks and heading
// clicks go to the form's handlers; ticks made by the program raise nothing.
#include "payment/form/ui/frm_mvpagos.h"

#include "widgets/listview.h"

#include <algorithm>

void FrmMvPagos::conectaListas() {
    auto engancha = [this](widgets::ListView* lista, void (FormularioPago::*tilde)(int),
                           void (FormularioPago::*click)(), void (FormularioPago::*columna)(int)) {
        connect(lista, &widgets::ListView::ItemCheck, this,
                [this, tilde](widgets::ListItem* item) { (this->*tilde)(item->Index() - 1); });
        connect(lista, &widgets::ListView::Click, this, [this, click] { (this->*click)(); });
        connect(lista, &widgets::ListView::ColumnClick, this,
                [this, columna](int col) { (this->*columna)(col); });
    };
    engancha(m_lvwPendientes, &FormularioPago::LvwPendientes_ItemCheck, &FormularioPago::LvwPendientes_Click,
             &FormularioPago::LvwPendientes_ColumnClick);
    engancha(m_lvwCreditos, &FormularioPago::LvwCreditos_ItemCheck, &FormularioPago::LvwCreditos_Click,
             &FormularioPago::LvwCreditos_ColumnClick);
}

namespace {
// The designed widths hide the check box's voucher type and cut numbers and balances: a column
// narrower than its texts widens to them, so large balances read whole.
void ensanchaAlTexto(widgets::ListView* lista) {
    for (int c = 0; c < lista->columnCount(); ++c) {
        if (lista->isColumnHidden(c)) continue;
        const int disenado = lista->columnWidth(c);
        lista->setColumnWidth(c, std::max(disenado, lista->ColumnContentsWidth(c)));
    }
}
}  // namespace

void FrmMvPagos::CargaLvwCreditos() {
    FormularioPagoComun::CargaLvwCreditos();
    ensanchaAlTexto(m_lvwCreditos);
}

void FrmMvPagos::CargaLvwPendientes() {
    FormularioPagoComun::CargaLvwPendientes();
    ensanchaAlTexto(m_lvwPendientes);
}
