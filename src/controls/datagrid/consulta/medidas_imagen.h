#pragma once
// The size a picture is shown at in the grid's picture box.
#include <utility>

namespace datagrid {

// The fitted size of a picture (single precision, the shrinking loop of the old routine).
std::pair<float, float> AjustarMedidas(float ancho, float alto, float anchoMax, float altoMax);

} // namespace datagrid
