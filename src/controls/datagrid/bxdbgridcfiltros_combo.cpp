// The view combo of the filter bar: choosing an entry only tells the host; typing completes.
#include "controls/datagrid/bxdbgridcfiltros.h"

#include <QComboBox>
#include <QLineEdit>

void BxDbGridCFiltros::conectarComboVista() {
    cboVista->setEditable(true);
    cboVista->setInsertPolicy(QComboBox::NoInsert);
    // The design-time text, until the host's first call loads the list.
    cboVista->setEditText(QStringLiteral("Combo1"));
    connect(cboVista, &QComboBox::activated, this, [this](int) { cboVista_Click(); });
    connect(cboVista->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { cboVista_Change(t); });
}

void BxDbGridCFiltros::cboVista_Click() {
    emit VistaChange(VistaSeleccionada());
}

void BxDbGridCFiltros::cboVista_Change(const QString& texto) {
    if (m_completandoVista || texto.isEmpty()) return;
    for (int i = 0; i < cboVista->count(); ++i) {
        const QString entrada = cboVista->itemText(i);
        if (!entrada.startsWith(texto, Qt::CaseInsensitive)) continue;
        m_completandoVista = true;
        cboVista->setCurrentIndex(i);
        cboVista->lineEdit()->setText(entrada);
        // Caret after the typed letters, the rest selected so typing on replaces it.
        cboVista->lineEdit()->setSelection(int(entrada.size()), -int(entrada.size() - texto.size()));
        m_completandoVista = false;
        cboVista_Click();
        return;
    }
}
