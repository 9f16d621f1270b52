#include "files/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>

#include "files/system_calls.h"

namespace wholefile {

namespace {

// Plain literals: names may be made while other files' static objects are made.
constexpr QLatin1StringView kNewMark(".new-");
constexpr QLatin1StringView kKeptMark(".old-");
constexpr qsizetype kRandomChars = 6;

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString randomPart() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString part;
    for (qsizetype i = 0; i < kRandomChars; ++i) {
        part +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    }
    return part;
}

}  // namespace

QString newFileName(const QString& targetName) {
    return QLatin1Char('.') + targetName + kNewMark + randomPart();
}

QString keptCopyName(const QString& newFileName) {
    return newFileName.chopped(kNewMark.size() + kRandomChars) + kKeptMark +
           newFileName.right(kRandomChars);
}

std::optional<Leftover> leftoverOf(const QString& name) {
    static const QRegularExpression made(
        QStringLiteral("^\\.(.+)\\.(new|old)-[A-Za-z0-9]{%1}$").arg(kRandomChars));
    const QRegularExpressionMatch m = made.match(name);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return Leftover{m.captured(1), m.captured(2) == QLatin1String("new") ? LeftoverKind::NewFile
                                                                         : LeftoverKind::KeptCopy};
}

bool copyWhole(int from, int to, QString* why) {
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = qt_error_string(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::pwrite(to, buffer.constData() + done, size_t(got - done), at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                *why = qt_error_string(n < 0 ? errno : ENOSPC);
                return false;
            }
            done += n;
            at += n;
        }
    }
    if (::ftruncate(to, at) != 0 || ::fsync(to) != 0) {
        *why = qt_error_string(errno);
        return false;
    }
    return true;
}

Result putBack(const QString& copyPath, const QString& targetPath) {
    const QByteArray copy = nativePath(copyPath);
    const QByteArray target = nativePath(targetPath);
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0) {
        // The file is gone: its earlier content takes its name again.
        if (errno != ENOENT || ::rename(copy.constData(), target.constData()) != 0) {
            return Result::failed(qt_error_string(errno));
        }
        syncFolderOf(targetPath);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        return Result::failed(QStringLiteral("%1 is no longer a file").arg(targetPath));
    }
    const int from = ::open(copy.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) {
        return Result::failed(qt_error_string(errno));
    }
    const int to = ::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    QString why;
    bool ok = to >= 0 && copyWhole(from, to, &why);
    if (to < 0) {
        why = qt_error_string(errno);
    }
    ::close(from);
    if (to >= 0 && ::close(to) != 0 && ok) {
        ok = false;
        why = qt_error_string(errno);
    }
    if (!ok) {
        return Result::failed(why);
    }
    ::unlink(copy.constData());
    syncFolderOf(copyPath);
    return {};
}

Cleared clearLeftovers(const QString& folder) {
    Cleared cleared;
    const QDir dir(folder);
    // Regular files only: no link, folder, socket or pipe.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const std::optional<Leftover> leftover = leftoverOf(name);
        const QString path = dir.filePath(name);
        if (!leftover) {
            continue;
        }
        if (leftover->kind == LeftoverKind::NewFile) {
            if (::unlink(nativePath(path).constData()) == 0) {
                cleared.removed << name;
            } else {
                cleared.failed << name + QStringLiteral(": ") + qt_error_string(errno);
            }
        } else if (const Result r = putBack(path, dir.filePath(leftover->target)); r) {
            cleared.putBack << leftover->target;
        } else {
            cleared.failed << name + QStringLiteral(": ") + r.error;
        }
    }
    return cleared;
}

}  // namespace wholefile
