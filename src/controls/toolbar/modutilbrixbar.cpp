/*
 * Works out the toolbar style, a number from 1 to 5, and the title font for the current user and
 * database. ResolverEstilo leads the way: it completes the two names, lets BuscarSeccionEstilo
 * pick an INI section, reads its value and, while there is none, goes through the fall-backs
 * before MapearEstilo gives the final number. The database name comes from the command line first
 * and then from the environment. Two function-level statics hold the workstation reader and
 * command line that tests may put in place, and they last until replaced.
 */
#include "modutilbrixbar.h"

#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/workstation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace ModUtilBrixBar {
namespace {

// Returns a reference so that the setter below can replace the reader. While it is empty,
// ResolverEstilo uses defaultWorkstationStyle instead.
WorkstationStyleReader& workstationReader() {
    static WorkstationStyleReader reader;
    return reader;
}

std::optional<QString>& commandLineOverride() {
    static std::optional<QString> line;
    return line;
}

QString programCommandLine() {
    // The optional tells no replacement from an empty one: a test that sets an empty line gets an
    // empty line, not the program's real arguments.
    if (commandLineOverride()) return *commandLineOverride();
    if (!QCoreApplication::instance()) return {};
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) args.removeFirst(); // the old command line held only the parameters
    return args.join(QLatin1Char(' '));
}

QString envTrimmed(const char* name) {
    return qEnvironmentVariable(name).trimmed();
}

// The workstation step reads the same INI file. A missing file gives the key's default "0", as
// the profile reader does, so the first start looks as every later one; a name that is no file
// answers nothing and the remaining fall-backs apply.
QString defaultWorkstationStyle() {
    const QString path = RutaIni(QString::fromLatin1(kIniFile));
    if (path.isEmpty() || !QFileInfo::exists(path)) return QStringLiteral("0");
    if (!QFileInfo(path).isFile()) return {};
    const QString section = platform::workstation::userName().trimmed().toUpper() + QStringLiteral("Styles");
    return platform::IniFile(path).read(section, QStringLiteral("Styles"), QStringLiteral("0"));
}

// Numeric value of a text, rounded half to even; nullopt beyond the 16-bit range.
std::optional<int> roundedValue(const QString& text) {
    // The range is checked after rounding, so 32767.4 is accepted as 32767 and 32767.5, which
    // rounds to 32768, is not. Halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const double v = platform::Val(text);
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

void setWorkstationStyleReaderForTests(WorkstationStyleReader reader) {
    workstationReader() = std::move(reader);
}

// A null pointer takes the replacement away; a pointer to an empty text sets an empty command
// line.
void setCommandLineForTests(const QString* commandLine) {
    if (commandLine)
        commandLineOverride() = *commandLine;
    else
        commandLineOverride().reset();
}

// A blank path stays empty, since adding the slash would turn it into the root folder.
QString ConSeparadorFinal(const QString& path) {
    const QString p = path.trimmed();
    if (p.isEmpty()) return {};
    if (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))) return p;
    return p + QLatin1Char('/');
}

QString UsuarioActual() {
    const QString u = platform::workstation::userName().trimmed();
    return u.isEmpty() ? QStringLiteral("DEFAULT") : u;
}

// The command line wins over the environment, and the variables are tried in the order written.
// The result is never empty, so section names can be built from it directly.
QString BaseActual() {
    const QString fromLine = ValorParametro(QStringLiteral("@dbname"));
    if (!fromLine.isEmpty()) return fromLine;
    for (const char* name : {"KVR_DBNAME", "GDBNAME", "DBNAME"}) {
        const QString v = envTrimmed(name);
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("DEFAULT");
}

QString ValorParametro(const QString& key) {
    return ValorParametroEn(programCommandLine(), key);
}

// Reads "key=value" up to the next semicolon, in any letter case and with blanks allowed around
// the sign. From @dbname = "Ventas"; @x=1 the key @dbname leaves = "Ventas"; @x=1, is cut at the
// semicolon and gives Ventas without its quotes. In "@dbname2=a;@dbname=b" the first match is
// followed by 2 and not by the sign, so the result is empty.
QString ValorParametroEn(const QString& commandLine, const QString& key) {
    const QString cmd = commandLine.trimmed();
    if (cmd.isEmpty()) return {};
    const QString k = key.trimmed().toUpper();
    if (k.isEmpty()) return {};
    const int p = cmd.toUpper().indexOf(k);
    if (p < 0) return {};
    // Only the first occurrence counts, as the suite's other programs read it.
    QString rest = cmd.mid(p + k.size()).trimmed();
    if (!rest.startsWith(QLatin1Char('='))) return {};
    QString value = rest.mid(1);
    const int semi = value.indexOf(QLatin1Char(';'));
    if (semi >= 0) value.truncate(semi);
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

// A bare name is looked for in the data folder whatever its letter case; one that holds a slash is
// taken as a path and returned as it is.
QString RutaIni(const QString& file) {
    const QString f = file.trimmed();
    if (f.isEmpty()) return {};
    if (f.contains(QLatin1Char('/')) || f.contains(QLatin1Char('\\'))) return f;
    return platform::paths::findCaseInsensitive(platform::paths::dataFile(f));
}

QString LeerIni(const QString& file, const QString& section, const QString& key,
                const QString& defaultValue) {
    const QString path = RutaIni(file);
    if (path.isEmpty()) return defaultValue;
    // An empty default is passed on purpose, so a key that is there without a value gets the
    // caller's default just like a missing one.
    const QString v = platform::IniFile(path).read(section, key, QString());
    return v.isEmpty() ? defaultValue : v.left(1023);
}

// Gives -1 for a section without a usable style, which is anything missing or outside 0 to 99. A
// number beyond 16 bits throws instead: that ends the whole search in BuscarSeccionEstilo, and
// ResolverEstilo catches it and goes on without a section.
int ValorEstiloSeccion(const QString& file, const QString& section) {
    if (section.trimmed().isEmpty()) return -1;
    const QString v = LeerIni(file, section, QStringLiteral("Styles"), QString()).trimmed();
    if (v.isEmpty()) return -1;
    const auto n = roundedValue(v);
    if (!n) throw std::overflow_error("Styles fuera de rango");
    if (*n < 0 || *n >= 100) return -1;
    return *n;
}

// The last resort of the search: the first section whose name ends in "Styles", in any letter
// case. Its value is not checked here.
QString BuscarSeccionStyles(const QString& file) {
    const QString path = RutaIni(file);
    if (path.isEmpty()) return {};
    // The INI reader's sections: a BOM, any line end and a file it refuses read as its keys do.
    for (const QString& name : platform::IniFile(path).sections())
        if (name.size() >= 1 && name.right(6).toUpper() == QLatin1String("STYLES")) return name;
    return {};
}

// For user ANA, database VENTAS and computer PC1 the order is ANAStyles, PC1|ANAStyles,
// ANA_VENTASStyles, PC1|ANA_VENTASStyles and VENTAS_VENTASStyles. The first with a usable value
// wins, so the user's general section goes before the one for a single database.
QString BuscarSeccionEstilo(const QString& file, const QString& user, const QString& database) {
    const QString u = user.trimmed().toUpper();
    const QString d = database.trimmed().toUpper();
    const QString c = platform::workstation::computerName().trimmed().toUpper();
    QStringList candidates;
    if (!u.isEmpty()) {
        candidates << u + QStringLiteral("Styles");
        if (!c.isEmpty()) candidates << c + QLatin1Char('|') + u + QStringLiteral("Styles");
    }
    if (!u.isEmpty() && !d.isEmpty()) {
        candidates << u + QLatin1Char('_') + d + QStringLiteral("Styles");
        if (!c.isEmpty())
            candidates << c + QLatin1Char('|') + u + QLatin1Char('_') + d + QStringLiteral("Styles");
    }
    if (!d.isEmpty()) candidates << d + QLatin1Char('_') + d + QStringLiteral("Styles");
    for (const QString& s : candidates)
        if (ValorEstiloSeccion(file, s) != -1) return s;
    return BuscarSeccionStyles(file);
}

// 0 to 4 become 1 to 5 and anything else becomes 2. A section may hold up to 99, so a stored 7 is
// accepted by the search and shown as style 2.
int MapearEstilo(int value) {
    return (value >= 0 && value <= 4) ? value + 1 : 2;
}

// Each step has its own catch and leaves its variable as it was when it fails, so the next source
// is tried and a missing or damaged setting does not keep the toolbar from getting a style.
int ResolverEstilo(const QString& user, const QString& database) {
    const QString file = QString::fromLatin1(kIniFile);
    QString u = user.trimmed().toUpper();
    QString d = database.trimmed().toUpper();
    try {
        if (u.isEmpty()) u = UsuarioActual().toUpper();
    } catch (...) {
    }
    try {
        if (d.isEmpty()) d = BaseActual().toUpper();
    } catch (...) {
    }
    QString s;
    try {
        s = BuscarSeccionEstilo(file, u, d);
    } catch (...) {
    }
    QString v;
    try {
        if (!s.isEmpty()) v = LeerIni(file, s, QStringLiteral("Styles"), QString()).trimmed();
    } catch (...) {
    }
    // From here on each source is asked only if the earlier ones gave nothing. The closing "4" is
    // mapped to style 5.
    if (v.isEmpty()) {
        try {
            v = (workstationReader() ? workstationReader()() : defaultWorkstationStyle()).trimmed();
        } catch (...) {
        }
    }
    if (v.isEmpty()) {
        try {
            v = LeerIni(file, QStringLiteral("UtilBrixBar_") + d, QStringLiteral("Estilo"), QString())
                    .trimmed();
        } catch (...) {
        }
    }
    if (v.isEmpty()) v = QStringLiteral("4");
    int n = 0;
    try {
        // A value beyond 16 bits counts as 0 and so gives style 1, while one in range but above 4
        // gives 2.
        n = roundedValue(v).value_or(0);
    } catch (...) {
    }
    return MapearEstilo(n);
}

QString FuenteTitulos() {
    const QString section =
        UsuarioActual().toUpper() + QLatin1Char('_') + BaseActual().toUpper() + QStringLiteral("Font");
    QString f =
        LeerIni(QString::fromLatin1(kIniFile), section, QStringLiteral("Font"), QStringLiteral("Segoe UI"))
            .trimmed();
    // LeerIni already covers a missing or empty key; this covers a value made only of blanks,
    // which is empty once trimmed.
    return f.isEmpty() ? QStringLiteral("Segoe UI") : f;
}

} // namespace ModUtilBrixBar
