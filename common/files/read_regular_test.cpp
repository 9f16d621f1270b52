/*
 * Checks the ReadRefusal texts and the no-wait open of openRegularFd, openRegular and readRegular
 * against a FIFO, a folder, /dev/null, a bound socket and a missing name. It then reads a regular
 * file whole, seeks in it, and reaches it through a symbolic link. boundSocket exists because
 * bind() is what puts a socket's name in a folder.
 */
#include "files/read_regular.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>

#include "files/fifo_test_util.h"
#include "files/unique_fd.h"

namespace {

// A socket bound to `path`: a name in the folder that no open() can read.
wholefile::UniqueFd boundSocket(const QString& path) {
    wholefile::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // At most sizeof sun_path - 1 bytes are copied, so the zeroed address keeps a terminating zero
    // even for a long temporary path.
    std::memcpy(address.sun_path, name.constData(),
                std::min(sizeof address.sun_path - 1, size_t(name.size())));
    if (!fd.valid() ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return fd;
}

}  // namespace

// Whatever is no regular file is refused with what it is, and a FIFO without waiting for a
// writer, whether the file is read whole or opened to be read.
TEST(ReadRegular, WhatIsNoRegularFileIsRefusedAtOnceWithWhatItIs) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_TRUE(makeFifo(fifo));
    const QString socketPath = dir.filePath("socket");
    const wholefile::UniqueFd socket = boundSocket(socketPath);
    ASSERT_TRUE(socket.valid());
    struct Case {
        QString path;
        QString text;
        QString textRu;
        QString reasonRu;
        QString reason;
    };
    // Each case takes its own way through openRegularFd. The FIFO opens without waiting and
    // fstat() refuses it, as it does the folder and /dev/null. The socket's open fails (ENXIO) and
    // stat() names its type. The missing name fails both, so ENOENT is reported, and reasonRu()
    // gives the bare system text.
    const Case cases[] = {
        {fifo, "is not a regular file (a FIFO)", "это не обычный файл, а канал (FIFO)",
         "Это не обычный файл, а канал (FIFO)", "Not a regular file (a FIFO)"},
        {dir.path(), "is not a regular file (a folder)", "это не обычный файл, а папка",
         "Это не обычный файл, а папка", "Not a regular file (a folder)"},
        {"/dev/null", "is not a regular file (a character device)",
         "это не обычный файл, а символьное устройство",
         "Это не обычный файл, а символьное устройство", "Not a regular file (a character device)"},
        {socketPath, "is not a regular file (a socket)", "это не обычный файл, а сокет",
         "Это не обычный файл, а сокет", "Not a regular file (a socket)"},
        {dir.filePath("none"), "cannot be read: " + qt_error_string(ENOENT),
         "не читается: " + qt_error_string(ENOENT), qt_error_string(ENOENT),
         qt_error_string(ENOENT)},
    };
    for (const Case& c : cases) {
        // readsWithoutWaiting gets the FIFO's path and, as the messages below read, gives nothing
        // when the work waited.
        const auto read = readsWithoutWaiting(fifo, [&] {
            files::ReadRefusal refusal;
            const auto bytes = files::readRegular(c.path, &refusal);
            return std::pair{bytes, refusal};
        });
        ASSERT_TRUE(read) << c.path.toStdString() << ": the read waited";
        EXPECT_FALSE(read->first) << c.path.toStdString();
        EXPECT_EQ(read->second.text(), c.text);
        EXPECT_EQ(read->second.textRu(), c.textRu);
        EXPECT_EQ(read->second.reasonRu(), c.reasonRu);
        EXPECT_EQ(read->second.reason(), c.reason);

        const auto opened = readsWithoutWaiting(fifo, [&] {
            files::ReadRefusal refusal;
            QFile file;
            const bool open = files::openRegular(file, c.path, &refusal);
            // isOpen() is asked too, so a refused open must also leave the QFile closed.
            return std::pair{open || file.isOpen(), refusal.text()};
        });
        ASSERT_TRUE(opened) << c.path.toStdString() << ": the open waited";
        EXPECT_FALSE(opened->first) << c.path.toStdString();
        EXPECT_EQ(opened->second, c.text);

        // Opened to be written too (a database), a FIFO is as much refused and never waited
        // on; a missing file is not made.
        const auto forWriting = readsWithoutWaiting(fifo, [&] {
            files::ReadRefusal refusal;
            // With O_RDWR a folder's open itself fails (EISDIR), and stat() then gives its type,
            // so the text matches the read-only case.
            const bool open = files::openRegularFd(c.path, &refusal, O_RDWR).valid();
            return std::pair{open, refusal.text()};
        });
        ASSERT_TRUE(forWriting) << c.path.toStdString() << ": the open for writing waited";
        EXPECT_FALSE(forWriting->first) << c.path.toStdString();
        EXPECT_EQ(forWriting->second, c.text);
    }
}

// A regular file is read whole, or opened to be read anywhere in it; a link is followed.
TEST(ReadRegular, ARegularFileIsReadAsItIs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    // 200 KiB is more than readRegular's 64 KiB buffer, so its loop must append several reads
    // before the zero-length one; a short or dropped read would then show.
    QByteArray bytes(200 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(i * 7);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A symbolic link: openRegularFd passes no O_NOFOLLOW, so the link opens the file it names.
    ASSERT_TRUE(QFile::link(path, dir.filePath("link")));
    for (const QString& name : {path, dir.filePath("link")}) {
        files::ReadRefusal refusal;
        EXPECT_EQ(files::readRegular(name, &refusal), bytes);
        QFile file;
        ASSERT_TRUE(files::openRegular(file, name, &refusal));
        EXPECT_EQ(file.size(), bytes.size());
        // Seeking to 150 KiB and reading ten bytes shows that the QFile holds a descriptor of the
        // regular file itself, usable at any offset.
        ASSERT_TRUE(file.seek(150 * 1024));
        EXPECT_EQ(file.read(10), bytes.mid(150 * 1024, 10));
    }
}
