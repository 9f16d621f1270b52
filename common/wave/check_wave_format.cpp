#include "wave/check_wave_format.h"

#include <QFile>

#include "files/read_regular.h"
#include "wave/wave_header.h"

namespace wave {

bool CheckWaveFormat(const QString& fileName, bool& badFormat) {
    badFormat = false;
    if (fileName.isEmpty()) {
        return false;
    }
    // Opened once without waiting and checked on its descriptor: a FIFO or a device is no
    // prompt file, and is never waited on.
    QFile file;
    files::ReadRefusal refusal;
    if (!files::openRegular(file, fileName, &refusal)) {
        const bool there =
            !refusal.notRegular() && refusal.error != ENOENT && refusal.error != ENOTDIR;
        badFormat = there;  // a regular file that cannot be read
        return there;
    }
    badFormat = true;
    // The markers and the format record: bytes 0 to 37 of the header.
    constexpr int kNeeded = kFormatOffset + kFormatSize;
    const QByteArray head = file.read(kNeeded);
    if (head.size() < kNeeded) {
        return true;
    }
    QByteArray padded = head;
    padded.resize(kHeaderSize, '\0');
    const TWaveHeader h = TWaveHeader::fromBytes(padded.constData());
    const bool markers =
        head.startsWith("RIFF") && head.mid(8, 4) == "WAVE" && head.mid(12, 4) == "fmt ";
    badFormat = !(markers && h.Format.wFormatTag == kFormatPcm && h.Format.nChannels == 1 &&
                  h.Format.nSamplesPerSec == kPromptRate && h.Format.wBitsPerSample == kPromptBits);
    return true;
}

}  // namespace wave
