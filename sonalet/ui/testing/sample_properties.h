#pragma once
// The properties of the test prompt (two and a half seconds, 11025 Hz, 8 bits, mono)
// as "Свойства" shows them, under a file name of the test's choice.

#include <QString>

#include "properties_form.h"

namespace sonalet::uitest {

inline SoundProperties promptProperties(const QString& fileName) {
    SoundProperties p;
    p.fileName = fileName;
    p.fileSize = QStringLiteral("27609 байт");
    p.dataSize = QStringLiteral("27563 байт");
    p.bits = QStringLiteral("8");
    p.channels = QStringLiteral("1 (моно)");
    p.sampleRate = QStringLiteral("11025 Гц");
    p.durationSamples = QStringLiteral("27563 сэмпл.");
    p.duration = QStringLiteral("0:0:2.500");
    return p;
}

}  // namespace sonalet::uitest
