/*
 * Maps the 17 zoom levels to exact samples-per-pixel fractions and status-bar labels from one
 * table, then derives spans and column sizes from those fractions with integer rounding. Every
 * lookup goes through at(), so an out-of-range level behaves as level 4 (1:1).
 */
#include "zoom.h"

#include <array>

namespace sonalet::view {

namespace {

struct Level {
    ZoomScale scale;
    const char* label;
};

// Entry i is level i+1, so the table must hold exactly kMaxZoom rows in level order.
constexpr std::array<Level, kMaxZoom> kLevels{{
    {{1, 20}, "1:20"},
    {{1, 10}, "1:10"},
    {{1, 4}, "1:4"},
    {{1, 1}, "1:1"},
    {{4, 1}, "4:1"},
    {{10, 1}, "10:1"},
    {{20, 1}, "20:1"},
    {{50, 1}, "50:1"},
    {{100, 1}, "100:1"},
    {{200, 1}, "200:1"},
    {{500, 1}, "500:1"},
    {{1000, 1}, "1000:1"},
    {{2000, 1}, "2000:1"},
    {{5000, 1}, "5000:1"},
    {{10000, 1}, "10000:1"},
    {{20000, 1}, "20000:1"},
    {{50000, 1}, "50000:1"},
}};

const Level& at(int level) {
    return kLevels[static_cast<size_t>(isZoomLevel(level) ? level : kNormalZoom) - 1];
}

}  // namespace

bool isZoomLevel(int level) {
    return level >= kMinZoom && level <= kMaxZoom;
}

ZoomScale zoomScale(int level) {
    return at(level).scale;
}

double samplesPerPixel(int level) {
    const ZoomScale s = zoomScale(level);
    return static_cast<double>(s.num) / static_cast<double>(s.den);
}

QString zoomLabel(int level) {
    return QString::fromLatin1(at(level).label);
}

int64_t roundHalfEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    // C++ division truncates toward zero, so -7/2 gives q=-3, r=-1; this step turns that into
    // floor q=-4, r=1, keeping 0 <= r < den.
    if (r < 0) {  // floor division
        --q;
        r += den;
    }
    // An exact half goes to the even quotient: -7/2 stays -4, while 30/20 (q=1, r=10) rises to 2.
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) {
        ++q;
    }
    return q;
}

int64_t spanOf(int level, int64_t width) {
    const ZoomScale s = zoomScale(level);
    return roundHalfEven(width * s.num, s.den);
}

int64_t truncSpanOf(int level, int64_t width) {
    const ZoomScale s = zoomScale(level);
    return truncDiv(width * s.num, s.den);
}

int64_t samplesPerColumn(int level) {
    const ZoomScale s = zoomScale(level);
    return roundHalfEven(s.num, s.den);
}

}  // namespace sonalet::view
