#include "files/earlier_copy.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "files/system_calls.h"

namespace wholefile {

namespace {

constexpr char kEndMark[] = "VELMORC1";
constexpr qsizetype kEndMarkSize = 8;
constexpr qint64 kTailSize = sizeof(quint32) + kEndMarkSize;
constexpr quint32 kMostTrailerBytes = 4096;
constexpr quint32 kVersion = 1;
constexpr qsizetype kPieceBytes = 1024 * 1024;

QString reason(int error) {
    return qt_error_string(error);
}

// Writes all of `bytes` into `to` at `at`; false with the reason.
bool putAt(int to, const char* bytes, qint64 size, qint64 at, QString* why) {
    for (qint64 done = 0; done < size;) {
        const ssize_t n =
            systemCalls().pwrite(to, bytes + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *why = reason(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

// Copies `size` bytes (all of `from` when negative) from the start of `from` to the start of
// `to`; the count copied, or -1 with the reason.
qint64 copyBytes(int from, qint64 size, int to, QString* why) {
    QByteArray buffer(kPieceBytes, Qt::Uninitialized);
    qint64 at = 0;
    while (size < 0 || at < size) {
        const qint64 want = size < 0 ? buffer.size() : qMin<qint64>(buffer.size(), size - at);
        const ssize_t got = ::pread(from, buffer.data(), size_t(want), off_t(at));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = reason(errno);
            return -1;
        }
        if (got == 0) {
            if (size >= 0) {
                *why = QStringLiteral("the copy is shorter than its content");
                return -1;
            }
            break;
        }
        if (!putAt(to, buffer.constData(), got, at, why)) {
            return -1;
        }
        at += got;
    }
    return at;
}

QByteArray trailerBytes(const CopyTrailer& t) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kVersion << QFile::encodeName(t.target) << qint64(t.contentSize)
        << quint64(t.madeFrom.inode) << t.madeFrom.handle << qint64(t.madeFrom.bornNs);
    QByteArray size(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), size.data());
    return body + size + QByteArray(kEndMark, kEndMarkSize);
}

}  // namespace

bool writeEarlierCopy(int from, int to, const QString& target, qint64* size, QString* why) {
    const std::optional<FileIdentity> madeFrom = identityOf(from);
    if (!madeFrom) {
        *why = reason(errno);
        return false;
    }
    *size = copyBytes(from, -1, to, why);
    if (*size < 0) {
        return false;
    }
    const QByteArray trailer = trailerBytes({target, *madeFrom, *size});
    if (!putAt(to, trailer.constData(), trailer.size(), *size, why)) {
        return false;
    }
    if (systemCalls().fsync(to) != 0) {
        *why = reason(errno);
        return false;
    }
    return true;
}

std::optional<CopyTrailer> readTrailer(int fd) {
    struct stat st {};
    char tail[kTailSize];
    if (::fstat(fd, &st) != 0 || st.st_size < kTailSize ||
        ::pread(fd, tail, kTailSize, st.st_size - kTailSize) != kTailSize ||
        std::memcmp(tail + sizeof(quint32), kEndMark, kEndMarkSize) != 0) {
        return std::nullopt;
    }
    const quint32 bodySize = qFromBigEndian<quint32>(tail);
    const qint64 bodyAt = st.st_size - kTailSize - bodySize;
    if (bodySize > kMostTrailerBytes || bodyAt < 0) {
        return std::nullopt;
    }
    QByteArray body(bodySize, Qt::Uninitialized);
    if (::pread(fd, body.data(), bodySize, bodyAt) != qint64(bodySize)) {
        return std::nullopt;
    }
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    QByteArray target;
    CopyTrailer t;
    qint64 size = -1;
    quint64 inode = 0;
    qint64 born = -1;
    in >> version >> target >> size >> inode >> t.madeFrom.handle >> born;
    if (in.status() != QDataStream::Ok || !in.atEnd() || version != kVersion || size != bodyAt ||
        target.isEmpty()) {
        return std::nullopt;
    }
    t.target = QFile::decodeName(target);
    t.contentSize = size;
    t.madeFrom.inode = inode;
    t.madeFrom.bornNs = born;
    return t;
}

bool copyContent(int from, qint64 size, int to, QString* why) {
    if (copyBytes(from, size, to, why) < 0) {
        return false;
    }
    if (systemCalls().ftruncate(to, off_t(size)) != 0 || systemCalls().fsync(to) != 0) {
        *why = reason(errno);
        return false;
    }
    return true;
}

}  // namespace wholefile
