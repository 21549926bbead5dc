// Withholding and discount accounts of the payment's entry, and the withholding certificate numbers.
#include "payment/saving/cabecera_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/numeracion_comun.h"
#include "payment/saving/trampa_numeracion.h"

#include "payment/modelo/formulario_pago.h"

#include "core/config_store.h"

namespace pago {

namespace detalle {

// Names are compared without regard to case and the first match wins. A field that does not exist
// gives the same empty text as a blank one, so callers cannot tell the two apart.
QString textoCabecera(FormularioPago& f, const QString& dataField) {
    for (int i = 0; i < f.txtfieldsCount(); ++i)
        if (f.txtfields(i).DataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return f.txtfields(i).Text();
    return {};
}

// Writes only to the first field with that name; when there is none, the call does nothing and
// reports nothing.
void setTextoCabecera(FormularioPago& f, const QString& dataField, const QString& texto) {
    for (int i = 0; i < f.txtfieldsCount(); ++i)
        if (f.txtfields(i).DataField().compare(dataField, Qt::CaseInsensitive) == 0) {
            f.txtfields(i).setText(texto);
            return;
        }
}

} // namespace detalle

namespace {

// The account of a withholding code, trimmed ("" when the code has none).
QString cuentaDelCodigo(const QString& codigo) {
    const QVariant v =
        gDB().DatosTabla(QStringLiteral("v_ta_retenciones"), ast::detalle::codigo4(codigo),
                         QStringLiteral("cuenta"), QStringLiteral("idretencion"), 8, QString(), true, false);
    return gFunciones().CampoATexto(v).trimmed();
}

} // namespace

// Defaults come from the first row of TA_CUENTASIVA, and the accounts of the codes typed in the
// form header override them. A SalidaRutina ends the routine early without reaching the caller,
// and the outputs assigned up to then stay as they are.
void ObtieneCuentasRetPercep(FormularioPago& f, QString& cuentaIVA, QString& cuentaIIBB,
                             QString& cuentaGanancias, QString& cuentaDescuentos, QString& cuentaSUSS) {
    auto trampa = ast::detalle::Trampa::DeUtilidades(QStringLiteral("ObtieneCuentasRetPercep"));
    db::Recordset rs;
    try {
        // An empty table gives empty defaults; the codes' own accounts still apply.
        bool hay = false;
        trampa.paso([&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA  with(nolock) "), rs);
            hay = !rs.Eof();
        });
        // Reads from the open recordset at each call, so `rs` must stay open until the last
        // account is resolved.
        auto columna = [&](const char* nombre) {
            return hay ? ast::detalle::texto(rs, QString::fromLatin1(nombre)).trimmed() : QString();
        };
        // The `propia` column comes first, then `segunda` if it is blank, and last the account of
        // the header's code, which replaces both only when it has one. With PG_RETIVA blank,
        // CFI_RETPERC holding 2105 and a code whose account is 2107, the result is 2107; a code
        // without an account leaves 2105.
        auto impuesto = [&](QString& cuenta, const char* propia, const char* segunda, const char* campo) {
            trampa.paso([&] {
                cuenta = columna(propia);
                if (cuenta.isEmpty()) cuenta = columna(segunda);
            });
            const QString codigo = detalle::textoCabecera(f, QString::fromLatin1(campo));
            if (!codigo.trimmed().isEmpty())
                trampa.paso([&] {
                    const QString delCodigo = cuentaDelCodigo(codigo);
                    if (!delCodigo.isEmpty()) cuenta = delCodigo;
                });
        };
        impuesto(cuentaIVA, "PG_RETIVA", "CFI_RETPERC", "RETIVA_IdRetencion");
        impuesto(cuentaGanancias, "PG_RETGAN", "CFI_RETIGAN", "RETGAN_IdRetencion");
        impuesto(cuentaIIBB, "PG_RETIB", "CFI_RETIBTOS", "RETIBR_IdRetencion");
        const QString suss = detalle::textoCabecera(f, QStringLiteral("RETSUSS_IdRetencion"));
        // SUSS has no default column. A blank code leaves the caller's value alone, while a code
        // without an account empties it.
        if (!suss.trimmed().isEmpty()) trampa.paso([&] { cuentaSUSS = cuentaDelCodigo(suss); });
        trampa.paso([&] {
            // The configuration key is read only when the table gives no discount account, which
            // includes the case of an empty table.
            cuentaDescuentos = columna("PG_DESCUENTO");
            if (cuentaDescuentos.isEmpty())
                cuentaDescuentos = ModGlobal::Cfg(QStringLiteral("CuentaDesCuentosRecibidos"));
        });
        ast::detalle::cierra(rs);
    } catch (const ast::detalle::SalidaRutina&) {
    }
}

// Each kind has its own number and amount columns, and only vouchers with an amount above zero are
// looked at. The number is computed and not reserved, so repeated calls agree until a voucher with
// it is stored.
int64_t UltimoNroRet(const QString& tipo) {
    const QString t = tipo.trimmed().toUpper();
    QString nro, importe;
    if (t == QLatin1String("GAN")) {
        nro = QStringLiteral("retgan_nro");
        importe = QStringLiteral("retgan_importe");
    } else if (t == QLatin1String("IBR")) {
        nro = QStringLiteral("retIBR_nro");
        importe = QStringLiteral("retIBR_importe");
    } else if (t == QLatin1String("IVA")) {
        nro = QStringLiteral("retIVA_nro");
        importe = QStringLiteral("retIVA_importe");
    } else if (t == QLatin1String("SUSS")) {
        nro = QStringLiteral("retSUSS_nro");
        importe = QStringLiteral("retSUSS_importe");
    } else {
        return 0;
    }
    // An open order (TCORIGEN null) counts too: its number is not handed out again.
    const QString donde = QStringLiteral(" where (tc = 'pg' or tc = 'opg') and ") + importe +
                          QStringLiteral(" > 0 and ISNULL(TCORIGEN,'') <> '0'");
    db::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("Select max(") + nro +
                             QStringLiteral(") as ultimo from v_mv_cpte  with(nolock)") + donde,
                         rs);
    int64_t ultimo = rs.Eof() ? 0 : ast::detalle::numero(ast::detalle::texto(rs, QStringLiteral("ultimo")));
    // When the highest number reads as 0, the vouchers that carry the withholding are counted
    // instead. A highest number of 41 gives 42; seven vouchers without a number give 8.
    if (ultimo == 0) {
        gDB().AbrirRecordset(QStringLiteral("Select count(") + importe +
                                 QStringLiteral(") as ultimo from v_mv_cpte with(nolock) ") + donde,
                             rs);
        ultimo = rs.Eof() ? 0 : ast::detalle::numero(ast::detalle::texto(rs, QStringLiteral("ultimo")));
    }
    ast::detalle::cierra(rs);
    // With no vouchers at all the result is 1, so 0 is left to mean an unknown kind.
    return ultimo + 1;
}

} // namespace pago
