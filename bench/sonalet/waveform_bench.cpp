// Times the audio editor's waveform on a one-hour 16-bit 44.1 kHz sound:
//   1. a full redraw (every column computed afresh, as after a scroll) at each
//      of the 17 zoom levels, 3840 pixels wide;
//   2. what the min/max summary costs after an edit, on a one-minute and a
//      one-hour sound, against summarising the whole sound again;
//   3. what one recorded block (a tenth of a second) costs, written, journalled,
//      summarised and drawn, at the end of a one-minute and a one-hour sound.
// Each figure is the minimum and the median of three runs.
//
//   sonalet_waveform_bench [--dir FOLDER] [--keep]   (QT_QPA_PLATFORM=offscreen without a display)
//
// FOLDER (default: a new temporary folder) keeps the change journal of the
// recording runs.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_folder.h"
#include "sound_editor.h"
#include "summary_cache.h"
#include "wave_renderer.h"
#include "wave_view.h"
#include "wire/byte_io.h"

using namespace sonalet;
using namespace sonalet::view;

namespace {

constexpr uint32_t kRate = 44100;
const int kWidth = 3840 + vertWidth();  // a waveform 3840 pixels wide
constexpr int kHeight = 1080;

QByteArray tone(int64_t samples, int64_t phase = 0) {
    QByteArray out(samples * 2, Qt::Uninitialized);
    for (int64_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i + phase) / kRate;
        const double v = (0.2 + 0.13 * std::sin(t * 0.05)) * std::sin(t * 2 * M_PI * 440);
        wire::writeLE<int16_t>(out.data() + 2 * i, static_cast<int16_t>(std::lround(v * 32767)));
    }
    return out;
}

double ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Minimum and median of three runs of `f`, which returns milliseconds.
template <typename F>
std::pair<double, double> threeRuns(F f) {
    std::vector<double> r{f(), f(), f()};
    std::sort(r.begin(), r.end());
    return {r[0], r[1]};
}

void row(const QString& what, std::pair<double, double> minMedian) {
    std::printf("  %-44s %9.3f ms %9.3f ms\n", qPrintable(what), minMedian.first, minMedian.second);
}

struct Quiet : EditorUi {
    void showMessage(const QString& text, MsgKind) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Answer askSaveChanges() override { return Answer::No; }
    bool askOpenUnknownFormat() override { return false; }
    bool askConvertFormat(bool&) override { return false; }
    QString chooseOpenFileName() override { return {}; }
    QString chooseSaveFileName() override { return {}; }
    bool putOnClipboard(const QByteArray&) override { return false; }
    std::optional<QByteArray> clipboardPayload() override { return std::nullopt; }
    bool askLevel(LevelChoice&) override { return false; }
    bool askNormalize(NormalizeChoice&) override { return false; }
};

// The window's pieces without the window: document, view, summary, drawing.
struct Scene {
    explicit Scene(const QString& folder) : editor(ui, folder), view(editor.document()) {
        editor.document().setChangeListener([this](const SampleChange& c) {
            cache.apply(c, editor.document());
            renderer.samplesChanged(c, editor.document().blockAlign());
        });
        view.setViewWidth(viewWidthFor(kWidth));
    }
    void load(int64_t samples) {
        editor.document().load(TWaveHeader::forData(WaveFormatEx::pcmMono(kRate, 16), 0),
                               tone(samples));
        view.afterEdit({SampleChange{SampleChange::Reset}});
    }
    double draw() {
        const auto t = std::chrono::steady_clock::now();
        renderer.render(editor.document(), view, cache, QSize(kWidth, kHeight));
        return ms(std::chrono::steady_clock::now() - t);
    }
    Quiet ui;
    SoundEditor editor;
    WaveView view;
    SummaryCache cache;
    WaveRenderer renderer;
};

void redraws(Scene& s) {
    std::printf("\nfull redraw of a one-hour 16-bit 44.1 kHz sound, 3840 x %d pixels\n",
                kHeight - kUpBarHeight - kHorizHeight);
    std::printf("  %-44s %12s %12s\n", "level", "min", "median");
    for (int level = kMinZoom; level <= kMaxZoom; ++level) {
        s.view.applyZoom(level);
        s.view.scrollTo(s.editor.document().sampleCount() / 3);
        row(QStringLiteral("%1 (%2)").arg(level).arg(zoomLabel(level)), threeRuns([&] {
                s.renderer.invalidate();
                return s.draw();
            }));
    }
    s.view.applyZoom(12);
    row(QStringLiteral("12, nothing changed (a repaint)"), threeRuns([&] { return s.draw(); }));
}

void edits(const QString& folder) {
    std::printf("\nthe summary after inserting one second in the middle\n");
    std::printf("  %-44s %12s %12s\n", "sound", "min", "median");
    for (int minutes : {1, 60}) {
        Scene s(folder);
        s.load(int64_t{kRate} * 60 * minutes);
        SoundDocument& doc = s.editor.document();
        const QByteArray second = tone(kRate, 7);
        int64_t read = 0;
        row(QStringLiteral("%1 min: insert, summary follows").arg(minutes), threeRuns([&] {
                const int64_t at = doc.dataSize() / 4 * 2;
                doc.setChangeListener({});
                doc.insertBytes(second.constData(), second.size(), doc.format(), at);
                const auto t = std::chrono::steady_clock::now();
                s.cache.apply({SampleChange::Inserted, at, second.size()}, doc);
                read = s.cache.samplesRead();
                return ms(std::chrono::steady_clock::now() - t);
            }));
        std::printf("  %-44s %9lld samples read\n", "", static_cast<long long>(read));
        row(QStringLiteral("%1 min: the whole summary again").arg(minutes), threeRuns([&] {
                const auto t = std::chrono::steady_clock::now();
                s.cache.reset(doc);
                return ms(std::chrono::steady_clock::now() - t);
            }));
    }
}

void recording(const QString& folder) {
    std::printf("\none recorded block of 5120 samples at the end of the sound\n");
    std::printf("  (written, journalled, summarised, the view following, drawn at 500:1)\n");
    std::printf("  %-44s %12s %12s\n", "sound", "min", "median");
    const QByteArray block = tone(5120, 3);
    for (int minutes : {1, 60}) {
        Scene s(folder);
        s.load(int64_t{kRate} * 60 * minutes);
        // 500 samples a pixel: both sounds are longer than the view.
        s.view.applyZoom(11);
        s.editor.setAudioIdle(false);
        const int32_t group = s.editor.newChangeGroup();
        auto append = [&] {
            SoundDocument& doc = s.editor.document();
            s.editor.overwriteAndExtend(group, doc.dataSize(), block.constData(), block.size(),
                                        doc.format());
            s.view.recordingGrew(doc.sampleCount() - 1, false);
            s.draw();
        };
        // The first block after a load lets the sample block grow by a share of its size.
        append();
        row(QStringLiteral("%1 min: per block, over 50 blocks").arg(minutes), threeRuns([&] {
                const auto t = std::chrono::steady_clock::now();
                for (int i = 0; i < 50; ++i) {
                    append();
                }
                return ms(std::chrono::steady_clock::now() - t) / 50;
            }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const BenchFolder bench(app.arguments());
    const QString& folder = bench.path;
    {
        Scene s(folder);
        s.load(int64_t{kRate} * 3600);
        redraws(s);
    }
    edits(folder);
    recording(folder);
    return 0;
}
