// The tab "Campos a mostrar" and the order, group and totals lists of the tab "Filtros".
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/editor_criterios.h"
#include "controls/datagrid/filters/filtro_sql.h"
#include "controls/datagrid/filters/ui/cargando.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "formkit/frm_msgbox.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace fl = datagrid::filtros;

namespace {

bool mismoNombre(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void frmFiltro::CargarCamposFiltros() {
    Cargando c(this);
    QStringList columnas;
    try {
        for (const auto& [nombre, tipo] : fl::SondearColumnas(grilla->Tabla).columnas)
            columnas << nombre.trimmed();
    } catch (const fl::ErrorVista&) {
        // A source that cannot be read leaves no available columns; the required ones still come.
    }
    lstTodos->clear();
    lstTodos->addItems(columnas);
    const QStringList obligatorios = fl::ListaObligatorios(grilla->CamposObligatorios);
    lblobligatorios->setText(obligatorios.isEmpty() ? QStringLiteral("...")
                                                    : obligatorios.join(QStringLiteral(", ")));
    for (const QString& o : obligatorios)
        if (!fl::ContieneNombre(Textos(lstSeleccionados), o)) lstSeleccionados->addItem(o);
    CompararList();
}

void frmFiltro::CargarFiltrosCampos() {
    Cargando c(this);
    cboField->clear();
    lstFields->clear();
    grilla->LstGrupo->clear();
    grilla->lstTotalizar->clear();
    for (const QString& s : Textos(lstSeleccionados)) {
        cboField->addItem(s);
        lstFields->addItem(s);
        grilla->LstGrupo->addItem(s);
        auto* it = new QListWidgetItem(s, grilla->lstTotalizar);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
        it->setData(Qt::UserRole, 1);
    }
    for (const QString& s : Textos(lstTodos)) {
        cboField->addItem(s);
        lstFields->addItem(s);
        grilla->LstGrupo->addItem(s);
    }
    cboField->setCurrentIndex(-1);
    seleccionarOrdenGrupo();
    // The totals already chosen stay ticked when the lists are rebuilt.
    marcarTotales();
}

void frmFiltro::seleccionarOrdenGrupo() {
    Cargando c(this);
    const fl::Seleccion s = fl::VerSeleccionados(grilla->Filtro, Textos(lstFields), Textos(grilla->LstGrupo));
    lstFields->clearSelection();
    if (s.orden >= 0) {
        lstFields->item(s.orden)->setSelected(true);
        lstFields->setCurrentRow(s.orden);
    }
    grilla->LstGrupo->clearSelection();
    if (s.grupo >= 0) {
        grilla->LstGrupo->item(s.grupo)->setSelected(true);
        grilla->LstGrupo->setCurrentRow(s.grupo);
    }
    OptOrden[s.descendente ? 1 : 0]->setChecked(true);
}

void frmFiltro::marcarTotales() {
    Cargando c(this);
    const QStringList nombres = Textos(grilla->lstTotalizar);
    for (const fl::TotalVista& t : grilla->Filtro.Totales) {
        const int i = fl::IndiceEnLista(nombres, t.Campo);
        if (i < 0) continue;
        QListWidgetItem* it = grilla->lstTotalizar->item(i);
        it->setCheckState(Qt::Checked);
        it->setData(Qt::UserRole, t.Funcion);
    }
}

void frmFiltro::QuitarSeleccionados() {
    for (const QString& s : Textos(lstSeleccionados))
        for (int i = 0; i < lstTodos->count(); ++i)
            if (mismoNombre(lstTodos->item(i)->text(), s)) {
                delete lstTodos->takeItem(i);
                break;
            }
}

void frmFiltro::CompararList() {
    const QStringList sel = Textos(lstSeleccionados);
    for (int i = lstTodos->count() - 1; i >= 0; --i)
        if (fl::ContieneNombre(sel, lstTodos->item(i)->text())) delete lstTodos->takeItem(i);
}

void frmFiltro::GeneraConsulta(bool LLamoUsuario) {
    if (chkAvanzada->isChecked() && !TxtConsulta->toPlainText().trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("No se puede generar en modo avanzado mientras haya texto escrito en "
                                        "avanzado, borre todo y vuelva a intentarlo"),
                         platform::mb::Information, QStringLiteral("Atencion"));
        return;
    }
    RepCtrl_VerUltimo();
    VolcarEnFiltro();
    const QString sql = grilla->CreaSQL(true, false);
    if (LLamoUsuario) {
        TxtConsulta->setPlainText(sql);
        return;
    }
    // Regenerated while browsing the tabs: the view did not change.
    Cargando c(this);
    TxtConsulta->setPlainText(sql);
    grilla->Filtro.Consulta = sql;
}

void frmFiltro::CmdAgregarCampo_Click() {
    QListWidgetItem* it = lstTodos->currentItem();
    if (!it || !it->isSelected()) return;
    lstSeleccionados->addItem(it->text());
    delete lstTodos->takeItem(lstTodos->row(it));
    editado();
}

void frmFiltro::cmdTodosCampos_Click() {
    lstSeleccionados->addItems(Textos(lstTodos));
    lstTodos->clear();
    editado();
}

void frmFiltro::cmdEliminarCampo_Click() {
    QListWidgetItem* it = lstSeleccionados->currentItem();
    if (!it || !it->isSelected()) return;
    // Whole names only: the label lists the required columns.
    if (fl::ContieneNombre(fl::ListaObligatorios(grilla->CamposObligatorios), it->text())) {
        MostrarMsgBoxTemporal(QStringLiteral("No se puede eliminar el campo obligatorio"), 0,
                              QStringLiteral("ATENCION"), 0);
        return;
    }
    lstTodos->addItem(it->text());
    delete lstSeleccionados->takeItem(lstSeleccionados->row(it));
    editado();
}

void frmFiltro::cmdEliminarTodos_Click() {
    lstTodos->addItems(Textos(lstSeleccionados));
    lstSeleccionados->clear();
    editado();
}

void frmFiltro::cmdSubir_Click() {
    QListWidgetItem* it = lstSeleccionados->currentItem();
    if (!it || !it->isSelected()) return;
    const int i = lstSeleccionados->row(it);
    if (i <= 0) return;
    lstSeleccionados->insertItem(i - 1, lstSeleccionados->takeItem(i));
    lstSeleccionados->setCurrentRow(i - 1);
    editado();
}

void frmFiltro::cmdBajar_Click() {
    QListWidgetItem* it = lstSeleccionados->currentItem();
    if (!it || !it->isSelected()) return;
    const int i = lstSeleccionados->row(it);
    if (i >= lstSeleccionados->count() - 1) return;
    lstSeleccionados->insertItem(i + 1, lstSeleccionados->takeItem(i));
    lstSeleccionados->setCurrentRow(i + 1);
    editado();
}
