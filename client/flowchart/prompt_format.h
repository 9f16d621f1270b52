#pragma once
// The prompt-format test of the prompt fields: a prompt file must be PCM, mono, 11025 Hz,
// 8 bit.
//
// TO BE REPLACED: the audio editor's link brings the shared CheckWaveFormat to common/;
// once it is there this local copy goes and the callers include the shared one.

#include <QString>

namespace flowchart {

// Whether the file exists; `badFormat` tells whether its wave format record (bytes 20 to 37)
// differs from the prompt format. A file too short to hold the record, or one that cannot be
// read, has a bad format. A missing file leaves `badFormat` false.
bool CheckWaveFormat(const QString& fileName, bool& badFormat);

// The messages shown for a missing file and for a file of another format.
QString promptMissingText();
QString promptFormatText();

}  // namespace flowchart
