#include "wave_view.h"

#include <gtest/gtest.h>

using namespace sonalet;
using namespace sonalet::view;

namespace {

void load(SoundDocument& doc, int64_t samples, int bits = 8, uint32_t rate = 11025) {
    const WaveFormatEx f = WaveFormatEx::pcmMono(rate, static_cast<uint16_t>(bits));
    doc.load(TWaveHeader::forData(f, 0), QByteArray(samples * (bits / 8), '\x80'));
}

// A document and its view, opened as a load opens them.
struct Opened {
    Opened(int64_t samples, int width) : view(doc) {
        load(doc, samples);
        view.setViewWidth(width);
        view.afterEdit({SampleChange{SampleChange::Reset}});
    }
    SoundDocument doc;
    WaveView view;
};

}  // namespace

TEST(WaveView, ZoomKeepsTheViewInsideTheSound) {
    struct Case {
        const char* what;
        int64_t samples;
        int before;          // level
        int64_t scrolledTo;  // view start before
        int level;           // applied
        int64_t wantStart, wantEnd;
    };
    const Case cases[] = {
        {"keeps its start", 100000, 4, 1000, 5, 1000, 2999},
        {"keeps its end", 100000, 4, 99500, 6, 95000, 99999},
        {"whole sound when neither fits", 3000, 4, 500, 6, 0, 2999},
        {"magnifies from the start", 100000, 5, 1000, 2, 1000, 1049},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(c.samples, 500);
        o.view.applyZoom(c.before);
        o.view.scrollTo(c.scrolledTo);
        ASSERT_EQ(o.view.viewStart(), c.scrolledTo);
        o.view.applyZoom(c.level);
        EXPECT_EQ(o.view.zoomLevel(), c.level);
        EXPECT_EQ(o.view.viewStart(), c.wantStart);
        EXPECT_EQ(o.view.viewEnd(), c.wantEnd);
    }
}

TEST(WaveView, FitLevelAndTheZoomCommands) {
    // 30 samples at 742 pixels: 30 < Trunc(742 x 0.05) = 37, level 1.
    Opened tiny(30, 742);
    EXPECT_EQ(tiny.view.zoomLevel(), 1);
    EXPECT_EQ(tiny.view.paintWidth(), 600);  // Trunc(30 / 0.05)
    tiny.view.zoomOut();                     // the sound is narrower than the view
    EXPECT_EQ(tiny.view.zoomLevel(), 1);
    tiny.view.zoomNormal();  // the fit level is 3 or less
    EXPECT_EQ(tiny.view.zoomLevel(), 1);

    Opened mid(5000, 742);
    EXPECT_EQ(mid.view.zoomLevel(), 6);  // 5000 < 742 x 10
    EXPECT_EQ(mid.view.viewEnd(), 4999);
    mid.view.zoomIn();
    EXPECT_EQ(mid.view.zoomLevel(), 5);
    EXPECT_EQ(mid.view.viewEnd(), 2967);
    mid.view.zoomNormal();
    EXPECT_EQ(mid.view.zoomLevel(), 4);
    EXPECT_EQ(mid.view.viewEnd() - mid.view.viewStart() + 1, 742);
    mid.view.zoomMin();
    EXPECT_EQ(mid.view.zoomLevel(), 1);
    mid.view.applyZoom(0);
    mid.view.applyZoom(18);
    EXPECT_EQ(mid.view.zoomLevel(), 1);

    // Longer than the widest view: "Максимальный" keeps level 17.
    Opened huge(int64_t{100} * 50000 + 1, 100);
    huge.view.applyZoom(17);
    huge.view.zoomMax();
    EXPECT_EQ(huge.view.zoomLevel(), 17);
    huge.view.zoomOut();
    EXPECT_EQ(huge.view.zoomLevel(), 17);
}

TEST(WaveView, ScrollingAndCursorJumpsStayInsideTheSound) {
    Opened o(10000, 500);
    o.view.applyZoom(4);
    EXPECT_EQ(o.view.scrollMaximum(), 9500);
    EXPECT_EQ(o.view.scrollPageStep(), 500);
    o.view.scrollTo(20000);
    EXPECT_EQ(o.view.viewStart(), 9500);
    EXPECT_EQ(o.view.viewEnd(), 9999);
    o.view.scrollTo(-40);
    EXPECT_EQ(o.view.viewStart(), 0);
    o.doc.setCursor(9990);
    o.view.scrollToCursor();
    EXPECT_EQ(o.view.viewStart(), 9500);
    EXPECT_EQ(o.view.viewEnd(), 9999);

    // Near either end the view is centred on the cursor as far as the sound allows.
    o.view.applyZoom(1);  // 25 samples in view
    o.doc.setCursor(3);
    o.view.scrollToCursor();
    EXPECT_EQ(o.view.viewStart(), 0);
    EXPECT_EQ(o.view.viewEnd(), 24);
}

TEST(WaveView, KeysMoveTheCursorAndTheSelection) {
    Opened o(100000, 500);
    o.view.applyZoom(8);  // 50 samples a pixel, 25000 in view
    o.doc.setCursor(100);
    o.view.key(NavKey::Right, true, false);  // Ctrl: 50 x 20
    EXPECT_EQ(o.doc.cursorPos(), 1100);
    o.view.applyZoom(4);
    o.view.key(NavKey::Right, false, true);
    o.view.key(NavKey::Right, false, true);
    EXPECT_EQ(o.doc.selStart(), 1100);
    EXPECT_EQ(o.doc.selEnd(), 1102);
    o.view.key(NavKey::Left, false, true);
    EXPECT_EQ(o.doc.selEnd(), 1101);
    EXPECT_EQ(o.doc.cursorPos(), 1101);

    // Past the view's end, the view ends at the new cursor.
    o.view.key(NavKey::PageDown, false, false);
    EXPECT_EQ(o.doc.cursorPos(), 1600);
    EXPECT_EQ(o.view.viewEnd(), 1600);
    EXPECT_EQ(o.view.viewStart(), 1101);
    EXPECT_FALSE(o.doc.hasSelection());

    // At the last page, a Page Down past the end leaves the cursor.
    o.view.key(NavKey::End, false, false);
    EXPECT_EQ(o.doc.cursorPos(), 99999);
    o.doc.setCursor(99800);
    o.view.key(NavKey::PageDown, false, false);
    EXPECT_EQ(o.doc.cursorPos(), 99800);
    o.view.key(NavKey::Home, true, true);  // Ctrl+Shift+Home selects to the start
    EXPECT_EQ(o.doc.selStart(), 0);
    EXPECT_EQ(o.doc.selEnd(), 99800);
    EXPECT_EQ(o.view.viewStart(), 0);
}

TEST(WaveView, MouseSelectsAndShiftClickMovesTheNearerEdge) {
    Opened o(1000, 500);
    o.view.applyZoom(4);  // one sample a pixel
    EXPECT_EQ(o.view.sampleAt(0), 0);
    EXPECT_EQ(o.view.sampleAt(120), 120);
    o.view.mouseDown(100, false);
    o.view.mouseMove(300);
    o.view.mouseUp();
    EXPECT_EQ(o.doc.selStart(), 100);
    EXPECT_EQ(o.doc.selEnd(), 300);
    o.view.mouseDown(150, true);  // nearer the start
    EXPECT_EQ(o.doc.selStart(), 150);
    EXPECT_EQ(o.doc.selEnd(), 300);
    o.view.mouseDown(280, true);  // nearer the end
    EXPECT_EQ(o.doc.selStart(), 150);
    EXPECT_EQ(o.doc.selEnd(), 280);
    o.view.mouseDown(400, true);  // outside: grows
    EXPECT_EQ(o.doc.selEnd(), 400);
    o.view.mouseDown(50, false);  // a plain click drops the selection
    EXPECT_FALSE(o.doc.hasSelection());
    EXPECT_EQ(o.doc.cursorPos(), 50);
    EXPECT_EQ(o.view.cursorX(), 50);
    int x1 = 0;
    int x2 = 0;
    EXPECT_FALSE(o.view.selectionColumns(&x1, &x2));
    // A selection partly left of the view is inverted from column 0.
    o.view.scrollTo(200);
    o.view.setSelection(150, 260);
    ASSERT_TRUE(o.view.selectionColumns(&x1, &x2));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 60);
}

TEST(WaveView, CursorColumnAtTheEdges) {
    Opened o(100000, 400);
    o.view.applyZoom(6);  // 10 samples a pixel
    o.doc.setCursor(o.view.viewEnd());
    EXPECT_EQ(o.view.cursorX(), 399);  // the last column at compressed levels
    o.view.applyZoom(4);
    o.doc.setCursor(o.view.viewEnd() + 1);
    EXPECT_EQ(o.view.cursorX(), -1);
    o.view.applyZoom(17);  // the sound fills 2 of 400 columns
    o.doc.setCursor(99999);
    EXPECT_EQ(o.view.paintWidth(), 2);
    EXPECT_EQ(o.view.cursorX(), 1);
}

TEST(WaveView, EditsKeepTheViewInsideTheSound) {
    Opened o(10000, 500);
    o.view.applyZoom(4);
    o.view.scrollTo(9500);
    // 9000 samples removed from the end: the view ends at the new last sample.
    o.doc.removeBytes(1000, 9000, 999);
    o.view.afterEdit({SampleChange{SampleChange::Removed, 1000, 9000}});
    EXPECT_EQ(o.view.viewEnd(), 999);
    EXPECT_EQ(o.view.viewStart(), 500);
    // Down to 200 samples: the view no longer fits, the fit level is taken.
    o.doc.removeBytes(0, 800, 0);
    o.view.afterEdit({SampleChange{SampleChange::Removed, 0, 800}});
    EXPECT_EQ(o.view.viewStart(), 0);
    EXPECT_EQ(o.view.viewEnd(), 199);
    EXPECT_EQ(o.view.zoomLevel(), o.view.fitZoomLevel());
    o.doc.clear();
    o.view.afterEdit({SampleChange{SampleChange::Reset}});
    EXPECT_EQ(o.view.zoomLevel(), 4);
    EXPECT_EQ(o.view.viewEnd(), 0);
    const Positions p = o.view.positions();
    EXPECT_FALSE(p.enabled);
    EXPECT_EQ(p.selBegin, "0");
    EXPECT_EQ(p.selEnd, "");
}

TEST(WaveView, PositionTexts) {
    Opened o(22050, 500);
    o.view.applyZoom(6);
    o.view.setSelection(11025, 16537);
    Positions p = o.view.positions();
    EXPECT_EQ(p.selBegin, "1.000");
    EXPECT_EQ(p.selEnd, "1.499");
    EXPECT_EQ(p.selLen, "0.500");
    EXPECT_EQ(p.viewBegin, "0.000");
    EXPECT_EQ(p.zoomStatus, QStringLiteral(" Масштаб 10:1"));
    EXPECT_EQ(p.formatStatus, QStringLiteral(" 11025, 8 бит, Моно"));
    o.view.setShowInSamples(true);
    o.doc.setSelection(7, 7);
    o.doc.setCursor(7);
    p = o.view.positions();
    EXPECT_EQ(p.selBegin, "7");
    EXPECT_EQ(p.selEnd, "");
    EXPECT_EQ(p.selLen, "0");
    EXPECT_EQ(p.cursor, "7");
    EXPECT_EQ(p.viewLen, "5000");
}

TEST(WaveView, RecordingAndPlaybackMoveTheView) {
    SoundDocument doc;
    WaveView view(doc);
    view.setViewWidth(500);
    load(doc, 2048);
    view.recordingGrew(0, true);
    // The most compressed level whose view is shorter than the sound: 5 (2000 < 2048).
    EXPECT_EQ(view.zoomLevel(), 5);
    EXPECT_EQ(view.viewEnd(), 2047);
    EXPECT_EQ(view.viewStart(), 48);

    Opened o(1000000, 500);
    o.view.applyZoom(8);  // 25000 in view
    o.view.followPlayback(24999);
    EXPECT_EQ(o.view.viewStart(), 0);
    o.view.followPlayback(25001);  // a page turns
    EXPECT_EQ(o.view.viewStart(), 24999);
    EXPECT_EQ(o.view.viewEnd(), 49998);
    o.view.followPlayback(10);  // a loop wrapped
    EXPECT_LE(o.view.viewStart(), 10);
    o.view.followPlayback(5000000);
    EXPECT_EQ(o.doc.cursorPos(), 999999);
}
