#pragma once
// Files written a piece at a time (the service log, a voice message while it is recorded):
// each piece is checked when it is written, and a failure gives the system's reason.

#include <QByteArray>
#include <QFileDevice>

namespace files {

// Writes all of `bytes` to `file` at its position and returns how many went in. The file is
// to be opened Unbuffered, so that no piece waits in a buffer to fail later unseen. Short of
// all, file.errorString() says why: a write that takes only part of the bytes gives no
// reason, so the rest is written again, which then fails with the system's reason.
qint64 writeAll(QFileDevice& file, const QByteArray& bytes);

}  // namespace files
