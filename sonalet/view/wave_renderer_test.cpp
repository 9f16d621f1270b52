#include "wave_renderer.h"

#include <gtest/gtest.h>
#include <QGuiApplication>

using namespace sonalet;
using namespace sonalet::view;

namespace {

// Fonts need the application object.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "sonalet_view_test";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's own globals may be gone at exit.
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

constexpr QRgb kWaveInverted = 0xFF7B0F55;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A widget whose waveform is `columns` wide beside the amplitude ruler.
QSize widgetFor(int columns, int height) {
    app();  // the ruler's width is measured in its font
    return {columns + vertWidth(), height};
}

// A document, its view, the cache and the renderer, as the window holds them,
// drawn into a widget of `size` (350 columns of waveform unless told).
struct Scene {
    explicit Scene(const QByteArray& samples, int bits = 8, QSize widget = {})
        : size(widget.isValid() ? widget : widgetFor(350, 300)), view(doc) {
        app();
        doc.setChangeListener([this](const SampleChange& c) {
            cache.apply(c, doc);
            renderer.samplesChanged(c, doc.blockAlign());
        });
        doc.load(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, static_cast<uint16_t>(bits)), 0),
                 samples);
        view.setViewWidth(viewWidthFor(size.width()));
        view.afterEdit({SampleChange{SampleChange::Reset}});
    }
    QRgb at(int column, int row) {
        return renderer.image().pixel(vertWidth() + column, kUpBarHeight + row);
    }
    const QImage& draw() { return renderer.render(doc, view, cache, size); }
    int h() const { return paintHeight(size.height()); }

    QSize size;
    SoundDocument doc;
    WaveView view;
    SummaryCache cache;
    WaveRenderer renderer;
};

QByteArray constant8(int64_t n, int value) {
    return QByteArray(n, static_cast<char>(value));
}

}  // namespace

TEST(WaveRenderer, ConstantSoundIsOneRowAtEveryZoomLevel) {
    Scene s(constant8(2000000, 100));
    const int h = s.h();
    const int row = rowOf(100, 8, h);
    ASSERT_EQ(row, (156 * h) / 256);
    for (int level = kMinZoom; level <= kMaxZoom; ++level) {
        SCOPED_TRACE(level);
        s.view.applyZoom(level);
        s.draw();
        const int pw = s.view.paintWidth();
        for (int column : {1, 2, pw / 2, pw - 2}) {  // the cursor stands on column 0
            EXPECT_EQ(s.at(column, row), kWaveColour) << column;
            EXPECT_EQ(s.at(column, row - 3), kBackground) << column;
            EXPECT_EQ(s.at(column, row + 3), kBackground) << column;
            EXPECT_EQ(s.at(column, h / 2), kCentreColour) << column;
        }
    }
}

TEST(WaveRenderer, EnvelopeStrokesJoinNeighbouringColumns) {
    // Level 5: four samples a column; columns 0-9 hold 100, columns 10-19 hold 200,
    // column 20 swings between 50 and 220.
    QByteArray samples = constant8(40, 100) + constant8(40, 200) + QByteArray("\x32\xDC\x32\xDC");
    samples += constant8(10000, 128);
    Scene s(samples);
    s.view.applyZoom(5);
    s.draw();
    const int h = s.h();
    auto y = [&](int v) { return rowOf(v, 8, h); };
    // One pixel per column where the value is constant.
    EXPECT_EQ(s.at(5, y(100)), kWaveColour);
    EXPECT_EQ(s.at(5, y(100) - 1), kBackground);
    EXPECT_EQ(s.at(5, y(100) + 1), kBackground);
    // The jump: column 10's stroke runs from the old level to the new.
    for (int row = y(200); row <= y(100); ++row) {
        if (row != h / 2) {  // the centre line is drawn over the waveform
            EXPECT_EQ(s.at(10, row), kWaveColour) << row;
        }
    }
    EXPECT_EQ(s.at(11, y(200)), kWaveColour);
    EXPECT_EQ(s.at(11, y(200) + 1), kBackground);
    // The swing: from 220 down to 50.
    EXPECT_EQ(s.at(20, y(220)), kWaveColour);
    EXPECT_EQ(s.at(20, y(50)), kWaveColour);
    EXPECT_EQ(s.at(20, y(220) - 1), kBackground);
}

TEST(WaveRenderer, PolylinePassesThroughEverySampleWhenMagnified) {
    // Level 1: twenty pixels a sample.
    QByteArray samples;
    for (int i = 0; i < 200; ++i) {
        samples += static_cast<char>(i % 2 ? 60 : 190);
    }
    Scene s(samples);
    s.view.applyZoom(1);
    s.draw();
    const int h = s.h();
    const int64_t len = s.view.viewEnd() - s.view.viewStart() + 1;
    ASSERT_EQ(len, 18);             // Round(350 x 0.05) = Round(17.5), the even neighbour
    for (int i = 1; i < 10; ++i) {  // the cursor stands on sample 0
        const int x = static_cast<int>(i * s.view.paintWidth() / len);
        EXPECT_EQ(s.at(x, rowOf(i % 2 ? 60 : 190, 8, h)), kWaveColour) << i;
    }
    // Between two samples the line crosses the rows in between.
    const int middle = (rowOf(60, 8, h) + rowOf(190, 8, h)) / 2;
    int crossings = 0;
    for (int x = 1; x < 19; ++x) {
        crossings += s.at(x, middle) == kWaveColour;
    }
    EXPECT_GE(crossings, 1);
}

TEST(WaveRenderer, SelectionIsInvertedExceptTheCentreLineAndCursorIsXored) {
    Scene s(constant8(100000, 100));
    s.view.applyZoom(5);
    s.doc.setCursor(40);
    s.view.setSelection(40, 83);  // columns 10 to 21
    s.draw();
    const int h = s.h();
    const int row = rowOf(100, 8, h);
    EXPECT_EQ(s.at(15, row), kWaveInverted);
    EXPECT_EQ(s.at(15, row + 5), kWhite);
    EXPECT_EQ(s.at(15, 0), kBackground);      // row 0 is not inverted
    EXPECT_EQ(s.at(15, h - 1), kBackground);  // nor the last row
    EXPECT_EQ(s.at(15, h / 2), kCentreColour);
    EXPECT_EQ(s.at(9, row + 5), kBackground);
    EXPECT_EQ(s.at(22, row + 5), kBackground);
    EXPECT_EQ(s.at(21, row + 5), kWhite);
    // The cursor at column 10 turns the inverted selection back.
    EXPECT_EQ(s.view.cursorX(), 10);
    EXPECT_EQ(s.at(10, row + 5), kBackground);
    const QImage& img = s.renderer.image();
    // Its markers: apex up on the time ruler, apex down on the bar above.
    const int markerX = vertWidth() + 10 - 5;
    EXPECT_EQ(img.pixel(markerX + 5, kUpBarHeight + h + 22 + 1), kMarkerColour);
    EXPECT_EQ(img.pixel(markerX + 5, kUpBarHeight - kMarkerHeight - 1 + 1), kMarkerColour);
}

TEST(WaveRenderer, ShortSoundLeavesRulerGreyToItsRight) {
    Scene s(constant8(100, 128));  // level 4 fits: 100 pixels of 350
    ASSERT_EQ(s.view.zoomLevel(), 4);
    ASSERT_EQ(s.view.paintWidth(), 100);
    s.draw();
    EXPECT_EQ(s.at(99, 5), kBackground);
    EXPECT_EQ(s.at(100, 5), kRulerLineColour);
    EXPECT_EQ(s.at(101, 5), kRulerColour);
    EXPECT_EQ(s.at(349, 5), kRulerColour);
}

TEST(WaveRenderer, OnlyColumnsWhoseSamplesChangedAreRecomputed) {
    Scene s(constant8(100000, 100), 8, widgetFor(1000, 300));
    s.view.applyZoom(6);  // ten samples a column, 10000 in view
    s.draw();
    EXPECT_EQ(s.renderer.columnsComputed(), 1000);
    s.doc.setSelection(20, 500);
    s.draw();
    EXPECT_EQ(s.renderer.columnsComputed(), 0);
    const QByteArray loud = constant8(25, 250);
    s.doc.overwriteBytes(loud.constData(), loud.size(), 5000);
    s.doc.setCursor(0);  // the overwrite selected what it wrote
    s.doc.setSelection(0, 0);
    s.draw();
    EXPECT_EQ(s.renderer.columnsComputed(), 3);
    EXPECT_EQ(s.at(501, rowOf(250, 8, s.h())), kWaveColour);
    // Samples appended past the view change nothing in it.
    s.doc.insertBytes(loud.constData(), loud.size(), s.doc.format(), s.doc.dataSize());
    s.draw();
    EXPECT_EQ(s.renderer.columnsComputed(), 0);
    // Scrolled by five and a half columns: five new columns come into view.
    s.view.scrollTo(55);
    s.draw();
    EXPECT_EQ(s.renderer.columnsComputed(), 5);
    s.view.scrollTo(30000);
    s.draw();
    EXPECT_EQ(s.renderer.columnsComputed(), 1000);
}

TEST(WaveRenderer, AWindowWithNoRoomForTheWaveformDrawsOnlyRulers) {
    for (int height : {0, 46, 47, 50}) {
        Scene s(constant8(1000, 100), 8, QSize(400, height));
        const QImage& img = s.draw();
        EXPECT_GE(img.height(), 1) << height;
    }
}

TEST(WaveRenderer, SixteenBitRowsUseTheHighByte) {
    const int h = 256;
    EXPECT_EQ(rowOf(0, 16, h), 128);
    EXPECT_EQ(rowOf(32767, 16, h), 1);
    EXPECT_EQ(rowOf(-32768, 16, h), 256);
    EXPECT_EQ(rowOf(-255, 16, h), 128);  // -255 / 256 is 0 toward zero
    EXPECT_EQ(rowOf(255, 8, h), 1);
    EXPECT_EQ(rowOf(128, 8, h), 128);
}

namespace {

// The amplitude ruler's values never overlap: a value on every tick while a text fits
// between two, on every second while it fits in two steps, and sparser on a low window.
// The widest values of a 16-bit sound ("-32000") are drawn whole: nothing of them runs
// into the ruler's left edge, where a value too wide for the ruler would be cut off.
TEST(WaveRenderer, AmplitudeRulerHoldsItsWidestValues) {
    for (int bits : {8, 16}) {
        QByteArray samples(bits / 8 * 20000, '\0');
        Scene s(samples, bits, QSize(600, 900));  // a value at every tick
        const QImage& image = s.draw();
        for (int y = kUpBarHeight; y < kUpBarHeight + s.h(); ++y) {
            ASSERT_EQ(image.pixel(0, y), kRulerColour) << bits << " bit, row " << y;
        }
    }
}

TEST(WaveRenderer, AmplitudeValuesAreSpacedByTheirHeight) {
    const struct {
        int textHeight;
        double step;
        int every;
    } cases[] = {{13, 14.2, 1}, {13, 13.0, 1}, {13, 7.1, 2}, {13, 6.5, 2},
                 {13, 3.8, 4},  {13, 0.9, 15}, {16, 5.0, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(amplitudeLabelEvery(c.textHeight, c.step), c.every)
            << c.textHeight << " over " << c.step;
        EXPECT_GE(amplitudeLabelEvery(c.textHeight, c.step) * c.step, c.textHeight);
    }
}

}  // namespace
