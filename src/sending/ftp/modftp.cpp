/*
 * Reads single lines of FTP listings into entries and converts times to and from a count of days.
 * Both parsers strip the line end, fill an EntradaListado and answer nullopt for what is not a
 * usable entry. They label the time as UTC; FileTimeAFecha then turns such a time into a local day
 * count, and FechaDeValor turns a count back into a local time.
 */
#include "sending/ftp/modftp.h"

#include <QRegularExpression>
#include <QStringList>

namespace modFTP {

namespace {
const QDateTime& origen() {
    static const QDateTime o(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
    return o;
}
bool esPropiaOPadre(const QString& n) {
    return n == QLatin1String(".") || n == QLatin1String("..");
}
} // namespace

double FileTimeAFecha(const QDateTime& utc) {
    if (!utc.isValid()) return 0;
    const QDateTime local = utc.toLocalTime();
    // The local clock reading is relabelled as UTC, so that every day counts 24 hours and a
    // daylight saving change adds no stray hour. Local noon on 1900-01-01 gives 2.5.
    const QDateTime sinZona(local.date(), local.time(), Qt::UTC);
    const QDateTime base(origen().date(), QTime(0, 0), Qt::UTC);
    return static_cast<double>(base.msecsTo(sinZona)) / 86400000.0;
}

QDateTime FechaDeValor(double valor) {
    const QDateTime base(origen().date(), QTime(0, 0), Qt::UTC);
    // The cast truncates, so half a millisecond is added away from zero to round. Negative values
    // run straight back: -0.25 is 18:00 on 1899-12-29.
    const QDateTime t = base.addMSecs(static_cast<qint64>(valor * 86400000.0 + (valor >= 0 ? 0.5 : -0.5)));
    return QDateTime(t.date(), t.time(), Qt::LocalTime);
}

std::optional<EntradaListado> LineaMlsd(const QString& lineaEntera) {
    QString linea = lineaEntera;
    while (linea.endsWith(QLatin1Char('\r')) || linea.endsWith(QLatin1Char('\n')))
        linea.chop(1);
    // Only the first blank separates facts from name, so "type=file;size=3; my file.txt" keeps the
    // blank inside "my file.txt".
    const int blanco = linea.indexOf(QLatin1Char(' '));
    if (blanco < 0) return std::nullopt;
    EntradaListado e;
    e.nombre = linea.mid(blanco + 1);
    bool tieneTipo = false;
    for (const QString& hecho : linea.left(blanco).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int igual = hecho.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        const QString clave = hecho.left(igual).toLower();
        const QString valor = hecho.mid(igual + 1);
        if (clave == QLatin1String("type")) {
            tieneTipo = true;
            const QString t = valor.toLower();
            if (t == QLatin1String("cdir") || t == QLatin1String("pdir")) return std::nullopt;
            // A symbolic link is taken as a folder, whatever it points to.
            e.carpeta = t == QLatin1String("dir") || t.startsWith(QLatin1String("os.unix=slink"));
        } else if (clave == QLatin1String("size") || clave == QLatin1String("sizd")) {
            e.tamano = valor.toLongLong();
        } else if (clave == QLatin1String("modify")) {
            // Only the first 14 digits count, which drops a fraction of a second. The next line
            // changes the label to UTC without shifting the hour.
            e.modificado = QDateTime::fromString(valor.left(14), QStringLiteral("yyyyMMddHHmmss"));
            e.modificado.setTimeSpec(Qt::UTC);
        }
    }
    if (!tieneTipo || e.nombre.isEmpty() || esPropiaOPadre(e.nombre)) return std::nullopt;
    return e;
}

std::optional<EntradaListado> LineaList(const QString& lineaEntera, const QDate& hoy) {
    QString linea = lineaEntera;
    while (linea.endsWith(QLatin1Char('\r')) || linea.endsWith(QLatin1Char('\n')))
        linea.chop(1);
    // The group column is optional, and a single blank precedes the name, so further leading
    // blanks stay part of it.
    static const QRegularExpression unix(QStringLiteral(
        R"(^([dlbcps-])[rwxsStT-]{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+(\w{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.+)$)"));
    static const QRegularExpression dos(QStringLiteral(
        R"(^(\d{2})-(\d{2})-(\d{2,4})\s+(\d{1,2}):(\d{2})([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    EntradaListado e;
    if (const auto m = unix.match(linea); m.hasMatch()) {
        e.carpeta = m.captured(1) == QLatin1String("d");
        e.tamano = m.captured(2).toLongLong();
        e.nombre = m.captured(6);
        if (m.captured(1) == QLatin1String("l")) {
            const int flecha = e.nombre.indexOf(QLatin1String(" -> "));
            if (flecha > 0) e.nombre = e.nombre.left(flecha);
        }
        static const QStringList meses{"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
        // An unknown month gives 0, and the entry is kept with an invalid date.
        const int mes = static_cast<int>(meses.indexOf(m.captured(3).toLower())) + 1;
        const int dia = m.captured(4).toInt();
        const QString horaOAnio = m.captured(5);
        if (mes > 0) {
            if (horaOAnio.contains(QLatin1Char(':'))) {
                int anio = hoy.year();
                // A line with a time has no year. With hoy 2024-01-10, "Dec 25 10:00" would lie
                // ahead, so it becomes 2023; one day of slack allows for a server clock ahead of
                // ours. Capping the day at 28 keeps the tested date valid for 29 February.
                if (QDate(anio, mes, std::min(dia, 28)) > hoy.addDays(1)) --anio;
                e.modificado = QDateTime(QDate(anio, mes, dia),
                                         QTime::fromString(horaOAnio, QStringLiteral("H:mm")), Qt::UTC);
            } else {
                e.modificado = QDateTime(QDate(horaOAnio.toInt(), mes, dia), QTime(0, 0), Qt::UTC);
            }
        }
    } else if (const auto d = dos.match(linea); d.hasMatch()) {
        int anio = d.captured(3).toInt();
        // Two-digit years turn at 70: 69 is 2069 and 70 is 1970.
        if (anio < 100) anio += anio < 70 ? 2000 : 1900;
        int hora = d.captured(4).toInt();
        const QString ampm = d.captured(6).toUpper();
        // 03 PM becomes 15, 12 PM stays 12 and 12 AM becomes 0; with no mark the hour is taken as
        // 24-hour time.
        if (ampm == QLatin1String("PM") && hora < 12) hora += 12;
        if (ampm == QLatin1String("AM") && hora == 12) hora = 0;
        e.modificado = QDateTime(QDate(anio, d.captured(1).toInt(), d.captured(2).toInt()),
                                 QTime(hora, d.captured(5).toInt()), Qt::UTC);
        e.carpeta = d.captured(7) == QLatin1String("<DIR>");
        if (!e.carpeta) e.tamano = d.captured(7).toLongLong();
        e.nombre = d.captured(8);
    } else {
        return std::nullopt;
    }
    if (e.nombre.isEmpty() || esPropiaOPadre(e.nombre)) return std::nullopt;
    return e;
}

} // namespace modFTP
