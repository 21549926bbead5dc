// The criteria editor of the tab "Filtros".
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/editor_criterios.h"
#include "controls/datagrid/filters/filtro_sql.h"
#include "controls/datagrid/filters/ui/cargando.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_sistema.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "widgets/listview.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

namespace fl = datagrid::filtros;

namespace {

// The value list keeps itself in the order of text, as the engine sorts the same values.
void agregaOrdenado(QComboBox* c, const QString& t) {
    const platform::ClaveOrden clave = platform::ClaveTexto(t);
    int i = 0;
    while (i < c->count() && platform::ClaveTexto(c->itemText(i)).compare(clave) <= 0)
        ++i;
    c->insertItem(i, t);
}

QString simboloActual(const QComboBox* c) {
    const QVariant d = c->currentData();
    if (d.isValid()) return d.toString();
    return fl::SimboloDeTexto(c->currentText());
}

} // namespace

bool frmFiltro::campoEsFecha(const QString& campo) const {
    if (campo.trimmed().isEmpty() || grilla->Tabla.trimmed().isEmpty()) return false;
    try {
        const fl::TiposColumnas t = fl::SondearColumnas(grilla->Tabla);
        for (const auto& [nombre, tipo] : t.columnas)
            if (nombre.trimmed().toLower() == campo.trimmed().toLower()) return fl::EsTipoFecha(tipo);
    } catch (const fl::ErrorVista&) {
        // An unreadable source offers the base operators only.
    }
    return false;
}

void frmFiltro::llenarOperadores(bool campoFecha) {
    cboOperator->clear();
    for (const fl::EntradaOperador& o : fl::OperadoresPara(campoFecha))
        cboOperator->addItem(o.etiqueta, o.simbolo);
    cboOperator->setCurrentIndex(0);
}

void frmFiltro::CargarOperadores() {
    for (const fl::EntradaOperador& o : fl::OperadoresPara(false))
        cboOperator->addItem(o.etiqueta, o.simbolo);
    if (cboOperator->count() > 0) cboOperator->setCurrentIndex(0);
    // The field list opens 300 wide, by the window message the program's handler answers.
    gSistema().EnviarMensajeVentana(cboField, ExtSistema::MensajeAnchoLista, 300, 0);
}

void frmFiltro::cboField_Click() {
    llenarOperadores(campoEsFecha(cboField->currentText()));
    cboValue->clear();
    cboValue->setEditText(QString());
}

void frmFiltro::cboOperator_Click() {
    if (fl::EsOperadorRelativo(simboloActual(cboOperator))) {
        CargarValoresRelativos();
        return;
    }
    cboValue->clear();
    cboValue->setEditText(QString());
}

void frmFiltro::CargarValoresRelativos() {
    cboValue->clear();
    for (const QString& t : fl::TokensRelativos())
        agregaOrdenado(cboValue, t);
    cboValue->setCurrentIndex(0);
}

std::vector<fl::Criterio> frmFiltro::Criterios() const {
    std::vector<fl::Criterio> r;
    for (int i = 1; i <= wndReportControl->ListItemsCount(); ++i) {
        const widgets::ListItem* f = wndReportControl->ListItems(i);
        r.push_back({f->Text(), f->SubItems(1), f->SubItems(2), f->SubItems(3)});
    }
    return r;
}

widgets::ListItem* frmFiltro::AgregarFilaCriterio(const fl::Criterio& c) {
    widgets::ListItem* f = wndReportControl->AddItem(QStringLiteral("F%1").arg(++m_claveFila), c.Campo);
    f->setSubItems(1, c.Operador);
    f->setSubItems(2, c.Valor);
    f->setSubItems(3, c.Conector);
    return f;
}

void frmFiltro::MostrarCriterios(const std::vector<fl::Criterio>& criterios) {
    RepCtrl_BorrarTodos();
    for (const fl::Criterio& c : criterios)
        AgregarFilaCriterio(c);
}

void frmFiltro::CmdAgregar_Click() {
    const QString op = simboloActual(cboOperator);
    AgregarFilaCriterio({cboField->currentText(), op, fl::ValorParaGuardar(cboValue->currentText(), op),
                         optyo[0]->isChecked() ? QStringLiteral("Y") : QStringLiteral("O")});
    editado();
}

void frmFiltro::CmdModificaFiltro_Click() {
    widgets::ListItem* f = wndReportControl->SelectedItem();
    if (!f) return;
    const QString op = simboloActual(cboOperator);
    f->setText(cboField->currentText());
    f->setSubItems(1, op);
    f->setSubItems(2, fl::ValorParaGuardar(cboValue->currentText(), op));
    f->setSubItems(3, optyo[0]->isChecked() ? QStringLiteral("Y") : QStringLiteral("O"));
    editado();
}

void frmFiltro::CmdBorraCriterio_Click() {
    widgets::ListItem* f = wndReportControl->SelectedItem();
    if (!f) return;
    wndReportControl->RemoveItem(f->Key());
    editado();
}

void frmFiltro::RepCtrl_BorrarTodos() {
    wndReportControl->ClearItems();
}

void frmFiltro::RepCtrl_VerUltimo() {
    const int n = wndReportControl->ListItemsCount();
    if (n == 0) return;
    widgets::ListItem* f = wndReportControl->ListItems(n);
    if (!f->SubItems(3).trimmed().isEmpty()) f->setSubItems(3, QString());
}

void frmFiltro::optVisible() {
    optyo[0]->setVisible(true);
    optyo[1]->setVisible(true);
}

void frmFiltro::wndReportControl_ItemClick(widgets::ListItem* fila) {
    if (!fila) return;
    {
        // What loading puts into the value editor is not an answer.
        Cargando c(this);
        cargarCriterio(fila);
    }
    if (grilla->pModoParametros) UbicarEditorValor(fila);
}

void frmFiltro::cargarCriterio(widgets::ListItem* fila) {
    const int i = cboField->findText(fila->Text().trimmed(), Qt::MatchFixedString);
    if (i >= 0) cboField->setCurrentIndex(i);
    cboField_Click();
    const QString op = fila->SubItems(1).trimmed();
    int elegido = 0;
    for (int k = 0; k < cboOperator->count(); ++k)
        if (cboOperator->itemData(k).toString().compare(op, Qt::CaseInsensitive) == 0) {
            elegido = k;
            break;
        }
    if (cboOperator->count() > 0) cboOperator->setCurrentIndex(elegido);
    if (fl::EsOperadorRelativo(op)) {
        const int r = cboOperator->findData(QStringLiteral("RELATIVO"));
        if (r >= 0) cboOperator->setCurrentIndex(r);
        CargarValoresRelativos();
    } else {
        cboOperator_Click();
    }
    cboValue->setEditText(fl::ValorParaMostrar(fila->SubItems(2), op));
    optyo[fila->SubItems(3).trimmed().toUpper() == u"O" ? 1 : 0]->setChecked(true);
}

void frmFiltro::cmdGetValues_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString campo = cboField->currentText().trimmed();
    if (campo.isEmpty())
        if (widgets::ListItem* f = wndReportControl->SelectedItem()) campo = f->Text().trimmed();
    if (campo.isEmpty()) {
        QApplication::restoreOverrideCursor();
        platform::MsgBox(QStringLiteral("Seleccione primero el campo del cual desea listar valores."),
                         platform::mb::Information, QStringLiteral("Atencion"));
        return;
    }
    // Pressing again lists each value once.
    cboValue->clear();
    try {
        bool equivalencia = false;
        QString expresion = grilla->EquiCampo(campo, equivalencia);
        // An alias of the grid's query is its expression; anything else must be a column of the source.
        if (expresion == campo)
            expresion = fl::EntreCorchetes(fl::SondearColumnas(grilla->Tabla).nombre(campo));
        db::Recordset rs;
        gDB().AbrirRecordset(fl::SentenciaValoresDistintos(expresion, grilla->Tabla), rs);
        if (rs.State() != db::adStateOpen) throw fl::ErrorVista(QString());
        const bool booleano = rs.fieldCount() > 0 && rs.Fields(0).Type() == 11;
        QStringList vistos;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString t = fl::TextoValorDistinto(rs.Fields(0).Value(), booleano);
            if (t.isEmpty() || vistos.contains(t)) continue;
            vistos << t;
            agregaOrdenado(cboValue, t);
        }
        gDB().CierraRecordset(rs);
        cboValue->setEditText(cboValue->count() > 0 ? cboValue->itemText(0) : QString());
        cboValue->setFocus();
    } catch (const fl::ErrorVista&) {
        cboValue->setEditText(QString());
    } catch (const platform::VbError&) {
        cboValue->setEditText(QString());
    }
    QApplication::restoreOverrideCursor();
}
