/*
 * Hashes passwords with Argon2id and checks them against stored text, whose prefix selects
 * libsodium or the PBKDF2 path. A sign-in calls verifyPassword() first, then needsRehash(), and if
 * that is true hashPassword() while the plain password is still at hand.
 */
#include "ext/clave_usuario.h"

#include "platform/errors.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>
#include <sodium.h>

namespace ext::claves {

namespace {

constexpr int kLargoPbkdf2 = 32;
const QLatin1String kArgon2id("$argon2id$");

// sodium_init() gives 0 the first time, 1 when already done and -1 on failure, so calling it
// before each use is fine.
bool iniciaSodium() {
    return sodium_init() >= 0;
}

// The earlier form, verified only.
bool verificaPbkdf2(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The derivation time grows with this count, so a stored value above ten million is refused
    // before any work is done.
    if (!ok || iterations <= 0 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // fromBase64() skips characters outside its alphabet instead of failing; this test turns away
    // a hash that does not decode to exactly 32 bytes.
    if (salt.isEmpty() || expected.size() != kLargoPbkdf2) return false;
    const QByteArray got = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, iterations, kLargoPbkdf2);
    return got.size() == kLargoPbkdf2 &&
           sodium_memcmp(got.constData(), expected.constData(), kLargoPbkdf2) == 0;
}

} // namespace

QString hashPassword(const QString& password) {
    const QByteArray clave = password.toUtf8();
    // The text written here carries its own salt and limits, so verification needs nothing else
    // stored.
    char salida[crypto_pwhash_STRBYTES] = {};
    if (!iniciaSodium() ||
        crypto_pwhash_str_alg(salida, clave.constData(), size_t(clave.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw platform::VbError(7, QStringLiteral("No hay memoria suficiente para proteger la clave"));
    return QString::fromLatin1(salida);
}

bool verifyPassword(const QString& password, const QString& stored) {
    if (!iniciaSodium()) return false;
    if (stored.startsWith(kArgon2id)) {
        const QByteArray hash = stored.toLatin1();
        // The text with its closing zero must fit in crypto_pwhash_STRBYTES, so a length equal to
        // it is already too long.
        if (hash.size() >= crypto_pwhash_STRBYTES) return false;
        const QByteArray clave = password.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), clave.constData(), size_t(clave.size())) == 0;
    }
    return verificaPbkdf2(password, stored);
}

bool needsRehash(const QString& stored) {
    if (!stored.startsWith(kArgon2id) || !iniciaSodium()) return true;
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES) return true;
    // Gives 1 when the limits differ from the current ones, even if they are higher, and -1 when
    // the hash cannot be parsed; both count as true.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace ext::claves
