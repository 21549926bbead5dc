// Loading a payment order into the form for its settlement.
#include "payment/form/formulario_comun.h"
#include "payment/form/listas_pago.h"
#include "payment/form/sentencias_liquidacion.h"
#include "payment/form/servicios_pago.h"

#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

using platform::Currency;
using Paso = platform::StepRunner::Step;

namespace {

// A null column gives a default Currency, so an amount the order lacks can be formatted or stored
// without a test at each call.
Currency importe(const db::Recordset& rs, const char* campo) {
    const db::Field f = rs[QLatin1String(campo)];
    return f.isNull() ? Currency() : f.toCurrency();
}

QString texto(const db::Recordset& rs, const char* campo) {
    return gFunciones().CampoATexto(rs[QLatin1String(campo)].Value());
}

// State is tested before Eof, so a recordset that is closed, for instance because its opening
// failed and the clerk chose Ignore, counts as having no rows and its loop is skipped.
bool abierto(const db::Recordset& rs) {
    return rs.State() != db::adStateClosed && !rs.Eof();
}

} // namespace

// The work runs in phases, each a list of steps given to the runner: grids, header, pending list
// with the order's vouchers, credits, and totals last. A false result from a phase leaves the
// method at once, with what was already loaded in place and the totals step not reached.
void FormularioPagoComun::AsiganarDatosOPG() {
    EstadoPago& e = estado();
    ExtFunciones& fn = gFunciones();
    // Every action is asked about alone: Retry repeats it, Ignore goes on, Abort leaves.
    platform::StepRunner runner([](const platform::VbError& error) {
        return gFunciones().PreguntaError(error, std::nullopt, QStringLiteral("Asignar Datos"));
    });
    auto corre = [&](const std::vector<Paso>& pasos) { return runner.run(pasos); };

    // Declared outside the steps because one lambda fills it and later code reads it; the row
    // variables in both loops below follow the same pattern.
    QString elegido;
    if (!corre(
            {[&] { InicializaGrids(); }, [&] { elegido = Desplegable(QStringLiteral("CmbOrden")).Text(); }}))
        return;

    // With the marker chosen, the grids stay as InicializaGrids left them and control goes
    // straight to the totals.
    if (liquidacion::EsMarcador(elegido)) {
        // No order is loaded any more: a later save must not settle the one chosen before.
        e.mIdOrdenALiquidar.clear();
    } else {
        // The id goes into the shared state before anything is loaded. CmbOrden_LostFocus compares
        // the combo with it and skips the reload when they match.
        if (!corre({[&] { e.mIdOrdenALiquidar = liquidacion::IdDeItem(elegido); }})) return;
        const QString id = e.mIdOrdenALiquidar;

        // The header, read straight on the main connection.
        db::Recordset cab;
        if (!corre({[&] { cab = gDB().gCnn.Execute(liquidacion::SentenciaCabecera(id)); }})) return;
        // An order without a header row leaves the header boxes untouched, and its vouchers and
        // credits are still looked for.
        if (abierto(cab)) {
            // Builds a step that runs later, inside the runner. The box and column name are
            // captured by value because these parameters are gone by then; the recordset outlives
            // the steps and is taken by reference.
            const auto total = [&](TotalPago caja, const char* campo) {
                return [&, caja, campo] {
                    Total(caja).setText(ModGlobal::FmtMoneda(texto(cab, campo), -1, true));
                };
            };
            // One step per box, so Ignore on a failing column loses that box alone and the others
            // are still filled.
            if (!corre({
                    [&] {
                        setTextoCampo(QStringLiteral("Total"),
                                      listaspago::TextoImporte(importe(cab, "Importe")));
                    },
                    [&] {
                        // With id 123 and box 1 holding "X SA" the text is "S/O.de Pago:123 a X
                        // SA".
                        setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("S/O.de Pago:") + id +
                                                                      QStringLiteral(" a ") +
                                                                      txtfields(1).Text());
                    },
                    [&] {
                        setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), texto(cab, "RETGAN_IdRetencion"));
                    },
                    [&] {
                        setTextoCampo(QStringLiteral("RETIBR_IdRetencion"), texto(cab, "RETIBR_IdRetencion"));
                    },
                    [&] {
                        setTextoCampo(QStringLiteral("RETIVA_IdRetencion"), texto(cab, "RETIVA_IdRetencion"));
                    },
                    total(TotalPago::RetGan, "RetGan_Importe"),
                    total(TotalPago::RetIB, "RETIBR_Importe"),
                    total(TotalPago::RetIVA, "RetIVA_importe"),
                    total(TotalPago::Descuentos, "ImpDescuento1"),
                    [&] { Total(TotalPago::RetSUSS).setText(QString()); },
                }))
                return;
        }
        // The pending list must be filled before the voucher loop, which searches it by key to
        // tick its items.
        if (!corre({[&] { gDB().CierraRecordset(cab); }, [&] { CargaLvwPendientes(); }})) return;

        // The vouchers the order pays: one grid line each, ticked (or added) in the pending list.
        db::Recordset rs;
        if (!corre({[&] {
                gDB().AbrirRecordset(liquidacion::SentenciaComprobantes(id), rs, nullptr,
                                     db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
            }}))
            return;
        GrillaPago& g = MSFlexGrid1();
        ListaPago& pendientes = LvwPendientes();
        while (abierto(rs)) {
            int r = 0;
            QString tco, idOrigen;
            Currency monto;
            const std::vector<Paso> fila = {
                [&] {
                    tco = texto(rs, "TCO_ORIGEN");
                    // Fixed positions: four characters of branch, eight of number, one of letter.
                    // "000100001234A" splits into "0001", "00001234" and "A".
                    idOrigen = texto(rs, "IDCOMPROBANTE_ORIGEN");
                    monto = importe(rs, "IMPORTE");
                },
                [&] {
                    // The last line is the one filled, and a new one is added after it. With two
                    // rows, the fixed one included, r is 1 and the grid grows to three, leaving
                    // row 2 for the next voucher.
                    r = g.Rows() - 1;
                    g.setRows(g.Rows() + 1);
                },
                [&] { g.setTextMatrix(r, 0, tco); },
                [&] { g.setTextMatrix(r, 1, idOrigen.mid(0, 4)); },
                [&] { g.setTextMatrix(r, 2, idOrigen.mid(4, 8)); },
                [&] { g.setTextMatrix(r, 3, idOrigen.mid(12, 1)); },
                [&] { g.setTextMatrix(r, 4, listaspago::TextoImporte(monto)); },
                [&] { g.setTextMatrix(r, 5, listaspago::TextoImporte(monto)); },
                [&] {
                    // The arguments are read back from the grid, so this step has to follow the
                    // ones that write columns 0 to 5.
                    if (e.mAgenteRetencion)
                        serviciosPago().CalculaBaseImponible(*this, g.TextMatrix(r, 0), g.TextMatrix(r, 1),
                                                             g.TextMatrix(r, 2), g.TextMatrix(r, 3), r,
                                                             fn.TextoAImporte(g.TextMatrix(r, 5)));
                },
                [&] {
                    // Built from the cells just written, in the order type, branch, number,
                    // letter; the search ignores case and stops at the first match.
                    const QString clave = fn.AjustaIzquierda(g.TextMatrix(r, 0), 4) + g.TextMatrix(r, 1) +
                                          g.TextMatrix(r, 2) + g.TextMatrix(r, 3);
                    int encontrado = -1;
                    for (int i = 0; i < pendientes.Count() && encontrado < 0; ++i)
                        if (pendientes.Key(i).compare(clave, Qt::CaseInsensitive) == 0) encontrado = i;
                    if (encontrado >= 0) {
                        // An item shown in red is reported to the clerk and is not ticked here.
                        if (listaspago::MismoColor(pendientes.ForeColor(encontrado), listaspago::Rojo())) {
                            platform::MsgBox(QStringLiteral("Comprobante Bloqueado para su pago"),
                                             platform::mb::Information, QStringLiteral("Aviso al Operador"));
                        } else if (!pendientes.Checked(encontrado)) {
                            pendientes.setChecked(encontrado, true);
                        }
                        // Leaves this step only: the runner goes on to MoveNext and the next
                        // voucher.
                        return;
                    }
                    // Paid by the order but no longer pending: it is added, in the balance column.
                    const int i = pendientes.AddFila(
                        listaspago::ClavePendiente(tco, idOrigen.mid(0, 4), idOrigen.mid(4, 8),
                                                   idOrigen.mid(12, 1)),
                        fn.AjustaIzquierda(texto(rs, "TC_PRINT"), 4),
                        {idOrigen.mid(0, 4), idOrigen.mid(4, 8), idOrigen.mid(12, 1), QString(),
                         listaspago::TextoSaldo(monto), QString()});
                    pendientes.setChecked(i, true);
                },
                [&] { rs.MoveNext(); },
            };
            // MoveNext is the last step of the row, so every step before it reads the same record,
            // and a step passed over with Ignore still lets the loop advance.
            if (!corre(fila)) return;
        }
        // Once the order's vouchers are in, the pending list and the documents grid are disabled;
        // the credit list is enabled after its own rows are loaded.
        if (!corre({[&] { gDB().CierraRecordset(rs); }, [&] { CargaLvwCreditos(); },
                    [&] { setHabilitado(QStringLiteral("LvwPendientes"), false); },
                    [&] { g.setEnabled(false); }}))
            return;

        // The credits and advances applied in the order: one ticked item and one means line per row.
        // Their running numbers follow those of the credits just loaded, so no key repeats.
        ListaPago& creditos = LvwCreditos();
        // With three credits already listed, the first one applied in the order gets number 4.
        qint64 contador = 0;
        if (!corre({[&] { contador = creditos.Count(); },
                    [&] {
                        gDB().AbrirRecordset(liquidacion::SentenciaCreditos(id), rs, nullptr,
                                             db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
                    }}))
            return;
        while (abierto(rs)) {
            QString clave;
            // Stays -1 when adding the item failed and was ignored, which makes the ticking step
            // do nothing.
            int i = -1;
            const std::vector<Paso> fila = {
                [&] { ++contador; },
                [&] {
                    clave = listaspago::ClaveCredito(texto(rs, "TC"), texto(rs, "Sucursal"),
                                                     texto(rs, "Numero"), texto(rs, "Letra"), contador);
                    i = creditos.AddFila(clave, fn.AjustaIzquierda(texto(rs, "TC"), 4),
                                         {texto(rs, "Sucursal"), texto(rs, "Numero"), texto(rs, "Letra"),
                                          listaspago::TextoSaldo(importe(rs, "IMPORTE")), QString()});
                },
                [&] {
                    if (i >= 0) creditos.setChecked(i, true);
                },
                [&] {
                    // The means line takes its type, branch, number and letter from the key of the
                    // list item, so both carry the same identity. The recordset is passed still
                    // standing on this row, hence before MoveNext.
                    const listaspago::PartesClave p = listaspago::PartesDeClave(clave);
                    AgregaGridMP(p.tco, p.suc, p.nro, p.letra, true, &rs);
                },
                [&] { rs.MoveNext(); },
            };
            if (!corre(fila)) return;
        }
        if (!corre({[&] { gDB().CierraRecordset(rs); },
                    [&] { setHabilitado(QStringLiteral("LvwCreditos"), true); }}))
            return;
    }
    // Reached with or without an order, so the totals always follow what the grids now hold.
    // Nothing comes after it, so its result is not tested.
    corre({[&] {
        Currency cero;
        ObtieneTotales(cero);
    }});
}
