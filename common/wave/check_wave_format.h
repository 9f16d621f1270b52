#pragma once
// CheckWaveFormat: whether a prompt file is what the channels play, PCM 8 bit
// mono 11025 Hz. The console's hand-back from the audio editor and the prompt
// fields of both program editors use it, and show the two texts below.

#include <QString>

namespace wave {

// True when the file exists as a regular file (a FIFO, a device or a folder is none, and is
// never waited on). `badFormat` is false when it does not; otherwise
// true unless the file starts with the RIFF, WAVE and "fmt " markers and its
// format record says PCM, one channel, 11025 Hz, 8 bits. A file too short to
// hold those fields, or one that cannot be read, has a bad format.
bool CheckWaveFormat(const QString& fileName, bool& badFormat);

inline const QString kPromptFileMissing = QStringLiteral("Указанный аудиофайл не найден.");
// The double blanks are part of the text.
inline const QString kPromptFormatMismatch = QStringLiteral(
    "Формат указанного аудиофайла не совпадает\rс  форматом,  используемым  "
    "Автосекретарем\rVelmor: 8 бит, моно, 11,025 кГц.");

}  // namespace wave
