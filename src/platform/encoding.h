#pragma once
// Windows-1252 text of the files the suite shares with its other programs.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

QString fromCp1252(const QByteArray& bytes);
// Characters outside Windows-1252 become "?".
QByteArray toCp1252(const QString& text);
// The largest text file read whole (settings, connection lists, query masks, scripts).
inline constexpr qint64 kLimiteArchivoTexto = 16 * 1024 * 1024;

// Reads a whole file as Windows-1252 lines split on CR LF (also LF); empty with ok=false, and
// `motivo` saying why in Spanish, when it cannot be read, is not a plain file or passes
// kLimiteArchivoTexto.
QStringList readCp1252Lines(const QString& path, bool* ok = nullptr, QString* motivo = nullptr);
// Windows-1252 bytes split into lines on CR LF, CR or LF.
QStringList splitCp1252Lines(const QByteArray& bytes);
// Writes lines joined with CR LF (a final CR LF included), atomically (temporary file renamed into
// place), under the rule of the program's own files (platform::files::grabaArchivoPropio): a file
// already there keeps its own line ends (LF only, or none after the last line) and is not touched
// when its content would not change; a link or special file is left as it is, `aviso` saying so.
bool writeCp1252Lines(const QString& path, const QStringList& lines, QString* aviso = nullptr);

} // namespace platform
