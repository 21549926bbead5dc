#pragma once
// The report file of a voucher: which definition serves a report name and each of the first four
// printed copies (report table, the workstation's own rows, liquidation rows, the unit's folder,
// electronic forms), the default form of a name, and the cache under the temporary folder.
#include <QString>
#include <array>

namespace printing {

// Files of the first to the fourth printed copy: position 1 is [0].
using ListaCopias = std::array<QString, 4>;

// A report file "exists" when the definition of its base name lies in its own folder; for the
// program folder also in the data folder's "reports" (the site's own definitions, first), the
// program folder's "reports" subfolder and among the shipped definitions.
bool ExisteReporte(const QString& ruta);
// The definition a report file stands for, or "" (same rule).
QString DefinicionReporte(const QString& ruta);
// Something under that definition's name that is no plain file (a folder, a pipe...), or "".
QString DefinicionReporteEspecial(const QString& ruta);
// The data folder's "reports": where a site puts definitions of its own.
QString CarpetaReportesDatos();
// A report file of the program folder as messages name it: in the data folder's "reports".
QString NombreParaMensaje(const QString& archivo);
// The cache folder: "KVR_RPT_CACHE" in the temporary folder.
QString CarpetaCacheReportes();

} // namespace printing

namespace ModGlobal {

// The path the report engine opens for one file of the report table: the default form when none
// is named, bare names in the program folder, a warning and the default form when it is
// missing, served from the cache. Never fails.
QString ResuelveRutaReporte(const QString& archivo, const QString& nombre);

// While one lives (they nest), a file resolved again for the same report name gives the path and
// the warning of its first resolution without listing the folders and reading the definition
// again: one report's result and its copies mostly name the same file.
class RutasReporteRetenidas {
public:
    RutasReporteRetenidas();
    ~RutasReporteRetenidas();
    RutasReporteRetenidas(const RutasReporteRetenidas&) = delete;
    RutasReporteRetenidas& operator=(const RutasReporteRetenidas&) = delete;

private:
    bool m_propia = false;
};

// The report file of a report name (and the copy files) for this workstation. `usuario` not
// blank skips the workstation's own rows; `idComprobante` may be empty.
QString NombreReporte(const QString& nombre, const QString& usuario, printing::ListaCopias& copias,
                      const QString& idComprobante);

} // namespace ModGlobal
