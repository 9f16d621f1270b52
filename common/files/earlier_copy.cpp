#include "files/earlier_copy.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/system_calls.h"

namespace wholefile {

namespace {

constexpr char kEndMark[] = "VELMORC1";
constexpr qsizetype kEndMarkSize = 8;
constexpr qint64 kTailSize = sizeof(quint32) + kEndMarkSize;
constexpr quint32 kMostTrailerBytes = 4096;
// 1: an earlier build's copy of the earlier content alone; 2: the new and the earlier content.
constexpr quint32 kEarlierOnly = 1;
constexpr quint32 kVersion = 2;
constexpr qsizetype kPieceBytes = 1024 * 1024;

QString reason(int error) {
    return qt_error_string(error);
}

// Reads `size` bytes of `fd` at `at` into `into`; false with the reason (a file shorter than
// that included).
bool readAt(int fd, char* into, qint64 size, qint64 at, QString* why) {
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(fd, into + done, size_t(size - done), off_t(at + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            *why = got < 0 ? reason(errno) : QStringLiteral("the file is shorter than it was");
            return false;
        }
        done += got;
    }
    return true;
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

// Copies `size` bytes (all to the end of `from` when negative) of `from` at `fromAt` into `to`
// at `toAt`; the count copied, or -1 with the reason.
qint64 copyBytes(int from, qint64 fromAt, qint64 size, int to, qint64 toAt, QString* why) {
    QByteArray buffer(kPieceBytes, Qt::Uninitialized);
    qint64 done = 0;
    while (size < 0 || done < size) {
        const qint64 want = size < 0 ? buffer.size() : qMin<qint64>(buffer.size(), size - done);
        const ssize_t got = ::pread(from, buffer.data(), size_t(want), off_t(fromAt + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = reason(errno);
            return -1;
        }
        if (got == 0) {
            if (size >= 0) {
                *why = QStringLiteral("the journal is shorter than its content");
                return -1;
            }
            break;
        }
        if (!putAt(to, buffer.constData(), got, toAt + done, why)) {
            return -1;
        }
        done += got;
    }
    return done;
}

// How many of the first `size` bytes of `a` at `aAt` and of `b` at `bAt` are the same from the
// start; -1 with the reason when a read fails.
qint64 sameBytes(int a, qint64 aAt, int b, qint64 bAt, qint64 size, QString* why) {
    QByteArray left(kPieceBytes, Qt::Uninitialized);
    QByteArray right(kPieceBytes, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 n = qMin<qint64>(kPieceBytes, size - done);
        if (!readAt(a, left.data(), n, aAt + done, why) ||
            !readAt(b, right.data(), n, bAt + done, why)) {
            return -1;
        }
        const auto differ = std::mismatch(left.cbegin(), left.cbegin() + n, right.cbegin());
        if (differ.first != left.cbegin() + n) {
            return done + (differ.first - left.cbegin());
        }
        done += n;
    }
    return size;
}

QByteArray trailerBytes(const CopyTrailer& t) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kVersion << QFile::encodeName(t.target) << qint64(t.newSize) << qint64(t.earlierSize);
    QByteArray size(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), size.data());
    return body + size + QByteArray(kEndMark, kEndMarkSize);
}

}  // namespace

qint64 appendEarlierContent(int journal, qint64 newSize, int earlier, const QString& target,
                            QString* why) {
    const qint64 earlierSize = copyBytes(earlier, 0, -1, journal, newSize, why);
    if (earlierSize < 0) {
        return -1;
    }
    const QByteArray trailer = trailerBytes({target, newSize, earlierSize});
    if (!putAt(journal, trailer.constData(), trailer.size(), newSize + earlierSize, why)) {
        return -1;
    }
    if (systemCalls().fsync(journal) != 0) {
        *why = reason(errno);
        return -1;
    }
    return earlierSize;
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
    in >> version >> target;
    if (version == kEarlierOnly) {
        // Then the file's identity, which a journal of this build leaves to its content.
        quint64 inode = 0;
        QByteArray handle;
        qint64 born = 0;
        in >> t.earlierSize >> inode >> handle >> born;
    } else {
        in >> t.newSize >> t.earlierSize;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd() || target.isEmpty() ||
        (version != kEarlierOnly && version != kVersion) || t.earlierSize < 0 ||
        (version == kVersion && t.newSize < 0) || t.earlierAt() + t.earlierSize != bodyAt) {
        return std::nullopt;
    }
    t.target = QFile::decodeName(target);
    return t;
}

bool copyContent(int from, qint64 fromAt, qint64 size, int to, QString* why) {
    if (copyBytes(from, fromAt, size, to, 0, why) < 0) {
        return false;
    }
    if (systemCalls().ftruncate(to, off_t(size)) != 0 || systemCalls().fsync(to) != 0) {
        *why = reason(errno);
        return false;
    }
    return true;
}

std::optional<SavedState> savedState(int file, int journal, const CopyTrailer& trailer,
                                     QString* why) {
    struct stat st {};
    if (::fstat(file, &st) != 0) {
        *why = reason(errno);
        return std::nullopt;
    }
    const qint64 size = st.st_size;
    const qint64 earlier = trailer.earlierSize;
    const qint64 written = trailer.newSize;
    const qint64 earlierAt = trailer.earlierAt();
    // The same bytes as the journal's `n` at `at`, from the file's `from` on.
    const auto same = [&](qint64 from, qint64 at, qint64 n) -> std::optional<qint64> {
        const qint64 count = sameBytes(file, from, journal, at + from, n - from, why);
        return count < 0 ? std::nullopt : std::optional<qint64>(from + count);
    };
    if (size == earlier) {
        const std::optional<qint64> upTo = same(0, earlierAt, earlier);
        if (!upTo) {
            return std::nullopt;
        }
        if (*upTo == earlier) {
            return SavedState::Earlier;
        }
    }
    if (written < 0) {
        return SavedState::Other;  // an earlier build's copy cannot tell a cut file
    }
    // The new content's start: from there on the file must be the earlier content (its length
    // kept), or end (the new content written past the earlier one's end).
    const std::optional<qint64> newUpTo = same(0, 0, qMin(size, written));
    if (!newUpTo) {
        return std::nullopt;
    }
    if (size == written && *newUpTo == written) {
        return SavedState::New;
    }
    if (size == earlier) {
        const std::optional<qint64> rest = same(*newUpTo, earlierAt, earlier);
        if (!rest) {
            return std::nullopt;
        }
        return *rest == earlier ? SavedState::Cut : SavedState::Other;
    }
    return size > earlier && size < written && *newUpTo == size ? SavedState::Cut
                                                                : SavedState::Other;
}

}  // namespace wholefile
