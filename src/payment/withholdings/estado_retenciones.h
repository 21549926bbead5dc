#pragma once
// What the withholding computation keeps for one order of one form: what it read once (account
// kinds, withholding codes and scales, the supplier's exemption, the credits' VAT books), the
// month's earlier bases and withholdings with what they were read for, the code each cached rate
// was chosen for and the result of the last pass. The form's reset drops it; a new supplier
// empties the order's part.
#include "payment/modelo/formulario_pago.h"
#include "payment/withholdings/agente_retencion.h"
#include "payment/withholdings/base_imponible.h"

#include "platform/currency.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace retenciones {

enum class Impuesto { Ganancias = 0, IIBB = 1, IVA = 2, SUSS = 3 };
inline constexpr int kImpuestos = 4;

// One row of a code's scale: from Desde to Hasta, Importe plus Porcentaje of the excess over
// sobreExcedente. Empty bounds never match; empty amounts raise an error when the row applies.
struct FilaEscala {
    std::optional<platform::Currency> desde, hasta, importe, sobreExcedente;
    platform::Currency porcentaje;
};

// A withholding code's row of V_TA_RETENCIONES and its scale.
struct CodigoRetencion {
    QString id;
    std::optional<platform::Currency> minimo; // MINIMONOIMPONIBLE (empty raises when needed)
    platform::Currency porcentaje;            // empty reads 0
    platform::Currency minimoExcluido;        // empty or negative reads 0
    bool noAcumulativa = false;
    std::vector<FilaEscala> escala;
};

// Where a tax's rate came from.
enum class FuenteAlicuota { Ninguna, Porcentaje, Archivo, EnLinea, Padron, Cache };

// One tax of one pass.
struct CalculoImpuesto {
    bool corrio = false;          // its code is set and the company withholds it
    platform::Currency base;      // T handed to the per-tax computation (earlier base included)
    platform::Currency propia;    // this payment's share of the base, stored with the withholding
    platform::Currency minimo;    // MINIMONOIMPONIBLE
    platform::Currency imponible; // the base less the minimum
    platform::Currency alicuota;  // per cent
    FuenteAlicuota fuente = FuenteAlicuota::Ninguna;
    platform::Currency escala;         // the scale rows' part of R (0 without a scale), once rounded
    platform::Currency retencion;      // R, once rounded to the configured decimals
    platform::Currency anteriores;     // withheld earlier in the month
    platform::Currency minimoExcluido; // X
    platform::Currency importe;        // W, shown in the box
    bool cortado = false;              // the rate step stopped this tax (padron out of date)
};

struct ResultadoRetenciones {
    bool calculado = false;  // the pass got past its early returns
    bool exento = false;     // it stopped at the supplier's exemption: no tax has a base
    platform::Currency base; // B: the order's base after the credits
    std::array<CalculoImpuesto, kImpuestos> impuestos;
    const CalculoImpuesto& operator[](Impuesto i) const { return impuestos[size_t(i)]; }
};

// The month's earlier figures of the supplier, per tax, and what they were read for.
struct FigurasMes {
    bool leidas = false;
    QString cuenta, cuit;
    int mes = 0, anio = 0;
    std::array<QString, kImpuestos> codigos;
    std::array<platform::Currency, kImpuestos> base, retenido;
};

} // namespace retenciones

struct EstadoRetenciones {
    // The order's reads, for the supplier `proveedor`.
    QString proveedor;
    QHash<QString, std::optional<retenciones::CodigoRetencion>> codigos;
    // The agent flags, read at the order's first pass for the business unit `agenteUnidad`.
    std::optional<ModGlobal::AgenteRetencion> agente;
    QString agenteUnidad;
    bool exencionLeida = false;
    QVariant exencion; // FHVTOEXENTO of the supplier's additional data (null: none)
    // The VAT-book figures of a credit voucher's entry line (none: no line), by "tc|suc|nro|letra".
    QHash<QString, std::optional<retenciones::FigurasIva>> figurasCreditos;
    // Vouchers ("FCC 0001-00001301 A") the clerk was told carry no taxable base.
    QSet<QString> avisadosSinBase;

    // The code each rate cache of the form was chosen for, and every code's rate chosen in the order
    // (by tax, then by trimmed upper-case code): a code chosen again keeps its first rate.
    std::array<QString, retenciones::kImpuestos> codigoAlicuota;
    std::array<QHash<QString, platform::Currency>, retenciones::kImpuestos> alicuotasPorCodigo;
    // What the IIBB rate's questions were asked for (supplier, date, padron settings) and whether
    // the padron was found out of date: asked once, they stand for every later pass of the order.
    QString consultaIIBB;
    bool padronVencido = false;
    // The padron's IIBB rate taken without a word under the manual switch, and what for.
    QString consultaCallada;
    std::optional<platform::Currency> padronCallado;

    retenciones::FigurasMes mes;
    // The order's base is what it pays vouchers that carry none: a credit without an entry line
    // then comes off whole, as nothing tells its VAT.
    bool basePorPagado = false;
    retenciones::ResultadoRetenciones ultimo;
    platform::Currency ultimoMedios;
    bool enCurso = false;

    // Empties what was read for the order (not the month figures).
    void limpiaOrden();
};

namespace retenciones {

// The form's state, created on first use; its order part is emptied when the supplier changed.
EstadoRetenciones& Estado(FormularioPago& f);
// A new supplier was accepted: the order's reads and the four rate caches are emptied.
void NuevoProveedor(FormularioPago& f);

// The program-wide on-line IIBB rate (the same one the form's reset empties).
std::optional<platform::Currency>& gAlicuotaIIBB();

// Rates as text: "2", "10,5" (the regional decimal separator, no trailing zeros).
QString TextoAlicuota(platform::Currency alicuota);
// The one reader of a rate text (the rate files, the padron, the web service's answer): "3.00",
// "3,5", "10,5" and "2" all read as the rate; a text that is no number (blank, a NUL, letters)
// reads nothing, never 0: each reader refuses it on its own road.
std::optional<platform::Currency> LeeAlicuota(const QString& texto);
// A text as read, quoted, its control characters shown ("<NUL>", "<0D>"), for a refusal's words.
QString TextoLeido(const QString& texto);

// The supplier account typed in the header, untrimmed and trimmed.
QString CuentaProveedor(FormularioPago& f);

} // namespace retenciones
