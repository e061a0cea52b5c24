#pragma once
// Operator passwords are kept as argon2id hashes (libsodium); they are compared exactly.
#include <QString>

namespace pd::passwords {

QString hash(const QString& plain);
bool verify(const QString& plain, const QString& storedHash);
// A fresh password of `length` letters and digits from the system's random source (no 0/O,
// 1/l/I to misread), for an account made without one given (the demo shop's clerk).
QString generate(int length);

}  // namespace pd::passwords
