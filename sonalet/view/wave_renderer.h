#pragma once
// Draws the waveform view into an image the size of the widget: the bar above
// the waveform, the amplitude ruler at the left, the waveform with its inverted
// selection and centre line, the grey area right of a short sound, the time
// ruler below, and the cursor with its two markers.
//
// At magnified levels (1 to 4) every sample is a point of a polyline; at
// compressed levels one min/max stroke per column, from a column cache. Columns
// lie at whole multiples of their samples from the sound's start, so a view
// that moves by any amount keeps the columns it still shows and computes only
// those that came into view; a change of samples marks only the columns it
// touches. A recording that grows the sound under a view that follows it thus
// costs a few columns a block, however long the sound.

#include <QFont>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

#include "summary_cache.h"
#include "wave_view.h"

namespace sonalet::view {

// The widget's parts, in pixels.
constexpr int kUpBarHeight = 12;
constexpr int kHorizHeight = 34;
constexpr int kMarkerWidth = 10;
constexpr int kMarkerHeight = 5;

// Colours.
constexpr QRgb kBackground = 0xFF000000;
constexpr QRgb kWaveColour = 0xFF84F0AA;  // (132, 240, 170)
constexpr QRgb kCentreColour = 0xFF808080;
constexpr QRgb kRulerColour = 0xFF808080;
constexpr QRgb kRulerLineColour = 0xFFFFFFFF;
constexpr QRgb kMarkerColour = 0xFFFFFF00;

// The font of the amplitude ruler's values.
QFont amplitudeFont();
// The value of the amplitude ruler's tick `i` from the centre, above it or below it.
QString amplitudeLabel(int bits, int i, bool below);
// The amplitude ruler's width: 50 pixels, or wider where its widest value ("-32000")
// and the room right of the values need it in its font.
int vertWidth();

// The waveform's rows for a widget of `height` pixels.
inline int paintHeight(int height) {
    return height - kUpBarHeight - kHorizHeight;
}
// The view's width in pixels for a widget of `width` pixels.
inline int viewWidthFor(int width) {
    return width - vertWidth();
}

// The waveform row of a sample value for a waveform of `h` rows.
int rowOf(int value, int bits, int h);
// Which ticks of the amplitude ruler, `step` pixels apart, carry a value: every one
// when a text `textHeight` high fits between two, else every second, third and so on,
// so that no two values are drawn over each other however low the window.
int amplitudeLabelEvery(int textHeight, double step);

class WaveRenderer {
public:
    WaveRenderer();

    // Follows a change of the samples (the column cache).
    void samplesChanged(const SampleChange& change, int blockAlign);
    // Forgets every column (the drawing cache).
    void invalidate() {
        columnsValid_.clear();
        ++changes_;
    }

    // The picture of the whole widget.
    const QImage& render(const SoundDocument& doc, const WaveView& view, const SummaryCache& cache,
                         QSize size);
    const QImage& image() const { return image_; }

    // Columns recomputed by the last render (for the tests and benchmarks).
    int columnsComputed() const { return computed_; }

private:
    void drawWave(const SoundDocument& doc, const WaveView& view, const SummaryCache& cache);
    void drawEnvelope(const SoundDocument& doc, const WaveView& view, const SummaryCache& cache,
                      int pw, int h);
    void drawPolyline(const SoundDocument& doc, const WaveView& view, int pw, int h);
    void drawTimeRuler(const SoundDocument& doc, const WaveView& view, int pw, int top);
    void drawAmplitudeRuler(const SoundDocument& doc, int h);
    void drawCursor(const WaveView& view, int pw, int h);

    // What the picture shows; a repaint of the same is the picture as it is.
    struct Key {
        uint64_t changes = 0;
        int64_t viewStart = 0, viewEnd = 0, cursor = 0, selStart = 0, selEnd = 0;
        int zoom = 0, paintWidth = 0, bits = 0;
        uint32_t rate = 0;
        bool sound = false, inSamples = false;
        QSize size;
        bool operator==(const Key&) const = default;
    };
    Key keyOf(const SoundDocument& doc, const WaveView& view, QSize size) const;

    QImage image_;
    Key drawn_;
    uint64_t changes_ = 1;  // counts changes of the samples
    QFont timeFont_;
    QFont amplitudeFont_;
    QImage markerUp_;
    QImage markerDown_;
    // The column cache: raw min/max of each column, before neighbours are
    // joined; columns_[i] is the sound's column keyFirst_ + i.
    std::vector<MinMax> columns_;
    std::vector<char> columnsValid_;
    int64_t keyFirst_ = 0;
    int64_t keyPerColumn_ = 0;
    int keyWidth_ = 0;
    int computed_ = 0;
};

}  // namespace sonalet::view
