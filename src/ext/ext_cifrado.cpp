/*
 * Enciphers texts with XChaCha20-Poly1305 under one 32-byte key kept in a file of the data folder,
 * and deciphers both that format and the earlier one. clave() loads the key on first use, creating
 * the file if there is none, and keeps it in memory until olvidaClave(). A rejected key file
 * throws, a key that cannot be obtained comes back empty, and a text that cannot be deciphered
 * gives nullopt. recifra() joins both directions to bring plain or earlier texts to the current
 * format.
 */
#include "ext/ext_cifrado.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/safe_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ext::cifrado {
namespace {

constexpr int kLargoClave = 32;
constexpr long kErrorClave = 75;
// The file's bytes go to the library as they are, so a different key size must stop the build.
static_assert(kLargoClave == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

std::mutex& mutexClave() {
    static std::mutex m;
    return m;
}

// Empty means not loaded yet. It is read and changed only with mutexClave() held.
QByteArray& claveLeida() {
    static QByteArray k;
    return k;
}

void iniciaSodium() {
    if (sodium_init() < 0)
        throw platform::VbError(kErrorClave, QStringLiteral("No se pudo iniciar la biblioteca de cifrado"));
}

// Only builds the error; the caller closes its descriptor first and then throws it.
platform::VbError claveRechazada(const QString& ruta, const QString& motivo) {
    return platform::VbError(kErrorClave,
                             QStringLiteral("Se rechaza el archivo de clave de cifrado %1: %2. Debe ser "
                                            "del usuario y solo él debe poder leerlo (permisos 600).")
                                 .arg(ruta, motivo),
                             QStringLiteral("ExtFunciones"));
}

// The key is written whole into a private work file and linked into place: a kill at any moment
// leaves either no key file or a whole one, and link() never replaces the key of an instance that
// started at the same time. O_NOFOLLOW so a link planted in the data folder is never followed.
QByteArray creaClave(const QString& ruta) {
    const QByteArray nativa = QFile::encodeName(ruta);
    QByteArray trabajo = QFile::encodeName(QFileInfo(ruta).absolutePath() + QStringLiteral("/.") +
                                           QFileInfo(ruta).fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp() writes the final name into `trabajo`, which link() and unlink() then use. The
    // work file sits in the key's own folder because a hard link cannot cross file systems.
    const int fd = ::mkostemp(trabajo.data(), O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray k(kLargoClave, '\0');
    randombytes_buf(k.data(), size_t(k.size()));
    // A short write counts as a failure: fewer than 32 bytes leaves `ok` false and nothing is
    // linked.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, k.constData(), size_t(k.size())) == k.size();
    // The key's bytes must reach the disk before its name appears. fsync() stands first so that it
    // runs even when `ok` is already false.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    const bool enlazada = ok && ::link(trabajo.constData(), nativa.constData()) == 0;
    // Saved now because unlink() may change errno.
    const int errorEnlace = errno;
    ::unlink(trabajo.constData());
    if (enlazada) {
        // Syncing the folder makes the new name itself last through a power cut. If the folder
        // cannot be opened the key is still returned, since the file is already in place.
        const int carpeta = ::open(QFile::encodeName(QFileInfo(ruta).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (carpeta >= 0) {
            ::fsync(carpeta);
            ::close(carpeta);
        }
        return k;
    }
    sodium_memzero(k.data(), size_t(k.size()));
    // The caller reads errno: EEXIST from link() means another instance placed its key first, and
    // EIO stands for a failure before the link.
    errno = ok ? errorEnlace : EIO;
    return {};
}

// Anything but a plain file under the key's name (a link, a pipe, a folder): left as it is.
platform::VbError claveNoComun(const QString& ruta, const QString& motivo) {
    return platform::VbError(
        kErrorClave,
        QStringLiteral("Se rechaza el archivo de clave de cifrado %1: %2. Se deja como está; debe ser un archivo "
                       "común del usuario (permisos 600). Si lo quita, se crea una clave nueva y las claves "
                       "guardadas (bases de datos, correo, FTP) deben ingresarse de nuevo.")
            .arg(ruta, motivo),
        QStringLiteral("ExtFunciones"));
}

// Read by the rule of the program's own files: never through a link, never waiting on a pipe,
// checked on the descriptor it reads.
QByteArray creaOLeeClave(const QString& ruta) {
    namespace files = platform::files;
    const QByteArray nativa = QFile::encodeName(ruta);
    struct stat previo {};
    // lstat() sees a dangling link as an existing name, so a key is created only when the name is
    // truly absent. Any other failure goes on to the open below, which reports it.
    if (::lstat(nativa.constData(), &previo) != 0 && errno == ENOENT) {
        QByteArray k = creaClave(ruta);
        if (!k.isEmpty()) return k;
        // With EEXIST the other instance's key is read below, so both end up using the same one.
        if (errno != EEXIST) return {};
    }
    const int fd = files::abreArchivoPropio(ruta, O_RDONLY | O_NOFOLLOW, 1024 * 1024);
    if (fd < 0) {
        // Kept before the next calls can overwrite errno; it supplies the reason when the helpers
        // give none.
        const int error = errno;
        if (!files::existeNombre(ruta)) return {};
        struct stat l {};
        const bool enlace = ::lstat(nativa.constData(), &l) == 0 && S_ISLNK(l.st_mode);
        QString motivo = enlace ? files::motivoNoGrabable(ruta) : files::motivoNoComun(ruta);
        if (motivo.isEmpty()) motivo = files::textoErrorArchivo(error);
        throw claveNoComun(ruta, motivo);
    }
    struct stat st {};
    // fstat() looks at the open file, so renaming or replacing the path meanwhile does not change
    // what is checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    // A key others may read is no secret any more, and one others may write is not ours.
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        throw claveRechazada(ruta, QStringLiteral("pertenece a otro usuario"));
    }
    // No bit for group or others may be set: 0600 and 0400 pass, 0640 is rejected.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        throw claveRechazada(ruta, QStringLiteral("otros usuarios pueden leerlo o modificarlo"));
    }
    // Room for one byte more than a key, so that a longer file shows itself: 33 bytes or more give
    // n = 33, not 32.
    QByteArray k(kLargoClave + 1, '\0');
    const ssize_t n = ::read(fd, k.data(), size_t(k.size()));
    ::close(fd);
    if (n < 0) return {};
    // A cut or foreign file is never used as a key (nor replaced: the texts it enciphered need it).
    if (n != kLargoClave || st.st_size != kLargoClave) {
        sodium_memzero(k.data(), size_t(k.size()));
        throw platform::VbError(
            kErrorClave,
            QStringLiteral("El archivo de clave de cifrado %1 está dañado: tiene %2 bytes y una clave tiene %3. "
                           "Restáurelo de una copia de seguridad; si lo borra, se crea uno nuevo y las "
                           "claves guardadas (bases de datos, correo, FTP) deben ingresarse de nuevo.")
                .arg(ruta)
                .arg(qint64(st.st_size))
                .arg(kLargoClave),
            QStringLiteral("ExtFunciones"));
    }
    k.truncate(kLargoClave);
    return k;
}

// For enciphering, which cannot go on without a key: an empty result becomes an error here, while
// descifra() turns it into nullopt.
QByteArray claveONada() {
    const QByteArray k = clave();
    if (k.isEmpty())
        throw platform::VbError(kErrorClave,
                                QStringLiteral("No se pudo leer la clave de cifrado ") + archivoClave());
    return k;
}

// ---- the earlier format, read only: a SHA-256 keystream, XOR, and an HMAC over nonce and text.
namespace anterior {

constexpr int kLargoNonce = 16;
constexpr int kLargoMac = 32;

// Derives separate keys from the same file key, one for the stream ("cifra") and one for the
// signature ("mac"). Changing either word would make the earlier texts unreadable.
QByteArray subclave(const QByteArray& k, const char* uso) {
    return QCryptographicHash::hash(k + QByteArray(uso), QCryptographicHash::Sha256);
}

// Each block is the SHA-256 of subkey, nonce and a big-endian counter starting at 0. For 40 bytes
// it makes two blocks of 32 and cuts the 64 down to 40.
QByteArray flujo(const QByteArray& k, const QByteArray& nonce, int largo) {
    QByteArray salida;
    const QByteArray kc = subclave(k, "cifra");
    for (quint32 bloque = 0; salida.size() < largo; ++bloque) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(kc);
        h.addData(nonce);
        const char contador[4] = {char(bloque >> 24), char(bloque >> 16), char(bloque >> 8), char(bloque)};
        h.addData(QByteArrayView(contador, 4));
        salida += h.result();
    }
    salida.truncate(largo);
    return salida;
}

std::optional<QString> descifra(const QByteArray& k, const QByteArray& datos) {
    // The layout is nonce (16), text, signature (32), so 48 bytes is the shortest valid input and
    // holds an empty text.
    if (datos.size() < kLargoNonce + kLargoMac) return std::nullopt;
    const QByteArray cuerpo = datos.left(datos.size() - kLargoMac);
    const QByteArray firma = datos.right(kLargoMac);
    const QByteArray esperada =
        QMessageAuthenticationCode::hash(cuerpo, subclave(k, "mac"), QCryptographicHash::Sha256);
    // The signature covers the nonce too and is checked before anything is deciphered; a wrong key
    // also ends here.
    if (sodium_memcmp(firma.constData(), esperada.constData(), kLargoMac) != 0) return std::nullopt;
    QByteArray texto = cuerpo.mid(kLargoNonce);
    const QByteArray f = flujo(k, cuerpo.left(kLargoNonce), int(texto.size()));
    for (int i = 0; i < texto.size(); ++i)
        texto[i] = char(texto[i] ^ f[i]);
    return QString::fromUtf8(texto);
}

} // namespace anterior

// The caller has already matched the prefix, which is cut off by length alone. Blanks at the ends
// are accepted, but a foreign character inside gives nullopt instead of being skipped.
std::optional<QByteArray> base64(const QString& texto, const char* prefijo) {
    const auto dec = QByteArray::fromBase64Encoding(texto.mid(int(std::strlen(prefijo))).trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!dec) return std::nullopt;
    return dec.decoded;
}

// Authenticated along with each text but not stored in it. Both directions must pass the same
// bytes, or deciphering fails.
const QByteArray kDatosAdicionales = QByteArrayLiteral("PGC2");

} // namespace

QString archivoClave() {
    return platform::paths::dataFile(QString::fromLatin1(kArchivoClave));
}

QByteArray clave() {
    std::lock_guard lock(mutexClave());
    iniciaSodium();
    auto& k = claveLeida();
    // The lock stays held while the file is read or created, so threads of this process do not
    // race for it. An empty result is not taken as loaded, and the next call tries again.
    if (k.isEmpty()) k = creaOLeeClave(archivoClave());
    return k;
}

// The next clave() goes back to the file, and creates a new key if the file is gone.
void olvidaClave() {
    std::lock_guard lock(mutexClave());
    if (!claveLeida().isEmpty()) sodium_memzero(claveLeida().data(), size_t(claveLeida().size()));
    claveLeida().clear();
}

bool esCifrado(const QString& texto) {
    return texto.startsWith(QLatin1String(kPrefijo)) || texto.startsWith(QLatin1String(kPrefijoAnterior));
}

// True for any text without the current prefix, plain and empty ones included; recifra() needs
// esCifrado() as well to tell them apart.
bool esFormatoAnterior(const QString& texto) {
    return !texto.startsWith(QLatin1String(kPrefijo));
}

QString cifra(const QString& plano) {
    const QByteArray k = claveONada();
    const QByteArray texto = plano.toUtf8();
    // Nonce (24), enciphered text and tag (16) share one buffer: a text of 5 UTF-8 bytes takes 45,
    // before Base64.
    QByteArray salida(int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + texto.size() +
                          crypto_aead_xchacha20poly1305_ietf_ABYTES),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(salida.data());
    // A nonce must not repeat under the same key, so each call draws a new one; the same text
    // enciphered twice gives different results.
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long largo = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &largo,
        reinterpret_cast<const unsigned char*>(texto.constData()), size_t(texto.size()),
        reinterpret_cast<const unsigned char*>(kDatosAdicionales.constData()),
        size_t(kDatosAdicionales.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char*>(k.constData()));
    return QLatin1String(kPrefijo) + QString::fromLatin1(salida.toBase64());
}

std::optional<QString> descifra(const QString& cifrado) {
    if (cifrado.startsWith(QLatin1String(kPrefijoAnterior))) {
        const auto datos = base64(cifrado, kPrefijoAnterior);
        if (!datos) return std::nullopt;
        // A rejected or damaged key file still throws from here; nullopt covers only an empty key.
        const QByteArray k = clave();
        if (k.isEmpty()) return std::nullopt;
        return anterior::descifra(k, *datos);
    }
    if (!cifrado.startsWith(QLatin1String(kPrefijo))) return std::nullopt;
    const auto datos = base64(cifrado, kPrefijo);
    constexpr int minimo =
        int(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // 40 bytes is nonce and tag around an empty text. Anything shorter would make the sizes
    // computed below wrap or go negative.
    if (!datos || datos->size() < minimo) return std::nullopt;
    const QByteArray k = clave();
    if (k.isEmpty()) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(datos->constData());
    const auto* cuerpo = nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const size_t largoCuerpo = size_t(datos->size()) - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    QByteArray texto(int(largoCuerpo - crypto_aead_xchacha20poly1305_ietf_ABYTES), '\0');
    unsigned long long largo = 0;
    // Fails if the key, the nonce, the additional data or any enciphered byte differs, and the
    // output is then dropped.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(texto.data()), &largo, nullptr, cuerpo, largoCuerpo,
            reinterpret_cast<const unsigned char*>(kDatosAdicionales.constData()),
            size_t(kDatosAdicionales.size()), nonce,
            reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        return std::nullopt;
    texto.truncate(int(largo));
    return QString::fromUtf8(texto);
}

// Empty and current texts come back unchanged, so a second pass alters nothing. An earlier text
// that does not decipher is also returned as it was, so it is not lost and can be tried again with
// the right key.
QString recifra(const QString& texto) {
    if (texto.isEmpty() || !esFormatoAnterior(texto)) return texto;
    if (!esCifrado(texto)) return cifra(texto);
    const auto plano = descifra(texto);
    return plano ? cifra(*plano) : texto;
}

} // namespace ext::cifrado
