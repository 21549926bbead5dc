#pragma once
// Users' passwords as Argon2id hashes (libsodium's "$argon2id$..." text), compared exactly (a
// password's case matters). Hashes of the earlier form "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// still verify, and ask to be replaced at the user's next sign-in.
#include <QString>

namespace ext::claves {

// Error 7 (out of memory) when the hash cannot be made.
QString hashPassword(const QString& password);
// True when `password` gives `stored`; false for any text that is not a hash of either form.
bool verifyPassword(const QString& password, const QString& stored);
// The stored hash is of the earlier form, or weaker than the current limits.
bool needsRehash(const QString& stored);

} // namespace ext::claves
