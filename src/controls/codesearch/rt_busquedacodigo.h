#pragma once
// Lays the code-search control over a host field when a key is released in it.
#include <QString>
#include <cstdint>

class BusquedaCodigo;
class QLineEdit;

namespace Rt_BusquedaCodigo {

// Hosts call it from the field's key-up with mode "0" (position within the form); "1" uses the
// field's own position, anything else the corner. The field names its table in its "Tag"
// property, which is left as it was.
void UbicarBusquedaCodigo(BusquedaCodigo& control, QLineEdit* campo, int16_t& KeyCode, QString& modo);

} // namespace Rt_BusquedaCodigo
