// Totals and withholdings: the least the form needs until the computation is in.
#include "payment/form/servicios_pago.h"

#include "payment/form/modos_pago.h"

#include "payment/accounts/tipos_credito.h"

#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"

// Two paths fill the amount: an installed computation overwrites it, while the fallback adds to
// what the caller passed. Starting from zero, as InicializaGridsPago does, gives the means total
// alone on either path.
void ServiciosPago::ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago) {
    if (CalculoRetenciones* c = calculoRetenciones()) {
        importeEnMediosDePago = c->ObtieneTotales(f);
        return;
    }
    // Without the totals computation only the means total is handed back.
    GrillaPago& g = f.MSFlexGrid2();
    platform::Currency medios;
    // Row 0 holds the headings. Column 0 is the type and column 7 the amount; lines without a type
    // are skipped, and so are credit types. Lines of 300 and 200 with a credit line of 50 between
    // them add 500.
    for (int r = 1; r < g.Rows(); ++r) {
        const QString tipo = g.TextMatrix(r, 0).trimmed();
        if (tipo.isEmpty()) continue;
        if (!ast::EsTipoCredito(tipo)) medios += gFunciones().TextoAImporte(g.TextMatrix(r, 7));
    }
    importeEnMediosDePago += medios;
}

// Without an installed computation this and the two methods below do nothing, so the form's
// figures stay as they were.
void ServiciosPago::CalculaBaseImponible(FormularioPago& f, const QString& tco, const QString& suc,
                                         const QString& nro, const QString& letra, int enFila,
                                         platform::Currency pagosACuenta) {
    if (CalculoRetenciones* c = calculoRetenciones())
        c->CalculaBaseImponible(f, tco, suc, nro, letra, enFila, pagosACuenta);
}

void ServiciosPago::CalculaRetencionAnterior(FormularioPago& f) {
    if (CalculoRetenciones* c = calculoRetenciones()) c->CalculaRetencionAnterior(f);
}

void ServiciosPago::CalculaRetenciones(FormularioPago& f) {
    if (CalculoRetenciones* c = calculoRetenciones()) c->CalculaRetenciones(f);
}

// The null test comes first in the return, so with no computation installed the answer is no and
// nothing is called.
bool ServiciosPago::EsAgenteRetencion() {
    CalculoRetenciones* c = calculoRetenciones();
    return c && c->EsAgenteRetencion();
}

bool ServiciosPago::EsAgenteRetencionGanancias() {
    CalculoRetenciones* c = calculoRetenciones();
    return c && c->EsAgenteRetencionGanancias();
}
