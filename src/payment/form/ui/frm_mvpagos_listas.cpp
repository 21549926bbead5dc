// The pending-vouchers and credits lists of the window: the user's ticks, clicks and heading
// clicks go to the form's handlers; ticks made by the program raise nothing.
#include "payment/form/ui/frm_mvpagos.h"

#include "widgets/listview.h"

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

void FrmMvPagos::CargaLvwCreditos() {
    FormularioPago::CargaLvwCreditos();
    // The designed widths hide the check box's voucher type and cut numbers and balances.
    for (int c = 0; c < m_lvwCreditos->columnCount(); ++c) {
        if (m_lvwCreditos->isColumnHidden(c)) continue;
        const int disenado = m_lvwCreditos->columnWidth(c);
        m_lvwCreditos->setColumnWidth(c, std::max(disenado, m_lvwCreditos->ColumnContentsWidth(c)));
    }
}

void FrmMvPagos::CargaLvwPendientes() {
    FormularioPago::CargaLvwPendientes();
    // Large balances read whole: a column narrower than its texts widens to them.
    for (int c = 0; c < m_lvwPendientes->columnCount(); ++c) {
        if (m_lvwPendientes->isColumnHidden(c)) continue;
        const int disenado = m_lvwPendientes->columnWidth(c);
        m_lvwPendientes->setColumnWidth(c, std::max(disenado, m_lvwPendientes->ColumnContentsWidth(c)));
    }
}
