/*
 * Paints the whole waveform widget into one kept image. render skips all drawing when the Key of
 * what is shown equals the last one drawn; otherwise it draws the parts in an order where later
 * steps overwrite or invert earlier ones. At compressed zooms, columns_ is a window of sound
 * columns that slides with the view and is refilled from the SummaryCache only where columnsValid_
 * is zero. samplesChanged clears just the entries an edit touched and bumps changes_, so the next
 * Key differs.
 */
#include "wave_renderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "position_text.h"

namespace sonalet::view {

namespace {

// A 10 by 5 opaque tile in the ruler's colour with a filled triangle, so it covers whatever lies
// under it.
QImage marker(const QPolygon& triangle) {
    QImage m(kMarkerWidth, kMarkerHeight, QImage::Format_RGB32);
    m.fill(kRulerColour);
    QPainter p(&m);
    p.setPen(QColor::fromRgb(kMarkerColour));
    p.setBrush(QColor::fromRgb(kMarkerColour));
    p.drawPolygon(triangle);
    return m;
}

// Clipped to the image first, so callers may pass rectangles partly or wholly outside it; an empty
// intersection fills nothing.
void fillRect(QImage& img, int x, int y, int w, int h, QRgb colour) {
    const QRect r = QRect(x, y, w, h).intersected(img.rect());
    for (int row = r.top(); row <= r.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        std::fill(line + r.left(), line + r.right() + 1, colour);
    }
}

void hLine(QImage& img, int y, int x1, int x2, QRgb colour) {
    if (x2 >= x1) {
        fillRect(img, x1, y, x2 - x1 + 1, 1, colour);
    }
}

void vLine(QImage& img, int x, int y1, int y2, QRgb colour) {
    if (y2 >= y1) {
        fillRect(img, x, y1, 1, y2 - y1 + 1, colour);
    }
}

}  // namespace

// Both widths map onto 256 steps, with 128 on the middle row. For h = 200, 8-bit 128 gives (128 *
// 200) / 256 = 100. The lowest value (8-bit 0, 16-bit -32768) gives row h, one past the last row,
// so callers clamp.
int rowOf(int value, int bits, int h) {
    if (bits == 16) {
        return ((128 - value / 256) * h) / 256;  // value / 256 cuts toward zero
    }
    return ((256 - value) * h) / 256;
}

namespace {

// Room right of a value: the longest ticks and a gap.
constexpr int kRoomRightOfValues = 16;
// The least width of the amplitude ruler.
constexpr int kLeastVertWidth = 50;
// The ticks from the centre to an edge: 5 units of 8-bit amplitude each.
constexpr int kTicksToEdge = 25;

}  // namespace

QFont amplitudeFont() {
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(10);
    return f;
}

// Tick i is 5 units of 8-bit amplitude from the centre, which is 1280 in 16-bit values. So i = 25
// gives 253 and 3, or 32000 and -32000.
QString amplitudeLabel(int bits, int i, bool below) {
    const int sign = below ? -1 : 1;
    return QString::number(bits == 16 ? sign * 1280 * i : 128 + sign * 5 * i);
}

int vertWidth() {
    // Measured once: the font is of a fixed pixel size.
    static const int width = [] {
        const QFontMetrics fm(amplitudeFont());
        int widest = 0;
        for (int bits : {8, 16}) {
            for (int i = 0; i <= kTicksToEdge; ++i) {
                for (bool below : {false, true}) {
                    widest = std::max(widest, fm.horizontalAdvance(amplitudeLabel(bits, i, below)));
                }
            }
        }
        // Two pixels left of the widest label plus the room at its right, never below the least
        // width.
        return std::max(kLeastVertWidth, 2 + widest + kRoomRightOfValues);
    }();
    return width;
}

WaveRenderer::WaveRenderer()
    : timeFont_(QStringLiteral("Courier New")), amplitudeFont_(amplitudeFont()) {
    timeFont_.setStyleHint(QFont::TypeWriter);
    timeFont_.setPixelSize(12);
    // The up marker's point is at the top and the down marker's point is at the bottom.
    markerUp_ = marker(QPolygon({QPoint(5, 0), QPoint(9, 4), QPoint(1, 4)}));
    markerDown_ = marker(QPolygon({QPoint(1, 0), QPoint(9, 0), QPoint(5, 4)}));
}

WaveRenderer::Key WaveRenderer::keyOf(const SoundDocument& doc, const WaveView& view,
                                      QSize size) const {
    Key k;
    // changes_ stands for the samples, so an edit that leaves every view field alone still makes
    // the key differ and forces a redraw.
    k.changes = changes_;
    k.viewStart = view.viewStart();
    k.viewEnd = view.viewEnd();
    k.cursor = doc.cursorPos();
    k.selStart = doc.selStart();
    k.selEnd = doc.selEnd();
    k.zoom = view.zoomLevel();
    k.paintWidth = view.paintWidth();
    k.bits = doc.bits();
    k.rate = doc.format().nSamplesPerSec;
    k.sound = doc.hasSound();
    k.inSamples = view.showInSamples();
    k.size = size;
    return k;
}

void WaveRenderer::samplesChanged(const SampleChange& change, int blockAlign) {
    ++changes_;
    // Before the first envelope draw, or after invalidate, there are no columns to mark.
    if (keyPerColumn_ <= 0 || columnsValid_.empty()) {
        return;
    }
    // Offsets and counts arrive in bytes. An align below 1 is taken as 1 so the division is
    // defined.
    const int align = std::max(blockAlign, 1);
    const int64_t first = change.offset / align;
    const int64_t count = change.count / align;
    const auto size = static_cast<int64_t>(columnsValid_.size());
    // Gives the sound column less keyFirst_, clamped to [0, size]. Samples after the window give
    // size, which marks nothing. Example: 100 samples a column and keyFirst_ 50; an overwrite of
    // samples 5120..5379 clears columns 1 to 3.
    const auto columnOf = [&](int64_t sample) {
        return std::clamp<int64_t>(sample / keyPerColumn_ - keyFirst_, 0, size);
    };
    int64_t from = 0;
    int64_t to = 0;  // exclusive
    switch (change.kind) {
        case SampleChange::Inserted:
        case SampleChange::Removed:
            // Every sample from here on moved.
            from = columnOf(first);
            to = size;
            break;
        case SampleChange::Overwritten:
            if (count <= 0) {
                return;
            }
            from = columnOf(first);
            to = std::min<int64_t>(columnOf(first + count - 1) + 1, size);
            break;
        case SampleChange::Replaced:
        case SampleChange::Reset:
            invalidate();
            return;
    }
    if (from < to) {
        std::fill(columnsValid_.begin() + from, columnsValid_.begin() + to, 0);
    }
}

const QImage& WaveRenderer::render(const SoundDocument& doc, const WaveView& view,
                                   const SummaryCache& cache, QSize size) {
    computed_ = 0;
    // Floors the size so the waveform has at least zero rows and the view at least one column.
    size = size.expandedTo(QSize(vertWidth() + 1, kUpBarHeight + kHorizHeight));
    const Key key = keyOf(doc, view, size);
    if (key == drawn_ && !image_.isNull()) {
        return image_;  // a repaint: nothing to draw again
    }
    drawn_ = key;
    if (image_.size() != size) {
        image_ = QImage(size, QImage::Format_RGB32);
    }
    const int h = paintHeight(size.height());
    const int vw = viewWidthFor(size.width());
    // A sound shorter than the view paints only its own width. Without sound, the whole view width
    // is cleared.
    const int pw = doc.hasSound() ? std::min(view.paintWidth(), vw) : vw;

    // The waveform.
    fillRect(image_, vertWidth(), kUpBarHeight, pw, h, kBackground);
    if (doc.hasSound() && h > 0 && pw > 0) {
        if (view.zoomLevel() >= kFirstEnvelopeZoom) {
            drawEnvelope(doc, view, cache, pw, h);
        } else {
            drawPolyline(doc, view, pw, h);
        }
        int x1 = 0;
        int x2 = 0;
        if (view.selectionColumns(&x1, &x2)) {
            // Inverted before the centre line, which stays as it is.
            for (int row = 1; row <= h - 2; ++row) {
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(kUpBarHeight + row));
                for (int x = x1; x <= x2; ++x) {
                    line[vertWidth() + x] ^= 0x00FFFFFF;
                }
            }
        }
        hLine(image_, kUpBarHeight + h / 2, vertWidth(), vertWidth() + pw - 1, kCentreColour);
    }

    drawTimeRuler(doc, view, pw, kUpBarHeight + std::max(h, 0));
    drawAmplitudeRuler(doc, h);

    // The area right of a sound narrower than the view.
    const int rightX = vertWidth() + pw;
    if (rightX < size.width()) {
        fillRect(image_, rightX, kUpBarHeight, size.width() - rightX, h, kRulerColour);
        vLine(image_, rightX, kUpBarHeight, kUpBarHeight + h - 1, kRulerLineColour);
    }

    // The bar above the waveform.
    fillRect(image_, 0, 0, size.width(), kUpBarHeight, kRulerColour);
    // Starts one column left of the waveform so it meets the amplitude ruler's border line at the
    // corner.
    hLine(image_, kUpBarHeight - 1, vertWidth() - 1, vertWidth() + pw - 1, kRulerLineColour);

    // Drawn last because it inverts everything earlier steps drew in its column, and its markers
    // lie over both bars.
    if (doc.hasSound()) {
        drawCursor(view, pw, h);
    }
    return image_;
}

void WaveRenderer::drawEnvelope(const SoundDocument& doc, const WaveView& view,
                                const SummaryCache& cache, int pw, int h) {
    // n is samples per column at this zoom. g0 is a column number of the sound, so columns sit at
    // multiples of n whatever the view's start.
    const int64_t n = samplesPerColumn(view.zoomLevel());
    // The column the view starts in; it may begin a little before the view.
    const int64_t g0 = view.viewStart() / n;
    // A new zoom or width makes every kept column stale, so the window is rebuilt empty at g0.
    if (n != keyPerColumn_ || pw != keyWidth_ || columnsValid_.size() != static_cast<size_t>(pw)) {
        keyPerColumn_ = n;
        keyWidth_ = pw;
        keyFirst_ = g0;
        columns_.assign(static_cast<size_t>(pw), MinMax{});
        columnsValid_.assign(static_cast<size_t>(pw), 0);
    } else if (g0 != keyFirst_) {
        // The view moved: the columns still in it move along with it.
        const int64_t d = g0 - keyFirst_;
        // Example: pw 500 and d 3 move columns 3..499 to 0..496 and leave 497..499 to compute. A
        // shift of pw or more keeps nothing.
        if (d >= pw || -d >= pw) {
            std::fill(columnsValid_.begin(), columnsValid_.end(), 0);
        } else if (d > 0) {
            std::move(columns_.begin() + d, columns_.end(), columns_.begin());
            std::move(columnsValid_.begin() + d, columnsValid_.end(), columnsValid_.begin());
            std::fill(columnsValid_.end() - d, columnsValid_.end(), 0);
        } else {
            std::move_backward(columns_.begin(), columns_.end() + d, columns_.end());
            std::move_backward(columnsValid_.begin(), columnsValid_.end() + d, columnsValid_.end());
            std::fill(columnsValid_.begin(), columnsValid_.begin() - d, 0);
        }
        keyFirst_ = g0;
    }
    // Only whole columns up to the view's end are drawn.
    const int count = static_cast<int>(
        std::clamp<int64_t>((view.viewEnd() + 1) / n - g0, 0, static_cast<int64_t>(pw)));
    // Example: n 100 and a view of 250..1249 give g0 2 and 1250 / 100 - 2 = 10 columns, covering
    // samples 200..1199. Each run of invalid columns costs one cache call.
    for (int c = 0; c < count;) {
        if (columnsValid_[c]) {
            ++c;
            continue;
        }
        int run = 1;
        while (c + run < count && !columnsValid_[c + run]) {
            ++run;
        }
        cache.columns(doc, (g0 + c) * n, n, run, &columns_[c]);
        std::fill(columnsValid_.begin() + c, columnsValid_.begin() + c + run, 1);
        computed_ += run;
        c += run;
    }
    const int bits = doc.bits();
    // Neighbouring strokes always touch, so the envelope has no gaps.
    int prevMax = bits == 16 ? 32767 : 255;
    int prevMin = bits == 16 ? -32768 : 0;
    for (int c = 0; c < count; ++c) {
        // Each stroke reaches the previous joined stroke: previous 10..20 and raw 40..50 give
        // 20..50. The starting values are the extremes, so the first column keeps its own range.
        const int hi = std::max<int>(columns_[c].max, prevMin);
        const int lo = std::min<int>(columns_[c].min, prevMax);
        prevMax = hi;
        prevMin = lo;
        const int y1 = std::max(rowOf(hi, bits, h), 0);
        // The lowest value maps to row h, so the stroke's bottom is clamped to the last row.
        const int y2 = std::min(rowOf(lo, bits, h), h - 1);
        for (int y = y1; y <= y2; ++y) {
            reinterpret_cast<QRgb*>(image_.scanLine(kUpBarHeight + y))[vertWidth() + c] =
                kWaveColour;
        }
    }
}

void WaveRenderer::drawPolyline(const SoundDocument& doc, const WaveView& view, int pw, int h) {
    const char* data = doc.data().constData();
    const int bits = doc.bits();
    const int64_t start = view.viewStart();
    const int64_t end = view.viewEnd();
    const int64_t len = end - start + 1;
    QPainter p(&image_);
    p.setClipRect(vertWidth(), kUpBarHeight, pw, h);
    p.translate(vertWidth(), kUpBarHeight);
    p.setPen(QColor::fromRgb(kWaveColour));
    QPoint prev(0, rowOf(sampleValue(data, start, bits), bits, h));
    for (int64_t i = start + 1; i <= end; ++i) {
        const QPoint next(static_cast<int>((i - start) * pw / len),
                          rowOf(sampleValue(data, i, bits), bits, h));
        p.drawLine(prev, next);
        prev = next;
    }
    // When samples follow the view, the line runs to the next sample at the right edge. A view
    // holding only the last sample has no line, so it is drawn as a point.
    if (end < doc.sampleCount() - 1) {
        // The curve leaves the right edge towards the next sample.
        p.drawLine(prev, QPoint(pw - 1, rowOf(sampleValue(data, end + 1, bits), bits, h)));
    } else if (len == 1) {
        p.drawPoint(prev);
    }
}

void WaveRenderer::drawTimeRuler(const SoundDocument& doc, const WaveView& view, int pw, int top) {
    fillRect(image_, 0, top, image_.width(), kHorizHeight, kRulerColour);
    hLine(image_, top, vertWidth() - 1, vertWidth() + pw - 1, kRulerLineColour);
    if (!doc.hasSound() || pw <= 0) {
        return;
    }
    const uint32_t rate = doc.format().nSamplesPerSec;
    const bool inSamples = view.showInSamples();
    const int64_t start = view.viewStart();
    const int64_t len = view.viewEnd() - start + 1;
    // A tick every 20 pixels.
    const int64_t s = std::max<int64_t>(truncSpanOf(view.zoomLevel(), 20), 1);
    QPainter p(&image_);
    p.setFont(timeFont_);
    p.setPen(QColor::fromRgb(kRulerLineColour));
    const QFontMetrics fm(timeFont_);
    // The label of the view's end sets the label width. With 10 pixels of gap, m is how many
    // 20-pixel ticks that width spans, at least 1.
    const int lw = fm.horizontalAdvance(positionText(view.viewEnd(), rate, inSamples)) + 10;
    const int64_t m = std::max<int64_t>(roundHalfEven(lw, 20), 1);
    int64_t count = 0;
    int64_t f = -1;  // the first tick whose label fits at the left
    // Ticks fall on multiples of s strictly after start: start 1000 and s 300 give 1200 first.
    for (int64_t t = (start + s) / s * s; t <= view.viewEnd(); t += s) {
        ++count;
        const int x = static_cast<int>(roundHalfEven((t - start) * pw, len));
        // f is the count of the first tick whose centred label stays inside the ruler on the left.
        // With f 2 and m 3, ticks 2, 5, 8 and so on get labels and 6-pixel lines.
        if (f < 0 && x - lw / 2 >= 1) {
            f = count;
        }
        // From there on every m-th tick has its label.
        const bool labelled = f >= 0 && (count - f) % m == 0;
        const int px = x + vertWidth();
        vLine(image_, px, top + 1, top + (labelled ? 6 : 3), kRulerLineColour);
        if (labelled) {
            const QString text = positionText(t, rate, inSamples);
            const int tw = fm.horizontalAdvance(text);
            p.drawText(QRect(px - tw / 2, top + 7, tw, fm.height()), Qt::AlignCenter, text);
        }
    }
}

int amplitudeLabelEvery(int textHeight, double step) {
    if (step <= 0) {
        return 1;
    }
    // The fewest whole steps that hold a text line: th 13 and step 5.08 give 2.56, so every third
    // tick. The 1e-9 stops a whole ratio that floating point puts a hair above from rounding up.
    return std::max(1, static_cast<int>(std::ceil(textHeight / step - 1e-9)));
}

void WaveRenderer::drawAmplitudeRuler(const SoundDocument& doc, int h) {
    fillRect(image_, 0, kUpBarHeight, vertWidth(), h, kRulerColour);
    vLine(image_, vertWidth() - 1, kUpBarHeight, kUpBarHeight + h - 1, kRulerLineColour);
    // A ruler with no room draws nothing.
    const double step = h * 5.0 / 256;
    if (!doc.hasSound() || step <= 0) {
        return;
    }
    QPainter p(&image_);
    p.setFont(amplitudeFont_);
    p.setPen(QColor::fromRgb(kRulerLineColour));
    const QFontMetrics fm(amplitudeFont_);
    const int th = fm.height();
    const int every = amplitudeLabelEvery(th, step);
    const int right = vertWidth() - kRoomRightOfValues;
    for (int i = 0;; ++i) {
        // Ticks stop once they would leave the half-height: with h 256, i = 26 gives d 130 > 128,
        // so the last tick is i = 25 at 125.
        const int d = static_cast<int>(std::nearbyint(i * step));
        if (d > h / 2) {
            break;
        }
        // For i 0, both rows are the centre row.
        for (int row : {h / 2 + d, h / 2 - d}) {
            hLine(image_, kUpBarHeight + row, vertWidth() - 10, vertWidth() - 1, kRulerLineColour);
        }
        if (i % every != 0) {
            continue;
        }
        const QString above = amplitudeLabel(doc.bits(), i, false);
        const QString below = amplitudeLabel(doc.bits(), i, true);
        // y centres a text line on the centre row, so an offset of d centres each value on its
        // tick; the right edge leaves room for the ticks.
        const int y = kUpBarHeight + (h - th) / 2;
        p.drawText(QRect(0, y - d, right, th), Qt::AlignRight | Qt::AlignVCenter, above);
        if (i > 0) {  // the centre has one label
            p.drawText(QRect(0, y + d, right, th), Qt::AlignRight | Qt::AlignVCenter, below);
        }
    }
}

void WaveRenderer::drawCursor(const WaveView& view, int pw, int h) {
    const int x = view.cursorX();
    // A cursor outside the painted width is not drawn, and neither are its markers.
    if (x < 0 || x >= pw) {
        return;
    }
    for (int row = 0; row < h; ++row) {
        // Inverting keeps the cursor visible over wave, selection and background alike.
        reinterpret_cast<QRgb*>(image_.scanLine(kUpBarHeight + row))[vertWidth() + x] ^= 0x00FFFFFF;
    }
    QPainter p(&image_);
    // Both tiles are centred on the cursor column: the up marker sits 22 rows into the time ruler,
    // the down marker in the top bar just above the waveform.
    p.drawImage(x + vertWidth() - 5, kUpBarHeight + h + 22, markerUp_);
    p.drawImage(x + vertWidth() - 5, kUpBarHeight - kMarkerHeight - 1, markerDown_);
}

}  // namespace sonalet::view
