#pragma once
// Listing lines of FTP servers and the date values of the listed entries.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace modFTP {

// A UTC time as the local date value (days since 1899-12-30); 0 for an invalid time.
double FileTimeAFecha(const QDateTime& utc);
// A date value back as a local date and time.
QDateTime FechaDeValor(double valor);

struct EntradaListado {
    QString nombre;
    bool carpeta = false;
    int64_t tamano = 0;
    QDateTime modificado; // UTC; invalid when the line gave none
};

// One MLSD line ("type=file;size=3;modify=20240101120000; name"); nullopt for the entries of the
// folder itself and its parent, and for lines that are not entries.
std::optional<EntradaListado> LineaMlsd(const QString& linea);
// One LIST line in the Unix ("drwxr-xr-x 2 u g 4096 Jan 01 12:00 name") or DOS
// ("01-31-24  10:15AM  <DIR>  name") form; nullopt for "total", ".", ".." and unknown lines.
std::optional<EntradaListado> LineaList(const QString& linea, const QDate& hoy = QDate::currentDate());

} // namespace modFTP
