#pragma once
// The IIBB withholding rate asked of the provincial revenue agency's web service: the request,
// its multipart POST, the wait behind a status window and the reading of the answer.
#include "platform/currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Inet1;

namespace ModIIBBRetPercOnLine {

// Transport settings; start-up may change them.
struct Ajustes {
    bool permitirHttp = false;  // plain HTTP beyond the loopback address (a local test server)
    int tiempoLimiteMs = 30000; // the whole exchange
};
Ajustes& ajustes();

inline constexpr char kBoundary[] = "---------------------------7d74e718a0548";

// Lower-case hexadecimal MD5 of the text's Latin-1 bytes.
QString CalculaMD5(const QString& texto);
// The request text; dates as d/m/yyyy, the CUIT as stored (dashes removed here). Empty when a date
// is no date: the request carries its dates as yyyymmdd, never another text.
QString ArmaPeticion(const QString& fechaDesde, const QString& fechaHasta, const QString& cuit);
// The multipart body around a request (user and password as UTF-8).
QByteArray ArmaCuerpo(const QString& usuario, const QString& clave, const QString& peticion);

// Builds the request from the configuration ("UserRentas", "PasswordRentas", "URLRentas") and
// starts the POST on `inet`; does not wait. False, with the reason, when nothing was sent
// (an address that is not HTTPS nor a local HTTP one, or a transfer already running).
bool ConsultaAlicuotaOnLine(Inet1& inet, const QString& fechaDesde, const QString& fechaHasta,
                            const QString& cuit, QString* motivo = nullptr);

// What the wait shows: the status window, registered by the widgets.
class VentanaEstado {
public:
    virtual ~VentanaEstado() = default;
    virtual void mostrar() = 0;
    virtual void AgregaMensaje(const QString& mensaje, int esperaSegundos) = 0;
    virtual void cerrar() = 0;
};
void setFabricaVentanaEstado(std::function<std::unique_ptr<VentanaEstado>()> fabrica);

// The rate step's on-line request, once per order: when `codigoIIBB` is not blank,
// "UsaIIBBRetPercOnLine" is "SI" and `gAlicuotaIIBB` is empty, asks the rate for the month of
// `fecha` and the supplier `cuenta` (its document number in vt_proveedores), waits behind the
// status window and leaves the answer's rate in `gAlicuotaIIBB`, or shows why there is none.
// True when a rate was obtained now; otherwise `motivo` (when given) says why, in Spanish.
bool PideAlicuotaIIBB(std::optional<platform::Currency>& gAlicuotaIIBB, const QString& codigoIIBB,
                      const QDate& fecha, const QString& cuenta, QString* motivo = nullptr);

// "UsaIIBBRetPercOnLine" is "SI" (in any case): the rate is asked on line.
bool ConsultaEnLinea();

// Reading an answer: the rate, or none with the message shown (exposed for tests).
std::optional<platform::Currency> LeeRespuesta(const QByteArray& respuesta, QString* motivo = nullptr);

} // namespace ModIIBBRetPercOnLine
