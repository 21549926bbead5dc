/*
 * Puts the payment window back to its empty state and switches it between waiting for a supplier
 * and editing a payment. InicializaPago runs the whole reset as an ordered list of steps under one
 * error handler: it clears state and boxes, reloads settings, and may end by validating a supplier
 * given on the command line. InicializaGridsPago empties both grids and their totals, and
 * DetalleOnPago sets what is enabled. All of them work on the form and its shared EstadoPago, so
 * the order of the steps matters.
 */
#include "payment/form/shell_pago.h"

#include "payment/accounts/medios_de_pago.h"
#include "payment/form/modos_pago.h"
#include "payment/form/servicios_pago.h"

#include "core/cajas_enlazadas.h"
#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/regional.h"

#include <vector>

namespace {

// Only "SI" counts, in any case and with blanks around it; every other value, an empty one
// included, is a no.
bool esSi(const QString& clave) {
    return ModGlobal::LeeConfiguracion(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) ==
           0;
}

} // namespace

// The labels and the stored pending total are zeroed together, so the window never shows a figure
// the state does not hold.
void InicializaGridsPago(FormularioPago& f) {
    const QString nada = ModGlobal::FmtMoneda(platform::Currency(), -1, true);
    f.setEtiqueta(QStringLiteral("LblPendientes"), QStringLiteral("Debitos Pendientes : ") + nada);
    f.setEtiqueta(QStringLiteral("lblCreditosPendientes"), QStringLiteral("Creditos Pendientes : ") + nada);
    f.setEtiqueta(QStringLiteral("LblSaldo"), QStringLiteral("Saldo : ") + nada);
    f.estado().mTotalPendientes = platform::Currency();
    // A new order or supplier has no box worked in yet: no command acts on the old order's.
    f.estado().mTextoActual = nullptr;

    GrillaPago& g1 = f.MSFlexGrid1();
    static const char* titulos[] = {"Cpte",   "Suc.",           "Numero", "Let", "Saldo",
                                    "Pagado", "Base Imponible", "",       ""};
    // Widths as a count of sample characters: 9 gives the width of nine X in the form's font, and
    // 0 hides the column. The last two columns are hidden this way and have no heading. Both
    // arrays must keep as many entries as the loop has columns.
    static const int muestras[] = {6, 6, 9, 2, 11, 11, 11, 0, 0};
    g1.Clear();
    // One heading row and one blank line. The size is set before the loop, which writes widths and
    // headings into columns that must already exist.
    g1.setRows(2);
    g1.setCols(9);
    for (int c = 0; c < 9; ++c) {
        g1.setColWidth(c, muestras[c] ? f.TextWidth(QString(muestras[c], QLatin1Char('X'))) : 0);
        g1.setTextMatrix(0, c, QString::fromLatin1(titulos[c]));
    }
    g1.Refresh();
    // The edit box floats over a cell; with the grid emptied it would sit over a line that is
    // gone.
    f.TxtEdit().setVisible(false);

    ModMediosDePago::InicializaGridsMP(f.MSFlexGrid2(), f);
    f.MSFlexGrid2().Refresh();
    f.txtEdit2().setVisible(false);

    // Last, so that the totals are worked out over grids already empty. The means total handed
    // back is not needed here.
    platform::Currency cero;
    f.ObtieneTotales(cero);
}

// With on false the window waits for a supplier: NUEVO and CERRAR are available, CANCELAR and
// GRABAR are not. With on true it is the reverse.
void DetalleOnPago(FormularioPago& f, bool on) {
    f.setHabilitado(QStringLiteral("FrmEnc"), on);
    for (int i = 0; i < f.txtfieldsCount(); ++i)
        f.txtfields(i).setEnabled(on);
    // The loop has just disabled every box; the frame and the first box are opened again, or no
    // supplier could be typed to begin a payment.
    if (!on) {
        f.setHabilitado(QStringLiteral("FrmEnc"), true);
        f.txtfields(0).setEnabled(true);
    }
    f.setBotonHabilitado(QStringLiteral("NUEVO"), !on);
    f.setBotonHabilitado(QStringLiteral("CANCELAR"), on);
    f.setBotonHabilitado(QStringLiteral("GRABAR"), on);
    f.setBotonHabilitado(QStringLiteral("CERRAR"), !on);
    // Depends on the order mode and not on the on argument, so it must come after the loop, which
    // would otherwise overwrite it. The form may have no such field, hence the pointer test.
    if (CajaTexto* total = f.Campo(QStringLiteral("Total"))) total->setEnabled(f.estado().mOrdenDePago);
    f.MSFlexGrid2().setEnabled(!f.estado().mSinMedios);
}

namespace {

// The columns of the form's table, in its order, as the size rule reads them.
std::vector<ColumnaDeclarada> columnasDe(const db::Recordset& tabla) {
    std::vector<ColumnaDeclarada> columnas;
    // A table that did not open gives an empty list instead of a read of its fields.
    if (tabla.State() == db::adStateClosed) return columnas;
    for (int c = 0; c < tabla.fieldCount(); ++c) {
        const db::Field campo = tabla.Fields(c);
        columnas.push_back({campo.Name(), campo.Type(), campo.DefinedSize()});
    }
    return columnas;
}

// The pointers refer to the form's own boxes, in index order; they are for use while the form
// exists.
std::vector<CajaEnlazada*> campos(FormularioPago& f) {
    std::vector<CajaEnlazada*> cajas;
    for (int i = 0; i < f.txtfieldsCount(); ++i)
        cajas.push_back(&f.txtfields(i));
    return cajas;
}

} // namespace

// The steps capture locals and parameters by reference, which holds because they are run before
// this function returns. Later steps build on earlier ones: the boxes are cleared before the date
// and the account prefix are written, and the supplier from the command line comes last.
bool InicializaPago(FormularioPago& f, ServiciosPago& s, const ContextoReset& c) {
    EstadoPago& e = f.estado();
    std::vector<platform::StepRunner::Step> pasos = {
        [&] {
            e.mCodRetGan = e.mCodRetIIBB = e.mCodRetIVA = e.mCodRetSUSS = QStringLiteral("    ");
            // No supplier confirmed yet: the grids take no line until one is.
            e.mCuentaCargada.clear();
            e.mAlta = true;
            e.mBaja = false;
            e.mModificacion = false;
        },
        [&] {
            f.setEtiqueta(QStringLiteral("LblCuit"), QString());
            e.mCondIvaProveedor.clear();
            e.mTCPreseleccion.clear();
            e.mCptePreseleccion.clear();
        },
        [&] {
            for (CajaEnlazada* caja : campos(f))
                cajas::Limpia(*caja, 0);
        },
        [&] {
            // Without a table, the boxes keep the text limits they have.
            if (c.tabla) cajas::LimitaTextos(campos(f), columnasDe(*c.tabla));
        },
        [&] {
            e.mRetSobreImpInt = esSi(QStringLiteral("CalculaRetencionSobreImpInt"));
            e.mChequesXUNegocio = esSi(QStringLiteral("chequesxunegocio"));
        },
        [&] {
            // Rates and withholdings belong to one supplier; left in place, they would carry over
            // into the next payment.
            gAlicuotaIIBBEnLinea().reset();
            e.mAlicuotaGan.reset();
            e.mAlicuotaIIBB.reset();
            e.mAlicuotaIVA.reset();
            e.mAlicuotaSUSS.reset();
            e.mRetenciones.reset();
        },
        [&] {
            for (TotalPago t :
                 {TotalPago::Cobrado, TotalPago::Creditos, TotalPago::RetIB, TotalPago::RetIVA,
                  TotalPago::RetGan, TotalPago::RetSUSS, TotalPago::Debitos, TotalPago::Descuentos})
                f.Total(t).setText(ModGlobal::FmtMoneda(platform::Currency(), -1, true));
            // The stored sums return to zero along with the boxes above, so text and state agree.
            f.estado().mTotalesSumados = {};
            // The new order's boxes start on their normal colours, whatever the last one showed.
            for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA, TotalPago::RetSUSS,
                                TotalPago::Anticipo})
                f.setColoresTotal(t, QColor(Qt::white), QColor(Qt::black));
        },
        [&] {
            f.setEtiqueta(QStringLiteral("LblDatos1"), QString());
            f.setEtiqueta(QStringLiteral("LblDatos2"), QString());
        },
        [&] { f.InicializaGrids(); },
        [&] {
            f.setTextoCampo(QStringLiteral("Fecha"),
                            platform::Date().toString(platform::RegionalSettings::current().shortDateFormat));
        },
        [&] {
            // The order settled (or chosen) goes with the window: the combo never names one the
            // emptied window no longer holds.
            f.Desplegable(QStringLiteral("CmbOrden")).Clear();
            e.mIdOrdenALiquidar.clear();
        },
        [&] {
            f.LvwCreditos().ClearItems();
            f.LvwPendientes().ClearItems();
            // The voucher last clicked in them goes with them.
            f.setTagReimprimir(QString());
        },
        [&] {
            const QString prefijo =
                ModGlobal::LeeConfiguracion(QStringLiteral("TituloProveedores")).trimmed();
            // The account box starts with the configured prefix and the caret after it, so typing
            // continues the code: with "211" the caret stands at 3.
            f.txtfields(0).setText(prefijo);
            f.txtfields(0).setSelStart(int(prefijo.size()));
        },
        [&] { f.setTab(0); },
        [&] {
            // Automatic marking applies to plain payments only; in the order and liquidation modes
            // the setting is ignored and the box is left as it is.
            if (esSi(QStringLiteral("PagosAplicacionAuto")) && !e.mOrdenDePago && !e.mLiquidacion)
                f.setMarcado(QStringLiteral("ChkMarcar"), true);
        },
        [&] { f.DetalleOn(false); },
        [&] {
            const bool visible = ProformaVisible(c.verProforma, e.mOrdenDePago, c.parametroAdicional);
            f.setVisible(QStringLiteral("chkProforma"), visible);
            // A hidden check box could not be unticked by the user, so the flag goes off with it;
            // while the box is visible the flag keeps its value.
            if (!visible) e.mProforma = false;
        },
        [&] { e.mCodigosMedios = ast::ListaMediosDePago(e.mAyudaMedios, e.mCuentasMedios); },
        [&] {
            e.mCuentaInicial = CuentaInicialDeLinea(c.lineaComando);
            // With no account on the command line the prefix written earlier stays. Otherwise the
            // account replaces it and goes through the same validation as a typed one. The result
            // is not used here: a refusal shows in mErrorValidacion.
            if (e.mCuentaInicial.isEmpty()) return;
            f.txtfields(0).setText(e.mCuentaInicial);
            s.CampoValida(f, f.txtfields(0));
        },
    };
    // An error in a step goes to the central treatment under the name "Inicializa", and its answer
    // tells the runner how to proceed.
    platform::StepRunner runner([](const platform::VbError& err) {
        return gFunciones().TratarError(err, std::nullopt, QStringLiteral("Inicializa"));
    });
    // When the run reports true the function ends at once and the business unit label is not
    // refreshed.
    if (runner.run(pasos)) return true;
    f.setEtiqueta(QStringLiteral("LBLUNEG"), e.mUNegocio);
    return false;
}
