/*
 * Turns a sample position into the text the editor shows, either as a bare number or as a time
 * with zero leading fields left out.
 */
#include "position_text.h"

namespace sonalet::view {

QString formatPosition(int64_t sample, uint32_t rate) {
    if (rate == 0 || sample < 0) {
        // A zero rate or a negative sample shows as 0.000.
        sample = 0;
        rate = 1;
    }
    // sample x 1000 stays far inside 64 bits for any sound a WAV file holds.
    const int64_t ms = sample * 1000 / rate;
    const int64_t h = ms / 3600000;
    const int64_t m = ms / 60000 % 60;
    const int64_t s = ms / 1000 % 60;
    QString text;
    if (h > 0) {
        text += QString::number(h) + QLatin1Char(':');
    }
    // Minutes show whenever hours do, even at zero: 3605 s gives 1:0:5.000.
    if (m > 0 || h > 0) {
        text += QString::number(m) + QLatin1Char(':');
    }
    return text + QString::number(s) + QLatin1Char('.') +
           QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString positionText(int64_t sample, uint32_t rate, bool inSamples) {
    return inSamples ? QString::number(sample) : formatPosition(sample, rate);
}

}  // namespace sonalet::view
