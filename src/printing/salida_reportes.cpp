/*
 * Sends report jobs through three replaceable places held for the whole process: a channel object,
 * a ticket printer function and a selective printing function. The print calls look up the current
 * occupant each time, so an exchange takes effect from the next call. The Establece functions
 * return the previous occupant, which lets a caller put it back.
 */
#include "printing/salida_reportes.h"

#include "printing/impresion_selectiva.h"

namespace printing {
namespace {

std::shared_ptr<CanalReportes>& canal() {
    static std::shared_ptr<CanalReportes> c = std::make_shared<CanalReportes>();
    return c;
}

ImprimeEnComanderaFn& comandera() {
    static ImprimeEnComanderaFn fn;
    return fn;
}

ImpresionSelectivaFn& selectiva() {
    static ImpresionSelectivaFn fn;
    return fn;
}

} // namespace

void CanalReportes::imprimir(engine::ExtReportes& reportes, const LlamadaReporte& l) {
    reportes.Imprimir(l.reporte, l.camposOrden, l.seleccion, l.conexion, l.formulas[0], l.formulas[1],
                      l.formulas[2], l.formulas[3], l.formulas[4], l.subreporte1, l.medio, l.subreporte2);
}

void CanalReportes::finImpresion(engine::ExtReportes& reportes, int16_t codigo) {
    reportes.FinImpresion(codigo);
}

// A null argument is replaced by a fresh CanalReportes, so canal() is never empty and the print
// calls can dereference it unchecked.
std::shared_ptr<CanalReportes> EstableceCanalReportes(std::shared_ptr<CanalReportes> nuevo) {
    return std::exchange(canal(), nuevo ? std::move(nuevo) : std::make_shared<CanalReportes>());
}

void ImprimirReporte(const LlamadaReporte& llamada) {
    canal()->imprimir(engine::gReportes(), llamada);
}

void FinImpresion(int16_t codigo) {
    canal()->finImpresion(engine::gReportes(), codigo);
}

ImprimeEnComanderaFn EstableceImpresionComandera(ImprimeEnComanderaFn fn) {
    return std::exchange(comandera(), std::move(fn));
}

void ImprimeEnComandera(const QString& tipo, const QString& idComprobante, const QString& destino,
                        bool cocina, bool barra) {
    // With no function installed the call does nothing and reports nothing.
    if (comandera()) comandera()(tipo, idComprobante, destino, cocina, barra);
}

ImpresionSelectivaFn EstableceImpresionSelectiva(ImpresionSelectivaFn fn) {
    return std::exchange(selectiva(), std::move(fn));
}

bool ImpresionSelectiva(const CopiaImpresa& copia) {
    return selectiva() ? selectiva()(copia) : ModGlobal::ImprimeSelectivoPorRubro(copia);
}

} // namespace printing
