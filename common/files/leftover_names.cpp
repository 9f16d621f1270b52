/*
 * Makes and reads the hidden names of leftovers. An unfinished file is named
 * ".TARGET.PROGRAM-unfinished-UID[-TAG]" and an earlier copy ".TARGET.PROGRAM-earlier[-UID-TAG]",
 * each fitted within NAME_MAX bytes. leftoverOf parses a name back into its kind, program, target,
 * user and tag, and isLeftoverNameOf accepts a name only when the builders would make exactly that
 * name for the given target. writingProgram takes the process's own short name when it is one of
 * ourPrograms, else the one set by setWritingProgram, else the default. keptAsideName makes the
 * dated names of copies set aside.
 */
#include "files/leftover_names.h"

#include <errno.h>
#include <limits.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <mutex>

namespace wholefile {

namespace {

// Plain literals: names may be made while other files' static objects are made or gone.
constexpr QLatin1StringView kUnfinishedMark("-unfinished-");
constexpr QLatin1StringView kEarlierMark("-earlier");
constexpr QLatin1StringView kDefaultProgram("secretaryd");
// The longest file name the common Linux file systems take, in bytes.
constexpr qsizetype kMostNameBytes = NAME_MAX;
// Hex characters of the target's SHA-256 digest kept in a shortened name.
constexpr qsizetype kDigestChars = 16;
constexpr qsizetype kTagChars = 8;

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
    // The room for the target's start is what remains after the leading dot, the digest ("~" plus
    // 16 = 17 bytes) and the suffix. With 255 and ".sonalet-unfinished-1000" (24 bytes), room =
    // 255 - 1 - 17 - 24 = 213.
    const qsizetype room = kMostNameBytes - 1 - bytesOf(digest) - bytesOf(suffix);
    QString start;
    // Counts encoded bytes rather than characters, since a non-ASCII character takes more than one
    // byte.
    for (const QChar c : target) {
        if (bytesOf(start + c) > room) {
            break;
        }
        start += c;
    }
    return QLatin1Char('.') + start + digest + suffix;
}

bool isUserNumber(QStringView digits) {
    // Accepts at most 10 digits, with no leading zero except in "0", and a value that fits 32
    // bits. "0" passes, while "007" and "4294967296" fail, so each user has a single spelling that
    // rebuilds to the same name.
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

bool isTag(QStringView tag) {
    // A tag is exactly 8 lowercase hex digits, as newNameTag makes them.
    return tag.size() == kTagChars && std::all_of(tag.begin(), tag.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// "UID" or "UID-TAG": the user, and the tag or an empty one.
std::optional<std::pair<uid_t, QString>> userAndTag(QStringView rest) {
    // Splits at the first dash: "1000-0a1b2c3d" gives 1000 and "0a1b2c3d", and "1000" gives 1000
    // with an empty tag. "1000-" fails because its empty tag is not a tag.
    const qsizetype dash = rest.indexOf(u'-');
    const QStringView user = dash < 0 ? rest : rest.left(dash);
    const QStringView tag = dash < 0 ? QStringView() : rest.mid(dash + 1);
    if (!isUserNumber(user) || (dash >= 0 && !isTag(tag))) {
        return std::nullopt;
    }
    return std::pair{uid_t(user.toULongLong()), tag.toString()};
}

QString withUserAndTag(uid_t user, const QString& tag) {
    // An earlier copy carries a user only together with a tag. An empty tag adds nothing, which
    // leaves the plain ".TARGET.PROGRAM-earlier".
    return tag.isEmpty() ? QString() : QStringLiteral("-%1-%2").arg(user).arg(tag);
}

}  // namespace

const QStringList& ourPrograms() {
    // Never destroyed: a sweep's thread may read it while the program ends.
    static const QStringList* const programs =
        new QStringList{QStringLiteral("secretaryd"), QStringLiteral("sonalet"),
                        QStringLiteral("porterly"), QStringLiteral("velmor-sim")};
    return *programs;
}

QString writingProgram() {
    static const QString* const own =
        new QString(QString::fromLocal8Bit(program_invocation_short_name));
    // The process's own name, when it is one of ours, wins over any program set by
    // setWritingProgram.
    if (ourPrograms().contains(*own)) {
        return *own;
    }
    const std::lock_guard lock(programMutex);
    return givenProgram.isEmpty() ? QString(kDefaultProgram) : givenProgram;
}

void setWritingProgram(const QString& program) {
    Q_ASSERT(ourPrograms().contains(program));
    const std::lock_guard lock(programMutex);
    givenProgram = program;
}

QString unfinishedName(const QString& target, const QString& program, uid_t user,
                       const QString& tag) {
    return fitted(target, QLatin1Char('.') + program + kUnfinishedMark + QString::number(user) +
                              (tag.isEmpty() ? QString() : QLatin1Char('-') + tag));
}

QString earlierCopyName(const QString& target, const QString& program, uid_t user,
                        const QString& tag) {
    return fitted(target, QLatin1Char('.') + program + kEarlierMark + withUserAndTag(user, tag));
}

QString newNameTag() {
    // A 32-bit random value in hex, padded on the left to 8 digits: 0xabc gives "00000abc".
    return QString::number(QRandomGenerator::system()->generate(), 16)
        .rightJustified(kTagChars, QLatin1Char('0'));
}

QString keptAsideName(const QString& target, const QDateTime& when, int n) {
    // Requiring dot > 0 keeps a leading dot from being taken for an extension, so ".bashrc" is all
    // stem.
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    const bool extension = dot > 0;
    const QString stem = extension ? target.left(dot) : target;
    const QString tail = QStringLiteral(".earlier-") +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                         (extension ? target.mid(dot) : QString());
    QString shortened = stem;
    // Only the stem is shortened, one character at a time, so the date, number and extension
    // always stay.
    while (!shortened.isEmpty() && bytesOf(shortened + tail) > kMostNameBytes) {
        shortened.chop(1);
    }
    return shortened + tail;
}

std::optional<Leftover> leftoverOf(const QString& name) {
    if (!name.startsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    for (const QString& program : ourPrograms()) {
        for (const LeftoverKind kind : {LeftoverKind::EarlierCopy, LeftoverKind::Unfinished}) {
            const QString mark = QLatin1Char('.') + program +
                                 (kind == LeftoverKind::EarlierCopy ? QString(kEarlierMark)
                                                                    : QString(kUnfinishedMark));
            // The last occurrence of the mark is taken, so a target that itself contains the mark
            // still parses. Requiring at >= 2 keeps at least one target character after the
            // leading dot.
            const qsizetype at = name.lastIndexOf(mark);
            if (at < 2) {
                continue;
            }
            const QStringView rest = QStringView(name).mid(at + mark.size());
            Leftover found{kind, program, name.mid(1, at - 1)};
            if (kind == LeftoverKind::EarlierCopy && rest.isEmpty()) {
                return found;
            }
            // A copy's user must follow a dash, while an unfinished file's digits follow its mark
            // directly. A copy's rest without that dash leaves numbers as long as rest, and the
            // check below then refuses it.
            const QStringView numbers =
                kind == LeftoverKind::EarlierCopy && rest.startsWith(u'-') ? rest.mid(1) : rest;
            const auto parsed = kind == LeftoverKind::Unfinished || numbers.size() < rest.size()
                                    ? userAndTag(numbers)
                                    : std::nullopt;
            // A copy's name with a user has a tag too.
            if (parsed && (kind == LeftoverKind::Unfinished || !parsed->second.isEmpty())) {
                found.user = parsed->first;
                found.tag = parsed->second;
                return found;
            }
        }
    }
    return std::nullopt;
}

bool isLeftoverNameOf(const QString& name, const QString& target) {
    const std::optional<Leftover> found = leftoverOf(name);
    if (!found) {
        return false;
    }
    // Rebuilding the name from its parts and comparing rejects a shortened name whose digest
    // belongs to another target, as well as any name the parse accepted but the builders would
    // spell differently.
    return name == (found->kind == LeftoverKind::Unfinished
                        ? unfinishedName(target, found->program, found->user, found->tag)
                        : earlierCopyName(target, found->program, found->user, found->tag));
}

}  // namespace wholefile
