/*
 * Builds a grid control and its filter dialog over a small known table, so that tests can drive
 * the dialog's controls and handlers directly. The fixture inserts three rows, registers the
 * dialog with the grid and creates both under one host widget. Tests then save view definitions,
 * pick them by name and read the lists back as plain strings. The grid and dialog pointers are
 * borrowed from the host and are valid until it is rebuilt or reset.
 */
#pragma once
// The grid control with its filter dialog over the saved-views test database.
#include "../vistas_fixture.h"
#include "controls/datagrid/filters/definicion_vista.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "widgets/listview.h"
#include "widgets/tabcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace dialogotest {

inline QString S() {
    return QString(datagrid::filtros::kSeparador);
}

inline QStringList textos(const QListWidget* l) {
    return frmFiltro::Textos(l);
}

inline QStringList textos(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

inline QStringList fila(widgets::ListItem* f) {
    return {f->Text(), f->SubItems(1), f->SubItems(2), f->SubItems(3)};
}

class ConDialogo : public vistastest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so this check
        // keeps the insert from running without its database.
        if (HasFatalFailure()) return;
        ejecuta(QStringLiteral("INSERT INTO T_VISTA (ID, FECHA, IMPORTE, A, B, CUENTA) VALUES "
                               "(1, '2024-03-01', 100, 1, 'x', 'C1'), (2, '2024-03-02', 250, 2, 'y', 'C2'), "
                               "(3, '2024-03-03', 90, 3, 'x', 'C1')"));
        crearGrilla();
    }
    void TearDown() override {
        // The host is the grid's parent and deletes it, so the controls are gone before the base
        // takes its own set-up down.
        m_host.reset();
        BxDbGridCFiltros::setFabricaDialogoFiltro({});
        ConBase::TearDown();
    }
    void crearGrilla() {
        m_host.reset();
        // Registered before the grid is built, because the dialog is read from that grid a few
        // lines below.
        frmFiltro::Registrar();
        m_host = std::make_unique<QWidget>();
        m_host->resize(1300, 700);
        grilla = new BxDbGridCFiltros(m_host.get());
        grilla->Proceso = QStringLiteral("pagos_PRUEBA");
        grilla->Tabla = QStringLiteral("T_VISTA");
        dlg = dynamic_cast<frmFiltro*>(grilla->frmFiltro);
        ASSERT_NE(dlg, nullptr);
        // As after the host's first query: the control is enabled and on screen.
        grilla->setEnabled(true);
        m_host->show();
    }
    // Saves a view row for the grid's process.
    void vista(const QString& nombre, const QString& texto) {
        grilla->GrabaCfgEsp(QStringLiteral("CC_") + nombre, {}, texto);
        ASSERT_TRUE(dialogos->calls().empty()) << dialogos->texts().front().toStdString();
    }
    // Picks the view in the dialog as the user would.
    void elegir(const QString& nombre) {
        dlg->cboFiltros->setEditText(nombre);
        dlg->cboFiltros_Click();
    }
    QListWidgetItem* total(const QString& nombre) {
        // MatchFixedString ignores case, so "id" finds "ID"; a missing name gives null.
        const auto l = grilla->lstTotalizar->findItems(nombre, Qt::MatchFixedString);
        return l.isEmpty() ? nullptr : l.first();
    }
    std::unique_ptr<QWidget> m_host;
    BxDbGridCFiltros* grilla = nullptr;
    frmFiltro* dlg = nullptr;
};

} // namespace dialogotest
