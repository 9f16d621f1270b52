#include "db/password_hash.h"

#include <sodium.h>

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The cost of new hashes: Argon2id with 19 MiB and two passes, the least that OWASP's
// password storage advice names. A check takes tens of milliseconds, so that two workers
// let a site's consoles in within their wait on a busy machine, and the memory of the
// checks running at once stays small beside the service's own.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t(19) * 1024 * 1024;

}  // namespace

QString hashPassword(const QString& password) {
    if (!sodiumReady()) {
        return {};
    }
    const QByteArray plain = password.toUpper().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          kOpsLimit, kMemLimit) != 0) {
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

bool needsRehash(const QString& storedHash) {
    if (!sodiumReady()) {
        return false;
    }
    const QByteArray stored = storedHash.trimmed().toLatin1();
    return !stored.isEmpty() && stored.size() < crypto_pwhash_STRBYTES &&
           crypto_pwhash_str_needs_rehash(stored.constData(), kOpsLimit, kMemLimit) == 1;
}
