/*
 * Builds a file's identity from statx (inode, and birth time where the kernel reports one) and
 * from name_to_handle_at (handle type and bytes), no link followed. identityOf passes an empty
 * name with AT_EMPTY_PATH so that the descriptor itself is described, and identityAt passes a name
 * in the folder. sameFileAs lets a handle or birth time that either side lacks count as agreeing.
 */
#include "files/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace wholefile {

namespace {

std::optional<FileIdentity> identify(int dirFd, const char* name, int flags) {
    struct statx st {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0) {
        return std::nullopt;
    }
    FileIdentity id;
    id.inode = st.stx_ino;
    // stx_mask says which fields statx filled; without STATX_BTIME bornNs stays -1. For example, 2
    // s and 5 ns give 2000000005.
    if ((st.stx_mask & STATX_BTIME) != 0) {
        id.bornNs = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    }
    // The union gives the handle's trailing f_handle array room for MAX_HANDLE_SZ bytes.
    // handle_bytes tells the kernel that room going in, and holds the bytes used coming out.
    union {
        struct file_handle handle;
        char room[sizeof(struct file_handle) + MAX_HANDLE_SZ];
    } h;
    h.handle.handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    // When no handle can be had, handle stays empty and the identity is still returned.
    if (::name_to_handle_at(dirFd, name, &h.handle, &mount, flags) == 0) {
        id.handle = QByteArray(reinterpret_cast<const char*>(&h.handle.handle_type),
                               sizeof h.handle.handle_type) +
                    QByteArray(reinterpret_cast<const char*>(h.handle.f_handle),
                               int(h.handle.handle_bytes));
    }
    return id;
}

}  // namespace

bool FileIdentity::sameFileAs(const FileIdentity& other) const {
    return inode == other.inode &&
           (handle.isEmpty() || other.handle.isEmpty() || handle == other.handle) &&
           (bornNs < 0 || other.bornNs < 0 || bornNs == other.bornNs);
}

std::optional<FileIdentity> identityOf(int fd) {
    return identify(fd, "", AT_EMPTY_PATH);
}

std::optional<FileIdentity> identityAt(int dirFd, const QString& name) {
    return identify(dirFd, QFile::encodeName(name).constData(), 0);
}

}  // namespace wholefile
