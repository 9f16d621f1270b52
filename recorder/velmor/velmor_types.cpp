#include "velmor/velmor_types.h"

#include "wire/byte_io.h"

namespace velmor {

QString resultHex(int32_t result) {
    const uint32_t shown = static_cast<uint32_t>(result) - kFailureBase;
    return QStringLiteral("%1").arg(shown, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace velmor

WaveFormatEx WaveFormatEx::pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormatEx f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    f.avgBytesPerSec = rate * f.blockAlign;
    f.extraSize = 0;
    return f;
}

QByteArray WaveFormatEx::toBytes() const {
    QByteArray b(kSize, '\0');
    wire::put<uint16_t>(b, 0, formatTag);
    wire::put<uint16_t>(b, 2, channels);
    wire::put<uint32_t>(b, 4, samplesPerSec);
    wire::put<uint32_t>(b, 8, avgBytesPerSec);
    wire::put<uint16_t>(b, 12, blockAlign);
    wire::put<uint16_t>(b, 14, bitsPerSample);
    wire::put<uint16_t>(b, 16, extraSize);
    return b;
}

bool WaveFormatEx::fromBytes(const QByteArray& bytes, qsizetype offset, WaveFormatEx& out) {
    if (!wire::fits(bytes, offset, kSize)) {
        return false;
    }
    out.formatTag = wire::get<uint16_t>(bytes, offset + 0);
    out.channels = wire::get<uint16_t>(bytes, offset + 2);
    out.samplesPerSec = wire::get<uint32_t>(bytes, offset + 4);
    out.avgBytesPerSec = wire::get<uint32_t>(bytes, offset + 8);
    out.blockAlign = wire::get<uint16_t>(bytes, offset + 12);
    out.bitsPerSample = wire::get<uint16_t>(bytes, offset + 14);
    out.extraSize = wire::get<uint16_t>(bytes, offset + 16);
    return true;
}
