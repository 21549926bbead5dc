// The voucher header row of the payment (V_MV_CPTE), appended to the save's statement list.
#include "payment/saving/cabecera_pago.h"
#include "payment/saving/grabacion_pago.h"
#include "payment/saving/numeracion_comun.h"

#include "payment/modelo/formulario_pago.h"
#include "payment/withholdings/estado_retenciones.h"

#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

using platform::Currency;

namespace pago {

void GrabacionPago::cabecera() {
    auto codigoFijo = [](const QString& t) { return t.leftJustified(4, QLatin1Char(' '), true); };
    m_e.mCodRetGan = codigoFijo(campo("RETGAN_IdRetencion"));
    m_e.mCodRetIIBB = codigoFijo(campo("RETIBR_IdRetencion"));
    m_e.mCodRetIVA = codigoFijo(campo("RETIVA_IdRetencion"));

    InsertConValores l;
    auto texto = [&](const char* c, const QString& v) { l.textoONulo(c, v); };
    auto importe = [&](const char* c, Currency v) { l.valor(c, v); };

    l.valor("Fecha", fechaCampo("FECHA"));
    if (m_e.mOrdenDePago) l.valor("FechaEstInicio", fechaCampo("VENCIMIENTO"));
    // The type the order is numbered, applied, audited and printed under: a header under another
    // type would be found by none of them.
    texto("TC", m_e.mTC);
    texto("IdComprobante", m_id);
    l.literal("IdComplemento", QStringLiteral("0"));
    texto("Cuenta", m_fija.cuenta);
    texto("Nombre", m_fija.nombre);

    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM VT_PROVEEDORES WITH(NOLOCK) WHERE CODIGO = ?"), {m_fija.cuenta},
            gDB().gCnn);
    if (!rs.Eof()) {
        auto f = [&](const char* c) {
            return gFunciones().CampoATexto(rs.Fields(QString::fromLatin1(c)).Value());
        };
        texto("DOMICILIO", (f("Calle") + QLatin1Char(' ') + f("Numero")).left(50));
        texto("Localidad", f("Localidad"));
        texto("CodigoPostal", f("CPostal").trimmed().left(7));
        texto("IDPROVINCIA", ast::detalle::codigo4(f("Provincia")));
        texto("TELEFONO", f("Telefono"));
        texto("DOCUMENTOTIPO", ast::detalle::codigo4(f("documento_tipo")));
        texto("DOCUMENTONUMERO", f("NUMERO_DOCUMENTO").trimmed().left(13));
        texto("CondicionIva", ast::detalle::codigo4(f("iva")));
        const QVariant motivo = rs.Fields(QStringLiteral("IdMotivoCpra")).Value();
        if (motivo.isValid() && !motivo.isNull()) {
            const QString codigo = gFunciones().CampoATexto(motivo);
            db::Recordset mv;
            mv.Open(QStringLiteral("SELECT IdMotivoVta FROM V_Ta_MotivoVta WITH(NOLOCK) WHERE "
                                   "LTRIM(RTRIM(IdMotivoVta)) = ") +
                        ast::detalle::lit(codigo.trimmed()),
                    gDB().gCnn);
            const bool existe = !mv.Eof();
            mv.Close();
            if (!existe) {
                const QString descripcion = gFunciones().CampoATexto(gDB().DatosTabla(
                    QStringLiteral("v_ta_motivocpra"), codigo.trimmed(), QStringLiteral("Descripcion"),
                    QStringLiteral("IdMotivoCpra"), 8, QString(), true, false));
                // A failed insert ends the save as any of its statements does: the header would
                // name a motive that is not there.
                ejecuta(QStringLiteral("insert into v_ta_motivovta (idmotivovta,descripcion) values(") +
                        ast::detalle::lit(codigo) + QLatin1Char(',') + ast::detalle::lit(descripcion) +
                        QLatin1Char(')'));
            }
            texto("IDMOTIVOCPRAVTA", ast::detalle::codigo4(codigo));
        }
    }
    rs.Close();

    const bool agente = m_e.mAgenteRetencion &&
                        m_tipoFormulario.trimmed().compare(QLatin1String("PGFP"), Qt::CaseInsensitive) != 0;
    std::vector<InsertConValores> figurasRetencion;
    if (agente) {
        // The rate and the figures are ours: a database of the suite that lacks our table (or the
        // header's rate columns) gets only the withholding columns every database has.
        DB_Dll& bd = gDB();
        const bool conFiguras = bd.TieneTablaPropia(QStringLiteral("MV_CPTE_RETENCIONES"));
        const bool alicuotaEnFiguras =
            conFiguras && bd.TieneCampoPropio(QStringLiteral("MV_CPTE_RETENCIONES"), QStringLiteral("Alicuota"));
        const bool manualEnFiguras =
            conFiguras && bd.TieneCampoPropio(QStringLiteral("MV_CPTE_RETENCIONES"), QStringLiteral("Manual"));
        // Each tax stores its own base and the rate it was computed with.
        const EstadoRetenciones* er = m_e.mRetenciones.get();
        const struct {
            const char* prefijo;
            const QString* codigo;
            TotalPago caja;
            retenciones::Impuesto impuesto;
            size_t certificado;
        } impuestos[] = {
            {"RETGAN", &m_e.mCodRetGan, TotalPago::RetGan, retenciones::Impuesto::Ganancias, 0},
            {"RETIBR", &m_e.mCodRetIIBB, TotalPago::RetIB, retenciones::Impuesto::IIBB, 2},
            {"RETIVA", &m_e.mCodRetIVA, TotalPago::RetIVA, retenciones::Impuesto::IVA, 1},
            {"RETSUSS", &m_e.mCodRetSUSS, TotalPago::RetSUSS, retenciones::Impuesto::SUSS, 3},
        };
        const bool manual = m_f.Marcado(QStringLiteral("ChkManual"));
        for (const auto& i : impuestos) {
            const Currency monto = total(int(i.caja));
            // A withholding is certified under its code: none is written beside a blank one.
            if (i.codigo->trimmed().isEmpty()) {
                if (monto > Currency())
                    falla(QStringLiteral("DEBE INFORMAR EL CODIGO DE RETENCION"), platform::mb::Critical,
                          QStringLiteral("ATENCION"));
                continue;
            }
            const QString p = QString::fromLatin1(i.prefijo);
            Currency base = m_e.TotalBaseImponible, alicuota;
            // What the certificate shows the amount came from, kept so a reprint prints it again.
            retenciones::CalculoImpuesto figuras;
            if (er && er->ultimo.calculado) {
                figuras = er->ultimo[i.impuesto];
                base = figuras.propia;
                alicuota = figuras.alicuota;
            } else if (er && er->ultimo.exento) {
                // An exempt payment was taxed on nothing: the base stored agrees with its figures.
                base = Currency();
            }
            const QByteArray columna = p.toLatin1();
            l.valor((columna + "_IdRetencion").constData(), ast::detalle::codigo4(*i.codigo));
            l.valor((columna + "_BaseImponible").constData(), base);
            l.valor((columna + "_Importe").constData(), monto);
            l.valor((columna + "_NRO").constData(), qint64(m_certificados[i.certificado]));
            if (bd.TieneCampoPropio(QStringLiteral("V_MV_CPTE"), p + QStringLiteral("_Alicuota")))
                l.valor((columna + "_Alicuota").constData(), alicuota);
            if (!conFiguras) continue;
            InsertConValores f;
            f.valor("TC", m_e.mTC);
            f.valor("IdComprobante", m_id);
            f.literal("Impuesto", QLatin1Char('\'') + p + QLatin1Char('\''));
            const Currency anterior = figuras.corrio ? figuras.base - figuras.propia : Currency();
            f.valor("BaseAnterior", anterior);
            f.valor("MinimoNoImponible", figuras.minimo);
            f.valor("MontoImponible", figuras.imponible);
            f.valor("ImporteEscala", figuras.escala);
            f.valor("RetencionCalculada", figuras.retencion);
            f.valor("RetAnteriores", figuras.anteriores);
            // An amount the clerk typed is certified as typed: the computed figures kept beside it
            // would not add up to it.
            if (manualEnFiguras)
                f.literal("Manual", manual && !(figuras.corrio && figuras.importe == monto) ? QStringLiteral("1")
                                                                                           : QStringLiteral("0"));
            if (alicuotaEnFiguras) f.valor("Alicuota", alicuota);
            figurasRetencion.push_back(f);
        }
    } else {
        importe("RetGan_Importe", total(int(TotalPago::RetGan)));
        importe("RetIBR_Importe", total(int(TotalPago::RetIB)));
        importe("RetIVA_Importe", total(int(TotalPago::RetIVA)));
        importe("RetSUSS_Importe", total(int(TotalPago::RetSUSS)));
    }

    texto("COMENTARIOS", m_fija.concepto.left(100));
    if (m_asiento.Secuencia > 0) {
        texto("TCOrigen", m_e.mLiquidacion ? QStringLiteral("OPG") : m_e.mTC);
        texto("ComprobanteOrigen", m_e.mLiquidacion ? m_e.mIdOrdenALiquidar : m_id);
        l.literal("Finalizada", QStringLiteral("1"));
    }
    importe("Importe", m_pagado);
    importe("ImpDescuento1", total(int(TotalPago::Descuentos)));
    l.literal("idreparto", QStringLiteral("0"));
    texto("sucursal", m_id.mid(0, 4));
    texto("Numero", m_id.mid(4, 8));
    texto("Letra", m_id.mid(12, 1));
    texto("unegocio", ModGlobal::gUNegocio);
    texto("UNEGOCIO_DESTINO", ModGlobal::gUNegocio);
    // The clerk who paid. An engine without logins of its own (SQLite) has the database's name as
    // its login, which tells no one apart: there the signed-in user is written.
    const bool sinLogins = gDB().gCnn.engine() == db::Connection::Engine::Sqlite;
    texto("Usuario", (sinLogins && !ModGlobal::gUsuarioSistema.trimmed().isEmpty() ? ModGlobal::gUsuarioSistema
                                                                                  : gDB().gUsuario)
                         .left(50));
    agregaInsert(QStringLiteral("V_MV_CPTE"), l);
    for (InsertConValores& f : figurasRetencion)
        agregaInsert(QStringLiteral("MV_CPTE_RETENCIONES"), f);
}

} // namespace pago
