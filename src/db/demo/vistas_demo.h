#pragma once
// Saved views of the data sheet's process ("pagos_PLAN_PAGOS") over the unpaid vouchers, with
// their server views: "Vencen este mes" (the favourite), "Por proveedor" (asks for the supplier
// and the voucher type) and "Vencidos" (a query of its own).
#include <QString>

namespace db {
class Connection;
}

namespace db::demo {

// The process and the source the views are made for.
inline constexpr const char* kProcesoPlanilla = "pagos_PLAN_PAGOS";
inline constexpr const char* kOrigenPlanilla = "CO_CPTES_IMPAGOS_2026";

// On an open connection whose schema is applied; false with a Spanish message in `error`.
bool fillDemoVistas(db::Connection& connection, QString* error = nullptr);

} // namespace db::demo
