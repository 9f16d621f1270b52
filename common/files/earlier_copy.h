#pragma once
// A whole copy of a file's earlier content, kept beside the file while it is written over in
// place: the content, then a trailer that names the file, says which file the copy was made from
// (files/file_identity.h) and how long the content is. The trailer is written last and the copy
// synced before it takes its name, so a copy whose trailer is there is whole; one without it
// cannot prove that, and is never put back.

#include <QString>
#include <optional>

#include "files/file_identity.h"

namespace wholefile {

struct CopyTrailer {
    QString target;  // the file's name in its folder
    FileIdentity madeFrom;
    qint64 contentSize = 0;
};

// Copies the whole content of the open file `from` into the empty open file `to`, appends the
// trailer for `target`, and syncs `to`: true with the content's length in `size`, or false
// with the system's reason in `why`.
bool writeEarlierCopy(int from, int to, const QString& target, qint64* size, QString* why);

// The trailer of the copy open as `fd`, when the copy is whole.
std::optional<CopyTrailer> readTrailer(int fd);

// Copies `size` bytes of the open file `from` over the open file `to` from their starts, cuts
// `to` to that length and syncs it; false with the system's reason in `why`.
bool copyContent(int from, qint64 size, int to, QString* why);

}  // namespace wholefile
