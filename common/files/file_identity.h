#pragma once
// What tells a file from every other file of its folder, now and after it is gone: its inode
// number, and where the file system gives them, its file handle (which holds the inode's
// generation, so a file given an inode number that another had does not pass for it) and its
// birth time. A kept copy of a file's content says which file it was made from by this, and
// goes back only over that very file (files/earlier_copy.h).

#include <QByteArray>
#include <QString>
#include <optional>

namespace wholefile {

struct FileIdentity {
    quint64 inode = 0;
    QByteArray handle;   // the handle's type and bytes; empty where the file system gives none
    qint64 bornNs = -1;  // nanoseconds since 1970; -1 where the file system keeps no birth time

    // The same file: the same inode, and the same handle and birth time where both say one.
    bool sameFileAs(const FileIdentity& other) const;
};

// The identity of the open file `fd`; nullopt with errno when it cannot be told.
std::optional<FileIdentity> identityOf(int fd);
// The identity of `name` in the folder `dirFd`, no link followed.
std::optional<FileIdentity> identityAt(int dirFd, const QString& name);

}  // namespace wholefile
