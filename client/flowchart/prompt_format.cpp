/*
 * Reads the wave format record at a fixed offset in a file and compares it with the prompt format:
 * PCM, one channel, the prompt rate and the prompt bits. The two message functions give the texts
 * shown for a missing file and for a file in another format.
 */
#include "flowchart/prompt_format.h"

#include <QFile>
#include <QFileInfo>

#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace flowchart {

bool CheckWaveFormat(const QString& fileName, bool& badFormat) {
    badFormat = false;
    const QFileInfo info(fileName);
    // An empty name, a missing file or a directory returns false with badFormat still false.
    if (fileName.isEmpty() || !info.exists() || info.isDir()) {
        return false;
    }
    QFile file(fileName);
    QByteArray record;
    // If the open or the seek fails, `record` stays empty, and the file is then treated as
    // existing but badly formatted.
    if (file.open(QIODevice::ReadOnly) && file.seek(wave::kFormatOffset)) {
        record = file.read(wave::kFormatSize);
    }
    if (record.size() < wave::kFormatSize) {
        badFormat = true;
        return true;
    }
    // The fields are read at the format record's offsets: the tag at 0, the channels at 2, the
    // sample rate at 4 and the bits per sample at 14.
    const uint16_t tag = wire::get<uint16_t>(record, 0);
    const uint16_t channels = wire::get<uint16_t>(record, 2);
    const uint32_t rate = wire::get<uint32_t>(record, 4);
    const uint16_t bits = wire::get<uint16_t>(record, 14);
    badFormat = !(tag == wave::kFormatPcm && channels == 1 && rate == wave::kPromptRate &&
                  bits == wave::kPromptBits);
    return true;
}

QString promptMissingText() {
    return QStringLiteral("Указанный аудиофайл не найден.");
}

QString promptFormatText() {
    return QStringLiteral(
        "Формат указанного аудиофайла не совпадает\rс  форматом,  используемым  "
        "Автосекретарем\rVelmor: 8 бит, моно, 11,025 кГц.");
}

}  // namespace flowchart
