/*
 * Builds WAV files byte by byte for the core's tests, reads and writes them on disk, and scripts a
 * window through FakeUi. le16 and le32 give the little-endian fields, formatBody lays out a format
 * chunk of any length from them, and wavFile wraps that chunk, any extra chunks and the samples in
 * a RIFF/WAVE container. ramp8 and samples16 make recognisable sample bytes to compare after a
 * read. A test sets FakeUi's answer fields before the code under test asks, then checks the
 * counters and the recorded messages afterwards.
 */
#pragma once
// Small fixtures shared by the core's tests: WAV byte builders and a scripted
// stand-in for the window.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "editor_ui.h"
#include "wave/wave_header.h"
#include "wire/byte_io.h"

namespace sonalet::fixture {

inline QByteArray le32(uint32_t v) {
    QByteArray b(4, '\0');
    wire::writeLE<uint32_t>(b.data(), v);
    return b;
}

inline QByteArray le16(uint16_t v) {
    QByteArray b(2, '\0');
    wire::writeLE<uint16_t>(b.data(), v);
    return b;
}

// A format chunk body of `fmtSize` bytes (16, 18 or more).
inline QByteArray formatBody(const WaveFormatEx& f, uint32_t fmtSize) {
    // The 16 bytes always present follow the field order of a WAVE format record; cbSize is added
    // only from 18 bytes up, so a 16-byte chunk has none.
    QByteArray b = le16(f.wFormatTag) + le16(f.nChannels) + le32(f.nSamplesPerSec) +
                   le32(f.nAvgBytesPerSec) + le16(f.nBlockAlign) + le16(f.wBitsPerSample);
    if (fmtSize >= 18) {
        b += le16(f.cbSize);
    }
    // Any length past the written fields is padded with 'x', e.g. fmtSize 22 gives 18 field bytes
    // and 4 'x'.
    b += QByteArray(static_cast<int>(fmtSize) - b.size(), 'x');
    return b;
}

// A RIFF/WAVE file: the format chunk of `fmtSize` bytes, then `between` (other
// chunks), then the data chunk stating `dataSize` and holding `samples`.
inline QByteArray wavFile(const WaveFormatEx& f, const QByteArray& samples, uint32_t fmtSize = 16,
                          const QByteArray& between = {},
                          std::optional<uint32_t> dataSize = std::nullopt) {
    QByteArray body = "WAVE";
    body += "fmt " + le32(fmtSize) + formatBody(f, fmtSize);
    body += between;
    // dataSize lets the chunk claim more or less than it holds, for testing the reader's size
    // checks.
    body += "data" + le32(dataSize.value_or(static_cast<uint32_t>(samples.size()))) + samples;
    // The RIFF size counts everything after its own 8 bytes: 16-byte format and 100 samples give 4
    // + 24 + 108 = 136, in a 144-byte file.
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Bytes count up from start and wrap at 256, e.g. ramp8(3, 254) gives FE FF 00.
inline QByteArray ramp8(int n, int start = 0) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) {
        b[i] = static_cast<char>((start + i) & 0xFF);
    }
    return b;
}

// Each value takes two little-endian bytes, so four values make eight bytes.
inline QByteArray samples16(const std::vector<int16_t>& values) {
    QByteArray b(static_cast<int>(values.size() * 2), '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        wire::writeLE<int16_t>(b.data() + 2 * i, values[i]);
    }
    return b;
}

// Scripted answers; records every message shown.
class FakeUi : public EditorUi {
public:
    std::vector<std::pair<QString, MsgKind>> messages;
    // Answer fields are set by the test before the call; the matching counters tell how often the
    // code asked.
    Answer saveChangesAnswer = Answer::No;
    int saveChangesAsked = 0;
    bool openUnknown = false;
    int unknownAsked = 0;
    bool convertAnswer = false;
    bool tickDontShow = false;
    int convertAsked = 0;
    QString openName;
    QString saveName;
    std::optional<QByteArray> clipboard;
    bool clipboardWorks = true;
    std::optional<LevelChoice> level;
    std::optional<NormalizeChoice> normalizeWith;

    void showMessage(const QString& text, MsgKind kind) override {
        messages.emplace_back(text, kind);
    }
    Answer askSaveChanges() override {
        ++saveChangesAsked;
        return saveChangesAnswer;
    }
    bool askOpenUnknownFormat() override {
        ++unknownAsked;
        return openUnknown;
    }
    // dontShowAgain is set from tickDontShow whatever the answer.
    bool askConvertFormat(bool& dontShowAgain) override {
        ++convertAsked;
        dontShowAgain = tickDontShow;
        return convertAnswer;
    }
    QString chooseOpenFileName() override { return openName; }
    QString chooseSaveFileName() override { return saveName; }
    bool putOnClipboard(const QByteArray& payload) override {
        // With clipboardWorks false the copy fails and the stored payload stays unchanged.
        if (!clipboardWorks) {
            return false;
        }
        clipboard = payload;
        return true;
    }
    std::optional<QByteArray> clipboardPayload() override { return clipboard; }
    // An empty level or normalizeWith acts as a cancelled dialog: false, choice untouched.
    bool askLevel(LevelChoice& choice) override {
        if (!level) {
            return false;
        }
        choice = *level;
        return true;
    }
    bool askNormalize(NormalizeChoice& choice) override {
        if (!normalizeWith) {
            return false;
        }
        choice = *normalizeWith;
        return true;
    }

    // Gives an empty string when nothing was shown.
    QString lastMessage() const { return messages.empty() ? QString() : messages.back().first; }
};

}  // namespace sonalet::fixture
