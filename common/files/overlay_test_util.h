#pragma once
// For tests run as root: `work` run in a child process, in a mount namespace of its own, in a
// folder of an overlay file system (where file handles and birth times are not what they are on
// the disk below); it gives back what `work` returned (a text, empty for success), "skip: ..."
// where no overlay can be mounted, or why it could not run.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "files/other_user_test_util.h"

inline QString runOnOverlay(const std::function<QString(const QString& folder)>& work) {
    QTemporaryDir layers;
    const QDir d(layers.path());
    // Open to the other users a test may be.
    ::chmod(QFile::encodeName(layers.path()).constData(), 0755);
    for (const char* layer : {"lower", "upper", "work", "merged"}) {
        d.mkdir(QString::fromLatin1(layer));
    }
    if (!layers.isValid()) {
        return QStringLiteral("no folder");
    }
    return inChildProcess([&]() -> QString {
        const QByteArray options = QFile::encodeName(
            QStringLiteral("lowerdir=%1,upperdir=%2,workdir=%3")
                .arg(d.filePath("lower"), d.filePath("upper"), d.filePath("work")));
        const QByteArray merged = QFile::encodeName(d.filePath("merged"));
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("overlay", merged.constData(), "overlay", 0, options.constData()) != 0) {
            return "skip: no overlay file system can be mounted here: " + qt_error_string(errno);
        }
        return work(d.filePath("merged"));
    });
}
