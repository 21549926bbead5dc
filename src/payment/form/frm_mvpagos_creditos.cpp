// The credits list and the means-grid lines made from it.
#include "payment/accounts/chequeras.h"
#include "payment/accounts/tipos_credito.h"
#include "payment/form/formulario_comun.h"
#include "payment/form/listas_pago.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/archivo_danado.h"
#include "platform/dialogs.h"

#include <optional>

using platform::Currency;
namespace mb = platform::mb;

namespace {

QString texto(const db::Recordset& rs, const char* campo) {
    return gFunciones().CampoATexto(rs[QLatin1String(campo)].Value());
}

// A null amount counts as zero, so it can be added or written without a test in the caller.
Currency importe(const db::Recordset& rs, const char* campo) {
    const db::Field f = rs[QLatin1String(campo)];
    return f.isNull() ? Currency() : f.toCurrency();
}

// Compares without trimming; callers trim where a value may carry padding, as the type column of
// the list does.
bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Refreshes the totals for their effect on the form and drops the amount handed back. While
// mGrabando is set nothing is recomputed.
void recalcula(FormularioPago& f) {
    if (f.estado().mGrabando) return;
    Currency medios;
    f.ObtieneTotales(medios);
}

// An account's description with outer spaces removed, ready to be joined to other words.
QString descripcionCuenta(const QString& codigo) {
    return gDB()
        .DatosTabla(QStringLiteral("MA_CUENTAS"), codigo, QStringLiteral("descripcion"),
                    QStringLiteral("Codigo"), 8, QString(), true, false)
        .toString()
        .trimmed();
}

} // namespace

// Loads the credits in one pass over the query: a list item per row and, for those ticked at load,
// a means line made from the same row. Totals are recomputed once after the loop, since lines
// added in fast mode do not do it. The balance label subtracts from mTotalPendientes, which
// CargaLvwPendientes sets, so that list has to be loaded first for the figure to be current.
void FormularioPagoComun::CargaLvwCreditos() {
    using namespace listaspago;
    EstadoPago& e = estado();
    ListaPago& lista = LvwCreditos();
    ExtFunciones& fn = gFunciones();
    // The state copy is refreshed from the check box before the rows are read, because the
    // colouring of each row depends on it.
    e.mProforma = Marcado(QStringLiteral("chkProforma"));
    db::Recordset rs;
    AbreLista(lista,
              {{"Cpte", 524},
               {"Suc.", 624},
               {"Numero", 924},
               {"Let", 224},
               {"Saldo", 924},
               {"Fecha", 924},
               {"UN", 724}},
              SentenciaCreditos(TextoCampo(QStringLiteral("CABCUENTA")).trimmed(), e.mChequesXUNegocio), rs);
    const bool marcar = Marcado(QStringLiteral("ChkMarcar"));
    auto col = [&](const char* campo) { return IndiceCampo(rs, campo); };
    // Column positions are looked up once, so the loop reads fields by number and not by name for
    // each row.
    const int cTC = col("TC"), cSuc = col("Sucursal"), cNro = col("Numero"), cLetra = col("Letra"),
              cSaldo = col("Saldo"), cFecha = col("fecha"), cUnidad = col("UnegocioAsiento");
    auto txt = [&](int c) { return fn.CampoATexto(rs.Fields(c).Value()); };
    Currency total;
    // Counts the rows from 1 and goes into the key with the voucher's parts. Rows are not merged
    // here as they are in the pending list: each one gets its own item.
    qint64 secuencia = 0;
    // Held in an optional so that it can be ended by reset() as soon as the rows are in, before
    // sorting and totals.
    std::optional<CargaDeLista> carga(lista);
    while (rs.State() != db::adStateClosed && !rs.Eof()) {
        ++secuencia;
        const QString tc = txt(cTC), suc = txt(cSuc), nro = txt(cNro), letra = txt(cLetra);
        const QString clave = ClaveCredito(tc, suc, nro, letra, secuencia);
        const int i = lista.AddFila(
            clave, fn.AjustaIzquierda(tc, 4),
            {suc, nro, letra,
             TextoSaldo(rs.Fields(cSaldo).isNull() ? Currency() : rs.Fields(cSaldo).toCurrency()),
             txt(cFecha).trimmed(), txt(cUnidad).trimmed()});
        const Marca m = MarcaCredito(tc, e.mProforma, e.mMezclarProformas);
        // A new item is black without tooltip already: each change repaints every column.
        if (!MismoColor(m.color, Qt::black)) lista.setForeColor(i, m.color);
        if (!m.tip.isEmpty()) lista.setToolTipText(i, m.tip);
        // Ticking at load needs the check box on, a type other than NCPE and a colour other than
        // yellow, the same two refusals that ItemCheck applies to a click.
        const bool tilde =
            marcar && !igual(tc.trimmed(), QStringLiteral("NCPE")) && !MismoColor(m.color, Amarillo());
        if (tilde) lista.setChecked(i, true);
        if (tilde) {
            const PartesClave p = PartesDeClave(clave);
            // Fast mode copies the row the recordset stands on, so this must come before MoveNext.
            AgregaGridMP(p.tco, p.suc, p.nro, p.letra, true, &rs);
        }
        // The sum is read back from the cell just written, so the label adds up what the list
        // shows.
        total += fn.TextoAImporte(lista.SubItem(i, 4));
        rs.MoveNext();
    }
    carga.reset();
    gDB().CierraRecordset(rs);
    lista.setSortKey(2);
    lista.setSorted(true);
    recalcula(*this);
    // Panels show amounts as the totals boxes do, with thousands; list and grid cells without.
    setEtiqueta(QStringLiteral("lblCreditosPendientes"),
                QStringLiteral("Total Anticipos/Créditos Pendientes: ") +
                    ModGlobal::FmtMoneda(total, -1, true));
    // With 1000.00 pending and 300.00 in credits the label shows 700.00; it turns negative when
    // credits exceed what is due.
    setEtiqueta(QStringLiteral("LblSaldo"),
                QStringLiteral("SaldoActual: ") + ModGlobal::FmtMoneda(e.mTotalPendientes - total, -1, true));
}

// Keeps ticks and means lines in step. Ticking adds a line, or takes the tick back when the credit
// is refused or no line results; unticking removes the line, if there is one.
void FormularioPagoComun::LvwCreditos_ItemCheck(int indice) {
    ListaPago& lista = LvwCreditos();
    const listaspago::PartesClave p = listaspago::PartesDeClave(lista.Key(indice));
    if (lista.Checked(indice)) {
        if (igual(lista.Text(indice).trimmed(), QStringLiteral("NCPE"))) {
            platform::MsgBox(listaspago::MensajeNCPE(), mb::Information, QStringLiteral("Aviso al Usuario"));
            lista.setChecked(indice, false);
            return;
        }
        // A yellow item is refused without a message, whereas NCPE explains itself.
        if (listaspago::MismoColor(lista.ForeColor(indice), listaspago::Amarillo())) {
            lista.setChecked(indice, false);
            return;
        }
        // This call returns nothing, so whether a line exists is found out by searching the grid
        // for it.
        AgregaGridMP(p.tco, p.suc, p.nro, p.letra, false);
        // Applied elsewhere since the list was loaded: no line, so no tick either.
        int enFila = 0;
        // The text is letter, branch, number because a credit line keeps the letter in column 4
        // and branch plus number in column 5. Letter A, branch 0001 and number 00000012 are
        // searched as "A000100000012", with no bank.
        if (!CpteMPDuplicado(p.tco, QString(), p.letra + p.suc + p.nro, enFila, QString())) {
            const int i = lista.IndexOf(lista.Key(indice));
            if (i >= 0) lista.setChecked(i, false);
            // A damaged file read nothing: the clerk was told so once, and the credit is still there.
            if (!platform::danos::Danado())
                platform::MsgBox(listaspago::MensajeYaNoCredito(), mb::Information,
                                 QStringLiteral("Aviso al Operador"));
        }
        return;
    }
    int fila = 0;
    if (CpteMPDuplicado(p.tco, QString(), p.letra + p.suc + p.nro, fila, QString())) {
        // A line that may not leave keeps its item ticked, so list and grid agree.
        if (!CpteMPVaciaLinea(fila)) lista.setChecked(indice, true);
    }
}

// With no item selected the earlier tag is kept, and the reprint button follows the tag, not the
// selection.
void FormularioPagoComun::LvwCreditos_Click() {
    ListaPago& lista = LvwCreditos();
    const int i = lista.SelectedIndex();
    if (i >= 0)
        setTagReimprimir(listaspago::TagDeItem(lista.Text(i), lista.SubItem(i, 1), lista.SubItem(i, 2),
                                               lista.SubItem(i, 3)));
    setHabilitado(QStringLiteral("CmdReimprimir"), !TagReimprimir().trimmed().isEmpty());
}

void FormularioPagoComun::LvwCreditos_ColumnClick(int columna) {
    LvwCreditos().setSortKey(columna);
    LvwCreditos().setSorted(true);
}

// Here fila is an item of the credits list, not a grid row. The first argument has no effect: the
// line goes through the slow path, with its duplicate check.
void FormularioPagoComun::AgregaGridMP(bool rapido, int fila) {
    (void)rapido;
    const listaspago::PartesClave p = listaspago::PartesDeClave(LvwCreditos().Key(fila));
    AgregaGridMP(p.tco, p.suc, p.nro, p.letra, false);
}

// Adds a means line for a credit in one of two ways. Fast mode trusts the caller: it copies the
// current row of lrTmp, with no duplicate check, query or totals. The other mode skips a credit
// already in the grid, reads its present balance from the database and recomputes the totals at
// the end, even when no line was added.
void FormularioPagoComun::AgregaGridMP(const QString& tco, const QString& suc, const QString& nro,
                                  const QString& letra, bool rapido, db::Recordset* lrTmp) {
    EstadoPago& e = estado();
    GrillaPago& g = MSFlexGrid2();
    auto escribe = [&](const db::Recordset& rs) {
        int fila = g.Row();
        // The current row is reused if it is empty and not being edited; otherwise the line goes
        // to the end, so typing in progress is not overwritten.
        if (!g.LineaVacia(fila) || FilaEnEdicion(g) == fila) {
            g.AddItem(QString());
            fila = g.Rows() - 1;
        } else {
            // A reused row carries nothing of what it held.
            BlanqueaFila(g, fila, 0);
        }
        const QString tipo = tco.trimmed();
        g.setTextMatrix(fila, 0, tipo);
        QString descripcion;
        // An order paid on account is an advance too, described as the means cell's rule does.
        const ast::ClaseCredito clase = ast::ClaseDeCredito(tipo);
        // An advance is described by the account configured in TituloAnticipoClientes. Other
        // credit classes get their own words plus the description of the header's account, and a
        // type that is no credit leaves the cell empty.
        if (clase == ast::ClaseCredito::Anticipo)
            descripcion = descripcionCuenta(ModGlobal::Cfg(QStringLiteral("TituloAnticipoClientes")));
        else if (clase != ast::ClaseCredito::Ninguna)
            descripcion = ast::PalabrasCredito(clase, ast::OrigenDescripcion::ListaCreditos) +
                          descripcionCuenta(TextoCampo(QStringLiteral("CABCUENTA")));
        g.setTextMatrix(fila, 1, descripcion);
        g.setTextMatrix(fila, 4, letra);
        // Branch and number share one cell, joined without a separator; the duplicate search
        // relies on this form.
        g.setTextMatrix(fila, 5, suc + nro);
        g.setTextMatrix(fila, 7, listaspago::TextoImporte(importe(rs, "Saldo")));
    };
    if (rapido) {
        // A missing, closed or exhausted recordset adds nothing and gives no notice.
        if (lrTmp && lrTmp->State() != db::adStateClosed && !lrTmp->Eof()) escribe(*lrTmp);
        return;
    }
    int enFila = 0;
    if (!CpteMPDuplicado(tco, QString(), letra + suc + nro, enFila, QString())) {
        db::Recordset rs;
        gDB().AbrirRecordset(QStringLiteral("select * from CO_CPTES_CREDITOS_PENDIENTES where Cuenta = ") +
                                 db::sqlLiteral(TextoCampo(QStringLiteral("CABCUENTA"))) +
                                 QStringLiteral(" AND TC = ") + db::sqlLiteral(tco) +
                                 QStringLiteral(" AND SUCURSAL = ") + db::sqlLiteral(suc) +
                                 QStringLiteral(" AND NUMERO = ") + db::sqlLiteral(nro) +
                                 QStringLiteral(" AND LETRA = ") + db::sqlLiteral(letra),
                             rs);
        const bool hay = rs.State() != db::adStateClosed && !rs.Eof();
        if (hay) {
            escribe(rs);
        } else if (e.mLiquidacion) {
            // While liquidating, a credit no longer pending may be among those applied to the
            // order being settled, so its amount is taken from there. The query names the applied
            // amount saldo because escribe reads that column, and it leaves out the order's own
            // OPG row.
            db::Recordset ap;
            gDB().AbrirRecordset(
                QStringLiteral("SELECT *,mv_aplicacion.importe as saldo From MV_APLICACION  WHERE "
                               "TC_PRINT = 'OPG' AND IDCOMPROBANTE_PRINT = ") +
                    db::sqlLiteral(e.mIdOrdenALiquidar) +
                    QStringLiteral(" AND NOT (TC = 'OPG' AND SUCURSAL + NUMERO + LETRA = ") +
                    db::sqlLiteral(e.mIdOrdenALiquidar) + QStringLiteral(") "),
                ap);
            while (ap.State() != db::adStateClosed && !ap.Eof()) {
                // A matching row calls this method again in fast mode, which returns before the
                // duplicate check, so the nesting stops at one level. Several matching rows give
                // several lines.
                if (igual(texto(ap, "Sucursal"), suc) && igual(texto(ap, "Numero"), nro) &&
                    igual(texto(ap, "Letra"), letra))
                    AgregaGridMP(tco, suc, nro, letra, true, &ap);
                ap.MoveNext();
            }
            gDB().CierraRecordset(ap);
        }
        gDB().CierraRecordset(rs);
    }
    recalcula(*this);
}

// Takes a credit's line out of the means grid and unticks its item. Returns false, with nothing
// changed, when the line has to stay; the caller then restores the tick.
bool FormularioPagoComun::CpteMPVaciaLinea(int enFila) {
    EstadoPago& e = estado();
    GrillaPago& g = MSFlexGrid2();
    ListaPago& lista = LvwCreditos();
    // The voucher is read before the row goes, since removing it would put another line at this
    // position.
    const QString cpte =
        listaspago::CpteDeLineaMP(g.TextMatrix(enFila, 0), g.TextMatrix(enFila, 5), g.TextMatrix(enFila, 4));
    for (int i = 0; i < lista.Count(); ++i) {
        if (!igual(listaspago::CpteDeClaveCredito(lista.Key(i)), cpte)) continue;
        // While liquidating, a line whose credit is in the list and whose column 6 is empty may
        // not leave.
        if (e.mLiquidacion && g.TextMatrix(enFila, 6).isEmpty()) return false;
        // The search goes on after a match, because a voucher can have several items, one for each
        // row loaded.
        if (lista.Checked(i)) lista.setChecked(i, false);
    }
    // Row 0 is not a line, so two rows mean a single line is left; it is blanked instead of
    // removed and the grid keeps a line to write on.
    if (g.Rows() > 2)
        g.RemoveItem(enFila);
    else
        BlanqueaFila(g, enFila, 0);
    recalcula(*this);
    return true;
}

// Finds the means line of a credit or cheque. An empty type or an empty amount is not compared, so
// callers narrow the search by what they pass. The row number is written to enFila when a line is
// found and left as it was otherwise.
bool FormularioPagoComun::CpteMPDuplicado(const QString& tco, const QString& banco, const QString& cheque,
                                     int& enFila, const QString& importe) {
    GrillaPago& g = MSFlexGrid2();
    QString numero = cheque;
    // Cells hold series and number without the hyphen, so "A-123" is searched as "A123", preceded
    // by the bank if one is given.
    numero.remove(QLatin1Char('-'));
    const QString buscado = banco.trimmed() + numero.trimmed();
    const bool conImporte = !importe.trimmed().isEmpty();
    const Currency monto = gFunciones().TextoAImporte(importe);
    for (int fila = 1; fila < g.Rows(); ++fila) {
        const QString linea =
            listaspago::IdentidadMP(g.TextMatrix(fila, 2), g.TextMatrix(fila, 4), g.TextMatrix(fila, 5));
        if (!igual(linea, buscado)) continue;
        // A credit of another type with the same letter and number is another credit.
        if (!tco.trimmed().isEmpty() && !igual(g.TextMatrix(fila, 0).trimmed(), tco.trimmed())) continue;
        // Amounts are compared as numbers, so two spellings of the same sum agree.
        if (conImporte && gFunciones().TextoAImporte(g.TextMatrix(fila, 7)) != monto) continue;
        enFila = fila;
        return true;
    }
    return false;
}

// Searches for another line with the same bank, series and cheque number, skipping the current row
// so that the line being filled does not match itself. The account plays no part, and fila changes
// when a line is found.
bool FormularioPagoComun::PagoCpteMPDuplicado(const QString& /*cuenta*/, const QString& banco,
                                         const QString& serie, const QString& numero, int& fila) {
    GrillaPago& g = MSFlexGrid2();
    for (int r = 1; r < g.Rows(); ++r) {
        if (r == g.Row()) continue;
        if (igual(g.TextMatrix(r, 2).trimmed(), banco.trimmed()) &&
            igual(g.TextMatrix(r, 4).trimmed(), serie.trimmed()) &&
            ast::MismoNumeroCheque(g.TextMatrix(r, 5), numero)) {
            fila = r;
            return true;
        }
    }
    return false;
}
