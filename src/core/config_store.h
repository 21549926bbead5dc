#pragma once
// The configuration store: business settings of the suite in TA_CONFIGURACION (main database)
// and in the statistics database, with the dictionary cache the sales programs use.
// A key without a row reads as one blank " ".
#include <QString>
#include <QVariant>
#include <functional>

namespace ModGlobal {

// Name of the main database's configuration table; blank means "TA_CONFIGURACION".
extern QString gTablaConfiguracion;
// The cache was filled by the preload since it was last emptied.
extern bool gCfgCachePrecargada;

// One value. `valorAux` (when given) receives the auxiliary value; it is left untouched when
// the main connection is not open, in which case the result is empty text.
QString Cfg(const QString& clave, QString* valorAux = nullptr,
            const QString& grupo = QStringLiteral("DATOS"));
QString Cfg(const QString& clave, QString& valorAux, const QString& grupo = QStringLiteral("DATOS"));
// The auxiliary value of the row with this key (and this value, when not empty).
QString CfgAux(const QString& clave, const QString& valor = {});
// Writes one row: inserts it, or updates the row found (for "DATOS" by key alone, in whatever
// group holds it) and puts it in `grupo`. An empty `valorAux` keeps the stored auxiliary value.
// False when the write failed.
bool GrabaDfg(const QString& clave, const QVariant& valor, const QString& valorAux = {},
              bool politicaNegocio = false, const QString& grupo = QStringLiteral("DATOS"));

// The same on the statistics database (always TA_CONFIGURACION, no group condition).
QString CfgBX(const QString& clave, QString* valorAux = nullptr);
bool GrabaCfgBX(const QString& clave, const QVariant& valor, const QString& valorAux = {},
                bool politicaNegocio = false, const QString& grupo = QStringLiteral("DATOS"));

// The cache: on only under the executable names of the suite's sales programs.
bool CfgCacheHabilitado();
QString CfgCacheClave(const QString& clave, const QString& grupo);
void CfgCacheInicializar();
void CfgCachePrecargarConfiguracion(bool forzar);
bool CfgCacheObtener(const QString& clave, QString& valor, QString& valorAux, const QString& grupo);
void CfgCacheGuardar(const QString& clave, const QString& valor, const QString& valorAux,
                     const QString& grupo);
// A blank key empties the whole cache.
void CfgCacheQuitar(const QString& clave, const QString& grupo);

// While one lives, Cfg reads each key of the main database once: for a step that reads the same
// settings over and over and writes none (an order printed with its certificates). GrabaDfg and
// CfgCacheQuitar still drop what they change. Nests; the values go with the outermost.
class ConfiguracionRetenida {
public:
    ConfiguracionRetenida();
    ~ConfiguracionRetenida();
    ConfiguracionRetenida(const ConfiguracionRetenida&) = delete;
    ConfiguracionRetenida& operator=(const ConfiguracionRetenida&) = delete;
};

// While a ConfiguracionRetenida lives, `lee` runs once per `clave` and its value is held with the
// settings: the order and its certificates ask the same of one voucher, its type, its company
// and its printer. Without one, `lee` runs every time. An error thrown leaves nothing held.
QVariant Retenido(const QString& clave, const std::function<QVariant()>& lee);

// Makes ModGlobal::LeeConfiguracion read through Cfg.
void InstalaLectorConfiguracion();

} // namespace ModGlobal
