/*
 * Gathers the header data of one business unit in two passes and fixes the company's IVA condition
 * for the whole program. The first pass looks the unit up in v_ta_unidadNegocio and fills the
 * outputs from its row and its own settings; the second fills what is still empty from the
 * company-wide settings read through Cfg. The condition is then published as text and as a number
 * in two shared variables, which CfgMasUsadas reads back after its own call.
 */
#include "core/company_data.h"

#include "core/config_preload.h"
#include "core/config_store.h"
#include "core/modglobal_errors.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

#include <QFile>
#include <optional>

namespace ModGlobal {

namespace {

QString recortado(const QString& clave) {
    return Cfg(clave).trimmed();
}

// The condition as a 16-bit integer; nothing when the text is not a number or does not fit.
std::optional<int16_t> enteroDe(const QString& texto) {
    // "40000" passes this test but exceeds the 16-bit limit of 32767, so the conversion throws and
    // the answer is still nothing.
    if (!platform::IsNumeric(texto)) return std::nullopt;
    try {
        return platform::CInt(QVariant(texto));
    } catch (const platform::VbError&) {
        return std::nullopt;
    }
}

// The company's condition is unusable: leave a trace for whoever configures it, ask nothing.
void registraCondicionInvalida(const QString& condicionIva) {
    const QString mensaje =
        QStringLiteral("Ha ocurrido el Siguiente Error (%1) La condición de IVA \"%2\" no es un "
                       "número; se toma la condición %3")
            .arg(platform::err::TypeMismatch)
            .arg(condicionIva)
            .arg(kCondicionIvaPorDefecto);
    DB_Dll::AgregaLineaLogErrores(
        ArchivoLogErrores(),
        LineaLogErrores(platform::Now(), QStringLiteral("ObtieneDatosEmpresaUN"), mensaje, 0, false));
}

} // namespace

void ObtieneDatosEmpresaUN(const QString& unidadNegocio, QString& razonSocial, QString& cuit,
                           QString& inicioActividades, QString& ingresosBrutos, QString& condicionIva,
                           QString& puntoDeVenta, QString& domicilio) {
    auto& f = gFunciones();
    if (!unidadNegocio.isEmpty() && gDB().gOpenFlag) {
        db::Recordset rs;
        if (gDB().ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), f.FormatoCodigo(unidadNegocio, 4),
                                QStringLiteral("codigo"), &rs, 8, QString(), true)) {
            razonSocial = f.CampoATexto(rs[QStringLiteral("razon_social")].Value());
            cuit = f.CampoATexto(rs[QStringLiteral("Cuit")].Value());
            // A CUIT in the row decides whether the unit answers for itself. Its settings carry
            // the trimmed code as a suffix: unit "   1" reads INICIO_ACTIVIDADES_UN_1. One left
            // blank there is still filled from the company below.
            if (!cuit.isEmpty()) {
                const QString un = unidadNegocio.trimmed();
                inicioActividades = recortado(QStringLiteral("INICIO_ACTIVIDADES_UN_") + un);
                ingresosBrutos = recortado(QStringLiteral("INGRESOS_BRUTOS_UN_") + un);
                condicionIva = recortado(QStringLiteral("CONDICIONIVA_UN_") + un);
                domicilio = recortado(QStringLiteral("DOMICILIO_UN_") + un);
            } else {
                // The unit invoices as the company: its own name is not used.
                razonSocial.clear();
                inicioActividades.clear();
                ingresosBrutos.clear();
                condicionIva.clear();
                domicilio.clear();
            }
            // Taken whether or not the unit has a CUIT, and the one output with no company-wide
            // value to fall back on.
            puntoDeVenta = f.CampoATexto(rs[QStringLiteral("PDV")].Value()).trimmed();
        }
        if (rs.State() != db::adStateClosed) gDB().CierraRecordset(rs);
    }

    if (razonSocial.isEmpty()) razonSocial = Cfg(QStringLiteral("NOMBRE"));
    if (cuit.isEmpty()) cuit = Cfg(QStringLiteral("cuit"));
    if (condicionIva.isEmpty()) condicionIva = Cfg(QStringLiteral("CONDIVAEMPRESA"));
    if (inicioActividades.isEmpty()) inicioActividades = recortado(QStringLiteral("INICIOACTIVIDADES"));
    if (ingresosBrutos.isEmpty()) ingresosBrutos = recortado(QStringLiteral("NROINGRESOSBRUTOS"));
    if (domicilio.isEmpty()) {
        // A street "Mitre" with "100", "2" and "B" gives "Mitre 100  2 B", two spaces before the
        // floor.
        domicilio = Cfg(QStringLiteral("CALLE")) + QStringLiteral(" ") + Cfg(QStringLiteral("NUMERO")) +
                    QStringLiteral("  ") + Cfg(QStringLiteral("PISO")) + QStringLiteral(" ") +
                    Cfg(QStringLiteral("Departamento"));
    }

    // Kept as read, even when it is no number, so that a caller can judge the text itself.
    gCondicionIvaEmpresaTexto = condicionIva;
    if (const auto condicion = enteroDe(condicionIva)) {
        gCondicionIvaEmpresa = *condicion;
    } else {
        gCondicionIvaEmpresa = kCondicionIvaPorDefecto;
        registraCondicionInvalida(condicionIva);
    }
}

} // namespace ModGlobal
