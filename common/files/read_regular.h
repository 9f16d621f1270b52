#pragma once
// Opening a file to read it, where a person may have put something that is no file: a FIFO,
// a socket or a device under the name is refused at once with what it is, where a plain
// open() would wait for a writer for ever (or read a device without end). The file is opened
// without waiting (O_NONBLOCK, which reads of a regular file ignore), its type is taken from
// the open descriptor, and only a regular file is read: what is read is what was checked.

#include <fcntl.h>
#include <sys/types.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <optional>

#include "files/unique_fd.h"

namespace files {

// Why a file was not read.
struct ReadRefusal {
    mode_t type = 0;  // the file's type (S_IFIFO, S_IFSOCK, ...) when it is no regular file
    int error = 0;    // otherwise the system's errno of the open or the read

    bool notRegular() const { return type != 0; }
    bool notThere() const { return error == ENOENT; }
    // "is not a regular file (a FIFO)", or "cannot be read: " and the system's reason.
    QString text() const;
    // "это не обычный файл, а канал (FIFO)", or "не читается: " and the system's reason.
    QString textRu() const;
    // "Это не обычный файл, а канал (FIFO)", or the system's reason: a line of its own under
    // a message that names the file.
    QString reasonRu() const;
    // "Not a regular file (a FIFO)", or the system's reason: the same in English.
    QString reason() const;
};

// The regular file `path` open with `access` (O_RDONLY or O_RDWR), its descriptor checked with
// fstat(); an invalid descriptor, with `refusal` set, when it is no regular file or cannot be
// opened. For callers that keep the descriptor (to compare it with what another open found).
wholefile::UniqueFd openRegularFd(const QString& path, ReadRefusal* refusal, int access = O_RDONLY);

// Opens the regular file `path` for reading into `file`, which then owns the descriptor;
// false, with `refusal` set and `file` closed, when it is no regular file or cannot be opened.
bool openRegular(QFile& file, const QString& path, ReadRefusal* refusal);

// The whole content of the regular file `path`; nothing, with `refusal` set, when it is no
// regular file or cannot be read.
std::optional<QByteArray> readRegular(const QString& path, ReadRefusal* refusal);

}  // namespace files
