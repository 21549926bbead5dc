/*
 * Finds and reads the program's settings file and checks its contents against kClaves. Reading
 * goes from a Clave to its section and name as text, and then to IniFile. Checking goes the other
 * way, from the names found in a file back to the list, ignoring letter case.
 */
#include "platform/pagos_ini.h"

#include "platform/ini.h"
#include "platform/paths.h"

namespace platform::pagosini {

namespace {

QString texto(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool igual(const QString& a, std::string_view b) {
    return a.compare(texto(b), Qt::CaseInsensitive) == 0;
}

// With the pattern "COM#", "com12" matches, while "COM" has no number and "COM1a" does not end in
// digits alone.
bool nombreCoincide(const QString& nombre, std::string_view patron) {
    if (!patron.ends_with('#')) return igual(nombre, patron);
    const QString prefijo = texto(patron.substr(0, patron.size() - 1));
    if (nombre.size() <= prefijo.size() || !nombre.startsWith(prefijo, Qt::CaseInsensitive)) return false;
    for (qsizetype i = prefijo.size(); i < nombre.size(); ++i)
        if (!nombre.at(i).isDigit()) return false;
    return true;
}

} // namespace

QString Seccion(const Clave& c) {
    return texto(c.seccion);
}

QString Nombre(const Clave& c) {
    return texto(c.nombre);
}

QString Nombre(const Clave& c, int numero) {
    QString n = Nombre(c);
    if (n.endsWith(QLatin1Char('#'))) n.chop(1);
    return n + QString::number(numero);
}

QString NombreArchivo() {
    return QStringLiteral("pagos.ini");
}

QString Ruta() {
    return paths::findCaseInsensitive(paths::dataFile(NombreArchivo()));
}

// Opens the file on each call; for several keys, pass one open IniFile to the other overload.
QString Lee(const Clave& c, const QString& defecto) {
    return Lee(IniFile(Ruta()), c, defecto);
}

QString Lee(const IniFile& ini, const Clave& c, const QString& defecto) {
    return ini.read(Seccion(c), Nombre(c), defecto);
}

bool EsConocida(const QString& seccion, const QString& nombre) {
    for (const Clave& c : kClaves)
        if (igual(seccion, c.seccion) && nombreCoincide(nombre, c.nombre)) return true;
    return false;
}

bool EsSeccionConocida(const QString& seccion) {
    for (const Clave& c : kClaves)
        if (igual(seccion, c.seccion)) return true;
    return false;
}

QStringList ClavesDesconocidas(const QString& ruta) {
    QStringList desconocidas;
    const IniFile ini(ruta);
    for (const QString& seccion : ini.sections()) {
        // Sections outside the list are skipped whole, so their keys are not reported.
        if (!EsSeccionConocida(seccion)) continue;
        for (const QString& nombre : ini.keys(seccion)) {
            const QString linea = QStringLiteral("[%1] %2").arg(seccion, nombre);
            // A key repeated in another letter case is reported once, in its first spelling.
            if (!EsConocida(seccion, nombre) && !desconocidas.contains(linea, Qt::CaseInsensitive))
                desconocidas << linea;
        }
    }
    return desconocidas;
}

} // namespace platform::pagosini
