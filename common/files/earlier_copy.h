#pragma once
// The journal of a save that writes a file over in place (files/whole_file.h), kept beside the
// file as ".NAME.PROGRAM-earlier" while the file is written: the new content, then the file's
// earlier content, then a trailer that names the file and says how long each content is. The
// trailer is written last and the journal synced before it takes its name, so a journal whose
// trailer is there is whole; one without it cannot prove that, and is never put back.
//
// A killed in-place write leaves the file as the new content's start over the earlier content
// (or the new content whole, cut to its length or not yet). Only such a file is what its own save
// left, and gets its earlier content back; a file that holds anything else was written since (by
// `cp`, an editor, a replace that reused the inode number) and is kept as it is.

#include <QString>
#include <optional>

namespace wholefile {

struct CopyTrailer {
    QString target;  // the file's name in its folder
    // The lengths of the new and of the earlier content; a journal of an earlier build holds
    // only the earlier content, and gives no new one (-1).
    qint64 newSize = -1;
    qint64 earlierSize = 0;

    qint64 earlierAt() const { return newSize < 0 ? 0 : newSize; }
};

// Appends the whole content of the open file `earlier` to the open journal `journal`, which holds
// the `newSize` bytes of the new content, then the trailer for `target`, and syncs the journal:
// the earlier content's length, or -1 with the system's reason in `why`.
qint64 appendEarlierContent(int journal, qint64 newSize, int earlier, const QString& target,
                            QString* why);

// The trailer of the journal open as `fd`, when the journal is whole.
std::optional<CopyTrailer> readTrailer(int fd);

// Copies `size` bytes of the open file `from`, from `fromAt` on, over the open file `to` from its
// start, cuts `to` to that length and syncs it; false with the system's reason in `why`.
bool copyContent(int from, qint64 fromAt, qint64 size, int to, QString* why);

// What the open file `file` holds, measured against the journal `journal` of its save.
enum class SavedState {
    Earlier,  // its earlier content: the save wrote nothing of it
    New,      // the new content whole: the save wrote all of it
    Cut,      // the new content's start over the earlier content: the save was cut off
    Other,    // anything else: written since
};
// nullopt with the system's reason in `why` when a read fails.
std::optional<SavedState> savedState(int file, int journal, const CopyTrailer& trailer,
                                     QString* why);

}  // namespace wholefile
