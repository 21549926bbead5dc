#include "platform/ini.h"
#include "platform/encoding.h"
#include "platform/lectura_texto.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QFileInfo>

#include <optional>

namespace platform {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString trimBlanks(QStringView s) {
    qsizetype a = 0, b = s.size();
    while (a < b && isBlank(s.at(a)))
        ++a;
    while (b > a && isBlank(s.at(b - 1)))
        --b;
    return s.mid(a, b - a).toString();
}

std::optional<QString> sectionName(const QString& line) {
    const QString t = trimBlanks(line);
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return trimBlanks(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
}

struct KeyLine {
    QString key, value;
};

std::optional<KeyLine> keyLine(const QString& line) {
    const QString t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    return KeyLine{trimBlanks(QStringView(t).left(eq)), trimBlanks(QStringView(t).mid(eq + 1))};
}

bool same(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Line indexes of the first section with that name: [header, end).
std::optional<std::pair<qsizetype, qsizetype>> findSection(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines.at(i));
        if (!name || !same(*name, section)) continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionName(lines.at(end)))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

// A line end inside a value would start a new key: keep each entry on its own line.
QString oneLine(QString s) {
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// The file's lines and form; a name that holds no plain file within the limit, or no text (UTF-16,
// a NUL), is told once and reads as no file (its keys take their defaults).
QStringList leeLineas(const QString& file, bool* ok, texto::Forma* forma = nullptr) {
    texto::Archivo a = texto::Lee(file, {}, kLimiteArchivoTexto);
    if (ok) *ok = a.ok;
    if (!a.ok) {
        if (files::existeNombre(file)) files::avisaUnaVez(file, a.aviso);
        return {};
    }
    if (forma) *forma = a.forma;
    return a.lineas;
}

// Written back in the form it was read in.
bool graba(const QString& file, const QStringList& lines, const texto::Forma& forma) {
    QString aviso;
    if (writeCp1252Lines(file, lines, forma, &aviso)) return true;
    // A link or special file under the name is told once; a folder that refuses is not.
    if (!files::motivoNoGrabable(file).isEmpty()) files::avisaUnaVez(file, aviso);
    return false;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue) const {
    bool ok = false;
    const QStringList lines = leeLineas(paths::findCaseInsensitive(m_path), &ok);
    if (!ok) return defaultValue;
    const auto range = findSection(lines, section);
    if (!range) return defaultValue;
    for (qsizetype i = range->first + 1; i < range->second; ++i) {
        const auto kl = keyLine(lines.at(i));
        if (kl && same(kl->key, key)) return kl->value;
    }
    return defaultValue;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) {
    const QString file = paths::findCaseInsensitive(m_path);
    bool ok = false;
    texto::Forma forma;
    QStringList lines = leeLineas(file, &ok, &forma);
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    if (!ok && files::existeNombre(file)) return false;
    const QString entry = oneLine(key).trimmed() + u'=' + oneLine(value);
    const auto range = findSection(lines, section);
    if (!range) {
        lines.append(u'[' + oneLine(section) + u']');
        lines.append(entry);
        return graba(file, lines, forma);
    }
    qsizetype lastKey = range->first;
    for (qsizetype i = range->first + 1; i < range->second; ++i) {
        const auto kl = keyLine(lines.at(i));
        if (!kl) continue;
        if (same(kl->key, key)) {
            // The same value: the file is left as it is, whatever its line ends.
            if (kl->value == trimBlanks(oneLine(value))) return true;
            lines[i] = kl->key + u'=' + oneLine(value);
            return graba(file, lines, forma);
        }
        lastKey = i;
    }
    lines.insert(lastKey + 1, entry);
    return graba(file, lines, forma);
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    const QString file = paths::findCaseInsensitive(m_path);
    bool ok = false;
    texto::Forma forma;
    QStringList lines = leeLineas(file, &ok, &forma);
    if (!ok) return true;
    const auto range = findSection(lines, section);
    if (!range) return true;
    for (qsizetype i = range->first + 1; i < range->second; ++i) {
        const auto kl = keyLine(lines.at(i));
        if (kl && same(kl->key, key)) {
            lines.removeAt(i);
            return graba(file, lines, forma);
        }
    }
    return true;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& line : leeLineas(paths::findCaseInsensitive(m_path), nullptr))
        if (const auto name = sectionName(line)) out.append(*name);
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    const QStringList lines = leeLineas(paths::findCaseInsensitive(m_path), nullptr);
    QStringList out;
    const auto range = findSection(lines, section);
    if (!range) return out;
    for (qsizetype i = range->first + 1; i < range->second; ++i)
        if (const auto kl = keyLine(lines.at(i))) out.append(kl->key);
    return out;
}

QString GetIni(const QString& path, const QString& section, const QString& key, const QString& defaultValue) {
    return IniFile(path).read(section, key, defaultValue);
}

bool PutIni(const QString& path, const QString& section, const QString& key, const QString& value) {
    return IniFile(path).write(section, key, value);
}

} // namespace platform
