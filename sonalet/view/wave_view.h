#pragma once
// Which stretch of the sound is in view, at which zoom level, and how mouse,
// keys, commands and the scroll bar move the view, the cursor and the
// selection. The cursor and the selection live in the document; the view keeps
// its own fields. No widgets: the window feeds events in and reads the state
// back to draw it.
//
// Every operation keeps the view inside the sound: 0 <= start <= end <= last
// sample (both 0 without a sound).

#include <QString>
#include <cstdint>
#include <vector>

#include "sound_document.h"
#include "zoom.h"

namespace sonalet::view {

// The texts of the position fields, the cursor display and the status bar.
struct Positions {
    bool enabled = false;
    QString selBegin, selEnd, selLen;
    QString viewBegin, viewEnd, viewLen;
    QString cursor;
    QString zoomStatus;    // " Масштаб 1:1"
    QString formatStatus;  // " 11025, 8 бит, Моно"
};

enum class NavKey { Left, Right, PageUp, PageDown, Home, End };

class WaveView {
public:
    explicit WaveView(SoundDocument& doc) : doc_(doc) {}

    // The view's width in pixels: the waveform area with the space right of it.
    void setViewWidth(int width);
    int viewWidth() const { return width_; }
    // The waveform's own width: the view width, or less when the whole sound at
    // this level is narrower (the rest is ruler-grey).
    int paintWidth() const;

    int64_t viewStart() const { return start_; }
    int64_t viewEnd() const { return end_; }
    int zoomLevel() const { return zoom_; }
    bool showInSamples() const { return inSamples_; }
    void setShowInSamples(bool on) { inSamples_ = on; }
    bool dragSelecting() const { return dragSelecting_; }

    // Zoom.
    void applyZoom(int level);
    int fitZoomLevel() const;
    int limitZoomToFit() const;
    void zoomIn();
    void zoomOut();  // only while the sound fills the view
    void zoomNormal();
    void zoomMax();
    void zoomMin();
    // The window was resized: keeps the level unless the view became longer
    // than the sound.
    void resized(int viewWidth);

    // The scroll bar: position = view start; the thumb covers the view.
    int64_t scrollMaximum() const;
    int64_t scrollPageStep() const { return end_ - start_ + 1; }
    void scrollTo(int64_t position);

    void scrollToCursor();
    // Commands of the "Вид" menu.
    void selectView();
    void selectAll();
    void gotoBegin();
    void gotoEnd();

    // Pixels of the waveform area and samples.
    int64_t sampleAt(int x) const;
    // The cursor's column, or -1 when it is not in the waveform area.
    int cursorX() const;
    // The selection's first and last column, or false when it is not in view.
    bool selectionColumns(int* x1, int* x2) const;

    // Mouse, left button, on the waveform area.
    void mouseDown(int x, bool shift);
    void mouseMove(int x);
    void mouseUp() { dragSelecting_ = false; }

    void setWaveCursor(int64_t p, bool extend);
    void setSelection(int64_t a, int64_t b);
    // Left, Right, Page Up/Down, Home, End with Ctrl and Shift.
    void key(NavKey key, bool ctrl, bool shift);

    // After a command changed the samples, in the order the changes were made.
    void afterEdit(const std::vector<SampleChange>& changes);
    // A recording delivered a block: the cursor follows the recording's end
    // and the view keeps up with it.
    void recordingGrew(int64_t cursor, bool firstBlock);
    // The playing position: the cursor follows it and the view turns with it.
    void followPlayback(int64_t cursor);

    Positions positions() const;
    // The step of Left and Right without Ctrl.
    int64_t keyStep() const;

private:
    bool hasSound() const { return doc_.hasSound(); }
    int64_t lastSample() const { return doc_.sampleCount() - 1; }
    int64_t span() const { return spanOf(zoom_, width_); }
    void keepInside();
    void resetToWholeSound();
    void clearView();
    void afterRemoval();

    SoundDocument& doc_;
    int width_ = 1;
    int64_t start_ = 0;
    int64_t end_ = 0;
    int zoom_ = 4;
    bool inSamples_ = false;
    bool dragSelecting_ = false;
    int64_t dragAnchor_ = 0;
};

}  // namespace sonalet::view
