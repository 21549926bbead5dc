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
// Writes lines joined with CR LF (a final CR LF included), atomically (temporary file renamed into place).
bool writeCp1252Lines(const QString& path, const QStringList& lines);

} // namespace platform
