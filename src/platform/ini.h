#pragma once
// INI files with the Windows reader's semantics: sections and keys matched ignoring case, no
// escaping, values kept as written ("|" included), Windows-1252 (UTF-8 when the file starts with its
// BOM), read through the one text reader.
// Writing creates the section and keeps the file's form (BOM, line ends); a file that cannot be read
// (UTF-16, a NUL) is told once, reads as missing and is never rewritten.
#include <QString>
#include <QStringList>

namespace platform {

class IniFile {
public:
    explicit IniFile(QString path);
    const QString& path() const { return m_path; }
    // The default when the file, section or key is missing. Values are trimmed of blanks like Windows did.
    QString read(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // False when the file cannot be written.
    bool write(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    QString m_path;
};

// GetPrivateProfileString / WritePrivateProfileString shorthands.
QString GetIni(const QString& path, const QString& section, const QString& key,
               const QString& defaultValue = {});
bool PutIni(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace platform
