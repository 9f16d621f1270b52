// Times the flowchart editor on the 1,000-block sample diagram, offscreen: opening it from
// its stored form (unpack, check, load, arrange, first paint of the view), repainting one
// view scrolled to the middle, what a hover and a selection change repaint, and undo and
// redo of a 500-block paste with the repaint that follows.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "flowchart/big_diagram.h"
#include "flowchart/ui/flowchart_canvas.h"
#include "flowchart/ui/flowchart_editor.h"

using namespace flowchart;
using flowchart::ui::FlowchartCanvas;
using flowchart::ui::FlowchartEditor;

namespace {

// Microseconds of one run of `op`, the median of `runs`.
double medianUs(int runs, const std::function<void()>& op) {
    // Each run's time is stored in microseconds, and the element at size/2 of the sorted times is
    // the median. For 21 runs that is index 10, the 11th fastest; for an even count it is the
    // upper middle. runs must be at least 1, or us[0] is read from an empty vector.
    std::vector<double> us;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        op();
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

// A move carries no triggering button, while a press or release reports the left button. `buttons`
// is the held state after the event: left for a press, none for a release. sendEvent delivers
// synchronously, so the canvas has handled the event before send returns.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when the caller has set none, so the bench runs
    // without a display but can still be pointed at a real one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    undo::UndoStore store;
    FlowchartEditor editor(flowchart::ui::EditorServices{}, store);
    editor.resize(1024, 700);
    editor.show();
    // Lets the shown editor take its pending layout and show events before any timing starts.
    QApplication::processEvents();
    FlowchartCanvas* canvas = editor.canvas();

    // The stored forms are packed once, outside the timer. Each timed open unpacks them again, so
    // unpacking counts in the open time.
    const auto [sample, bigGroup] = flowchart::sample::buildDiagram();
    const QByteArray commands = packCommands(sample.storedCommands());
    const QByteArray links = packLinks(sample.storedLinks());

    // Each of the 21 runs reloads the same stored diagram, tells the editor it was replaced and
    // forces a synchronous paint. A non-empty message from loadStored is printed, but that run is
    // still timed.
    const double open = medianUs(21, [&] {
        const QString e =
            editor.diagram().loadStored(*unpackCommands(commands), *unpackLinks(links));
        if (!e.isEmpty()) {
            std::printf("load refused: %s\n", qPrintable(e));
        }
        editor.diagramReplaced();
        canvas->repaint();
    });
    std::printf("diagram: %d blocks, %d connectors; canvas %d x %d, view %d x %d\n",
                editor.diagram().blockCount(), editor.diagram().linkCount(), canvas->width(),
                canvas->height(), editor.scrollArea()->viewport()->width(),
                editor.scrollArea()->viewport()->height());
    std::printf(
        "open stored program (unpack, check, load, arrange, first paint): %8.3f ms"
        "  (goal < 100)\n",
        open / 1000.0);

    QScrollBar* v = editor.scrollArea()->verticalScrollBar();
    QScrollBar* h = editor.scrollArea()->horizontalScrollBar();
    // Half of each bar's range puts the middle of the canvas in the view; processEvents lets the
    // scroll land before timing.
    v->setValue(v->maximum() / 2);
    h->setValue(h->maximum() / 2);
    QApplication::processEvents();
    // repaint() paints synchronously, so each run times one paint of the visible part.
    // paintedBlocks and paintedLinks report what the last paint drew.
    const double view = medianUs(101, [&] { canvas->repaint(); });
    std::printf(
        "repaint one view in the middle: %8.3f ms, %d blocks and %d connectors painted"
        "  (goal < 16)\n",
        view / 1000.0, canvas->paintedBlocks(), canvas->paintedLinks());

    // Two blocks in the view to hover over and click.
    const QRect shown(QPoint(h->value(), v->value()), editor.scrollArea()->viewport()->size());
    // Takes the first two blocks in index order that are neither fork nor join and lie wholly
    // inside `shown`, the viewport-sized rectangle at the scroll offsets in canvas coordinates.
    std::vector<int> inView;
    for (int i = 0; i < editor.diagram().blockCount() && inView.size() < 2; ++i) {
        const TCommand& c = editor.diagram().CmdArray[i];
        if (!c.isFork() && !c.isJoin() && shown.contains(canvas->blockRect(i))) {
            inView.push_back(i);
        }
    }
    // Without two such blocks, the hover and click loops would have nothing to alternate between,
    // so the bench exits with status 1.
    if (inView.size() < 2) {
        std::printf("no two blocks in the view\n");
        return 1;
    }
    // Each change marks what it changed; the next paint draws only that.
    int hoverPainted = 0;
    // The static k lasts across all 101 runs, so ++k % 2 gives 1, 0, 1, … and each move lands on
    // the other block. processEvents runs the paint the move schedules, so that paint falls inside
    // the timer.
    const double hover = medianUs(101, [&] {
        static int k = 0;
        send(canvas, QEvent::MouseMove, canvas->blockRect(inView[++k % 2]).center(), {});
        QApplication::processEvents();
        hoverPainted = canvas->paintedBlocks();
    });
    std::printf("hover change (move, mark, paint): %8.3f ms; repaints %d blocks\n", hover / 1000.0,
                hoverPainted);

    // Same alternation with its own counter, as a press then release at the block centre. The
    // count printed afterwards comes from the final click's paint.
    const double select = medianUs(101, [&] {
        static int k = 0;
        const QPoint at = canvas->blockRect(inView[++k % 2]).center();
        send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QApplication::processEvents();
    });
    std::printf("selection change (click, mark, paint): %8.3f ms; repaints %d blocks\n",
                select / 1000.0, canvas->paintedBlocks());

    // The 500-block group copied and pasted below the begin block, then undone and redone.
    editor.diagram().loadStored(*unpackCommands(commands), *unpackLinks(links));
    editor.diagramReplaced();
    editor.controller().selection().MarkCommandSelected(sample.FindCommandById(bigGroup));
    editor.copyCommands();
    editor.insertCommands(InsertCommand::Below, 0);
    // The block count after the paste, printed with the undo time.
    const int pasted = editor.diagram().blockCount();
    std::vector<double> undos;
    std::vector<double> redos;
    QElapsedTimer t;
    // Undo and redo alternate in each of the 21 rounds, so every undo starts from the pasted state
    // and every redo from the undone one. Both times include a synchronous repaint.
    for (int run = 0; run < 21; ++run) {
        t.start();
        editor.UndoConstructor();
        canvas->repaint();
        undos.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        t.start();
        editor.RedoConstructor();
        canvas->repaint();
        redos.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(undos.begin(), undos.end());
    std::sort(redos.begin(), redos.end());
    std::printf("undo of a 500-block paste (%d blocks), with repaint: %8.3f ms  (goal < 50)\n",
                pasted, undos[undos.size() / 2] / 1000.0);
    std::printf("redo of a 500-block paste, with repaint: %8.3f ms  (goal < 50)\n",
                redos[redos.size() / 2] / 1000.0);
    return 0;
}
