#include "db/password_hash.h"

#include <sodium.h>

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString hashPassword(const QString& password) {
    if (!sodiumReady()) {
        return {};
    }
    const QByteArray plain = password.toUpper().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return {};
    }
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password) {
    if (!sodiumReady()) {
        return false;
    }
    const QByteArray stored = storedHash.trimmed().toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    const QByteArray plain = password.toUpper().toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}
