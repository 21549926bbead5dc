#pragma once
// The decimals of the order's amounts.

namespace ModGlobal {

// The decimals amounts are shown and typed with (FmtMoneda's -1).
int DecimalesConfigurados();

} // namespace ModGlobal
