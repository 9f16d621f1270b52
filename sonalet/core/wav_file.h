#pragma once
// Reading and writing the mono PCM WAV files of the editor.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "wave/wave_header.h"

namespace sonalet {

struct WaveReadResult {
    enum Status {
        Ok,
        NoName,       // empty name: nothing to load, nothing to say
        NotFound,     // no such file
        Unsupported,  // not RIFF/WAVE/"fmt ", not mono, or samples this editor cannot hold
        Declined,     // not PCM and the user chose not to open it anyway
        ReadError,    // no regular file, unreadable, empty, shorter than its header says, or
                      // without a data tag: `reason` says which
    };
    Status status = NoName;
    TWaveHeader header;  // as read from the file, DataSize and RiffSize fixed up
    QByteArray samples;
    qint64 dataOffset = 0;  // where the samples start in the file
    QString trimmedName;
    QString reason;  // why a ReadError, a line of its own under the message naming the file
    // The file read, still open: what was checked and read, for whoever reads it again.
    std::unique_ptr<QFile> file;
};

// Reads and checks a whole WAV file without touching any document, so that a
// refused or broken file leaves the open sound as it was. `openNonPcm` is asked
// whether a file whose format tag is not PCM should be opened anyway.
// Every size in the file is checked against the file's real size before
// anything is allocated: a data size that runs past the end is a read error.
// A FIFO, a device or a folder is a read error at once, said as what it is
// (files/read_regular.h), never waited on.
WaveReadResult readWaveFile(const QString& name, const std::function<bool()>& openNonPcm);

// Writes `header` (with cbSize 0 and the given size) and `size` bytes from `samples`
// as the whole file `name` (files/whole_file.h): a failed write, a full disk's
// included, leaves any earlier file as it was. Returns false and sets `error` to the
// system's reason on failure; `left` gets what lies beside the file that could not be removed
// (files/whole_file.h, Result::notes). The samples start at kWrittenDataOffset.
inline constexpr qint64 kWrittenDataOffset = wave::kHeaderSize;
bool writeWaveFile(const QString& name, const WaveFormatEx& format, const char* samples,
                   qint64 size, QString* error = nullptr, QStringList* left = nullptr);

}  // namespace sonalet
