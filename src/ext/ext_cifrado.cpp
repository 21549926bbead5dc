#include "ext/ext_cifrado.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ext::cifrado {
namespace {

constexpr int kLargoClave = 32;
constexpr int kLargoNonce = 16;
constexpr int kLargoMac = 32;

std::mutex& mutexClave() {
    static std::mutex m;
    return m;
}

QByteArray& claveLeida() {
    static QByteArray k;
    return k;
}

QByteArray bytesAleatorios(int n) {
    QByteArray b(n, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(b.data()),
                                         reinterpret_cast<quint32*>(b.data()) + n / 4);
    return b;
}

// O_EXCL so two instances starting together never overwrite each other's key.
QByteArray creaOLeeClave(const QString& ruta) {
    const QByteArray nativa = QFile::encodeName(ruta);
    int fd = ::open(nativa.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        QByteArray k = bytesAleatorios(kLargoClave);
        bool ok = ::write(fd, k.constData(), k.size()) == k.size();
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        if (ok) return k;
        ::unlink(nativa.constData());
        return {};
    }
    if (errno != EEXIST) return {};
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray k = f.readAll();
    if (k.size() != kLargoClave) return {};
    // A key that others can read is no secret any more: narrow it back to the user.
    ::chmod(nativa.constData(), 0600);
    return k;
}

QByteArray subclave(const QByteArray& k, const char* uso) {
    return QCryptographicHash::hash(k + QByteArray(uso), QCryptographicHash::Sha256);
}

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

QByteArray mac(const QByteArray& k, const QByteArray& datos) {
    return QMessageAuthenticationCode::hash(datos, subclave(k, "mac"), QCryptographicHash::Sha256);
}

QByteArray xorCon(QByteArray datos, const QByteArray& flujoBytes) {
    for (int i = 0; i < datos.size(); ++i)
        datos[i] = char(datos[i] ^ flujoBytes[i]);
    return datos;
}

} // namespace

QString archivoClave() {
    return platform::paths::dataFile(QString::fromLatin1(kArchivoClave));
}

QByteArray clave() {
    std::lock_guard lock(mutexClave());
    auto& k = claveLeida();
    if (k.isEmpty()) k = creaOLeeClave(archivoClave());
    return k;
}

void olvidaClave() {
    std::lock_guard lock(mutexClave());
    claveLeida().clear();
}

bool esCifrado(const QString& texto) {
    return texto.startsWith(QLatin1String(kPrefijo));
}

QString cifra(const QString& plano) {
    const QByteArray k = clave();
    if (k.isEmpty()) throw platform::VbError(75, QStringLiteral("No se pudo leer la clave de cifrado"));
    const QByteArray nonce = bytesAleatorios(kLargoNonce);
    const QByteArray texto = xorCon(plano.toUtf8(), flujo(k, nonce, int(plano.toUtf8().size())));
    const QByteArray cuerpo = nonce + texto;
    return QLatin1String(kPrefijo) + QString::fromLatin1((cuerpo + mac(k, cuerpo)).toBase64());
}

std::optional<QString> descifra(const QString& cifrado) {
    if (!esCifrado(cifrado)) return std::nullopt;
    const QByteArray k = clave();
    if (k.isEmpty()) return std::nullopt;
    const auto dec = QByteArray::fromBase64Encoding(cifrado.mid(int(strlen(kPrefijo))).trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!dec || dec.decoded.size() < kLargoNonce + kLargoMac) return std::nullopt;
    const QByteArray cuerpo = dec.decoded.left(dec.decoded.size() - kLargoMac);
    const QByteArray firma = dec.decoded.right(kLargoMac);
    const QByteArray esperada = mac(k, cuerpo);
    // Constant-time comparison.
    unsigned char dif = 0;
    for (int i = 0; i < kLargoMac; ++i)
        dif |= static_cast<unsigned char>(firma[i] ^ esperada[i]);
    if (dif != 0) return std::nullopt;
    const QByteArray nonce = cuerpo.left(kLargoNonce);
    const QByteArray texto = cuerpo.mid(kLargoNonce);
    return QString::fromUtf8(xorCon(texto, flujo(k, nonce, int(texto.size()))));
}

} // namespace ext::cifrado
