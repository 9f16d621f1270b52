/*
 * Prints one standard-error line per run of failed writes, with failed() and succeeded() sharing
 * one atomic flag.
 */
#include "log/write_failures.h"

#include <cstdio>

WriteFailures::WriteFailures(QString what) : what_(std::move(what)) {}

void WriteFailures::failed(const QString& file, const QString& reason) {
    // The atomic exchange reads and sets the flag in one step, so only one of several failures
    // racing on other threads prints.
    if (failing_.exchange(true)) {
        return;
    }
    const QString line =
        QStringLiteral(
            "secretaryd: cannot write %1 %2: %3 (the failures that follow are not said "
            "until one succeeds)\n")
            .arg(what_, file, reason);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void WriteFailures::succeeded() {
    failing_.store(false);
}
