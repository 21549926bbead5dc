#pragma once
// Users' passwords as salted hashes: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// Compared exactly (a password's case matters).
#include <QString>

namespace db::demo {

QString hashPassword(const QString& password, int iterations = 20000);
// True when `password` gives `stored`; false for any text that is not a hash of this form.
bool verifyPassword(const QString& password, const QString& stored);

} // namespace db::demo
