// The pending-vouchers list and the documents-grid lines made from it.
#include "payment/form/formulario_comun.h"
#include "payment/form/listas_pago.h"
#include "payment/form/servicios_pago.h"
#include "payment/modelo/texto_celda.h"

#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/archivo_danado.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <optional>

using platform::Currency;
namespace mb = platform::mb;

namespace {

// A null amount counts as zero, so a voucher without payments keeps its whole amount as balance.
Currency importe(const db::Recordset& rs, const char* campo) {
    const db::Field f = rs[QLatin1String(campo)];
    return f.isNull() ? Currency() : f.toCurrency();
}

// Skipped while mGrabando is set. The amount handed back is dropped; the call is made for what it
// updates on the form.
void recalcula(FormularioPago& f) {
    if (f.estado().mGrabando) return;
    Currency medios;
    f.ObtieneTotales(medios);
}

} // namespace

// The default is the program-wide object; a derived form may override this to bring its own, and
// AgregaGridCpte reaches the services through here.
ServiciosPago& FormularioPagoComun::serviciosPago() {
    return gServiciosPago();
}

// Loads the vouchers due in one pass: rows of the same voucher are merged into one item, and those
// ticked at load get their documents line from the row being read. Their lines are added in fast
// mode, so totals are recomputed once at the end. mTotalPendientes is left holding the sum of the
// balances, which the credits list uses afterwards.
void FormularioPagoComun::CargaLvwPendientes() {
    using namespace listaspago;
    EstadoPago& e = estado();
    ListaPago& lista = LvwPendientes();
    ExtFunciones& fn = gFunciones();
    // The total is built up row by row, so without this a reload would add to the previous one.
    e.mTotalPendientes = Currency();
    e.mProforma = Marcado(QStringLiteral("chkProforma"));
    db::Recordset rs;
    AbreLista(lista,
              {{"Cpte", 824},
               {"Suc.", 724},
               {"Numero", 1024},
               {"Let", 224},
               {"Unegocio", 400},
               {"Saldo", 1224},
               {"Fecha", 1224},
               {"Vencimiento", 1224}},
              SentenciaPendientes(TextoCampo(QStringLiteral("CABCUENTA")).trimmed(), e.mChequesXUNegocio),
              rs);
    const bool marcar = Marcado(QStringLiteral("ChkMarcar"));
    // the voucher's text to find the one asked for; none to make for each row otherwise
    const bool preseleccion = !e.mTCPreseleccion.isEmpty() && !e.mCptePreseleccion.isEmpty();
    auto col = [&](const char* campo) { return IndiceCampo(rs, campo); };
    // Positions are resolved once here, which spares a search by name for each field of each row.
    const int cTC = col("TC"), cSuc = col("Sucursal"), cNro = col("Numero"), cLetra = col("Letra"),
              cImporte = col("Importe"), cPago = col("PAGO"), cFecha = col("fecha"),
              cVence = col("vencimiento"), cMoneda = col("Moneda"), cEstado = col("Estado"),
              cUnidad = col("UnegocioAsiento"), cDescripcion = col("DescripcionMoneda");
    auto txt = [&](int c) { return fn.CampoATexto(rs.Fields(c).Value()); };
    auto imp = [&](int c) {
        const db::Field f = rs.Fields(c);
        return f.isNull() ? Currency() : f.toCurrency();
    };
    std::optional<CargaDeLista> carga(lista);
    while (rs.State() != db::adStateClosed && !rs.Eof()) {
        // The whole balance, as a cell keeps it: one rounded to the configured decimals would leave
        // its last ten-thousandths open, or hide a balance below a cent.
        const Currency saldo = imp(cImporte) - imp(cPago);
        const QString saldoTexto = validacion::TextoCelda(saldo);
        // A settled row is passed over, while a negative balance stays and lowers the total. The
        // recordset must move on before continue, or the loop would stay on this row.
        if (saldo == Currency()) {
            rs.MoveNext();
            continue;
        }
        const QString tc = txt(cTC), suc = txt(cSuc), nro = txt(cNro), letra = txt(cLetra);
        const QString clave = ClavePendiente(tc, suc, nro, letra);
        // The key has no row number, unlike that of the credits, so a second row of a voucher
        // finds the first one's item: balances of 1000 and 250 end up as one item of 1250.
        int i = lista.IndexOf(clave);
        if (i >= 0) {
            // A further row of a voucher already listed adds to its balance only.
            lista.setSubItem(i, 5, TextoSaldo(fn.TextoAImporte(lista.SubItem(i, 5)) + saldo));
            e.mTotalPendientes += saldo;
            rs.MoveNext();
            continue;
        }
        // The adjusted type goes both into the list and into the grid. Unticking later searches
        // the grid with the list's text, untrimmed, so the two must be the same.
        const QString tipo = fn.AjustaIzquierda(tc, 4);
        // The balance's text read back formats as it was: no second formatting per row.
        i = lista.AddFila(clave, tipo,
                          {suc, nro, letra, txt(cUnidad).trimmed(), fn.RellenaIzquierda(saldoTexto, 10),
                           txt(cFecha).trimmed(), txt(cVence).trimmed()});
        const Marca m = MarcaPendiente(txt(cMoneda), txt(cDescripcion).trimmed(), txt(cEstado), tc,
                                       e.mProforma, e.mMezclarProformas);
        // A new item is black without tooltip already: each change repaints every column.
        if (!MismoColor(m.color, Qt::black)) lista.setForeColor(i, m.color);
        if (!m.tip.isEmpty()) lista.setToolTipText(i, m.tip);
        const bool tilde =
            TildaAlCargar(marcar, tc, preseleccion ? suc + nro + letra : QString(), e.mTCPreseleccion, e.mCptePreseleccion, m.color);
        if (tilde) lista.setChecked(i, true);
        // The row under the recordset is copied as it stands, so this has to come before MoveNext.
        if (tilde) AgregaGridCpte(tipo, suc, nro, letra, true, &rs);
        e.mTotalPendientes += saldo;
        rs.MoveNext();
    }
    carga.reset();
    gDB().CierraRecordset(rs);
    lista.setSortKey(2);
    // The lines added in the loop did not touch the totals; this one call covers them.
    recalcula(*this);
    lista.setSorted(true);
    // Panels show amounts as the totals boxes do, with thousands; list and grid cells without.
    setEtiqueta(QStringLiteral("LblPendientes"), QStringLiteral("Total Comprobantes Pendientes: ") +
                                                     ModGlobal::FmtMoneda(e.mTotalPendientes, -1, true));
}

// Keeps the tick and the documents line in agreement. A tick that is refused or yields no line is
// taken back; removing a tick removes the line when the grid has one.
void FormularioPagoComun::LvwPendientes_ItemCheck(int indice) {
    ListaPago& lista = LvwPendientes();
    const QString tco = lista.Text(indice), suc = lista.SubItem(indice, 1), nro = lista.SubItem(indice, 2),
                  letra = lista.SubItem(indice, 3);
    if (lista.Checked(indice)) {
        QString mensaje;
        // A refusal may come without a message, and then the tick is undone silently.
        if (!listaspago::PuedeTildar(tco, lista.ForeColor(indice), mensaje)) {
            if (!mensaje.isEmpty())
                platform::MsgBox(mensaje, mb::Information, QStringLiteral("Aviso al Operador"));
            lista.setChecked(indice, false);
            return;
        }
        // Tells a step broken off by an error from a voucher that was looked for and not found;
        // the second is what the notice about no longer pending is for.
        bool interrumpido = false;
        if (!AgregaGridCpte(tco, suc, nro, letra, false, nullptr, &interrumpido)) {
            // No line was made: the tick must not claim one.
            const int i = lista.IndexOf(listaspago::ClavePendiente(tco, suc, nro, letra));
            if (i >= 0) lista.setChecked(i, false);
            // A damaged file read nothing: the clerk was told so once, and the voucher is still due.
            if (!interrumpido && !platform::danos::Danado())
                platform::MsgBox(listaspago::MensajeYaNoPendiente(), mb::Information,
                                 QStringLiteral("Aviso al Operador"));
        }
        return;
    }
    int fila = 0;
    if (CpteDuplicado(tco, suc, nro, letra, fila)) CpteVaciaLinea(fila);
}

// Without a selection the previous tag remains, and the button is enabled by the tag not being
// blank.
void FormularioPagoComun::LvwPendientes_Click() {
    ListaPago& lista = LvwPendientes();
    const int i = lista.SelectedIndex();
    if (i >= 0)
        setTagReimprimir(listaspago::TagDeItem(lista.Text(i), lista.SubItem(i, 1), lista.SubItem(i, 2),
                                               lista.SubItem(i, 3)));
    setHabilitado(QStringLiteral("CmdReimprimir"), !TagReimprimir().trimmed().isEmpty());
}

void FormularioPagoComun::LvwPendientes_ColumnClick(int columna) {
    LvwPendientes().setSortKey(columna);
    LvwPendientes().setSorted(true);
}

// Adds a documents line for a voucher, from the caller's current row in fast mode or from a fresh
// query otherwise. The work is split into steps whose errors go to TratarError. The result is true
// when the grid has the line, whether just written or already there; it stays true if a later step
// fails, which is why the interruption is reported apart.
bool FormularioPagoComun::AgregaGridCpte(const QString& tco, const QString& suc, const QString& nro,
                                    const QString& letra, bool rapido, db::Recordset* lrTmp,
                                    bool* interrumpido) {
    EstadoPago& e = estado();
    GrillaPago& g = MSFlexGrid1();
    db::Recordset propio;
    // In fast mode the caller's recordset is read but neither moved nor closed; the local one is
    // closed at the end.
    db::Recordset* rs = rapido ? lrTmp : &propio;
    bool hayLinea = false;
    bool escribir = false;
    int fila = 0;
    bool sigue = true;
    platform::StepRunner pasos([](const platform::VbError& err) {
        return gFunciones().TratarError(err, std::nullopt, QStringLiteral("AgregaGridCpte"));
    });
    sigue = pasos.run({
        [&] {
            // Fast mode looks for no duplicate and relies on the caller for that; a null or
            // exhausted recordset leaves nothing to write.
            if (rapido) {
                escribir = rs && rs->State() != db::adStateClosed && !rs->Eof();
                return;
            }
            int enFila = 0;
            if (CpteDuplicado(tco, suc, nro, letra, enFila)) {
                // Already in the grid counts as success. Nothing is written then, and the totals
                // are still recomputed by the last step.
                hayLinea = true;
                return;
            }
            gDB().AbrirRecordset(QStringLiteral("select * from CO_cptes_impagos where Cuenta = ") +
                                     db::sqlLiteral(TextoCampo(QStringLiteral("CABCUENTA"))) +
                                     QStringLiteral(" AND TC = ") + db::sqlLiteral(tco) +
                                     QStringLiteral(" AND SUCURSAL = ") + db::sqlLiteral(suc) +
                                     QStringLiteral(" AND NUMERO = ") + db::sqlLiteral(nro) +
                                     QStringLiteral(" AND LETRA = ") + db::sqlLiteral(letra),
                                 propio, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
            escribir = propio.State() != db::adStateClosed && !propio.Eof();
        },
        [&] {
            if (!escribir) return;
            const std::optional<quint64> antes = g.Revision(4);
            // Must be taken before the first write, which may change the revision: it says whether
            // the key index matched the grid until now.
            const bool alDia = m_clavesCpte.vigente && antes && *antes == m_clavesCpte.revision;
            fila = g.Row();
            bool anadida = false;
            // The current row is used if it is empty and not being edited; otherwise the line is
            // appended.
            if (!g.LineaVacia(fila) || FilaEnEdicion(g) == fila) {
                g.AddItem(QString());
                fila = g.Rows() - 1;
                anadida = true;
            } else {
                // A reused row carries nothing of what it held.
                BlanqueaFila(g, fila, 0);
            }
            g.setTextMatrix(fila, 0, tco);
            g.setTextMatrix(fila, 1, suc);
            g.setTextMatrix(fila, 2, nro);
            g.setTextMatrix(fila, 3, letra);
            // Called once cells 0 to 3 are written, because the key is read from them. A reused
            // row may stand above other lines or have been indexed before, so just an appended one
            // can extend the index.
            anotaClaveCpte(g, fila, alDia && anadida);
            const QString saldo = listaspago::TextoImporte(importe(*rs, "Importe") - importe(*rs, "PAGO"));
            // Columns 4 and 5 start with the same balance: an amount of 1500 with 500 paid puts
            // 1000 in both.
            g.setTextMatrix(fila, 4, saldo);
            g.setTextMatrix(fila, 5, saldo);
            hayLinea = true;
        },
        [&] {
            // Needs the row number from the previous step and the recordset still open, so it
            // cannot be moved before the write or after the close.
            if (escribir && e.mAgenteRetencion)
                serviciosPago().CalculaBaseImponible(*this, tco, suc, nro, letra, fila, importe(*rs, "PAGO"));
        },
        [&] {
            // A fast caller adds many lines and recomputes once itself.
            if (!rapido) recalcula(*this);
        },
    });
    if (!rapido) gDB().CierraRecordset(propio);
    if (interrumpido) *interrumpido = !sigue;
    return hayLinea;
}

// Returns the index from line key to row, rebuilt when the grid's revision differs from the one it
// was built for. Null means the grid gives no revision, so changes cannot be detected and the
// caller has to scan.
const FormularioPagoComun::ClavesCpte* FormularioPagoComun::clavesCpte(GrillaPago& g) {
    const std::optional<quint64> revision = g.Revision(4);
    if (!revision) return nullptr;
    if (m_clavesCpte.vigente && m_clavesCpte.revision == *revision) return &m_clavesCpte;
    m_clavesCpte.filas.clear();
    // Marked invalid during the rebuild: if reading a cell throws, a half-filled index is not
    // taken for a good one.
    m_clavesCpte.vigente = false;
    const int filas = g.Rows();
    m_clavesCpte.filas.reserve(filas);
    // from the bottom up: the first line of a key is the one found, as a scan from the top finds it
    for (int fila = filas - 1; fila >= 1; --fila)
        m_clavesCpte.filas.insert(
            (g.TextMatrix(fila, 0) + g.TextMatrix(fila, 1) + g.TextMatrix(fila, 2) + g.TextMatrix(fila, 3)).toUpper(),
            fila);
    m_clavesCpte.revision = *revision;
    m_clavesCpte.vigente = true;
    return &m_clavesCpte;
}

// Extends the index by one appended line, which spares a rebuild of the whole index at the next
// search. If the index was out of date, the grid gives no revision or the row is not the last, the
// index is dropped and clavesCpte builds it again when needed.
void FormularioPagoComun::anotaClaveCpte(GrillaPago& g, int fila, bool alDia) {
    const std::optional<quint64> revision = g.Revision(4);
    if (!alDia || !revision || fila != g.Rows() - 1) {
        m_clavesCpte.vigente = false;
        return;
    }
    const QString clave =
        (g.TextMatrix(fila, 0) + g.TextMatrix(fila, 1) + g.TextMatrix(fila, 2) + g.TextMatrix(fila, 3)).toUpper();
    // A key already present keeps its row, which is higher up, so the first line is still the one
    // found.
    if (!m_clavesCpte.filas.contains(clave)) m_clavesCpte.filas.insert(clave, fila);
    // Taking over the present revision makes the next search accept the index as it is.
    m_clavesCpte.revision = *revision;
}

// Finds the documents line of a voucher by its four parts joined, ignoring case. Padding counts,
// so the type must be given as the grid holds it. Uses the index if the grid has revisions and
// scans otherwise; enFila changes when a line is found.
bool FormularioPagoComun::CpteDuplicado(const QString& tco, const QString& suc, const QString& nro,
                                   const QString& letra, int& enFila) {
    GrillaPago& g = MSFlexGrid1();
    const QString clave = tco + suc + nro + letra;
    if (const ClavesCpte* indice = clavesCpte(g)) {
        const auto at = indice->filas.constFind(clave.toUpper());
        if (at == indice->filas.cend()) return false;
        enFila = at.value();
        return true;
    }
    for (int fila = 1; fila < g.Rows(); ++fila) {
        // The guard is inside the loop, so a row whose cells cannot be read is skipped and the
        // scan goes on.
        try {
            const QString linea =
                g.TextMatrix(fila, 0) + g.TextMatrix(fila, 1) + g.TextMatrix(fila, 2) + g.TextMatrix(fila, 3);
            if (linea.compare(clave, Qt::CaseInsensitive) == 0) {
                enFila = fila;
                return true;
            }
        } catch (const platform::VbError&) {
        }
    }
    return false;
}

// Tells whether a row other than fila has this key. Empty rows are excluded, so a blank key does
// not match blank lines.
bool FormularioPagoComun::CpteDuplicado(const QString& clave, int fila) {
    GrillaPago& g = MSFlexGrid1();
    for (int r = 1; r < g.Rows(); ++r) {
        if (r == fila) continue;
        const QString linea =
            g.TextMatrix(r, 0) + g.TextMatrix(r, 1) + g.TextMatrix(r, 2) + g.TextMatrix(r, 3);
        if (!g.LineaVacia(r) && linea.compare(clave, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Removes a documents line and unticks its voucher, then refreshes the totals. The key is taken
// first, because the row's text is gone or replaced once it is removed.
void FormularioPagoComun::CpteVaciaLinea(int enFila) {
    GrillaPago& g = MSFlexGrid1();
    ListaPago& lista = LvwPendientes();
    const QString clave =
        g.TextMatrix(enFila, 0) + g.TextMatrix(enFila, 1) + g.TextMatrix(enFila, 2) + g.TextMatrix(enFila, 3);
    for (int i = 0; i < lista.Count(); ++i)
        if (lista.Key(i).compare(clave, Qt::CaseInsensitive) == 0 && lista.Checked(i))
            lista.setChecked(i, false);
    // With two rows, the header row and one line, the line is blanked so that the grid keeps one
    // to write on.
    if (g.Rows() > 2)
        g.RemoveItem(enFila);
    else
        BlanqueaFila(g, enFila, 0);
    recalcula(*this);
}
