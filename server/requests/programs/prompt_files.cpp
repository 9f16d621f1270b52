/*
 * Builds and checks the names of prompt files in the audio bank, and writes uploads there. A name
 * comes from the console's extension, the clock's tick count and a random byte. promptPath turns a
 * name into a path only when the name uses the restricted character set, and both freePromptName
 * and the program delete rely on it. Writes go through wholefile without following links.
 */
#include "requests/programs/prompt_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "channel/folder_file.h"
#include "time/clock.h"

namespace programs {

namespace {

constexpr int kMaxExtensionChars = 8;

// Only the ASCII ranges pass, so Cyrillic or other letters that QChar would count as letters are
// refused.
bool isLatinLetterOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

QString promptExtension(const QString& clientName) {
    // Both separators count, so Windows and Unix folders are both cut off. With neither, -1 + 1
    // keeps the whole name. For example "C:\dir.old\hello" leaves "hello", which has no dot, and
    // so gets ".wav".
    const qsizetype slash = std::max(clientName.lastIndexOf(QLatin1Char('/')),
                                     clientName.lastIndexOf(QLatin1Char('\\')));
    const QString last = clientName.mid(slash + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : last.mid(dot + 1);
    // An empty extension, one of 9 or more characters, or one with any other character falls back
    // to ".wav". "x.tar.gz" keeps "gz".
    const bool plain = !ext.isEmpty() && ext.size() <= kMaxExtensionChars &&
                       std::all_of(ext.begin(), ext.end(), isLatinLetterOrDigit);
    return plain ? QLatin1Char('.') + ext : QStringLiteral(".wav");
}

QString promptServerName(uint32_t tickCount, uint8_t random, const QString& extension) {
    const auto hex = [](uint32_t value, int digits) {
        // Upper case matches the pattern in isMadePromptName. For example, 0x00ab12cd and 0x0f
        // give "Audio_File_00AB12CD0F".
        return QString::number(value, 16).rightJustified(digits, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("Audio_File_") + hex(tickCount, 8) + hex(random, 2) + extension;
}

bool isMadePromptName(const QString& name) {
    // Ten digits are the 8 of the tick plus the 2 of the random byte. The pattern is static, so it
    // is compiled once.
    static const QRegularExpression made(
        QStringLiteral("^Audio_File_[0-9A-F]{10}\\.[A-Za-z0-9]{1,8}$"));
    return made.match(name).hasMatch();
}

bool isPromptServerName(const QString& name) {
    // A leading dot refuses ".", ".." and hidden names, and isBareFileName refuses any folder
    // part.
    if (!isBareFileName(name) || name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return isLatinLetterOrDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('-') ||
               c == QLatin1Char('.');
    });
}

QString promptPath(const QString& folder, const QString& name) {
    return isPromptServerName(name) ? QDir(folder).filePath(name) : QString();
}

QString freePromptName(const QString& folder, const QString& extension,
                       const std::function<uint8_t()>& random) {
    // One tick serves every attempt, so the names differ only in the random byte. The loop stops
    // after 256 tries.
    const auto tick = static_cast<uint32_t>(appClock().elapsedMs());
    for (int attempt = 0; attempt < 256; ++attempt) {
        const QString name = promptServerName(tick, random(), extension);
        const QString path = promptPath(folder, name);
        // An empty path means the extension makes the name unsafe, and another random byte would
        // not change that.
        if (path.isEmpty()) {
            return {};
        }
        if (!QFile::exists(path)) {
            return name;
        }
    }
    // Every name tried was taken, so an empty name is returned.
    return {};
}

wholefile::Result writePromptFile(const QString& path, const QByteArray& bytes) {
    wholefile::Options options;
    // A link in the bank is replaced, never followed out of it.
    options.followLink = false;
    return wholefile::write(path, bytes, options);
}

}  // namespace programs
