#pragma once
// Where the format and the samples of a RIFF WAVE file are: its chunks are walked to
// "fmt " and "data", so other chunks (LIST, fact) are skipped, not played.

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <optional>

#include "wave/wave_header.h"

struct WaveLayout {
    WaveFormatEx format;
    qint64 dataOffset = 0;
    qint64 dataSize = 0;  // limited to the bytes the file really holds
};

// Reads the layout from the start of `file`; nothing (and a reason in `error`) when the
// file is not a RIFF WAVE file with a format and a data chunk.
std::optional<WaveLayout> readWaveLayout(QIODevice& file, QString* error = nullptr);
