// The dialog's view commands: opening the grid's view for editing, choosing a view, a new
// view, saving, and saving and running (also the prompt's "&Consultar").
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/escaner_sql.h"
#include "controls/datagrid/filters/ui/cargando.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "platform/dialogs.h"
#include "widgets/tabcontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fl = datagrid::filtros;

namespace {

void punteroNormal() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

void frmFiltro::conectarComandos() {
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdBorrar, &QPushButton::clicked, this, [this] { cmdBorrar_Click(); });
    connect(CmdEjecutar, &QPushButton::clicked, this, [this] { CmdEjecutar_Click(); });
    connect(LstVistas, &QListWidget::itemClicked, this, [this] { LstVistas_Click(); });
}

void frmFiltro::EditarVista() {
    DesactivarModoParametros();
    {
        Cargando c(this);
        cboTablas->clear();
        cboTablas->addItem(grilla->Tabla);
        cboTablas->setCurrentIndex(0);
        cboTablas->setEnabled(grilla->Tabla.isEmpty());
    }
    cargarNombresVistas();
    {
        Cargando c(this);
        cboFiltros->setEditText(grilla->cboVista->currentText());
    }
    cboFiltros_Click();
    show();
    raise();
}

void frmFiltro::cboFiltros_Click() {
    const QString elegida = cboFiltros->currentText();
    const QString titulo = lblTitulo->text();
    if (grilla->HayCambiosSinGrabar && !titulo.trimmed().isEmpty()) {
        const int r =
            platform::MsgBox(QStringLiteral("Hay cambios sin grabar en la vista ") + titulo +
                                 QStringLiteral(", -Desea grabarlos ahora?"),
                             platform::mb::Question | platform::mb::YesNo, QStringLiteral("Atencion"));
        if (r == platform::mb::Yes) {
            // The view being edited is saved under its own name.
            {
                Cargando c(this);
                cboFiltros->setEditText(titulo);
            }
            grilla->NombreFiltro = titulo;
            grilla->ActualizarDatos();
            if (grilla->ErrorAlGrabar) {
                // Not saved: the changes stay on screen rather than being lost to the next view.
                punteroNormal();
                return;
            }
            {
                Cargando c(this);
                cboFiltros->setEditText(elegida);
            }
            grilla->NombreFiltro = elegida;
        }
        grilla->HayCambiosSinGrabar = false;
    }
    detalleonoff();
    lblTitulo->setText(elegida);
    // The technical layout's caption names the view being edited, as its title does.
    const QString tecnico = QStringLiteral("Configurar Filtros - ");
    if (!grilla->pModoParametros && windowTitle().startsWith(tecnico))
        setWindowTitle(tecnico + elegida.trimmed());
    if (elegida.isEmpty()) return;
    AsignarDatos();
    detalleonoff();
    grilla->HayCambiosSinGrabar = false;
}

void frmFiltro::LstVistas_Click() {
    const QListWidgetItem* it = LstVistas->currentItem();
    if (!it || it->text().isEmpty()) return;
    {
        Cargando c(this);
        cboFiltros->setEditText(it->text());
    }
    grilla->NombreFiltro = it->text();
    cboFiltros_Click();
}

void frmFiltro::CmdNueva_Click() {
    InicializaFiltro();
    {
        Cargando c(this);
        cboFiltros->setEditText(QString());
    }
    grilla->NombreFiltro.clear();
    cboFiltros->setFocus();
    cmdSiguienteFiltro->setEnabled(true);
}

void frmFiltro::cmdBorrar_Click() {
    grilla->NombreFiltro = cboFiltros->currentText();
    if (grilla->NombreFiltro.isEmpty()) {
        grilla->BorrarVista(); // tells what is missing
        cboFiltros->setFocus();
        return;
    }
    if (!grilla->BorrarVista()) return;
    InicializaFiltro();
}

void frmFiltro::cmdOK_Click() {
    grilla->ErrorAlGrabar = false;
    // A name of blanks makes the tabs available but names no view: nothing is saved, nothing lost.
    if (cboFiltros->currentText().trimmed().isEmpty()) {
        platform::MsgBox(QStringLiteral("Escriba un nombre para la vista antes de grabarla."),
                         platform::mb::Exclamation, QStringLiteral("Atencion"));
        cboFiltros->setFocus();
        return;
    }
    try {
        grilla->ActualizarDatos();
    } catch (...) {
        // Silent: the save reports its own refusals; anything else only keeps the dialog as it is.
        grilla->ErrorAlGrabar = true;
    }
    punteroNormal();
    if (grilla->ErrorAlGrabar) return;
    InicializaFiltro();
    SSTab1->setTab(0);
}

QString frmFiltro::ConsultaEjecutar() {
    const QString orden = grilla->ObtieneOrderBy(true);
    if (chkAvanzada->isChecked()) {
        // The criteria join the typed query by its tokens, as a saved advanced view runs.
        const QString condiciones = fl::SinPalabraWhere(grilla->ObtieneWhere(true).trimmed());
        return fl::UnirConsulta(TxtConsulta->toPlainText().trimmed(), condiciones, orden);
    }
    return grilla->CreaSQL(true, false) + orden;
}

void frmFiltro::CmdEjecutar_Click() {
    const long corridas = grilla->Corridas();
    const QString sqlAntes = grilla->consulta().sql;
    grilla->ModoEjecucion = true;
    grilla->pEjecutandoDesdeFiltro = true;
    grilla->consulta().sql.clear();
    if (grilla->pModoParametros) GuardarValorParametro();
    bool grabo = false;
    bool fallo = false;
    if (!grilla->pRespondiendoParametros) {
        try {
            grilla->ActualizarDatos();
        } catch (...) {
            grilla->ErrorAlGrabar = true;
        }
        grabo = true;
        // A refused query and a save that did not go through both stop here.
        fallo = grilla->ConsultaRechazada || grilla->ErrorAlGrabar;
        grilla->pRespondiendoParametros = true;
    }
    punteroNormal();
    if (!fallo) {
        grilla->MostrarVistaEnCombo(cboFiltros->currentText());
        hide();
        DesactivarModoParametros();
        if (grabo) {
            QStringList totales;
            for (int i = 0; i < grilla->lstTotalizar->count(); ++i)
                if (grilla->lstTotalizar->item(i)->checkState() == Qt::Checked)
                    totales << grilla->lstTotalizar->item(i)->text();
            grilla->EjecutarConsultaFiltro(ConsultaEjecutar(), grilla->ObtieneOrderBy(true), totales,
                                           grilla->Filtro.CampoGrupo);
        } else if (grilla->cboVista->currentText().trimmed().compare(QStringLiteral("CONFIGURAR VISTA"),
                                                                     Qt::CaseInsensitive) != 0) {
            grilla->ProcesaFiltros();
        }
    }
    DesactivarModoParametros();
    grilla->pRespondiendoParametros = false;
    grilla->pEjecutandoDesdeFiltro = false;
    grilla->ConservarSiNoCorre(corridas, sqlAntes);
}
