// The accounting entry of the payment: configuration checks and the questions on the paid total
// (before the transaction), then the supplier line, one line per means of payment, discount and
// withholding lines, the credits and the paid vouchers as applications, the liquidated order's
// close and the header.
#include "payment/saving/cabecera_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/grabacion_pago.h"
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"

#include "payment/accounts/chequeras.h"
#include "payment/accounts/cuentas_medios.h"
#include "payment/accounts/tipos_credito.h"
#include "payment/modelo/formulario_pago.h"
#include "payment/modelo/servicios_formulario.h"
#include "payment/modelo/texto_celda.h"
#include "payment/withholdings/totales.h"

#include "core/config_preload.h"
#include "core/login_context.h"
#include "core/modglobal_format.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"

#include <algorithm>

namespace mb = platform::mb;
using platform::Currency;

namespace pago {

namespace {

// Turns the payment form into the rows and updates that book it, in two phases:
// verificacionesAsiento settles accounts, types and the paid total, then construyeSentencias
// builds the lines from what it left in m_asiento and m_pagado. The line methods fill the shared
// m_linea and hand it to lineaAsiento, which appends a row and adds to the debit and credit
// totals. Because m_linea outlives each line, a method must reset the fields that its own line
// does not set. The inserts are queued with agregaInsert, while the order's close is executed at
// once.
const QString kTituloConfig = QStringLiteral("Atencion!!!");

} // namespace

// Finds the account by its optional code: the row of MA_CUENTAS whose CodigoOpcional is the given
// code yields its Codigo, trimmed. lineasMedios reads an empty result as an account not configured
// and refuses the save.
QString GrabacionPago::cuentaDelCodigo(const QString& codigo) {
    return gFunciones()
        .CampoATexto(gDB().DatosTabla(QStringLiteral("MA_CUENTAS"), codigo, QStringLiteral("Codigo"),
                                      QStringLiteral("CodigoOpcional"), 8, QString(), true, false))
        .trimmed();
}

// Must run before construyeSentencias, which takes the date, period, register type and m_pagado
// from here. It can end in three ways: a refusal through falla, a question the user answers, or a
// silent return when nothing is left to ask.
void GrabacionPago::verificacionesAsiento() {
    paso([&] {
        m_asiento.Fecha = campo("Fecha");
        m_letra = campo("LETRA").trimmed();
    });
    paso([&] {
        ObtieneCuentasRetPercep(m_f, m_cuentaIVA, m_cuentaIIBB, m_cuentaGan, m_cuentaDesc, m_cuentaSUSS);
    });
    // The VAT, gross income and profits accounts are demanded even when the payment withholds
    // nothing. SUSS is demanded only with a withholding code on the form, and the discounts
    // account only with a discount above zero.
    if (m_cuentaIVA.trimmed().isEmpty())
        falla(QStringLiteral("No se ha informado la Cuenta Retenciones Percepciones"), mb::Critical,
              kTituloConfig);
    if (m_cuentaIIBB.trimmed().isEmpty())
        falla(QStringLiteral("No se ha informado la Cuenta Retencion Ingresos Brutos"), mb::Critical,
              kTituloConfig);
    if (m_cuentaGan.trimmed().isEmpty())
        falla(QStringLiteral("No se ha informado la Cuenta Retencion de Ganancias"), mb::Critical,
              kTituloConfig);
    if (!campo("RETSUSS_IdRetencion").trimmed().isEmpty() && m_cuentaSUSS.trimmed().isEmpty())
        falla(QStringLiteral("No se ha informado la Cuenta Retencion SUSS"), mb::Critical, kTituloConfig);
    // A discount line without account would post to nothing.
    if (total(int(TotalPago::Descuentos)) > Currency() && m_cuentaDesc.trimmed().isEmpty())
        falla(QStringLiteral("No se ha informado la cuenta para imputar los Descuentos, corrija esto desde "
                             "configuracion y vuelva a intentarlo"),
              mb::Critical, kTituloConfig);

    // The same condition decides in lineaAsiento whether rows are written: a plain payment, or an
    // order with amounts, takes the accounting equivalent of its type. An order without amounts
    // takes the form's own type, and its lines only add to the totals.
    paso([&] {
        if (!m_e.mOrdenDePago || m_e.OrdenConImportes)
            m_asiento.TC = ObtieneEQCpteCont(m_e.mTC);
        else
            m_asiento.TC = m_f.serviciosPago().FNTC(m_f);
    });
    if (m_asiento.TC.trimmed().isEmpty())
        falla(
            QStringLiteral("No se ha informado la equivalencia del Tipo de comprobante al sistema contable"),
            mb::Critical, kTituloConfig);
    m_asiento.Periodo = QString::number(ModGlobal::gPeriodo).trimmed();
    // Works on local copies, so whatever the call leaves in them is dropped and m_letra keeps the
    // letter read from the form.
    paso([&] {
        QString suc, nro, let = m_letra;
        ast::Obtener_Nro_Comprobante(m_asiento.TC, suc, nro, let, QString(), true);
    });
    paso([&] { m_asiento.Tipo_Reg = ObtieneTipoRegCont(); });

    // The sums to the ten-thousandth: the boxes' rounded texts would leave the order's amount
    // apart from what it applies.
    paso([&] {
        m_pagado = pagado();
        m_e.TotalCobrado = m_pagado;
    });
    // Cleared before the early returns below, since lineasMedios takes m_sobrante off the row
    // numbered m_filaSobrante. Its rows start at 1, so 0 matches none; a value left from an
    // earlier run would shrink a line of this one.
    m_sobrante = Currency();
    m_filaSobrante = 0;
    auto creditos = [&] { return total(int(TotalPago::Creditos)); };
    auto debitos = [&] { return total(int(TotalPago::Debitos)); };
    // Balanced, so nothing is asked: 900 paid plus 100 in credits against debits of 1000, for
    // example.
    if (m_pagado + creditos() == debitos()) return;
    // Debits above the money: a withholding agent paying with means is refused outright, as the
    // amounts are not adjusted for it. Others may go on, and pasadaComprobantes then cuts what is
    // applied down to the money available.
    if (debitos() > m_pagado + creditos()) {
        if (m_e.mAgenteRetencion && !m_e.mSinMedios)
            falla(QStringLiteral("La suma de los Debitos supera el Total Pagado!"), mb::Critical,
                  kTituloConfig);
        // No question when ChkMarcar is ticked, when the payment has no means, or when the
        // difference was already confirmed.
        if (!m_f.Marcado(QStringLiteral("ChkMarcar")) && !m_e.mSinMedios && !m_e.mDiferenciaConfirmada) {
            const int r =
                platform::MsgBox(QStringLiteral("La suma de Debitos Supera el Total Pagado, El sistema "
                                                "ajustara los Importes a Aplicar, - Confirma???"),
                                 mb::YesNo + mb::Information, QStringLiteral("Atencion!"));
            if (r == mb::No)
                falla(QStringLiteral("La suma de los Debitos supera el Total Pagado!"), mb::Critical,
                      kTituloConfig);
            // Kept in m_e and shared with the advance question below, so a further run of these
            // checks with the flag still set asks neither one.
            m_e.mDiferenciaConfirmada = true;
        }
        return;
    }
    // Only the means make an advance: a credit applies what the debits leave and keeps the rest of
    // its balance.
    const Currency restan = std::max(debitos() - creditos(), Currency());
    // With debits of 1000, credits of 300 and 800 paid, the credits leave 700 and the advance is
    // 100. With credits of 1200 and nothing paid, restan is held at 0 and so is the advance:
    // without that floor the spare 200 of credit would pass for one.
    const Currency anticipo = m_pagado - restan;
    if (anticipo <= Currency()) return;
    // An excess under a shown unit that peso cash takes is no advance and asks nothing; the
    // totals showed it so.
    int fila = 0;
    paso([&] { fila = retenciones::FilaQueTomaElSobrante(m_f, anticipo); });
    // The excess leaves both sides of the entry. With 1000.0040 paid against debits of 1000,
    // m_pagado drops to 1000 for the supplier line, and the row kept here gives up the same 0.0040
    // in lineasMedios. Changing only one of them would unbalance the entry.
    if (fila > 0) {
        m_sobrante = anticipo;
        m_filaSobrante = fila;
        m_pagado -= anticipo;
        // Must follow m_pagado, because lineaAsiento writes TotalCobrado as CABImporte in its
        // rows.
        m_e.TotalCobrado = m_pagado;
        return;
    }
    if (m_e.mDiferenciaConfirmada) return;
    const int r = platform::MsgBox(QStringLiteral("Se genera un anticipo por: ") +
                                       validacion::TextoExacto(anticipo) +
                                       QStringLiteral("\rConfirma?"),
                                   mb::YesNo + mb::Information, QStringLiteral("Atencion"));
    if (r == mb::No)
        falla(QStringLiteral("Corrija los Importes y vuelva a intentarlo!"), mb::Critical, kTituloConfig);
    m_e.mDiferenciaConfirmada = true;
}

// Lines of one means code read its accounts once per save: nothing the save writes changes them.
const ClaseMedio& GrabacionPago::claseMedio(const QString& codigo) {
    auto clase = m_clasesMedio.constFind(codigo);
    if (clase != m_clasesMedio.constEnd()) return *clase;
    ClaseMedio c;
    QString descripcion, cuenta;
    paso([&] { c.efectivo = ast::EsCuentaEfectivoORetencion(codigo, descripcion, QString()); });
    if (!c.efectivo) paso([&] { c.dc = ast::EsCuentaMedioDC(codigo, cuenta, QString(), descripcion); });
    if (!c.efectivo && !c.dc)
        paso([&] {
            c.cheque = ModMediosDePago::EsCuentaCheque(codigo, descripcion, QString()) ||
                       ast::EsCuentaBancoCheque(codigo, cuenta, QString(), descripcion) ||
                       ast::EsCuentaMedioDB(codigo, cuenta, QString(), descripcion);
        });
    if (!codigo.isEmpty()) paso([&] { c.cuenta = cuentaDelCodigo(codigo); });
    if (c.cheque)
        paso([&] { c.chPropio = ast::EsCuentaBancoCheque(codigo, c.propia, QString(), descripcion); });
    return *m_clasesMedio.insert(codigo, c);
}

// The order matters. The supplier line goes first so that it can carry the supplier's columns, the
// credits met among the means come before pasadaComprobantes, which starts from
// m_creditosAplicados, and the header goes last because it looks at m_asiento.Secuencia to know
// whether rows were written.
void GrabacionPago::construyeSentencias() {
    std::optional<int32_t> numero;
    paso([&] {
        numero = ast::ValidaTCRegistraciones(platform::FechaTecleadaOError(m_asiento.Fecha).month(),
                                             m_asiento.Periodo, m_asiento.Tipo_Reg, true);
    });
    // No number means the period or type was not accepted. The next line reads the optional
    // unconditionally, so it relies on falla not returning.
    if (!numero) falla(QString(), 0, QString());
    m_asiento.NumeroAsiento = *numero;
    // Read once here and repeated in each row, so all the lines and the header share the same
    // date, number and supplier. The month comes from the text of the date that also chose the
    // entry number.
    paso([&] {
        m_fija.cuenta = campo("CABCUENTA").trimmed();
        m_fija.sucursal = campo("SUCURSAL").trimmed();
        m_fija.numero = campo("NUMERO").trimmed();
        m_fija.letra = campo("LETRA").trimmed();
        m_fija.concepto = campo("CONCEPTO").trimmed();
        m_fija.nombre = campo("CABNOMBRE").trimmed();
        m_fija.fecha = fechaCampo("Fecha");
        m_fija.mes = platform::FechaTecleadaOError(m_asiento.Fecha).month();
    });
    lineaProveedor();
    lineasMedios();
    lineasRetenciones();
    pasadaComprobantes();
    if (m_e.mLiquidacion) cierreLiquidacion();
    paso([&] { cabecera(); });
}

// Posts the whole paid amount against the supplier. CabeceraEscrita goes down first, so the next
// row written carries the supplier's columns; when this amount is zero no row is made here and a
// later line carries them instead.
void GrabacionPago::lineaProveedor() {
    m_asiento.CabeceraEscrita = false;
    m_linea.sinDatosBancarios();
    m_linea.Cuenta = m_asiento.CuentaProveedor;
    m_linea.Importe = m_pagado;
    m_linea.DebeHaber =
        ast::detalle::tipoEn(m_e.mTC, {"FCC", "NDC", "FPC"}) ? QStringLiteral("H") : QStringLiteral("D");
    // Amounts are stored positive and the side carries the sign: a paid total of -50 on the D side
    // becomes 50 on the H side.
    if (m_pagado < Currency()) {
        m_linea.DebeHaber =
            m_linea.DebeHaber == QLatin1String("D") ? QStringLiteral("H") : QStringLiteral("D");
        m_linea.Importe = -m_pagado;
    }
    if (m_linea.Importe > Currency()) paso([&] { lineaAsiento(); });
}

// Goes through the means grid from row 1, sending credit types to aplicaCredito and turning the
// other rows into entry lines. A row without code, or whose amount comes to zero, makes no line.
void GrabacionPago::lineasMedios() {
    GrillaPago& g = m_f.MSFlexGrid2();
    const int filas = g.Rows();
    // The banner goes down however the loop ends (a refusal inside it ends the save).
    struct Cartel {
        FormularioPago& f;
        explicit Cartel(FormularioPago& formulario) : f(formulario) {
            f.CartelInicio(QStringLiteral("Actualizando datos"));
        }
        ~Cartel() { f.CartelCerrar(); }
    } cartel(m_f);
    for (int i = 1; i < filas; ++i) {
        auto celda = [&](int c) { return g.TextMatrix(i, c).trimmed(); };
        m_f.CartelMostrar(QString::number(i) + QStringLiteral(" de ") + QString::number(filas - 1), celda(0));
        m_linea.Moneda = celda(16);
        m_linea.Cotizacion = aImporte(celda(17));
        // A row without currency is taken in currency 1 at a rate of 1, whatever its rate cell
        // says.
        if (m_linea.Moneda.isEmpty()) {
            m_linea.Moneda = QStringLiteral("   1");
            m_linea.Cotizacion = Currency::fromInt(1);
        }
        // Without this, a cash row after a cheque would be written with that cheque's bank and
        // number.
        m_linea.sinDatosBancarios();
        const QString codigo = celda(0);
        const QString comprobante = celda(5);
        // The voucher cell holds branch and number together: 000100001234 splits into 0001 and
        // 00001234, with the letter cell passed apart. The amount is read strictly, so a bad text
        // stops the save instead of counting as 0.
        if (ast::EsTipoCredito(codigo)) {
            Currency importe;
            paso([&] { importe = aMoneda(celda(7)); });
            aplicaCredito(i, codigo.left(4), comprobante.mid(0, 4), comprobante.mid(4, 8), celda(4), importe);
            continue;
        }
        const ClaseMedio* clase = &claseMedio(codigo);
        const bool efectivo = clase->efectivo, dc = clase->dc, cheque = clase->cheque;
        const QString faltaCaja =
            QStringLiteral("No se ha informado la Cuenta Caja Efectivo, corrija esto desde "
                           "configuracion y vuelva a intentarlo");
        if (efectivo || dc) {
            m_linea.Cuenta = clase->cuenta;
            if (m_linea.Cuenta.isEmpty()) falla(faltaCaja, mb::Critical, kTituloConfig);
            // A transfer keeps what its cells take (bank, series and number, each when given) in the
            // columns a cheque uses; it has no due date nor clearing.
            if (dc)
                paso([&] {
                    // With series A and number 123 the column gets A-123; with only the number,
                    // 123. The origin account is the transfer's own, set only when a bank or a
                    // number makes lineaAsiento write that group.
                    m_linea.IdBanco = celda(2);
                    if (!celda(4).isEmpty() || !comprobante.isEmpty())
                        m_linea.NroComprobanteBancario =
                            celda(4).isEmpty() ? comprobante : celda(4) + QLatin1Char('-') + comprobante;
                    m_linea.Tj_Observaciones = celda(13);
                    if (m_linea.conBanco() || m_linea.conNumero()) m_linea.CuentaOrigen = m_linea.Cuenta;
                });
        } else if (cheque) {
            m_linea.Cuenta = clase->cuenta;
            if (m_linea.Cuenta.isEmpty())
                falla(QStringLiteral("No se ha informado la Cuenta Caja Cheques de 3ros., corrija esto desde "
                                     "configuracion y vuelva a intentarlo"),
                      mb::Critical, kTituloConfig);
            const QString propia = clase->propia;
            // Read by the cell's own rule: a clearing the column cannot hold is refused, never
            // rounded nor an overflow halfway through the entry.
            const std::optional<int16_t> clearing = ast::LeeClearing(celda(8));
            // The value is dereferenced just below, so this refusal has to come first.
            if (!clearing)
                falla(QStringLiteral("Línea ") + QString::number(i) + QStringLiteral(": ") + ast::MensajeClearing(),
                      mb::Critical, kTituloConfig);
            paso([&] {
                m_linea.IdBanco = celda(2);
                m_linea.Clearing = *clearing;
                m_linea.ChPropio = clase->chPropio;
                // A cheque without a valid due date carries none.
                if (const auto vence = platform::FechaTecleada(celda(6))) m_linea.Vencimiento = *vence;
                m_linea.NroComprobanteBancario = celda(4) + QLatin1Char('-') + comprobante;
                m_linea.Tj_Observaciones = celda(13);
            });
            if (m_linea.IdBanco.isEmpty())
                falla(QStringLiteral("No se ha informado el Codigo de Banco, corrijalo y vuelva a grabar"),
                      mb::Critical, kTituloConfig);
            // An own cheque leaves from the bank account found for its code; a received one takes
            // its origin from the row's cells.
            m_linea.CuentaOrigen = m_linea.ChPropio ? propia : ast::CuentaOrigenRecibido(celda(4), celda(14));
        } else {
            // Any other account (a card's, say) makes its own line whatever its number cell holds:
            // only the credit types above are applied as credits.
            m_linea.Cuenta.clear();
            if (codigo.isEmpty()) continue;
            m_linea.Cuenta = clase->cuenta;
            if (m_linea.Cuenta.isEmpty()) falla(faltaCaja, mb::Critical, kTituloConfig);
        }
        if (m_linea.Cuenta.trimmed().isEmpty()) continue;
        Currency a = aImporte(celda(7));
        // Gives back the excess that the checks took off m_pagado, only on the row chosen there.
        // The zero test comes afterwards, so a row wholly made of that excess writes no line.
        if (i == m_filaSobrante) a -= m_sobrante;
        if (a == Currency()) continue;
        // Means go out on the credit side; a negative one, such as -25, is written as 25 on the
        // debit side.
        m_linea.DebeHaber = a < Currency() ? QStringLiteral("D") : QStringLiteral("H");
        m_linea.Importe = a < Currency() ? -a : a;
        textosCaben(i);
        paso([&] { lineaAsiento(); });
    }
}

void GrabacionPago::textosCaben(int fila) {
    // SQL Server refuses a text longer than its column and SQLite keeps it whole: either way the
    // entry would not hold what the line shows. Told before anything of it is written.
    const bool banco = m_linea.conBanco(), numero = m_linea.conNumero();
    // The escrito flags mirror the bank group in lineaAsiento: a column is measured only if that
    // method will write it. Changes to the conditions or columns there must be made here too.
    const struct {
        const char* columna;
        QString texto;
        int largo;
        bool escrito;
    } textos[] = {
        {"Moneda", ast::detalle::codigo4(m_linea.Moneda.trimmed().isEmpty() ? QStringLiteral("1") : m_linea.Moneda), 4,
         true},
        {"IdBanco", ast::detalle::codigo4(m_linea.IdBanco), 4, banco},
        {"NroComprobanteBancario", m_linea.NroComprobanteBancario, 30, numero},
        {"CuentaOrigen", m_linea.CuentaOrigen, 15, banco || numero},
        {"Tj_Observaciones", m_linea.Tj_Observaciones, 255, numero},
    };
    // A number of 30 characters passes and one of 31 is refused. A long Tj_Observaciones on a line
    // without number is passed over, since it is not written.
    for (const auto& t : textos)
        if (t.escrito && t.texto.size() > t.largo)
            falla(QStringLiteral("Línea ") + QString::number(fila) + QStringLiteral(" de medios de pago: ") +
                      QLatin1String(t.columna) + QStringLiteral(" (") + t.texto + QStringLiteral(") tiene más de ") +
                      QString::number(t.largo) + QStringLiteral(" caracteres y no puede grabarse."),
                  mb::Critical, kTituloConfig);
}

// Posts discounts and withholdings on the credit side in currency 1. Currency, rate and bank data
// are set again because m_linea still holds those of the last means row.
void GrabacionPago::lineasRetenciones() {
    m_linea.Moneda = QStringLiteral("   1");
    m_linea.Cotizacion = Currency::fromInt(1);
    m_linea.sinDatosBancarios();
    m_linea.DebeHaber = QStringLiteral("H");
    const struct {
        TotalPago caja;
        const QString* cuenta;
    } lineas[] = {
        {TotalPago::Descuentos, &m_cuentaDesc}, {TotalPago::RetGan, &m_cuentaGan},
        {TotalPago::RetIB, &m_cuentaIIBB},      {TotalPago::RetIVA, &m_cuentaIVA},
        {TotalPago::RetSUSS, &m_cuentaSUSS},
    };
    for (const auto& l : lineas) {
        m_linea.Cuenta = *l.cuenta;
        m_linea.Importe = total(int(l.caja));
        // A total of zero makes no line, so its account may be blank.
        if (m_linea.Importe > Currency()) paso([&] { lineaAsiento(); });
    }
}

// Shares the money out among the vouchers in grid order, cutting the one that passes the limit and
// leaving those after it unapplied. With 500 paid, no credits, column 8 at zero and vouchers of
// 300, 400 and 100, it applies 300, then 200, and stops.
void GrabacionPago::pasadaComprobantes() {
    GrillaPago& g = m_f.MSFlexGrid1();
    // Credits already applied count as used from the start, which is why the stop test below adds
    // them to the money as well.
    Currency acumulado = m_creditosAplicados;
    const int filas = g.Rows();
    // The totals stay as they are while the vouchers are applied.
    const Currency dinero = m_pagado;
    const Currency limite = dinero + total(int(TotalPago::Creditos));
    for (int i = 1; i < filas; ++i) {
        auto celda = [&](int c) { return g.TextMatrix(i, c).trimmed(); };
        if (aImporte(celda(5)) <= Currency() || celda(0).isEmpty()) continue;
        Currency importe;
        // The skip test reads the cell as typed (0 on a bad text); the amount applied reads it
        // as CCur, whose error on a bad text stops the save (grabacion_pago.h says how they differ).
        paso([&] { importe = aMoneda(celda(5)); });
        if (acumulado >= dinero + m_creditosAplicados) break;
        if (acumulado + (importe - aImporte(g.TextMatrix(i, 8))) > limite) importe = limite - acumulado;
        aplicaComprobante(i, celda(0), celda(1), celda(2), celda(3), importe);
        acumulado += importe;
    }
}

// Marks the order being liquidated as finished and points it to this payment. It is executed
// directly, unlike the queued inserts, so it has to run inside the save's transaction for a
// rollback to undo it.
void GrabacionPago::cierreLiquidacion() {
    QString fecha;
    paso([&] { fecha = db::sqlDateLiteral(fechaCampo("Fecha")); });
    const QString sql = QStringLiteral("Update v_mv_cpte set tcorigen = '0' ,comprobanteorigen = ") +
                        ast::detalle::lit(m_id) + QStringLiteral(", FechaFinalizacion = ") + fecha +
                        QStringLiteral(", Finalizada = 1 where tc = 'OPG' AND IDCOMPROBANTE = ") +
                        ast::detalle::lit(m_e.mIdOrdenALiquidar);
    // Emptied first, so an error left by an earlier statement is not taken for a failure of this
    // update.
    gDB().gCnn.errors().Clear();
    try {
        gDB().EjecutaConsultaSQL(sql);
    } catch (const platform::VbError& e) {
        fallaBase(sql, e.number(), e.description(), true);
    }
    // A failed close rolls the save back: the order would stay open beside its liquidation.
    auto& errores = gDB().gCnn.errors();
    if (!errores.isEmpty()) {
        // Copied before the list is cleared, as it is still needed for the message. The engine's
        // own error number is preferred, and the general one used when that is 0.
        const db::ProviderError e = errores.Item(0);
        errores.Clear();
        fallaBase(sql, e.nativeError != 0 ? e.nativeError : e.number, e.description, true);
    }
}

// Queues m_linea as a row and adds it to the totals. A payment without means does neither; an
// order without amounts adds to the totals but writes no row, so Secuencia does not advance and
// cabecera leaves out the origin and finished columns.
void GrabacionPago::lineaAsiento() {
    if (m_e.mSinMedios) return;
    const bool escribe = !(m_e.mOrdenDePago && !m_e.OrdenConImportes);
    if (escribe) {
        ++m_asiento.Secuencia;
        InsertConValores l;
        l.valor("Fecha", m_fija.fecha);
        l.valor("FechaSubdiario", m_fija.fecha);
        l.valor("UNegocio", ModGlobal::gUNegocio);
        l.valor("MES_OPERATIVO", m_fija.mes);
        l.valor("[numero asiento]", int(m_asiento.NumeroAsiento));
        l.valor("Cuenta", m_linea.Cuenta);
        l.valor("Secuencia", m_asiento.Secuencia);
        l.valor("CABImporte", m_e.TotalCobrado);
        l.valor("[DEBE-HABER]", m_linea.DebeHaber);
        l.valor("Importe", m_linea.Importe);
        l.valor("Periodo", m_asiento.Periodo);
        l.valor("TC", m_asiento.TC);
        l.valor("Sucursal", m_fija.sucursal);
        l.valor("Numero", m_fija.numero);
        l.valor("Letra", m_fija.letra);
        l.valor("Tipo_Reg", m_asiento.Tipo_Reg);
        l.valor("Detalle", m_fija.concepto);
        // The defaults are stored back into m_linea, which matters for the supplier line, as
        // lineaProveedor sets neither currency nor rate.
        if (m_linea.Moneda.trimmed().isEmpty()) m_linea.Moneda = QStringLiteral("   1");
        l.valor("Moneda", ast::detalle::codigo4(m_linea.Moneda));
        if (m_linea.Cotizacion == Currency()) m_linea.Cotizacion = Currency::fromInt(1);
        l.valor("Cotizacion", m_linea.Cotizacion);
        l.valor("IDCAJAS", ast::detalle::codigo4(ModGlobal::gCaja));
        // Supplier data and withholding totals go only in the first row written, whichever line
        // that is, while CABImporte above is repeated in each row.
        if (!m_asiento.CabeceraEscrita) {
            l.valor("cabcuenta", m_asiento.CuentaProveedor);
            l.valor("CabNombre", m_fija.nombre);
            l.valor("CabCUIT", gFunciones()
                                   .CampoATexto(gDB().DatosTabla(
                                       QStringLiteral("MA_CUENTASADIC"), m_fija.cuenta,
                                       QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Codigo"), 8,
                                       QString(), true, false))
                                   .trimmed());
            l.valor("CabCondIVA", m_asiento.CondIvaProveedor);
            l.valor("LIVA_Ret_Perc", total(int(TotalPago::RetIVA)));
            l.valor("LIVA_Ret_IBtos", total(int(TotalPago::RetIB)));
            l.valor("LIVA_Ret_Ganancias", total(int(TotalPago::RetGan)));
            m_asiento.CabeceraEscrita = true;
        }
        // The bank group: the bank whenever one is given (a debit or a transfer may go without a
        // number), the number with or without one (a transfer's).
        const bool banco = m_linea.conBanco();
        // A bank without number writes just the bank, both accounts and ChPropio; clearing, due
        // date and observations need a number. A missing due date leaves its column out of the
        // insert.
        if (banco && !m_linea.conNumero()) {
            l.valor("IdBanco", ast::detalle::codigo4(m_linea.IdBanco));
            l.valor("CuentaOrigen", m_linea.CuentaOrigen);
            l.valor("CuentaDestino", m_asiento.CuentaProveedor);
            l.valor("ChPropio", m_linea.ChPropio ? 1 : 0);
        } else if (m_linea.conNumero()) {
            if (banco) l.valor("IdBanco", ast::detalle::codigo4(m_linea.IdBanco));
            l.valor("NroComprobanteBancario", m_linea.NroComprobanteBancario);
            l.valor("Clearing", int(m_linea.Clearing));
            l.valor("ChPropio", m_linea.ChPropio ? 1 : 0);
            if (m_linea.Vencimiento) l.valor("Vencimiento", QDateTime(*m_linea.Vencimiento, QTime(0, 0)));
            l.valor("CuentaOrigen", m_linea.CuentaOrigen);
            l.valor("CuentaDestino", m_asiento.CuentaProveedor);
            l.valor("Tj_Observaciones", m_linea.Tj_Observaciones);
        }
        l.valor("USUARIO_LOGEADO", ModGlobal::gUsuarioSistema);
        l.valor("Fechahora_Grabacion", platform::Now());
        agregaInsert(QStringLiteral("MV_ASIENTOS"), l);
    }
    // Runs even when no row was queued. The methods above pass positive amounts, so adding by side
    // is enough and no sign is looked at.
    if (m_linea.DebeHaber.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
        m_asiento.TotalDebe += m_linea.Importe;
    else if (m_linea.DebeHaber.compare(QLatin1String("H"), Qt::CaseInsensitive) == 0)
        m_asiento.TotalHaber += m_linea.Importe;
}

} // namespace pago
