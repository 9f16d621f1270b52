/*
 * Keeps which stretch of the sound is in view (start_ to end_, both inclusive sample indices) and
 * at which zoom level, and moves that stretch together with the document's cursor and selection in
 * answer to zoom commands, the scroll bar, the mouse, keys, edits, recording and playback. Zoom
 * changes set the span from spanOf for the new level, then keepInside pulls the stretch back
 * inside the sound. Pixel and sample positions convert through paintWidth with round-half-to-even.
 * Since keepInside reads the document's current sample count, afterEdit must run after the
 * document has already changed.
 */
#include "wave_view.h"

#include <algorithm>

#include "position_text.h"

namespace sonalet::view {

void WaveView::setViewWidth(int width) {
    // Kept at 1 or more, because paintWidth and the pixel conversions divide by it or by values
    // taken from it.
    width_ = std::max(width, 1);
}

int WaveView::paintWidth() const {
    if (!hasSound()) {
        return width_;
    }
    const ZoomScale s = zoomScale(zoom_);
    const int64_t count = doc_.sampleCount();
    // A sound shorter than this level's view draws narrower than the view. For example, 30 samples
    // at 742 pixels on level 1 give Trunc(30 / 0.05) = 600 columns, and never fewer than 1.
    if (count < truncSpanOf(zoom_, width_)) {
        // Trunc(SampleCount / samples per pixel)
        return static_cast<int>(std::max<int64_t>(truncDiv(count * s.den, s.num), 1));
    }
    return width_;
}

void WaveView::keepInside() {
    if (!hasSound()) {
        start_ = end_ = 0;
        return;
    }
    // Moved back inside first, so that the view keeps its width where it can.
    const int64_t last = lastSample();
    // The whole stretch shifts rather than one edge being cut. The final clamps only trim a view
    // wider than the sound: last 99, start -10, end 120 becomes 0..130, then -31..99, then 0..99.
    if (start_ < 0) {
        end_ -= start_;
        start_ = 0;
    }
    if (end_ > last) {
        start_ -= end_ - last;
        end_ = last;
    }
    end_ = std::clamp<int64_t>(end_, 0, last);
    start_ = std::clamp<int64_t>(start_, 0, end_);
}

// ---- zoom ----

void WaveView::applyZoom(int level) {
    if (!isZoomLevel(level)) {
        return;
    }
    zoom_ = level;
    if (!hasSound()) {
        keepInside();
        return;
    }
    // Three cases follow. With 100000 samples, a start of 1000 and level 5 (n = 2000), the start
    // stays and the end becomes 2999. A view ending at 99999 moved to level 6 (n = 5000) keeps its
    // end, so it starts at 95000.
    const int64_t n = spanOf(level, width_);
    if (start_ + n - 1 <= lastSample()) {
        end_ = start_ + n - 1;  // the view keeps its start
    } else if (end_ - n + 1 >= 0) {
        start_ = end_ - n + 1;  // the view keeps its end
    } else {
        start_ = 0;
        end_ = lastSample();
    }
    keepInside();
}

int WaveView::fitZoomLevel() const {
    if (!hasSound()) {
        return zoom_;
    }
    // Finds the finest level whose truncated span is longer than the sound: 5000 samples at 742
    // pixels gives level 6. If no level is long enough, the current level stays.
    for (int level = kMinZoom; level <= kMaxZoom; ++level) {
        if (doc_.sampleCount() < truncSpanOf(level, width_)) {
            return level;
        }
    }
    return zoom_;
}

int WaveView::limitZoomToFit() const {
    if (!hasSound()) {
        return zoom_;
    }
    // width x samples per pixel >= SampleCount, in exact fractions.
    const ZoomScale s = zoomScale(zoom_);
    // The comparison uses num and den, so it has no rounding. If this level's view already holds
    // the whole sound, the fit level is taken; otherwise the level stays.
    return int64_t{width_} * s.num >= doc_.sampleCount() * s.den ? fitZoomLevel() : zoom_;
}

void WaveView::zoomIn() {
    if (hasSound()) {
        applyZoom(zoom_ - 1);
    }
}

void WaveView::zoomOut() {
    // Zooming out is refused once the waveform is narrower than the view, because the whole sound
    // is already shown.
    if (hasSound() && paintWidth() >= width_) {
        applyZoom(zoom_ + 1);
    }
}

void WaveView::zoomNormal() {
    if (hasSound()) {
        const int fit = fitZoomLevel();
        // Fit levels of 3 or finer are kept, so a tiny sound stays magnified; anything coarser
        // falls back to kNormalZoom.
        applyZoom(fit <= 3 ? fit : kNormalZoom);
    }
}

void WaveView::zoomMax() {
    if (hasSound()) {
        applyZoom(fitZoomLevel());
    }
}

void WaveView::zoomMin() {
    if (hasSound()) {
        applyZoom(kMinZoom);
    }
}

void WaveView::resized(int viewWidth) {
    setViewWidth(viewWidth);
    if (hasSound()) {
        applyZoom(limitZoomToFit());
    }
}

// ---- scrolling ----

int64_t WaveView::scrollMaximum() const {
    // The largest start that still leaves the view's width inside the sound: 10000 samples with
    // 500 in view gives 9500.
    return hasSound() ? std::max<int64_t>(lastSample() - (end_ - start_), 0) : 0;
}

void WaveView::scrollTo(int64_t position) {
    if (!hasSound()) {
        return;
    }
    const int64_t d = position - start_;
    const int64_t width = end_ - start_;
    // Past the end, the view is pinned to the last sample and keeps its width. Negative positions
    // are left to keepInside.
    if (end_ + d > lastSample()) {
        end_ = lastSample();
        start_ = end_ - width;
    } else {
        start_ += d;
        end_ += d;
    }
    keepInside();
}

void WaveView::scrollToCursor() {
    if (!hasSound()) {
        return;
    }
    const int64_t cursor = doc_.cursorPos();
    if (cursor >= start_ && cursor <= end_) {
        return;
    }
    const int64_t n = span();
    // Puts the cursor in the middle of the view, with n/2 samples before it where the start of the
    // sound allows.
    start_ = std::max<int64_t>(cursor - n / 2, 0);
    end_ = start_ + n - 1;
    if (end_ > lastSample()) {
        end_ = lastSample();
        start_ = end_ - n + 1;  // below 0 for a sound shorter than the view: kept inside
    }
    keepInside();
}

void WaveView::selectView() {
    if (hasSound()) {
        setSelection(start_, end_);
    }
}

void WaveView::selectAll() {
    if (hasSound()) {
        setSelection(0, lastSample());
    }
}

void WaveView::gotoBegin() {
    if (hasSound()) {
        doc_.setCursor(0);
        scrollToCursor();
    }
}

void WaveView::gotoEnd() {
    if (hasSound()) {
        doc_.setCursor(lastSample());
        scrollToCursor();
    }
}

// ---- pixels ----

int64_t WaveView::sampleAt(int x) const {
    const int64_t len = end_ - start_ + 1;
    // Scales x by samples per column. At one sample a pixel, x = 120 gives start_ + 120.
    return start_ + roundHalfEven(len * x, paintWidth());
}

int WaveView::cursorX() const {
    if (!hasSound()) {
        return -1;
    }
    const int pw = paintWidth();
    const int64_t cursor = doc_.cursorPos();
    int64_t x;
    // At envelope levels a cursor on the view's last sample goes to the last column, instead of
    // rounding to pw, which lies outside the area.
    if (cursor == end_ && zoom_ >= kFirstEnvelopeZoom) {
        x = pw - 1;
    } else {
        x = roundHalfEven((cursor - start_) * pw, end_ - start_ + 1);
    }
    if (end_ == lastSample()) {
        // When the view reaches the sound's end, a cursor on the last sample is clamped into the
        // area. At level 17 a 100000-sample sound fills 2 columns, and its last sample lands on
        // column 1.
        x = std::min<int64_t>(x, pw - 1);
    }
    return x >= 0 && x < pw ? static_cast<int>(x) : -1;
}

bool WaveView::selectionColumns(int* x1, int* x2) const {
    if (!hasSound() || !doc_.hasSelection() || end_ < doc_.selStart() || doc_.selEnd() < start_) {
        return false;
    }
    const int pw = paintWidth();
    const int64_t len = end_ - start_ + 1;
    // Both ends are clamped, so a selection running past either edge of the view is drawn to that
    // edge. With a view from 200 at one sample a pixel, a selection of 150..260 becomes columns 0
    // to 60.
    const int64_t a = roundHalfEven((doc_.selStart() - start_) * pw, len);
    const int64_t b = roundHalfEven((doc_.selEnd() - start_) * pw, len);
    *x1 = static_cast<int>(std::clamp<int64_t>(a, 0, pw - 1));
    *x2 = static_cast<int>(std::clamp<int64_t>(b, 0, pw - 1));
    return true;
}

// ---- mouse, cursor and selection ----

void WaveView::mouseDown(int x, bool shift) {
    // A plain press starts a drag that replaces the selection. A Shift press only extends it and
    // does not drag.
    dragSelecting_ = !shift;
    const int64_t p = sampleAt(x);
    dragAnchor_ = p;
    setWaveCursor(p, shift);
}

void WaveView::mouseMove(int x) {
    if (dragSelecting_) {
        setSelection(dragAnchor_, sampleAt(x));
    }
}

void WaveView::setWaveCursor(int64_t p, bool extend) {
    if (!hasSound()) {
        return;
    }
    // The old cursor is read before it moves, because a Shift extension runs from it.
    const int64_t old = doc_.cursorPos();
    if (extend) {
        doc_.setCursor(p);
        setSelection(old, p);
    } else {
        doc_.setCursor(p);
        setSelection(p, p);
    }
}

void WaveView::setSelection(int64_t a, int64_t b) {
    // Equal ends make an empty selection at that point.
    if (a == b) {
        doc_.setSelection(a, a);
        return;
    }
    if (a > b) {
        std::swap(a, b);
    }
    int64_t selStart = doc_.selStart();
    int64_t selEnd = doc_.selEnd();
    // A drag or a fresh start takes a and b as they are. Otherwise a Shift click inside the
    // selection moves its nearer edge: with 100..300 and the cursor at 100, a click at 150 gives
    // setSelection(100, 150), and 150 is nearer the start, so the start moves to 150.
    if (!doc_.hasSelection() || dragSelecting_) {
        selStart = a;
        selEnd = b;
    } else if (b == selEnd && a > selStart) {
        // A point inside, measured from the end: the nearer edge moves.
        if (a - selStart < b - a) {
            selStart = a;
        } else {
            selEnd = a;
        }
    } else if (a == selStart && b < selEnd) {
        // A point inside, measured from the start.
        if (selEnd - b < b - a) {
            selEnd = b;
        } else {
            selStart = b;
        }
    } else {
        // A point outside the selection grows it to cover both ends.
        selEnd = std::max(selEnd, b);
        selStart = std::min(selStart, a);
    }
    doc_.setSelection(selStart, selEnd);
}

int64_t WaveView::keyStep() const {
    // One sample at kNormalZoom and finer levels; otherwise the samples per pixel, truncated.
    return zoom_ <= kNormalZoom ? 1 : truncDiv(zoomScale(zoom_).num, zoomScale(zoom_).den);
}

void WaveView::key(NavKey key, bool ctrl, bool shift) {
    if (!hasSound()) {
        return;
    }
    // Without modifiers, Home and End are the menu's "В начало" and "В конец".
    if (!ctrl && !shift && key == NavKey::Home) {
        gotoBegin();
        return;
    }
    if (!ctrl && !shift && key == NavKey::End) {
        gotoEnd();
        return;
    }
    // Ctrl makes the step twenty times larger: at 50 samples a pixel, Ctrl+Right moves 1000
    // samples.
    const int64_t step = keyStep() * (ctrl ? 20 : 1);
    const int64_t cursor = doc_.cursorPos();
    int64_t c = cursor;
    switch (key) {
        case NavKey::Left:
            c = cursor - step;
            break;
        case NavKey::Right:
            c = cursor + step;
            break;
        case NavKey::PageUp:
            c = cursor - (end_ - start_);
            break;
        case NavKey::PageDown:
            c = cursor + (end_ - start_);
            break;
        case NavKey::Home:
            c = 0;
            break;
        case NavKey::End:
            c = lastSample();
            break;
    }
    // A target outside the sound is dropped, and the cursor and view stay as they were.
    if (c < 0 || c > lastSample()) {
        return;
    }
    const int64_t width = end_ - start_;
    // Off the view, the selection is set from the old cursor first, then the view moves so the new
    // cursor lies on its nearer edge with the width kept. A Page Down from 1101 over a 500-sample
    // view lands on 1600 and shows 1101..1600.
    if (c < start_ || c > end_) {
        if (shift) {
            setSelection(cursor, c);
        } else {
            setSelection(c, c);
        }
        doc_.setCursor(c);
        if (c < start_) {
            start_ = c;
            end_ = c + width;
        } else {
            end_ = c;
            start_ = c - width;
        }
        keepInside();
    } else {
        setWaveCursor(c, shift);
    }
}

// ---- after changes of the samples ----

void WaveView::clearView() {
    start_ = end_ = 0;
    zoom_ = kNormalZoom;
}

void WaveView::resetToWholeSound() {
    // The zoom is reset before the view covers the whole sound, so that applyZoom at the fit level
    // keeps start 0 and recomputes the end.
    zoom_ = kNormalZoom;
    start_ = 0;
    end_ = lastSample();
    applyZoom(fitZoomLevel());
}

void WaveView::afterRemoval() {
    // A view that now runs past the end is pinned there. If the sound has become shorter than the
    // view, the fit level is used from sample 0. applyZoom then recomputes end_ from the span.
    if (end_ > lastSample()) {
        end_ = lastSample();
        start_ = end_ - span() + 1;
        if (start_ < 0) {
            zoom_ = fitZoomLevel();
            start_ = 0;
        }
    }
    applyZoom(zoom_);
}

void WaveView::afterEdit(const std::vector<SampleChange>& changes) {
    for (const SampleChange& c : changes) {
        // This is checked for each change, because a change can leave the document with no sound;
        // the view then collapses to 0 and returns to kNormalZoom.
        if (!hasSound()) {
            clearView();
            continue;
        }
        switch (c.kind) {
            case SampleChange::Reset:
                resetToWholeSound();
                break;
            case SampleChange::Removed:
                afterRemoval();
                break;
            case SampleChange::Inserted:
                applyZoom(zoom_);
                scrollToCursor();
                break;
            case SampleChange::Overwritten:
                scrollToCursor();
                break;
            case SampleChange::Replaced:
                keepInside();
                break;
        }
    }
    keepInside();
}

void WaveView::recordingGrew(int64_t cursor, bool firstBlock) {
    if (!hasSound()) {
        return;
    }
    const int64_t count = doc_.sampleCount();
    if (firstBlock) {
        // The most compressed level whose view is still shorter than the sound.
        int level = kMinZoom;
        // Scans from the coarsest level for the first whose rounded span is shorter than the
        // sound. With 2048 samples over 500 pixels this is level 5, and the view becomes 48..2047.
        for (int l = kMaxZoom; l >= kMinZoom; --l) {
            if (count > roundHalfEven(int64_t{paintWidth()} * zoomScale(l).num, zoomScale(l).den)) {
                level = l;
                break;
            }
        }
        zoom_ = level;
        end_ = lastSample();
        start_ = end_ - span() + 1;
        keepInside();
        doc_.setCursor(0);
        doc_.setSelection(0, 0);
        return;
    }
    doc_.setCursor(std::min(cursor, lastSample()));
    // When the whole sound fits at this level, the view shows all of it.
    const bool someLevelFits = count < truncSpanOf(kMaxZoom, width_);
    // The view jumps back to the whole sound only when some level can hold it and the current
    // level is at or above the fit level.
    if (someLevelFits && zoom_ >= fitZoomLevel()) {
        start_ = 0;
        end_ = lastSample();
    }
    scrollToCursor();
}

void WaveView::followPlayback(int64_t cursor) {
    if (!hasSound()) {
        return;
    }
    doc_.setCursor(std::min(cursor, lastSample()));
    const int64_t c = doc_.cursorPos();
    // Levels up to 6 keep the cursor centred. Coarser levels turn a page instead: a view of
    // 0..24999 with the cursor at 25001 becomes 24999..49998.
    if (zoom_ <= 6) {
        scrollToCursor();
        return;
    }
    // At coarse levels the view turns a page when the cursor passes its end.
    if (c > end_) {
        const int64_t width = end_ - start_;
        start_ = end_;
        end_ = start_ + width;
        if (end_ > lastSample()) {
            end_ = lastSample();
            start_ = end_ - width;
        }
        keepInside();
    }
    // A cursor behind the view, as when a loop wraps, is brought back into view and centred.
    if (c < start_) {
        scrollToCursor();
    }
}

Positions WaveView::positions() const {
    Positions p;
    if (!hasSound()) {
        // Without a sound the fields show zero and enabled stays false.
        p.selBegin = p.selLen = p.viewBegin = p.viewLen = p.cursor = QStringLiteral("0");
        return p;
    }
    const uint32_t rate = doc_.format().nSamplesPerSec;
    auto text = [&](int64_t v) { return positionText(v, rate, inSamples_); };
    p.enabled = true;
    if (doc_.hasSelection()) {
        p.selBegin = text(doc_.selStart());
        p.selEnd = text(doc_.selEnd());
        p.selLen = text(doc_.selEnd() - doc_.selStart() + 1);
    } else {
        // Without a selection the begin field shows the cursor and selEnd stays empty.
        p.selBegin = text(doc_.cursorPos());
        p.selLen = QStringLiteral("0");
    }
    p.cursor = text(doc_.cursorPos());
    p.viewBegin = text(start_);
    p.viewEnd = text(end_);
    p.viewLen = text(end_ - start_ + 1);
    p.zoomStatus = QStringLiteral(" Масштаб ") + zoomLabel(zoom_);
    p.formatStatus = QStringLiteral(" %1, %2 бит, Моно").arg(rate).arg(doc_.bits());
    return p;
}

}  // namespace sonalet::view
