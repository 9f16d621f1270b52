#include "wav_file.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "files/folder_sweeps.h"
#include "files/read_regular.h"
#include "files/whole_file.h"
#include "messages.h"
#include "sample_buffer.h"
#include "wire/byte_io.h"

namespace sonalet {

namespace {

constexpr qint64 kScanStart = 20;
constexpr qint64 kScanBlock = 1 << 20;

bool hasTag(const char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Finds the first "data" tag at or after byte 20, one byte further each time,
// as the editor always has: it also skips "fact" or "LIST" chunks before the data.
// Returns its offset or -1.
qint64 findDataTag(QFile& file) {
    const qint64 size = file.size();
    qint64 pos = kScanStart;
    while (pos + 4 <= size) {
        if (!file.seek(pos)) {
            return -1;
        }
        const QByteArray block = file.read(std::min(kScanBlock, size - pos));
        if (block.size() < 4) {
            return -1;
        }
        static const char tag[] = "data";
        const char* begin = block.constData();
        const char* end = begin + block.size();
        const char* hit = std::search(begin, end, tag, tag + 4);
        if (hit != end) {
            return pos + (hit - begin);
        }
        pos += block.size() - 3;  // a tag may straddle two blocks
    }
    return -1;
}

}  // namespace

WaveReadResult readWaveFile(const QString& name, const std::function<bool()>& openNonPcm) {
    WaveReadResult r;
    r.trimmedName = name.trimmed();
    if (r.trimmedName.isEmpty()) {
        r.status = WaveReadResult::NoName;
        return r;
    }
    // The file is opened once and read from its descriptor: a folder, a FIFO or a device is
    // said as what it is.
    auto opened = std::make_unique<QFile>();
    QFile& file = *opened;
    files::ReadRefusal refusal;
    if (!files::openRegular(file, r.trimmedName, &refusal)) {
        const bool missing = refusal.error == ENOENT || refusal.error == ENOTDIR;
        r.status = missing ? WaveReadResult::NotFound : WaveReadResult::ReadError;
        r.reason = refusal.reasonRu();
        return r;
    }
    const auto readError = [&r](const QString& reason) {
        r.status = WaveReadResult::ReadError;
        r.reason = reason;
        return std::move(r);
    };
    const QByteArray head = file.read(wave::kHeaderSize);
    if (head.size() < wave::kHeaderSize) {
        const qint64 size = file.size();
        if (size >= wave::kHeaderSize) {
            return readError(file.errorString());
        }
        return readError(size == 0 ? msg::kEmptyFile : msg::tooShortForWave(size));
    }
    const char* p = head.constData();
    TWaveHeader h = TWaveHeader::fromBytes(p);
    if (!hasTag(p, "RIFF") || !hasTag(p + 8, "WAVE") || !hasTag(p + 12, "fmt ") ||
        h.Format.nChannels != 1) {
        r.status = WaveReadResult::Unsupported;
        return r;
    }
    // Only 8- and 16-bit samples with a matching block alignment can be edited;
    // anything else (24-bit, a zero alignment) would be read at wrong offsets.
    WaveFormatEx asPcm = h.Format;
    asPcm.wFormatTag = wave::kFormatPcm;
    if (!asPcm.isSupportedPcmMono()) {
        r.status = WaveReadResult::Unsupported;
        return r;
    }
    if (h.Format.wFormatTag != wave::kFormatPcm) {
        if (!openNonPcm || !openNonPcm()) {
            r.status = WaveReadResult::Declined;
            return r;
        }
        h.Format.wFormatTag = wave::kFormatPcm;
    }
    h.FmtSize = wave::kFormatSize;

    const qint64 tagPos = findDataTag(file);
    const qint64 fileSize = file.size();
    if (tagPos < 0) {
        return readError(file.error() == QFileDevice::NoError ? msg::kNoDataChunk
                                                              : file.errorString());
    }
    if (tagPos + 8 > fileSize) {
        return readError(msg::kShorterThanItsHeaderSays);
    }
    QByteArray sizeField;
    if (file.seek(tagPos + 4)) {
        sizeField = file.read(4);
    }
    if (sizeField.size() != 4) {
        return readError(file.errorString());
    }
    const qint64 dataSize = wire::get<uint32_t>(sizeField, 0);
    const qint64 dataPos = tagPos + 8;
    if (dataSize > fileSize - dataPos) {
        return readError(msg::kShorterThanItsHeaderSays);
    }
    // A trailing part of a sample cannot be edited; keep whole samples only.
    const qint64 wholeSize = dataSize - dataSize % h.Format.nBlockAlign;
    QByteArray samples = newSampleBuffer(wholeSize);
    if (wholeSize > 0 && file.read(samples.data(), wholeSize) != wholeSize) {
        // Read to its end, it holds less than it did a moment ago: cut short meanwhile.
        return readError(file.error() == QFileDevice::NoError ? msg::kShorterThanItsHeaderSays
                                                              : file.errorString());
    }
    h.setDataSize(static_cast<uint32_t>(wholeSize));
    r.header = h;
    r.samples = std::move(samples);
    r.dataOffset = dataPos;
    r.status = WaveReadResult::Ok;
    r.file = std::move(opened);
    return r;
}

bool writeWaveFile(const QString& name, const WaveFormatEx& format, const char* samples,
                   qint64 size, QString* error, QStringList* left) {
    WaveFormatEx f = format;
    f.cbSize = 0;
    const QByteArray head = TWaveHeader::forData(f, static_cast<uint32_t>(size)).toBytes();
    wholefile::Writer file(name);
    wholefile::clearDeadSavesBeside(name, wholefile::SweepFor::Save);
    const bool ok = file.open() && file.write(head) &&
                    file.write(QByteArray::fromRawData(samples, size)) && file.commit();
    if (!ok && error) {
        *error = file.error();
    }
    if (left) {
        *left = file.notes();
    }
    return ok;
}

}  // namespace sonalet
