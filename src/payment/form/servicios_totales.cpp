// Totals and withholdings: the least the form needs until the computation is in.
#include "payment/form/servicios_pago.h"

#include "payment/form/modos_pago.h"

#include "core/suite_programs.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "db/engine/recordset.h"
#include "db/statements.h"
#include "ext/ext_funciones.h"
#include "platform/dialogs.h"

void ServiciosPago::ObtieneTotales(FormularioPago& f, platform::Currency& importeEnMediosDePago) {
    // Without the totals computation only the means total is handed back.
    GrillaPago& g = f.MSFlexGrid2();
    platform::Currency medios;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString tipo = g.TextMatrix(r, 0).trimmed().toUpper();
        if (tipo.isEmpty()) continue;
        static const QStringList creditos = {QStringLiteral("ND"),   QStringLiteral("NCC"),
                                             QStringLiteral("NCCP"), QStringLiteral("PG"),
                                             QStringLiteral("PGFP"), QStringLiteral("OPG")};
        if (!creditos.contains(tipo)) medios += gFunciones().TextoAImporte(g.TextMatrix(r, 7));
    }
    importeEnMediosDePago += medios;
}

void ServiciosPago::CalculaBaseImponible(FormularioPago&, const QString&, const QString&, const QString&,
                                         const QString&, int, platform::Currency) {}

void ServiciosPago::CalculaRetencionAnterior(FormularioPago&) {}

void ServiciosPago::CalculaRetenciones(FormularioPago&) {}

bool ServiciosPago::EsAgenteRetencion() {
    return false;
}

bool ServiciosPago::EsAgenteRetencionGanancias() {
    return false;
}
