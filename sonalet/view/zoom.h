#pragma once
// The 17 zoom levels of the waveform view: samples per pixel and the label the
// status bar shows. Level 4 is 1:1, levels 1 to 3 magnify, 5 to 17 compress.
// Samples per pixel are kept as exact fractions, so that spans and rounding do
// not depend on how 0.05 or 0.1 look in binary.

#include <QString>
#include <cstdint>

namespace sonalet::view {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 17;
constexpr int kNormalZoom = 4;
// The first level that draws min/max strokes instead of a polyline.
constexpr int kFirstEnvelopeZoom = 5;

struct ZoomScale {
    int64_t num;  // samples per pixel = num / den
    int64_t den;
};

bool isZoomLevel(int level);
ZoomScale zoomScale(int level);
double samplesPerPixel(int level);
// "1:20" ... "50000:1".
QString zoomLabel(int level);

// Round(x) of the view's arithmetic for x = num / den (den > 0): to the nearest
// whole number, an exact half to the even neighbour.
int64_t roundHalfEven(int64_t num, int64_t den);
// Trunc(num / den): toward zero.
inline int64_t truncDiv(int64_t num, int64_t den) {
    return num / den;
}

// Round(width x samples per pixel): the samples a view of `width` pixels spans.
int64_t spanOf(int level, int64_t width);
// Trunc(width x samples per pixel).
int64_t truncSpanOf(int level, int64_t width);
// Round(samples per pixel): the samples of one column of the min/max envelope.
int64_t samplesPerColumn(int level);

}  // namespace sonalet::view
