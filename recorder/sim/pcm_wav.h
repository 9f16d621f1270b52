#pragma once
// WAV files of the simulated recorder: what a channel played is written as 8-bit
// mono 11025 Hz; a recording source is read from a PCM mono 11025 Hz file of 8 or
// 16 bits and given to the line as 16-bit samples.

#include <QByteArray>
#include <QString>

namespace sim {

// The largest recording source taken: about four minutes of 16-bit samples.
constexpr qsizetype kMaxRecordSource = 10 * 1024 * 1024;

// A whole file (46-byte header, then the samples) holding 8-bit mono 11025 Hz audio.
QByteArray playedWav(const QByteArray& samples8);

// The 16-bit samples of a PCM mono 11025 Hz WAV file's bytes (8-bit samples are
// widened). False with a message when the file is not such a file, is cut short,
// or holds more than kMaxRecordSource bytes of 16-bit samples.
bool recordSamplesFromWav(const QByteArray& file, QByteArray& samples16, QString& error);

}  // namespace sim
