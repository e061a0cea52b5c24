/*
 * Hashes and checks operator passwords and makes random ones with libsodium, each function first
 * making sure the library is initialised before it calls into it.
 */
#include "data/Passwords.h"

#include <sodium.h>

#include <QByteArray>
#include <mutex>

#include "data/DbError.h"

namespace pd::passwords {
namespace {
void ensureSodium() {
    static std::once_flag once;
    static bool ready = false;
    // sodium_init gives 1 when already initialised, so only a negative value is failure. That
    // failure is remembered, and later calls throw too.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready) throw DbError(QStringLiteral("密码库无法初始化 (libsodium)"));
}
}  // namespace

QString hash(const QString& plain) {
    ensureSodium();
    const QByteArray utf8 = plain.toUtf8();
    // The string carries its own salt and cost limits, so verify needs nothing else, and hashing
    // one password twice gives different strings.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("无法计算密码散列 (内存不足)"));
    return QString::fromLatin1(out);
}

bool verify(const QString& plain, const QString& storedHash) {
    // An empty or foreign stored value never matches: a row without a hash cannot be logged into.
    if (storedHash.isEmpty()) return false;
    const QByteArray stored = storedHash.toLatin1();
    // A string from hash, with its closing zero, fits crypto_pwhash_STRBYTES; anything longer is
    // foreign.
    if (stored.size() >= crypto_pwhash_STRBYTES) return false;
    ensureSodium();
    const QByteArray utf8 = plain.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString generate(int length) {
    ensureSodium();
    // The closing zero is left out of the draw, hence sizeof minus 1.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return out;
}

}  // namespace pd::passwords
