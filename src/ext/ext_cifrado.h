#pragma once
// The cipher of stored credentials: libsodium's XChaCha20-Poly1305 with a random nonce, written
// as base64 behind the prefix "PGC2:". The key is 32 random bytes in a file of the data folder
// that only the user can read. Values of the earlier format ("PGC1:") are still read, so that
// saving their file again writes them in the current one.
#include <QByteArray>
#include <QString>
#include <optional>

namespace ext::cifrado {

inline constexpr const char* kPrefijo = "PGC2:";
inline constexpr const char* kPrefijoAnterior = "PGC1:";
inline constexpr const char* kArchivoClave = "credenciales.key";

// The key, created with mode 0600 on first use. A key file that another user owns, or that the
// group or others may read or write, is refused: error 75 with a message naming the file.
// Any other failure (unreadable, wrong size) gives empty.
QByteArray clave();
QString archivoClave();
// Tests: forget the key read, so the next use reads the file again.
void olvidaClave();

// Error 75 when there is no usable key.
QString cifra(const QString& plano);
// Either format of the cipher.
bool esCifrado(const QString& texto);
// Enciphered in an earlier format, or not at all: the next write should encipher it again.
bool esFormatoAnterior(const QString& texto);
// nullopt when the text was damaged or the key is not the one it was written with; error 75
// when the key file is refused.
std::optional<QString> descifra(const QString& cifrado);
// The value as the current format writes it: a current value stays as it is, one of the earlier
// format or in clear text is enciphered again. A value that cannot be read stays as it is, and
// an empty one stays empty.
QString recifra(const QString& texto);

} // namespace ext::cifrado
