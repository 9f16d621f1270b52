#include "files/leftover_names.h"

#include <errno.h>
#include <limits.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace wholefile {

namespace {

// Plain literals: names may be made while other files' static objects are made.
constexpr QLatin1StringView kUnfinishedMark("-unfinished-");
constexpr QLatin1StringView kEarlierMark("-earlier");
constexpr QLatin1StringView kDefaultProgram("secretaryd");
// The longest file name the common Linux file systems take, in bytes.
constexpr qsizetype kMostNameBytes = NAME_MAX;
constexpr qsizetype kDigestChars = 16;

std::mutex programMutex;
QString givenProgram;

qsizetype bytesOf(const QString& name) {
    return QFile::encodeName(name).size();
}

// "." + target + suffix, with the target shortened to its start and a digest of it where the
// whole would be longer than a file name may be.
QString fitted(const QString& target, const QString& suffix) {
    const QString whole = QLatin1Char('.') + target + suffix;
    if (bytesOf(whole) <= kMostNameBytes) {
        return whole;
    }
    const QString digest =
        QLatin1Char('~') + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(target),
                                                                        QCryptographicHash::Sha256)
                                                   .toHex()
                                                   .left(kDigestChars));
    const qsizetype room = kMostNameBytes - 1 - bytesOf(digest) - bytesOf(suffix);
    QString start;
    for (const QChar c : target) {
        if (bytesOf(start + c) > room) {
            break;
        }
        start += c;
    }
    return QLatin1Char('.') + start + digest + suffix;
}

bool isUserNumber(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == u'0')) {
        return false;
    }
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return digits.toULongLong() <= 0xFFFFFFFFull;
}

// The target part of `name` = "." + target + "." + rest, or nothing.
std::optional<QString> targetBefore(const QString& name, qsizetype restSize) {
    const qsizetype targetSize = name.size() - 2 - restSize;
    if (targetSize <= 0 || !name.startsWith(QLatin1Char('.')) ||
        name[name.size() - restSize - 1] != QLatin1Char('.')) {
        return std::nullopt;
    }
    return name.mid(1, targetSize);
}

}  // namespace

const QStringList& ourPrograms() {
    static const QStringList programs = {QStringLiteral("secretaryd"), QStringLiteral("sonalet"),
                                         QStringLiteral("porterly"), QStringLiteral("velmor-sim")};
    return programs;
}

QString writingProgram() {
    static const QString own = QString::fromLocal8Bit(program_invocation_short_name);
    if (ourPrograms().contains(own)) {
        return own;
    }
    const std::lock_guard lock(programMutex);
    return givenProgram.isEmpty() ? QString(kDefaultProgram) : givenProgram;
}

void setWritingProgram(const QString& program) {
    Q_ASSERT(ourPrograms().contains(program));
    const std::lock_guard lock(programMutex);
    givenProgram = program;
}

QString unfinishedName(const QString& target, const QString& program, uid_t user) {
    return fitted(target, QLatin1Char('.') + program + kUnfinishedMark + QString::number(user));
}

QString earlierCopyName(const QString& target, const QString& program) {
    return fitted(target, QLatin1Char('.') + program + kEarlierMark);
}

QString keptAsideName(const QString& target, const QDateTime& when) {
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    const bool extension = dot > 0;
    const QString stem = extension ? target.left(dot) : target;
    const QString tail = QStringLiteral(".earlier-") +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         (extension ? target.mid(dot) : QString());
    QString shortened = stem;
    while (!shortened.isEmpty() && bytesOf(shortened + tail) > kMostNameBytes) {
        shortened.chop(1);
    }
    return shortened + tail;
}

std::optional<Leftover> leftoverOf(const QString& name) {
    for (const QString& program : ourPrograms()) {
        const QString earlier = program + kEarlierMark;
        if (name.endsWith(earlier)) {
            if (const std::optional<QString> target = targetBefore(name, earlier.size())) {
                return Leftover{LeftoverKind::EarlierCopy, program, *target};
            }
        }
        const QString unfinished = program + kUnfinishedMark;
        const qsizetype mark = name.lastIndexOf(unfinished);
        if (mark > 0 && isUserNumber(QStringView(name).mid(mark + unfinished.size()))) {
            if (const std::optional<QString> target = targetBefore(name, name.size() - mark)) {
                return Leftover{LeftoverKind::Unfinished, program, *target};
            }
        }
    }
    return std::nullopt;
}

}  // namespace wholefile
