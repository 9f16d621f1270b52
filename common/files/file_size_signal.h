#pragma once
// A process that makes a file longer than its file-size limit (a shell's "ulimit -f",
// systemd's LimitFSIZE=) is ended by SIGXFSZ, in the middle of the write, with nothing said.
// With the signal ignored the write fails with EFBIG instead, which every writer of the
// programs checks and reports as it reports a full disk.

namespace files {

// Called first thing in main, before any thread starts.
void ignoreFileSizeSignal();

}  // namespace files
