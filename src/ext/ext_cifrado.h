#pragma once
// Our cipher for stored credentials: a SHA-256 keystream over key and a random nonce, XOR,
// and an HMAC over nonce and text; written as base64 behind the prefix "PGC1:". The key is
// 32 random bytes in a file of the data folder that only the user can read.
#include <QByteArray>
#include <QString>
#include <optional>

namespace ext::cifrado {

inline constexpr const char* kPrefijo = "PGC1:";
inline constexpr const char* kArchivoClave = "credenciales.key";

// The key, created with mode 0600 on first use; empty when it cannot be read or created.
QByteArray clave();
QString archivoClave();
// Tests: forget the key read, so the next use reads the file again.
void olvidaClave();

QString cifra(const QString& plano);
bool esCifrado(const QString& texto);
// nullopt when the text was damaged or the key is not the one it was written with.
std::optional<QString> descifra(const QString& cifrado);

} // namespace ext::cifrado
