/*
 * Turns the editor's parameters into a CommandLine and builds the parameters for a further editor
 * window. parseCommandLine walks the parameters in order. It matches keys on an upper-cased copy
 * but cuts each value from the original text. Numeric values go to readNumber or readWindowValue,
 * and each of these writes its field only when the text reads as a base-10 number within the
 * allowed range. newWindowParameters produces the four window keys, and the same parser reads them
 * back.
 */
#include "command_line.h"

#include <limits>

namespace sonalet::link {

namespace {

// Upper case of the Latin letters only, so that no other letter can turn into
// part of a key.
QString latinUpper(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return out;
}

// Writes `field` only when `value` reads as a whole base-10 number within [lo, hi]. Otherwise the
// default or an earlier key's value survives. For "type=256" with lo 0 and hi 255, the read
// succeeds but 256 is above hi, so type stays 0.
template <typename T>
void readNumber(const QString& value, int64_t lo, int64_t hi, T& field) {
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok, 10);
    if (ok && v >= lo && v <= hi) {
        field = static_cast<T>(v);
    }
}

// Applies the same rule to the window keys, limited to the range of int. On success the optional
// becomes engaged. An unreadable value leaves it empty, so initialWindowRect falls back to the
// stored or default value.
void readWindowValue(const QString& value, std::optional<int>& field) {
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok, 10);
    if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
        field = static_cast<int>(n);
    }
}

}  // namespace

CommandLine parseCommandLine(const QStringList& parameters,
                             const std::function<bool(const QString&)>& fileExists) {
    CommandLine cl;
    for (const QString& p : parameters) {
        // An empty parameter is never passed to fileExists. After the break, no later parameter is
        // read, so keys that follow a file's name have no effect.
        if (!p.isEmpty() && fileExists(p)) {
            cl.fileName = p;
            break;
        }
        // Matching uses the upper-cased copy, while the value comes from `p`. A file name
        // therefore keeps its case and its non-Latin letters.
        const QString upper = latinUpper(p);
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        // A parameter without '=' gives an empty value. No key can match it anyway, since every
        // key ends in '='.
        const QString value = eq < 0 ? QString() : p.mid(eq + 1);
        // The keys in their order; one parameter may match several.
        if (upper.contains(QLatin1String("WINDOW_TOP="))) {
            readWindowValue(value, cl.windowTop);
        }
        if (upper.contains(QLatin1String("WINDOW_LEFT="))) {
            readWindowValue(value, cl.windowLeft);
        }
        if (upper.contains(QLatin1String("WINDOW_WIDTH="))) {
            readWindowValue(value, cl.windowWidth);
        }
        if (upper.contains(QLatin1String("WINDOW_HEIGHT="))) {
            readWindowValue(value, cl.windowHeight);
        }
        if (upper.contains(QLatin1String("HANDLE="))) {
            // Text keys take the value as it is, so a later HANDLE= or FILENAME= replaces an
            // earlier one, even with an empty value.
            cl.consoleServer = value;
        }
        if (upper.contains(QLatin1String("FILENAME="))) {
            cl.fileName = value;
        }
        if (upper.contains(QLatin1String("TYPE="))) {
            readNumber(value, 0, 255, cl.type);
        }
        if (upper.contains(QLatin1String("CMD="))) {
            // The bounds are the whole int64_t range, so only text that fails to read is ignored.
            readNumber(value, std::numeric_limits<int64_t>::min(),
                       std::numeric_limits<int64_t>::max(), cl.cmd);
        }
        if (upper.contains(QLatin1String("ROW="))) {
            readNumber(value, 0, 65535, cl.row);
        }
    }
    return cl;
}

QStringList newWindowParameters(const QRect& frame) {
    // For example, a frame at (100, 50) sized 800 x 600 gives WINDOW_LEFT=120, WINDOW_TOP=70,
    // WINDOW_WIDTH=800 and WINDOW_HEIGHT=600.
    return {QStringLiteral("WINDOW_LEFT=%1").arg(frame.left() + 20),
            QStringLiteral("WINDOW_TOP=%1").arg(frame.top() + 20),
            QStringLiteral("WINDOW_WIDTH=%1").arg(frame.width()),
            QStringLiteral("WINDOW_HEIGHT=%1").arg(frame.height())};
}

}  // namespace sonalet::link
