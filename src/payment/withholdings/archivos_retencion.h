#pragma once
// Rates that come from files instead of the withholding code: the per-code rate file (a rate per
// CUIT) and the monthly padron of the Province of Buenos Aires (fixed records sorted by CUIT).
// No widgets: the payment form hands in what it shows and the values it holds.
#include "platform/currency.h"

#include <QDate>
#include <QString>
#include <functional>

namespace retenciones {

using Mensaje = std::function<void(const QString&)>;

// The rate in per cent for `cuit` in a rate file: lines of ";" fields, field 4 the CUIT, field 5
// the rate per thousand; the first matching line wins, 0 when none. CR LF, LF or CR alone end a
// line. `ruta` is the configured path (Windows paths accepted); a missing file is reported and gives
// 0; a rate that is no number, or a UTF-16 file, is asked about naming the file (and the line) and
// gives 0, never silently. A matching last line without its end and with fewer fields than the
// line before it (a copy cut short) is asked about: Retry reads the file again, Ignore takes the
// line as it stands. `mensaje` receives the status-line texts.
platform::Currency LeeAlicuotaArchivo(const QString& ruta, const QString& cuit, const Mensaje& mensaje);

// The whole lookup for a withholding code and a supplier account: the path of "ARCH_RET_" + code
// and the supplier's document number (MA_CUENTASADIC); 0 without reading anything when either is
// missing.
platform::Currency AlicuotaArchivoRetencion(const QString& codigo, const QString& cuenta,
                                            const Mensaje& mensaje);

// The padron's file of the month of `fecha`: folder + "PadronRGSRet" + MM + yyyy + ".txt".
QString NombreArchivoPadron(const QString& carpeta, const QDate& fecha);

// Binary search of a CUIT in the padron of the month of `fecha`. `carpeta` comes in as the
// configured folder and goes out as the file's name; `cuit` goes out without "-", "/" and ".";
// "ELPRIMERO" asks for record 1. Returns the record found (from 1) or 0, with its three dates
// (DDMMYYYY) and its withholding rate; when nothing is found the dates are emptied and both
// rates are 0. A missing file is reported and leaves the outputs as they were; an empty one is
// reported too and answers 0 for anybody. A file whose
// records are not 56 bytes ending in CR LF (other line ends, a record cut short; the last record
// may lack its CR LF) is refused with a message naming it and what is wrong: -1, the dates emptied
// and both rates 0, never a rate read from a misplaced column; so is a record found whose rate is
// no number (a NUL, letters, blanks).
int32_t BuscaCuitPadronIIBBPciaBsAs(QString& carpeta, QString& cuit, QString& fechaEmision,
                                    QString& vigenciaDesde, QString& vigenciaHasta,
                                    platform::Currency& alicuotaPercepcion,
                                    platform::Currency& alicuotaRetencion, const QDate& fecha);

// Records read by the last padron search (tests and the benchmark).
int lecturasUltimaBusqueda();

} // namespace retenciones
