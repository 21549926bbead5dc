// Applying the view chosen in the combo: General, a saved view, or the prompt of a view that
// asks for its filters.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/aplicar_vista.h"
#include "controls/datagrid/filters/guardar_vista.h"
#include "controls/datagrid/filters/prompt_parametros.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "formkit/frm_msgbox.h"
#include "lookup/consultas_like.h"
#include "lookup/lookup_services.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace fl = datagrid::filtros;

namespace {

bool es(const QString& texto, const char* nombre) {
    return texto.trimmed().compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

BxDbGridCFiltros::FabricaPrompt& fabricaPrompt() {
    static BxDbGridCFiltros::FabricaPrompt f;
    return f;
}

} // namespace

void BxDbGridCFiltros::setPromptParametros(std::shared_ptr<fl::PromptParametros> prompt) {
    m_prompt = std::move(prompt);
}

void BxDbGridCFiltros::setFabricaPromptParametros(FabricaPrompt fabrica) {
    fabricaPrompt() = std::move(fabrica);
}

fl::PromptParametros* BxDbGridCFiltros::promptParametros() {
    if (!m_prompt && fabricaPrompt()) m_prompt = fabricaPrompt()(*this);
    return m_prompt.get();
}

// A view's totals and group replace the host's only while the view is shown: General brings the
// host's own back (the data sheet's grouping by due date would otherwise be lost for good).
void BxDbGridCFiltros::guardaTotalesHost() {
    if (!m_totalesHost)
        m_totalesHost = TotalesHost{pCamposTotalizar, gCampoAgrupar, gCampoSubTotal, gFuncionAgrupar};
}

void BxDbGridCFiltros::restauraTotalesHost() {
    if (!m_totalesHost) return;
    pCamposTotalizar = m_totalesHost->campos;
    gCampoAgrupar = m_totalesHost->agrupar;
    gCampoSubTotal = m_totalesHost->subtotal;
    gFuncionAgrupar = m_totalesHost->funcion;
    m_totalesHost.reset();
    m_funcionesVista.clear();
}

void BxDbGridCFiltros::AplicarTotalesVista(const QStringList& totales) {
    guardaTotalesHost();
    pCamposTotalizar = totales.join(u',');
    gCampoAgrupar = Filtro.CampoGrupo;
    // Every totalled column gets its subtotal, not only the first.
    gCampoSubTotal = pCamposTotalizar;
    gFuncionAgrupar.clear();
    m_funcionesVista.clear();
    for (const fl::TotalVista& t : Filtro.Totales)
        m_funcionesVista.emplace_back(t.Campo.trimmed(), t.Funcion);
}

int BxDbGridCFiltros::FuncionTotalColumna(const QString& columna) const {
    for (const auto& [campo, funcion] : m_funcionesVista)
        if (campo.compare(columna.trimmed(), Qt::CaseInsensitive) == 0) return funcion < 1 || funcion > 5 ? 1 : funcion;
    return 1;
}

BxDbGridCFiltros::TotalesVigentes BxDbGridCFiltros::totalesVigentes() const {
    return {pCamposTotalizar, gCamposSum,  gCampoAgrupar, gCampoSubTotal, gFuncionAgrupar,
            CampoGrupoVista,  gTotalFinal, CamposTotal,   FuncionesTotal, m_funcionesVista};
}

void BxDbGridCFiltros::reponerTotales(const TotalesVigentes& t) {
    pCamposTotalizar = t.pCamposTotalizar;
    gCamposSum = t.gCamposSum;
    gCampoAgrupar = t.gCampoAgrupar;
    gCampoSubTotal = t.gCampoSubTotal;
    gFuncionAgrupar = t.gFuncionAgrupar;
    CampoGrupoVista = t.CampoGrupoVista;
    gTotalFinal = t.gTotalFinal;
    CamposTotal = t.CamposTotal;
    FuncionesTotal = t.FuncionesTotal;
    m_funcionesVista = t.funcionesVista;
}

void BxDbGridCFiltros::CmdProcesaFiltro_Click() {
    const long antes = m_corridas;
    const QString sqlAntes = m_q.sql;
    const TotalesVigentes totales = totalesVigentes();
    // General is rebuilt from the host's query, not from what the grid shows now.
    m_q.sql.clear();
    ProcesaFiltros();
    ConservarSiNoCorre(antes, sqlAntes);
    if (m_corridas == antes) reponerTotales(totales);
}

void BxDbGridCFiltros::ConservarSiNoCorre(long corridasAntes, const QString& sqlAntes) {
    if (m_corridas != corridasAntes) return;
    m_q.sql = sqlAntes;
    // While the filter dialog or the SQL panel is open the combo names the view it holds;
    // otherwise what the grid shows.
    const bool abierto = !frmFiltro->isHidden() || (frmEditar && !frmEditar->isHidden());
    if (m_corridas > 0 && !abierto) muestraVistaEnCombo(m_vistaCorrida);
}

void BxDbGridCFiltros::ProcesaFiltros() {
    const long antes = m_corridas;
    const QString sqlAntes = m_q.sql;
    const TotalesVigentes totales = totalesVigentes();
    procesaFiltros();
    ConservarSiNoCorre(antes, sqlAntes);
    if (m_corridas == antes) reponerTotales(totales);
}

void BxDbGridCFiltros::procesaFiltros() {
    // The process first: the list below is that process's, even on a host that left it empty.
    VerificarProceso();
    if (es(cboVista->currentText(), "General") || es(cboVista->currentText(), "Combo1")) {
        CargarVista(QString());
        muestraVistaEnCombo(QStringLiteral("General"));
    }
    const QString texto = cboVista->currentText();

    if (es(texto, "CONFIGURAR VISTA")) {
        HabilitarConfigurarVista();
        if (!gDB().gEsAdmin) {
            MostrarMsgBoxTemporal(QStringLiteral("Disponible solo para administradores"), 64,
                                  QStringLiteral("Aviso al operador"), 0);
            muestraVistaEnCombo(QStringLiteral("General"));
            return;
        }
        if (datagrid::DialogoFiltro* d = dialogoFiltro()) {
            d->AbrirConfiguracion();
            return;
        }
        frmFiltro->show();
        frmFiltro->raise();
        ModoEjecucion = false;
        CargarFiltros();
        CargarVista(texto.trimmed());
        return;
    }

    if (es(texto, "General") || es(texto, "Datos de Facturacion Automatica")) {
        CargarDatos();
        return;
    }

    const QString v = texto.trimmed();
    if (!pEjecutandoDesdeFiltro && TextoVista(v).trimmed().isEmpty()) {
        // A name with no stored view would run the grid's present query under that name, or
        // nothing at all, without a word. The panel of another view does not stay open under it.
        if (frmEditar) frmEditar->hide();
        MostrarMsgBoxTemporal(QStringLiteral("No existe la vista ") + v + u'.', 48,
                              QStringLiteral("Aviso al operador"), 0);
        return;
    }
    if (!pEjecutandoDesdeFiltro && VistaPideFiltros(v, Proceso)) {
        MostrarParametros(v);
        return;
    }
    const QString s = VTP_Sql(v, Proceso);
    if (s.isEmpty()) return;
    if (MostrarCartel)
        MostrarMensajeEstado(QStringLiteral("Cargando Datos"), QStringLiteral("Vista:"),
                             cboVista->currentText());
    AplicarTotalesVista(fl::CamposTotalizar(Filtro));
    if (!NombreFiltro.trimmed().isEmpty()) muestraVistaEnCombo(NombreFiltro.trimmed());
    m_q.sql = s;
    AjustarAnchoColumnas();
    InicializarConsulta();
    if (MostrarCartel) LimpiarMensajeEstado();
}

void BxDbGridCFiltros::MostrarParametros(const QString& nombre) {
    ModoEjecucion = false;
    pRespondiendoParametros = true;
    // The view as stored: the prompt answers its criteria.
    NombreFiltro = nombre;
    try {
        AsignarDatos();
    } catch (const platform::VbError&) {
    }
    fl::PromptParametros* prompt = promptParametros();
    if (!prompt) {
        // Nothing can be answered: the next view must not run on these criteria.
        pRespondiendoParametros = false;
        return;
    }
    bool respondido = false;
    try {
        respondido = prompt->PedirParametros(nombre, Filtro);
    } catch (const platform::VbError&) {
    }
    if (!respondido) return;
    // As the dialog's run command does: no second prompt, and the answers stay.
    pEjecutandoDesdeFiltro = true;
    muestraVistaEnCombo(nombre);
    ProcesaFiltros();
    pEjecutandoDesdeFiltro = false;
    pRespondiendoParametros = false;
}

void BxDbGridCFiltros::CargarDatos() {
    // Each step under the central treatment: Retry repeats it, Ignore goes on, the rest leaves.
    auto etapa = [this](const std::function<void()>& accion) {
        for (;;) {
            try {
                accion();
                return true;
            } catch (const platform::VbError& e) {
                LimpiarMensajeEstado();
                const int r = ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("Cargar Datos"));
                if (r == platform::mb::Retry) continue;
                return r == platform::mb::Ignore;
            }
        }
    };
    if (!etapa([] { verificaConexionSiFalta(); })) return;
    if (!etapa([this] { CargarCombo(); })) return;
    if (MostrarCartel && !etapa([this] {
            MostrarMensajeEstado(QStringLiteral("Cargando Datos"), QStringLiteral("Vista:"),
                                 cboVista->currentText());
        }))
        return;
    QString q;
    if (!etapa([this, &q] {
            restauraTotalesHost();
            if (Cliente) {
                setPrimaryKey(QStringLiteral("Codigo"));
                if (es(cboVista->currentText(), "Datos de Facturacion Automatica")) {
                    guardaTotalesHost();
                    q = QStringLiteral("SELECT * from VT_PL_Clientes_FacturacionAut");
                    pCamposTotalizar = QStringLiteral("importe,importeanterior");
                } else {
                    QString vista = QStringLiteral("VT_CLIENTES"), orden = QStringLiteral("CtaCodigo");
                    q = ModGlobal::ArmarConsultaVistaGeneral(vista, orden);
                }
            } else if (Proveedor) {
                setPrimaryKey(QStringLiteral("Codigo"));
                QString vista = QStringLiteral("VT_PROVEEDORES"), orden = QStringLiteral("CtaCodigo");
                q = ModGlobal::ArmarConsultaVistaGeneral(vista, orden);
            } else if (!m_q.sql.trimmed().isEmpty()) {
                q = m_q.sql;
            } else {
                q = VTP_Sql(cboVista->currentText().trimmed(), Proceso);
                m_q.sql = q;
            }
        }))
        return;
    // The General list is paged in full rather than cut at the lookups' row limit.
    if (!etapa([this, &q] { m_q.sql = fl::QuitarTop(q, lookup::limiteFilas()); })) return;
    if (!etapa([this] {
            setPageSize(2000);
            setColumnas(true);
        }))
        return;
    if (!etapa([this] { AjustarAnchoColumnas(); })) return;
    if (!etapa([this] { InicializarConsulta(); })) return;
    if (MostrarCartel) LimpiarMensajeEstado();
}
