#pragma once
// Windows-1252 text of the files the suite shares with its other programs.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/lectura_texto.h"

namespace platform {

QString fromCp1252(const QByteArray& bytes);
// Characters outside Windows-1252 become "?".
QByteArray toCp1252(const QString& text);
// The largest text file read whole (settings, connection lists, query masks, scripts).
inline constexpr qint64 kLimiteArchivoTexto = 16 * 1024 * 1024;

// Reads a whole file as Windows-1252 lines through the one text reader (platform/lectura_texto.h):
// CR LF, LF or CR alone end a line, a UTF-8 BOM means UTF-8 and is skipped, a NUL is kept. Empty with ok=false, and
// `motivo` saying why in Spanish naming the file, when it cannot be read, is not a plain file, passes
// kLimiteArchivoTexto or is UTF-16.
QStringList readCp1252Lines(const QString& path, bool* ok = nullptr, QString* motivo = nullptr);
// Windows-1252 bytes split into lines on CR LF, CR or LF (UTF-8 after a UTF-8 BOM); none for UTF-16.
QStringList splitCp1252Lines(const QByteArray& bytes);
// Writes lines atomically (temporary file renamed into place), under the rule of the program's own
// files (platform::files::grabaArchivoPropio), in the form of the file already there (its BOM, and
// then UTF-8, line end, last line's end; CR LF for a new one); not touched when its content would not change; a link
// or special file is left as it is, `aviso` saying so.
bool writeCp1252Lines(const QString& path, const QStringList& lines, QString* aviso = nullptr);
// The same in the form given (the one the file was read in).
bool writeCp1252Lines(const QString& path, const QStringList& lines, const texto::Forma& forma,
                      QString* aviso = nullptr);

} // namespace platform
