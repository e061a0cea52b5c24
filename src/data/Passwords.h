#pragma once
// Operator passwords are kept as argon2id hashes (libsodium); they are compared exactly.
#include <QString>

namespace pd::passwords {

QString hash(const QString& plain);
bool verify(const QString& plain, const QString& storedHash);

}  // namespace pd::passwords
