#pragma once
// What the voucher print routines hand to the report class, and the roads that other parts of
// printing fill in: the ticket printer and the selective printing of order notes. Tests put
// recorders in these places; the program uses the report class itself.
#include "printing/engine/ext_reportes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace printing {

// The twelve arguments of one ExtReportes::Imprimir call.
struct LlamadaReporte {
    QString reporte;
    QStringList camposOrden;
    QString seleccion;
    QString conexion;
    std::array<std::optional<QString>, 5> formulas;
    QString subreporte1;
    QString medio;
    QString subreporte2;
};

class CanalReportes {
public:
    virtual ~CanalReportes() = default;
    virtual void imprimir(engine::ExtReportes& reportes, const LlamadaReporte& llamada);
    virtual void finImpresion(engine::ExtReportes& reportes, int16_t codigo);
};

// Installs another channel (null: the report class); returns the previous one.
std::shared_ptr<CanalReportes> EstableceCanalReportes(std::shared_ptr<CanalReportes> canal);
// One print, view or export on gReportes(); errors of the report class are raised.
void ImprimirReporte(const LlamadaReporte& llamada);
// Last call of a print run on gReportes().
void FinImpresion(int16_t codigo);

// The ticket printer: type, identifier, destination word, kitchen flag, bar flag.
using ImprimeEnComanderaFn = std::function<void(const QString& tipo, const QString& idComprobante,
                                                const QString& destino, bool cocina, bool barra)>;
ImprimeEnComanderaFn EstableceImpresionComandera(ImprimeEnComanderaFn fn);
void ImprimeEnComandera(const QString& tipo, const QString& idComprobante, const QString& destino,
                        bool cocina, bool barra);

// One printed copy of an order note, for the printing by article group that follows it.
struct CopiaImpresa {
    QString tc;
    QString idComprobante;
    QString formulaSeleccion;
    QStringList camposOrden;
    QString archivoCopia;
    QString etiquetaCopia;
};
// False when the user cancelled a printer question: the print routine then ends at once. Without
// an installed function the rules of the configuration table are run.
using ImpresionSelectivaFn = std::function<bool(const CopiaImpresa& copia)>;
ImpresionSelectivaFn EstableceImpresionSelectiva(ImpresionSelectivaFn fn);
bool ImpresionSelectiva(const CopiaImpresa& copia);

} // namespace printing
