// The parameter prompt: the dialog cut down to a view's criteria, the value editor over the
// chosen criterion's Valor cell, and the answers stored into the criteria (never saved).
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/editor_criterios.h"
#include "controls/datagrid/filters/parametros_vista.h"
#include "controls/datagrid/filters/ui/cargando.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "controls/datagrid/filters/ui/prompt_filtro.h"
#include "widgets/listview.h"
#include "widgets/vb.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>

namespace fl = datagrid::filtros;

// ---------------------------------------------------------------- the prompt the grid opens

bool PromptFiltro::PedirParametros(const QString& vista, fl::DefinicionVista& definicion) {
    if (!m_dialogo) return false;
    frmFiltro& f = *m_dialogo;
    // The dialog opens clean on this view, as for configuring one: its field list is built from
    // this view's source, never left from the view asked before.
    const fl::DefinicionVista d = definicion;
    const QString grupo = f.grilla->CampoGrupoVista;
    const auto campos = f.grilla->CamposTotal;
    const auto funciones = f.grilla->FuncionesTotal;
    f.InicializaFiltro();
    f.RepCtrl_Cargar();
    f.optVisible();
    f.grilla->Filtro = d;
    f.grilla->CampoGrupoVista = grupo;
    f.grilla->CamposTotal = campos;
    f.grilla->FuncionesTotal = funciones;
    {
        Cargando c(&f);
        f.cboFiltros->setEditText(vista);
    }
    f.grilla->NombreFiltro = vista;
    f.MostrarDefinicion();
    f.show();
    f.raise();
    f.ActivarModoParametros(vista);
    // Left open: "&Consultar" applies the view with the answers.
    return false;
}

std::shared_ptr<fl::PromptParametros> PromptFiltro::Crear(BxDbGridCFiltros& grilla) {
    auto* f = qobject_cast<frmFiltro*>(grilla.frmFiltro);
    if (!f) return nullptr;
    return std::make_shared<PromptFiltro>(f);
}

void PromptFiltro::Registrar() {
    BxDbGridCFiltros::setFabricaPromptParametros(&PromptFiltro::Crear);
}

// ---------------------------------------------------------------- the dialog's side

void frmFiltro::SeleccionarPrimerParametro() {
    const int i = fl::PrimerParametro(Criterios());
    if (i < 0) return;
    widgets::ListItem* fila = wndReportControl->ListItems(i + 1);
    wndReportControl->setSelectedItem(fila);
    wndReportControl->setCurrentItem(fila);
    wndReportControl_ItemClick(fila);
}

void frmFiltro::UbicarEditorValor(widgets::ListItem* fila) {
    if (!fila) return;
    QWidget* padre = cboValue->parentWidget();
    if (!m_lugarValor.guardado) {
        m_lugarValor.lugar = cboValue->geometry();
        m_lugarValor.guardado = true;
    }
    // Free to move over the list, at every placement: a restore hands it back to the layout,
    // which would pull it to its design place again on the next layout pass.
    auto* capa = qobject_cast<QGridLayout*>(padre->layout());
    const int i = capa ? capa->indexOf(cboValue) : -1;
    if (i >= 0) {
        int fil = 0, col = 0, alto = 0, ancho = 0;
        capa->getItemPosition(i, &fil, &col, &alto, &ancho);
        m_lugarValor.fila = fil;
        m_lugarValor.columna = col;
        capa->removeWidget(cboValue);
    }
    wndReportControl->doItemsLayout();
    const QRect celda = wndReportControl->visualRect(wndReportControl->indexFromItem(fila, 2));
    const QRect enPadre(wndReportControl->viewport()->mapTo(padre, celda.topLeft()), celda.size());
    const QRect r = fl::LugarEditorValor(enPadre, m_lugarValor.lugar.height());
    if (r.isNull()) return;
    cboValue->setGeometry(r);
    cboValue->raise();
    cboValue->setFocus();
}

void frmFiltro::RestaurarEditorValor() {
    if (!m_lugarValor.guardado) return;
    auto* capa = qobject_cast<QGridLayout*>(cboValue->parentWidget()->layout());
    if (capa && m_lugarValor.fila >= 0 && capa->indexOf(cboValue) < 0)
        capa->addWidget(cboValue, m_lugarValor.fila, m_lugarValor.columna);
    cboValue->setGeometry(m_lugarValor.lugar);
}

QRect frmFiltro::LugarDisenoValor() const {
    return m_lugarValor.guardado ? m_lugarValor.lugar : QRect();
}

void frmFiltro::GuardarValorParametro() {
    if (!grilla->pModoParametros) return;
    widgets::ListItem* fila = wndReportControl->SelectedItem();
    if (!fila) return;
    fila->setSubItems(2, fl::ValorParaGuardar(cboValue->currentText(), fila->SubItems(1).trimmed()));
    // Only the answers change: the rest of the loaded view stays as stored.
    grilla->Filtro.Criterios = Criterios();
}

void frmFiltro::cboValue_KeyDown(int& KeyCode) {
    if (KeyCode != 13 || !grilla->pModoParametros) return;
    GuardarValorParametro();
    KeyCode = 0;
    CmdEjecutar_Click();
}

void frmFiltro::conectarParametros() {
    connect(cboValue, &QComboBox::editTextChanged, this, [this] {
        if (m_cargando == 0) GuardarValorParametro();
    });
    connect(cboValue, &QComboBox::activated, this, [this] {
        if (m_cargando == 0) GuardarValorParametro();
    });
    cboValue->installEventFilter(this);
    if (cboValue->lineEdit()) cboValue->lineEdit()->installEventFilter(this);
}

bool frmFiltro::teclaValor(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    if (watched != cboValue && watched != cboValue->lineEdit()) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    int codigo = widgets::keyCode(k);
    if (codigo != 13) return false;
    cboValue_KeyDown(codigo);
    return codigo == 0;
}

void frmFiltro::lugarEjecutar(int izquierda, int arriba, int ancho, int alto) {
    if (!m_ejecutarSuelto) {
        if (QLayout* capa = layout())
            for (int i = 0; i < capa->count(); ++i) {
                auto* fila = qobject_cast<QBoxLayout*>(capa->itemAt(i)->layout());
                if (!fila || fila->indexOf(CmdEjecutar) < 0) continue;
                fila->removeWidget(CmdEjecutar);
                // Its room stays, so the buttons beside it keep clear of its configure place.
                m_lugarPie = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
                fila->addSpacerItem(m_lugarPie);
            }
        m_ejecutarSuelto = true;
    }
    // As wide as its caption needs ("Grabar y Ejecutar" did not fit its designed width), growing
    // to the left so its right edge stays where designed.
    const int disenado = widgets::twipsToPixels(ancho, this);
    const int w = std::max(disenado, CmdEjecutar->sizeHint().width());
    CmdEjecutar->setGeometry(widgets::twipsToPixels(izquierda, this) + disenado - w,
                             widgets::twipsToPixels(arriba, this), w, widgets::twipsToPixels(alto, this));
    if (m_lugarPie) {
        int espacio = 6;
        if (QLayout* capa = layout())
            espacio = std::max(capa->spacing(), 0);
        m_lugarPie->changeSize(w + espacio, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        if (QLayout* capa = layout()) capa->invalidate();
    }
    CmdEjecutar->raise();
}
