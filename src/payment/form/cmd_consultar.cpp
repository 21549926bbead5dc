// The lookup command of the payment form (F5): the box's Tag chooses the lookup, the chosen
// value goes into the box and is confirmed as if typed.
#include "payment/form/edicion_grillas.h"
#include "payment/form/formulario_comun.h"
#include "payment/form/sentencias_consultas.h"
#include "payment/form/servicios_pago.h"

#include "core/config_store.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "lookup/consultas_like.h"
#include "lookup/def_qconsulta.h"
#include "lookup/lib_clscons3.h"
#include "platform/dialogs.h"

namespace mb = platform::mb;

namespace {

bool igual(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool esSi(const QString& clave) {
    return igual(ModGlobal::Cfg(clave).trimmed(), "SI");
}

// Cheques held in portfolio, ticked in the form's own lookup: each fills the current means line
// and the editor moves one line down for the next. False when a cheque was refused: the editor
// stays open on its cell with what it held, as a refused cell does, and the rest are not taken.
bool chequesEnCartera(FormularioPago& f, CajaTexto& editor) {
    EstadoPago& e = f.estado();
    ExtFunciones& fn = gFunciones();
    if (!e.mConsultaCheques) e.mConsultaCheques = std::make_shared<Lib_ClsCons3>();
    Lib_ClsCons3& cons = *e.mConsultaCheques;
    cons.Checks = true;
    cons.CampoDevuelto = QStringLiteral("clave");
    const QString sql = esSi(QStringLiteral("chequesxunegocio"))
                            ? consultaspago::SentenciaChequesUnidad(
                                  fn.CodigoFijo(f.Etiqueta(QStringLiteral("LBLUNEG")).trimmed(), 4))
                            : consultaspago::SentenciaCheques();
    cons.ConsultaSearch(sql);
    const QVariantList claves = cons.Valores.value_or(QVariantList{});
    for (qsizetype k = 0; k < claves.size(); ++k) {
        const consultaspago::ClaveCheque c = consultaspago::PartesClaveCheque(claves[k].toString());
        int fila = 0;
        // Already on a line: skipped before the editor is touched, so the final Enter never
        // writes this cheque's account over the line the editor stands on.
        if (f.CpteMPDuplicado(QString(), c.banco, c.numero, fila, c.importe)) continue;
        const QString codigo = gDB()
                                   .DatosTabla(QStringLiteral("ma_cuentas"), c.cuenta.trimmed(),
                                               QStringLiteral("CodigoOpcional"), QStringLiteral("Codigo"), 8,
                                               QString(), true, false)
                                   .toString();
        if (!CodigoCabe(editor, codigo)) return true;
        if (const QString rechazo = f.AgregaCheque(c.banco, c.numero, fn.TextoAImporte(c.importe));
            !rechazo.isEmpty()) {
            e.mErrorValidacion = true;
            platform::MsgBox(rechazo, mb::Critical, QStringLiteral("Aviso al operador..."));
            f.MuestraEditor(editor);
            return false;
        }
        editor.setText(codigo);
        f.MuestraEditor(f.txtEdit2());
        if (k + 1 < claves.size()) f.EditorTeclaAbajo(f.txtEdit2(), 40, 0);
    }
    return true;
}

} // namespace

void FormularioPagoComun::CmdConsultar() {
    EstadoPago& e = estado();
    setVisible(QStringLiteral("BusquedaCodigo1"), false);
    setVisible(QStringLiteral("BusquedaCodigo2"), false);
    CajaTexto* caja = e.mTextoActual;
    // A greyed box is the program's: nothing is looked up for it, nor written into it.
    if (!caja || !caja->Enabled()) return;
    // The grids' lines belong to a supplier: without one confirmed no editor is looked up for,
    // nor shown.
    if ((caja == &TxtEdit() || caja == &txtEdit2()) && e.mCuentaCargada.trimmed().isEmpty()) return;
    const QString tag = caja->Tag().trimmed();
    if (tag.isEmpty()) return;
    // A means cell its line does not open takes nothing through a lookup either (a card's bank or
    // due date would be shown and never saved); the account cell has its own rule below.
    if (caja == &txtEdit2()) {
        GrillaPago& g = MSFlexGrid2();
        if (g.Col() != 0 && edicion::AperturaMedios(g, g.Row(), g.Col()) != edicion::Apertura::Abre) return;
    }
    Lib_ClsCons3& cons = gConsultas();

    if (igual(tag, "VT_PROVEEDORES")) {
        const int i = e.IndiceCampoActual;
        if (i < 0 || i >= txtfieldsCount()) return;
        cons.CampoDevuelto = QStringLiteral("CODIGO");
        QString valor;
        if (esSi(QStringLiteral("UsaConsultaLIKE"))) {
            QString escrito = txtfields(i).Text();
            ModGlobal::SubConsultaLike(QStringLiteral("VT_PROVEEDORES"), escrito, valor);
        } else {
            cons.ConsultaSearch(QStringLiteral("VT_PROVEEDORES"), &cons.CmpsDevueltos);
            valor = cons.ValorDevuelto.toString();
        }
        if (valor.trimmed().isEmpty() || !CodigoCabe(txtfields(i), valor)) return;
        txtfields(i).setText(valor.trimmed());
        CampoTeclaAbajo(i, 13, 0);
        return;
    }

    // A cancelled lookup leaves the box as it was and confirms nothing: an empty box validated
    // would silently take a withholding code away.
    if (igual(tag, "SERIE")) {
        // A credit's line is the program's: what the lookup brings goes on a line of its own, as a
        // key typed there does, never over the credit (its series, number and tick would stay).
        if (caja == &txtEdit2()) {
            GrillaPago& g = MSFlexGrid2();
            if (edicion::EsLineaCredito(g.TextMatrix(g.Row(), 0).trimmed())) {
                const edicion::Celda c = edicion::SiguienteLinea(g, g.Row());
                g.setRow(c.fila);
                g.setCol(c.col);
                caja->setText(QString());
            }
        }
        if (platform::MsgBox(QStringLiteral("Desea Consultar los Cheques en Cartera?"),
                             mb::YesNo + mb::Question, QStringLiteral("Responda")) == mb::Yes) {
            if (!chequesEnCartera(*this, *caja)) return;
        } else {
            cons.Checks = false;
            cons.CampoDevuelto = QStringLiteral("CodigoOpcional");
            cons.ConsultaSearch(consultaspago::SentenciaCuentasMedios());
            const QString valor = cons.ValorDevuelto.toString().trimmed();
            if (valor.isEmpty() || !CodigoCabe(*caja, valor)) return;
            caja->setText(valor);
        }
    } else if (igual(tag, "V_TA_BANCOS")) {
        cons.Checks = false;
        cons.CampoDevuelto = QStringLiteral("IDBANCO");
        cons.ConsultaSearch(consultaspago::SentenciaBancos());
        const QString valor = cons.ValorDevuelto.toString().trimmed();
        if (valor.isEmpty() || !CodigoCabe(*caja, valor)) return;
        caja->setText(valor);
    } else if (igual(tag, "Fecha")) {
        QString fecha = e.mUltimaFecha;
        if (!gFunciones().DialogoFecha(fecha)) return;
        e.mUltimaFecha = fecha;
        caja->setText(fecha);
    } else {
        QString tabla = tag, display, codigo, item, condicion;
        Def_QConsulta::ConsultarTabla(tabla, display, codigo, item, true, condicion);
        if (codigo.trimmed().isEmpty() || !CodigoCabe(*caja, codigo)) return;
        caja->setText(codigo.trimmed());
    }

    const QString nombre = caja->Name();
    if (igual(nombre, "txtfields")) {
        CampoTeclaAbajo(caja->Index(), 13, 0);
    } else if (igual(nombre, "txtedit") || igual(nombre, "txtedit2")) {
        MuestraEditor(*caja);
        EditorTeclaAbajo(*caja, 13, 0);
    }
}

void FormularioPagoComun::CampoTeclaAbajo(int indice, int KeyCode, int /*Shift*/) {
    if (KeyCode != 13 && KeyCode != 38 && KeyCode != 40) return;
    CajaTexto& caja = txtfields(indice);
    estado().mTextoActual = &caja;
    estado().mErrorValidacion = false;
    serviciosPago().CampoValida(*this, caja);
}

void FormularioPagoComun::EditorTeclaAbajo(CajaTexto& editor, int KeyCode, int /*Shift*/) {
    if (KeyCode != 13 && KeyCode != 38 && KeyCode != 40) return;
    EstadoPago& e = estado();
    e.mTextoActual = &editor;
    e.mErrorValidacion = false;
    if (!serviciosPago().CampoValida(*this, editor) || e.mErrorValidacion) return;
    GrillaPago& g = &editor == &TxtEdit() ? MSFlexGrid1() : MSFlexGrid2();
    g.setTextMatrix(g.Row(), g.Col(), editor.Text());
    if (KeyCode == 40 && g.Row() + 1 < g.Rows()) g.setRow(g.Row() + 1);
    if (KeyCode == 38 && g.Row() > 1) g.setRow(g.Row() - 1);
}
