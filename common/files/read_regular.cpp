/*
 * Opens a path and keeps the descriptor only when fstat() on it shows a regular file; otherwise it
 * records in a ReadRefusal either the file's type or the errno. openRegularFd does this,
 * openRegular hands the descriptor to a QFile, and readRegular reads it to its end. The refusal's
 * texts name the type from a table, in English or Russian.
 */
#include "files/read_regular.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

namespace files {

namespace {

struct TypeName {
    mode_t type;
    const char* en;
    const char* ru;
};

constexpr TypeName kTypeNames[] = {
    {S_IFIFO, "a FIFO", "канал (FIFO)"},
    {S_IFSOCK, "a socket", "сокет"},
    {S_IFCHR, "a character device", "символьное устройство"},
    {S_IFBLK, "a block device", "блочное устройство"},
    {S_IFDIR, "a folder", "папка"},
};

// A linear scan over the five entries. A type not in the table gives nullptr, and the texts then
// leave out the name in parentheses.
const TypeName* nameOf(mode_t type) {
    for (const TypeName& n : kTypeNames) {
        if (n.type == type) {
            return &n;
        }
    }
    return nullptr;
}

}  // namespace

QString ReadRefusal::text() const {
    if (!notRegular()) {
        return QStringLiteral("cannot be read: ") + qt_error_string(error);
    }
    const TypeName* name = nameOf(type);
    return name ? QStringLiteral("is not a regular file (%1)").arg(QLatin1String(name->en))
                : QStringLiteral("is not a regular file");
}

QString ReadRefusal::textRu() const {
    if (!notRegular()) {
        return QStringLiteral("не читается: ") + qt_error_string(error);
    }
    const TypeName* name = nameOf(type);
    return name ? QStringLiteral("это не обычный файл, а %1").arg(QString::fromUtf8(name->ru))
                : QStringLiteral("это не обычный файл");
}

QString ReadRefusal::reasonRu() const {
    if (!notRegular()) {
        return qt_error_string(error);
    }
    QString text = textRu();
    // textRu is never empty on this path, so its first letter can be raised: "это ..." becomes
    // "Это ...".
    text[0] = text[0].toUpper();
    return text;
}

wholefile::UniqueFd openRegularFd(const QString& path, ReadRefusal* refusal, int access) {
    *refusal = {};
    const QByteArray name = QFile::encodeName(path);
    wholefile::UniqueFd fd(::open(name.constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid()) {
        // A socket cannot be opened at all (ENXIO): said as what it is, as any other such.
        const int error = errno;
        if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            refusal->type = st.st_mode & S_IFMT;
        } else {
            refusal->error = error;
        }
        return {};
    }
    // The type is taken from the open descriptor, not the name, so an entry swapped in after the
    // open cannot pass as what was checked.
    if (::fstat(fd.get(), &st) != 0) {
        refusal->error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        refusal->type = st.st_mode & S_IFMT;
        return {};
    }
    return fd;
}

QString ReadRefusal::reason() const {
    if (!notRegular()) {
        return qt_error_string(error);
    }
    const TypeName* name = nameOf(type);
    return name ? QStringLiteral("Not a regular file (%1)").arg(QLatin1String(name->en))
                : QStringLiteral("Not a regular file");
}

bool openRegular(QFile& file, const QString& path, ReadRefusal* refusal) {
    wholefile::UniqueFd fd = openRegularFd(path, refusal);
    if (!fd.valid()) {
        return false;
    }
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        refusal->error = EIO;
        return false;
    }
    // The QFile now closes the descriptor, so the UniqueFd must give it up rather than close it a
    // second time.
    fd.release();
    return true;
}

std::optional<QByteArray> readRegular(const QString& path, ReadRefusal* refusal) {
    const wholefile::UniqueFd fd = openRegularFd(path, refusal);
    if (!fd.valid()) {
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) {
            return bytes;
        }
        // An interrupted read is retried, and the max() keeps its -1 from being passed to append()
        // as a length. Only a zero-length read ends the loop.
        if (n < 0 && errno != EINTR) {
            refusal->error = errno;
            return std::nullopt;
        }
        bytes.append(buffer, std::max<ssize_t>(n, 0));
    }
}

}  // namespace files
