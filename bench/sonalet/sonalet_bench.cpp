// Times the audio editor's core on one-hour sounds: open, cut from the middle,
// paste back, undo, normalise by peak and save; then open + normalise + save
// against `sox in.wav out.wav gain -n` on the same file (goal: ours / sox <= 0.7).
//
//   sonalet_bench [--dir FOLDER] [--keep]
//
// FOLDER (default: a new temporary folder) needs about 1.5 GB free.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench_folder.h"
#include "sound_editor.h"
#include "time/clock.h"
#include "wav_file.h"
#include "wire/byte_io.h"

using namespace sonalet;

namespace {

// Answers every question the quiet way and keeps the clipboard in memory.
class BenchUi : public EditorUi {
public:
    // chooseSaveFileName returns this, so runOne sets it before each saveWaveFileAs to choose
    // where the editor writes.
    QString saveName;
    // Filled by putOnClipboard during cutChunk and handed back by clipboardPayload for pasteChunk;
    // it stays empty until the first cut.
    std::optional<QByteArray> clipboard;
    // Counts showMessage calls so runOne can point to stderr at the end.
    int messages = 0;

    void showMessage(const QString& text, MsgKind) override {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Answer askSaveChanges() override { return Answer::No; }
    bool askOpenUnknownFormat() override { return false; }
    // Declines the conversion and also sets dontShowAgain, so the editor is told not to ask again.
    bool askConvertFormat(bool& dontShowAgain) override {
        dontShowAgain = true;
        return false;
    }
    QString chooseOpenFileName() override { return {}; }
    QString chooseSaveFileName() override { return saveName; }
    bool putOnClipboard(const QByteArray& payload) override {
        clipboard = payload;
        return true;
    }
    std::optional<QByteArray> clipboardPayload() override { return clipboard; }
    bool askLevel(LevelChoice&) override { return false; }
    // Returning true with a default choice lets normalize go ahead; the default is taken as
    // normalising to the peak.
    bool askNormalize(NormalizeChoice& choice) override {
        choice = NormalizeChoice{};  // to the peak
        return true;
    }
};

// A tone whose loudness swells and fades, peaking at a third of full scale.
QByteArray makeSamples(uint32_t rate, int bits, int seconds) {
    // For one hour at 44100 Hz, n is 158,760,000 samples, or 317,520,000 bytes at 16 bits.
    const qint64 n = qint64{rate} * seconds;
    QByteArray out(n * (bits / 8), Qt::Uninitialized);
    char* p = out.data();
    for (qint64 i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The envelope swings between 0.07 and 0.33, so the tone peaks near a third of full scale.
        const double envelope = 0.2 + 0.13 * std::sin(t * 0.05);
        const double v = envelope * std::sin(t * 2 * M_PI * 440);
        if (bits == 8) {
            // 8-bit samples are unsigned around 128: v = 0.33 gives lround(41.91) + 128 = 170.
            p[i] = static_cast<char>(static_cast<int>(std::lround(v * 127)) + 128);
        } else {
            // 16-bit samples go in little-endian at byte 2 * i.
            wire::writeLE<int16_t>(p + 2 * i, static_cast<int16_t>(std::lround(v * 32767)));
        }
    }
    return out;
}

class Stopwatch {
public:
    // Reads appClock in whole milliseconds, so steps shorter than a millisecond can show as 0.
    Stopwatch() : start_(appClock().elapsedMs()) {}
    int64_t ms() const { return appClock().elapsedMs() - start_; }

private:
    int64_t start_;
};

void row(const char* what, int64_t ms) {
    std::printf("  %-38s %8lld ms\n", what, static_cast<long long>(ms));
}

void runOne(const QString& folder, const char* title, uint32_t rate, int bits) {
    std::printf("\n%s\n", title);
    const QString in = QDir(folder).filePath(QString("in_%1_%2.wav").arg(rate).arg(bits));
    {
        // Scoped so the sample buffer is freed before the editor loads the same data from the
        // file.
        const QByteArray samples = makeSamples(rate, bits, 3600);
        const WaveFormatEx f = WaveFormatEx::pcmMono(rate, static_cast<uint16_t>(bits));
        if (!writeWaveFile(in, f, samples.constData(), samples.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(in));
            return;
        }
        // The size adds 46 bytes of header to the samples.
        std::printf("  file: %.1f MB\n", (samples.size() + 46) / 1e6);
    }

    BenchUi ui;
    {
        SoundEditor editor(ui, folder);
        Stopwatch open;
        editor.loadWaveFile(in);
        row("open", open.ms());

        SoundDocument& doc = editor.document();
        const qint64 middle = doc.sampleCount() / 2;
        // One minute is rate * 60 samples, 2,646,000 at 44100 Hz.
        const qint64 minute = qint64{rate} * 60;
        doc.setCursor(middle);
        doc.setSelection(middle, middle + minute - 1);
        Stopwatch cut;
        editor.cutChunk();
        row("cut one minute from the middle", cut.ms());

        doc.setCursor(middle);
        // A zero-width selection at the cursor, so the paste inserts at the middle instead of
        // replacing a range.
        doc.setSelection(middle, middle);
        Stopwatch paste;
        editor.pasteChunk();
        row("paste it back", paste.ms());

        Stopwatch undo;
        editor.undo();
        row("undo the paste", undo.ms());
        // Redo brings the pasted minute back, so normalise and save work on the full hour.
        editor.redo();

        doc.setSelection(0, 0);
        Stopwatch normalize;
        editor.normalize();
        row("normalise by peak (whole sound)", normalize.ms());

        ui.saveName = QDir(folder).filePath("edited.wav");
        Stopwatch save;
        // The editor asks BenchUi for the name, which returns saveName.
        editor.saveWaveFileAs();
        row("save", save.ms());
    }

    // Open + normalise + save against sox, alternately, best of three each, so
    // that other work on the machine weighs on both alike.
    const QString ours = QDir(folder).filePath("ours.wav");
    const QString theirs = QDir(folder).filePath("sox.wav");
    const QString sox = QStandardPaths::findExecutable("sox");
    // -1 means no round has finished yet; each later round keeps the smaller time.
    int64_t oursMs = -1;
    int64_t soxMs = -1;
    for (int round = 0; round < 3; ++round) {
        {
            // A new editor each round, so each timing includes a full open.
            SoundEditor editor(ui, folder);
            ui.saveName = ours;
            Stopwatch all;
            editor.loadWaveFile(in);
            editor.normalize();
            editor.saveWaveFileAs();
            const int64_t ms = all.ms();
            oursMs = oursMs < 0 ? ms : std::min(oursMs, ms);
        }
        if (!sox.isEmpty()) {
            Stopwatch watch;
            QProcess p;
            p.start(sox, {in, theirs, "gain", "-n"});
            // Waits with no timeout; sox's exit status is not checked.
            p.waitForFinished(-1);
            const int64_t ms = watch.ms();
            soxMs = soxMs < 0 ? ms : std::min(soxMs, ms);
        }
    }
    row("open + normalise + save (best of 3)", oursMs);
    if (sox.isEmpty()) {
        std::printf("  sox not found: no comparison\n");
    } else {
        row("sox in.wav out.wav gain -n (best of 3)", soxMs);
        std::printf("  %-38s %8.2f (goal <= 0.7)\n", "ours / sox",
                    soxMs > 0 ? double(oursMs) / soxMs : 0.0);
    }
    if (ui.messages > 0) {
        std::printf("  (%d messages, see stderr)\n", ui.messages);
    }
    // Removes the outputs so the next runOne starts with a folder free of them.
    for (const char* name : {"edited.wav", "ours.wav", "sox.wav"}) {
        QFile::remove(QDir(folder).filePath(name));
    }
    QFile::remove(in);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The temporary folder, if one is made, lives until main returns, so both runs share it.
    const BenchFolder bench(app.arguments());
    const QString& folder = bench.path;
    std::printf("sonalet core benchmark in %s\n", qPrintable(folder));
    runOne(folder, "one hour, 16 bit, 44100 Hz", 44100, 16);
    // Runs after the 16-bit hour, with its files already removed.
    runOne(folder, "one hour, 8 bit, 11025 Hz", 11025, 8);
    return 0;
}
