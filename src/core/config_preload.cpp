/*
 * Loads the program-wide settings after a connection, converting each stored text by one of a few
 * small rules. CfgMasUsadas names the table, fills the cache and then reads the settings in
 * guarded steps, so a bad value does not stop the rest. The order matters in places: the user's
 * row refines a flag read earlier, the colour rule needs both colours, and the IVA condition is
 * read, overwritten by ObtieneDatosEmpresaUN and then settled. Some results are also passed to the
 * session and database layers.
 */
#include "core/config_preload.h"

#include "core/company_data.h"
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/session.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <QStringList>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

namespace ModGlobal {

bool gMostrarStockenConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gArchivoDocTareas;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
bool gConfidencialidad = false;
bool gUsaMultiplesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStockUdKg = false;
QString gClasesPUsa;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
int16_t gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
platform::Currency gMaxDto;
platform::Currency gMaxDtoProforma;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaDeLoteING = false;
bool gAsignacionAutomaticaDeLoteINGOP = false;
// Also written by ObtieneDatosEmpresaUN, so a later call of it for another unit changes the
// condition of the whole program.
int16_t gCondicionIvaEmpresa = 0;
QString gCondicionIvaEmpresaTexto;
QString gTopDefault;

namespace {

const QString kSi = QStringLiteral("SI");
const QString kNo = QStringLiteral("NO");
constexpr long kColorCian = 16776960;
// Red sits in the low byte: 229 * 65536 + 252 * 256 + 255 = 15072511.
constexpr long kColorFondoSinColor = 15072511; // red 255, green 252, blue 229

// Executable names of the suite's sales and order programs, which count their own decimals.
const QStringList kProgramasDeVenta = {QStringLiteral("VENTAS"),      QStringLiteral("FACTURACION"),
                                       QStringLiteral("MOSTRADOR"),   QStringLiteral("PUNTODEVENTA"),
                                       QStringLiteral("PEDIDOS"),     QStringLiteral("PRESUPUESTOS"),
                                       QStringLiteral("REMITOS"),     QStringLiteral("PREVENTA"),
                                       QStringLiteral("TOMAPEDIDOS"), QStringLiteral("ORDENESVENTA")};

QString leer(const QString& clave) {
    return Cfg(clave, nullptr, QStringLiteral("DATOS"));
}

// The rules by which a stored text becomes a variable.
bool siFlag(const QString& valor) {
    // Off by default: a missing or blank setting is not SI.
    return platform::EqualsText(valor, kSi);
}
bool siRecortado(const QString& valor) {
    return siFlag(valor.trimmed());
}
bool salvoNo(const QString& valor) {
    // On by default: a missing setting counts as yes and only NO turns it off.
    return !platform::EqualsText(valor.trimmed(), kNo);
}
bool puestoSalvoNo(const QString& valor) {
    // Blank has to be ruled out first, since it differs from NO and would otherwise turn the
    // setting on.
    if (valor.trimmed().isEmpty()) return false;
    return !platform::EqualsText(valor, kNo);
}
int16_t entero(const QString& valor) {
    // Val takes the leading number, so "12.6" becomes 13 after rounding. A result outside 16 bits
    // throws, and the surrounding step then keeps the old value.
    return platform::CInt(QVariant(platform::Round(platform::Val(valor))));
}
platform::Currency importe(const QString& valor) {
    return gFunciones().TextoANumero(valor.trimmed());
}
long color(const QString& valor) {
    // Rounding to a whole amount first makes the division by the scale exact: 255.4 becomes 255,
    // held as 255 * kScale, and comes out as 255.
    const int64_t n = gFunciones().TextoANumero(valor).rounded(0).raw() / platform::Currency::kScale;
    // Checked before narrowing because long has only 32 bits on Windows; a colour out of range
    // throws instead of wrapping round.
    if (n < INT32_MIN || n > INT32_MAX)
        throw platform::VbError(platform::err::Overflow, QStringLiteral("Desbordamiento"));
    return long(n);
}

// Each step on its own: a failing read or conversion leaves its variable as it was.
void paso(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::VbError&) {
    }
}

bool esProgramaDeVenta() {
    const QString nombre = db::session::nombreEjecutable();
    for (const QString& programa : kProgramasDeVenta)
        if (platform::EqualsText(nombre, programa)) return true;
    return false;
}

void leeUsuario() {
    if (!gDB().gOpenFlag) return;
    const QString sql = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                        gDB().SQLValue(gUsuarioSistema, QStringLiteral("'")).toString();
    db::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    if (rs.State() == db::adStateClosed) return;
    auto& f = gFunciones();
    if (!rs.Eof()) {
        gUNegocio = f.CampoATexto(rs[QStringLiteral("UNegocio")].Value());
        // The user's column can take the proforma away but not grant it: it is looked at only when
        // the company uses proformas, and a null there keeps the company's answer.
        if (gUsaFacturaProforma) {
            const auto ver = rs[QStringLiteral("verproforma")];
            if (!ver.isNull()) gUsaFacturaProforma = ver.toBool();
        }
        // "A,B,C" is kept as "ABC".
        gClasesPUsa =
            f.CampoATexto(rs[QStringLiteral("CLASEPUSA")].Value()).trimmed().remove(QLatin1Char(','));
    } else {
        // Nothing of the previous user carries over to one without a row.
        gUNegocio.clear();
        gClasesPUsa.clear();
    }
    gDB().CierraRecordset(rs);
}

void reglaColores() {
    // Letters in the background colour would be invisible, so the stored pair is reset to
    // background 16774118 and letters 0. Two zeros end here as well, which is why the last test of
    // this rule only meets a zero background with another letter colour.
    if (gCFondo == gCLetra) {
        GrabaDfg(QStringLiteral("CFondo"), QVariant(qlonglong(kColorFondoPorDefecto)), QString(), false,
                 QStringLiteral("DATOS"));
        GrabaDfg(QStringLiteral("CLetra"), QVariant(qlonglong(0)), QString(), false, QStringLiteral("DATOS"));
        gCFondo = kColorFondoPorDefecto;
    }
    if (gCFondo == kColorCian) gCFondo = kColorFondoPorDefecto;
    if (gCFondo == 0) gCFondo = kColorFondoSinColor;
}

std::optional<int16_t> enteroExacto(const QString& texto) {
    // Unlike entero, the whole text must be a number: "3x" gives nothing here, whereas Val would
    // read 3. A number too big for 16 bits throws.
    if (!platform::IsNumeric(texto)) return std::nullopt;
    return platform::CInt(QVariant(texto));
}

} // namespace

void CfgMasUsadas(const QString& carpetaPrograma) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Set before the first read: the cache keys carry this name, and GrabaDfg, used by the colour
    // rule, fails on a blank one.
    gTablaConfiguracion = QStringLiteral("ta_configuracion");
    // Forced, since values loaded over an earlier connection may belong to another database.
    paso([] { CfgCachePrecargarConfiguracion(true); });

    paso([] { gMostrarStockenConsultas = siFlag(leer(QStringLiteral("MostrarStockenConsultas"))); });
    paso([] { gTituloClientes = leer(QStringLiteral("TituloClientes")).trimmed(); });
    paso([] { gTituloProveedores = leer(QStringLiteral("TituloProveedores")).trimmed(); });
    gArchivoDocTareas = carpetaPrograma + QStringLiteral("BXDOCTareas.bxw");
    paso([] {
        gExigeClaveConsultaLikeArticulos = siFlag(leer(QStringLiteral("EXIGECLAVECONSULTALIKEARTICULOS")));
    });
    paso([] { gUsaConsultaLike = siFlag(leer(QStringLiteral("UsaConsultaLike"))); });
    paso([] { gCantidadDecimales = leer(QStringLiteral("CantidadDecimales")); });
    paso([] {
        gConfidencialidad = siFlag(leer(QStringLiteral("SS_CONFIDENCIALIDAD")));
        db::session::gConfidencialidad = gConfidencialidad;
    });
    // Comes after the general count so that it can replace it, and only when positive: with "2" in
    // general, a sales count of "3" gives "3", while "0" or blank leaves "2".
    if (esProgramaDeVenta()) {
        paso([] {
            const QString decimalesVentas = leer(QStringLiteral("CantidadDecimalesVentas"));
            if (platform::Val(decimalesVentas) > 0) gCantidadDecimales = decimalesVentas;
        });
    }
    paso([] { gUsaMultiplesMonedas = siFlag(leer(QStringLiteral("UsaMultilesMonedas"))); });
    paso([] { gUsaFacturaProforma = siFlag(leer(QStringLiteral("UsaFacturaProforma"))); });
    paso([] { gUsaCCosto = siFlag(leer(QStringLiteral("USACCOSTO"))); });
    paso([] { gUsaStockUdKg = siFlag(leer(QStringLiteral("USA_STK_STOCK_UDKG"))); });
    // Has to follow UsaFacturaProforma, which the user's row may switch off.
    paso(leeUsuario);
    // Covers a user without a row or without a unit, and one whose row could not be read while no
    // unit was set.
    if (gUNegocio.isEmpty()) gUNegocio = QStringLiteral("   1");
    paso([] { gUnidadMedidaM3 = leer(QStringLiteral("UNIDADDEMEDIDA_M3")).trimmed(); });
    paso([] { gUnidadMedidaBL = leer(QStringLiteral("UNIDADDEMEDIDA_BL")).trimmed(); });
    paso([] { gUnidadMedidaKG = leer(QStringLiteral("UNIDADDEMEDIDA_KG")).trimmed(); });
    paso([] { gPeriodo = entero(leer(QStringLiteral("PERIODO"))); });
    paso([] { gRazonSocialPorUneg = siRecortado(leer(QStringLiteral("RazonSocialPorUneg"))); });
    paso([] { gValidaCodigoBarra = siRecortado(leer(QStringLiteral("VALIDACODIGOBARRA"))); });
    paso([] { gCFondo = color(leer(QStringLiteral("CFondo"))); });
    paso([] { gCLetra = color(leer(QStringLiteral("CLetra"))); });
    paso(reglaColores);
    paso([] { gModuloOrdenDeTrabajo = salvoNo(leer(QStringLiteral("ModuloOrdenDeTrabajo"))); });
    paso([] { gVModificaCPrecio = puestoSalvoNo(leer(QStringLiteral("V_ModificaCPrecio"))); });
    paso([] { gCModificaCPrecio = puestoSalvoNo(leer(QStringLiteral("C_ModificaCPrecio"))); });
    paso([] { gMaderera = puestoSalvoNo(leer(QStringLiteral("MADERERA"))); });
    paso([] { gMadTiras = leer(QStringLiteral("MAD_TIRAS")).trimmed(); });
    paso([] { gMadP2 = leer(QStringLiteral("MAD_P2")).trimmed(); });
    paso([] { gMadML = leer(QStringLiteral("MAD_ML")).trimmed(); });
    paso([] { gMadM2 = leer(QStringLiteral("MAD_M2")).trimmed(); });
    paso([] { gMadHojas = leer(QStringLiteral("MAD_HOJAS")).trimmed(); });
    paso([] { gMadMLP2 = leer(QStringLiteral("MAD_ML_P2")).trimmed(); });
    paso([] { gMadM2P2 = leer(QStringLiteral("MAD_M2_P2")).trimmed(); });
    paso([] { gMadMLM2 = leer(QStringLiteral("MAD_ML_M2")).trimmed(); });
    paso([] { gCuentaCtroDist = leer(QStringLiteral("CuentaCtroDist")).trimmed(); });
    paso([] { gMaxDto = importe(leer(QStringLiteral("MaxDto"))); });
    paso([] { gMaxDtoProforma = importe(leer(QStringLiteral("MaxDtoProforma"))); });
    paso([] { gPideClaveStockNeg = puestoSalvoNo(leer(QStringLiteral("PideClave_StockNeg"))); });
    paso([] { gPideClaveMarkUpBase = puestoSalvoNo(leer(QStringLiteral("PideClave_MarkUpBase"))); });
    paso([] { gPideClaveLimiteCredito = puestoSalvoNo(leer(QStringLiteral("PideClave_LimiteCredito"))); });
    paso([] { gBloqueoActivo = siFlag(leer(QStringLiteral("SS_BloqueoActivo"))); });
    paso([] { gUtilizarFechaDia = siFlag(leer(QStringLiteral("UTILIZARFECHADIA"))); });
    // The database layer's lookups read these two through its own copy.
    db::contexto::setBloqueoCuentas(gBloqueoActivo);
    db::contexto::setUtilizarFechaDia(gUtilizarFechaDia);
    paso([] {
        gAsignacionAutomaticaDeLoteING = siFlag(leer(QStringLiteral("AsignacionAutomaticaDeLoteING")));
    });
    paso([] {
        gAsignacionAutomaticaDeLoteINGOP = siFlag(leer(QStringLiteral("AsignacionAutomaticaDeLoteINGOP")));
    });
    paso([] { gCondicionIvaEmpresa = entero(leer(QStringLiteral("CONDIVAEMPRESA"))); });

    // The company's IVA condition follows the user's unit; a text that is no number keeps the
    // configured one.
    const int16_t condicionConfigurada = gCondicionIvaEmpresa;
    paso([] {
        // The call is made for its effect on the two condition variables; these outputs are
        // dropped. The condition starts empty, so it comes from the unit or, failing that, from
        // the company.
        QString razonSocial, cuit, inicio, ingresosBrutos, condicion, puntoDeVenta, domicilio;
        ObtieneDatosEmpresaUN(gUNegocio, razonSocial, cuit, inicio, ingresosBrutos, condicion, puntoDeVenta,
                              domicilio);
    });
    gCondicionIvaEmpresa = condicionConfigurada;
    // With 4 configured, a unit text of "6" ends as 6, while "X" leaves 4 instead of the 1 set by
    // the call.
    paso([] {
        if (const auto condicion = enteroExacto(gCondicionIvaEmpresaTexto)) gCondicionIvaEmpresa = *condicion;
    });
    // A missing or zero condition ends as 1, the same value as kCondicionIvaPorDefecto.
    if (gCondicionIvaEmpresa == 0) gCondicionIvaEmpresa = 1;

    paso([] {
        // Kept as text; the default covers a blank setting, not a read that throws, which leaves
        // the earlier value.
        gTopDefault = leer(QStringLiteral("Top_Default"));
        if (gTopDefault.trimmed().isEmpty()) gTopDefault = QStringLiteral("1000");
    });
}

} // namespace ModGlobal
