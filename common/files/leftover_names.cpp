#include "files/leftover_names.h"

#include <errno.h>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace wholefile {

namespace {

// Plain literals: names may be made while other files' static objects are made.
constexpr QLatin1StringView kUnfinishedMark("-unfinished-");
constexpr QLatin1StringView kEarlierMark("-earlier-");
constexpr qsizetype kRandomChars = 10;
constexpr qsizetype kMostProgramChars = 32;

bool isNameChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('-');
}

// This program's name as the system started it, in the letters a leftover's name allows.
QString programName() {
    QString name;
    for (const QChar c : QString::fromLocal8Bit(program_invocation_short_name)) {
        if (isNameChar(c) && name.size() < kMostProgramChars) {
            name += c;
        }
    }
    return name.isEmpty() ? QStringLiteral("velmor") : name;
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

QString unfinishedName(const QString& targetName) {
    static const QString program = programName();
    return QLatin1Char('.') + targetName + QLatin1Char('.') + program + kUnfinishedMark +
           randomPart();
}

QString earlierCopyName(const QString& unfinishedName) {
    return unfinishedName.chopped(kUnfinishedMark.size() + kRandomChars) + kEarlierMark +
           unfinishedName.right(kRandomChars);
}

std::optional<Leftover> leftoverOf(const QString& name) {
    static const QRegularExpression made(
        QStringLiteral("^\\.(.+)\\.([A-Za-z0-9_-]{1,%1})-(unfinished|earlier)-[A-Za-z0-9]{%2}$")
            .arg(kMostProgramChars)
            .arg(kRandomChars));
    const QRegularExpressionMatch m = made.match(name);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return Leftover{m.captured(1), m.captured(2),
                    m.captured(3) == QLatin1String("unfinished") ? LeftoverKind::Unfinished
                                                                 : LeftoverKind::EarlierCopy};
}

}  // namespace wholefile
