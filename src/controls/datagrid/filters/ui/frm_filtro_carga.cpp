// Loading a saved view into the dialog, and the column-configuration tool of the General view.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/editor_criterios.h"
#include "controls/datagrid/filters/ui/cargando.h"
#include "controls/datagrid/filters/ui/frm_filtro.h"
#include "db/dbdll.h"
#include "platform/pagos_ini.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "widgets/tabcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fl = datagrid::filtros;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The column tool: pagos.ini [Programas] HerramientaColumnas; a bare name lies in the program
// folder, found in any case.
QString rutaHerramienta() {
    const QString nombre =
        platform::pagosini::Lee(platform::pagosini::clave("Programas", "HerramientaColumnas"), QStringLiteral("CFGConsBXW"))
            .trimmed();
    if (nombre.isEmpty()) return {};
    const QString base = QFileInfo(nombre).isAbsolute()
                             ? nombre
                             : platform::paths::joinPath(platform::paths::programFolder(), nombre);
    for (const QString& r : {base, base + QStringLiteral(".exe")}) {
        const QString ruta = platform::paths::findCaseInsensitive(r);
        if (QFileInfo(ruta).isFile()) return ruta;
    }
    return {};
}

} // namespace

void frmFiltro::AsignarDatos() {
    const QString nombre = cboFiltros->currentText();
    grilla->NombreFiltro = nombre;
    {
        Cargando c(this);
        CargarCamposFiltros();
        RepCtrl_BorrarTodos();
        lstSeleccionados->clear();
        limpiarOpcionesVista();
    }
    const QString palabra = fl::PalabraHerramientaColumnas(grilla->Tabla.trimmed());
    if (nombre.trimmed().compare(u"General", Qt::CaseInsensitive) == 0 && !palabra.isEmpty()) {
        herramientaColumnas(palabra);
        return;
    }
    if (!grilla->TextoVista(nombre).trimmed().isEmpty()) {
        cmdOK->setEnabled(true);
        CmdEjecutar->setEnabled(true);
    }
    // The grid reads the view into its working definition; the controls then show it.
    grilla->AsignarDatos();
    MostrarDefinicion();
}

void frmFiltro::MostrarDefinicion() {
    Cargando c(this);
    const fl::DefinicionVista d = grilla->Filtro;
    chkfavorito->setChecked(d.Favorito);
    ChkPideFiltros->setChecked(d.PideFiltros);
    chkAvanzada->setChecked(d.Avanzada);
    TxtComentario->setPlainText(d.Comentario);
    TxtConsulta->setPlainText(d.Consulta);
    if (!d.Nota.isEmpty()) {
        QString vista = grilla->NombreFiltro, proceso = grilla->Proceso;
        LblInfo->setText(d.Nota + kCrLf + QStringLiteral("Nombre real: ") +
                         grilla->VTP_Nombre(vista, proceso) + kCrLf + QStringLiteral("Tabla Origen: ") +
                         grilla->Tabla);
    } else {
        LblInfo->clear();
    }
    lstSeleccionados->clear();
    lstSeleccionados->addItems(d.Columnas);
    MostrarCriterios(d.Criterios);
    if (cboTablas->findText(grilla->Tabla, Qt::MatchFixedString) < 0 && !grilla->Tabla.isEmpty())
        cboTablas->addItem(grilla->Tabla);
    cboTablas->setCurrentIndex(cboTablas->findText(grilla->Tabla, Qt::MatchFixedString));
    OptOrden[d.DireccionOrden.compare(u"desc", Qt::CaseInsensitive) == 0 ? 1 : 0]->setChecked(true);
    if (!d.Avanzada) {
        // The view's source gives the available columns.
        CargarCamposFiltros();
        QuitarSeleccionados();
        CargarFiltrosCampos();
        LBLAVANZADO->hide();
    } else {
        if (!d.Totales.empty()) {
            grilla->CargarCamposTotalizar(d.Columnas);
            marcarTotales();
        }
        mostrarEtiquetaModo(QStringLiteral("Modo Avanzado"), QColor(255, 0, 0));
    }
}

void frmFiltro::herramientaColumnas(const QString& palabra) {
    const QString programa = rutaHerramienta();
    if (!programa.isEmpty()) {
        // The suite's database login, as the map tool gets it: the clerk's password stays here.
        const DB_Dll& db = gDB();
        const QString parametros = fl::ParametrosHerramientaColumnas(db.gServidor, db.gDBName, db.gUsuario, palabra);
        try {
            grilla->EjecutarYEsperar(programa, {parametros}, {});
        } catch (const platform::VbError&) {
            // A tool that does not start leaves the General view as it was.
        }
    }
    grilla->cboVista->setEditText(cboFiltros->currentText());
    hide();
    grilla->CargarVista(grilla->cboVista->currentText());
    grilla->ProcesaFiltros();
}
