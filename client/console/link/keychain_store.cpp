/*
 * Keeps one password under a fixed service and key in the desktop's secret store, running each
 * QtKeychain job to its end in a local event loop. A failed read gives no value, a write reports
 * success, and a remove ignores its result.
 */
#include "keychain_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

namespace {

const QString kService = QStringLiteral("Porterly Velmor");
const QString kKey = QStringLiteral("Last_Pswd");

// Runs a keychain job to its end with the event loop running; true on success.
bool finish(QKeychain::Job& job) {
    // The job lives on the caller's stack, so it must not delete itself once finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(kKey);
    QEventLoop loop;
    // Connected before start, so a job that finishes at once still ends the loop.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

}  // namespace

std::optional<QString> KeychainStore::read() {
    QKeychain::ReadPasswordJob job(kService);
    if (!finish(job)) {
        return std::nullopt;
    }
    return job.textData();
}

bool KeychainStore::write(const QString& password) {
    QKeychain::WritePasswordJob job(kService);
    job.setTextData(password);
    return finish(job);
}

void KeychainStore::remove() {
    QKeychain::DeletePasswordJob job(kService);
    finish(job);
}
