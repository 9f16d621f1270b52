#include "wave/check_wave_format.h"

#include <QFile>
#include <QFileInfo>

#include "wave/wave_header.h"

namespace wave {

bool CheckWaveFormat(const QString& fileName, bool& badFormat) {
    badFormat = false;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        return false;
    }
    badFormat = true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return true;
    }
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
