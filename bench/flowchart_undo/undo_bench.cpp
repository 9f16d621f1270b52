// Times undo and redo of a 500-block paste on the 1,000-block sample diagram (each replay
// followed by the layout pass the editor runs), and measures the heap that a history of
// 1,000 undo steps on that diagram holds (the same steps run with and without keeping the
// history; the difference is the history), and the largest single step of the sample.

#include <malloc.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "flowchart/big_diagram.h"
#include "flowchart/clipboard.h"
#include "flowchart/constructor_undo.h"
#include "flowchart/diagram_check.h"
#include "flowchart/edits.h"
#include "flowchart/layout.h"
#include "flowchart/selection.h"
#include "program/opcode.h"

using namespace flowchart;
using flowchart::sample::buildDiagram;

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// The 1,000 steps: inserting a block, changing a parameter, moving a block and deleting one,
// in turn, at places a seeded generator picks. With `keep` false the history is emptied
// after each step, so that only the diagram's own memory remains.
size_t heapAfterSteps(bool keep) {
    auto [d, bigGroup] = buildDiagram();
    (void)bigGroup;
    undo::UndoStore store;
    ConstructorUndo undo(d, store);
    std::mt19937 rng(7);
    const auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    malloc_trim(0);
    const size_t before = heapInUse();
    for (int step = 0; step < 1000; ++step) {
        const int group = undo.GetNewGroup();
        switch (step % 4) {
            case 0: {
                const EditResult r = insertOnLink(d, any(d.linkCount()), opCreateVar);
                undo.StoreConstructorUndo(d.FindCommandById(r.inserted.front()),
                                          UndoAction::Inserted, group);
                break;
            }
            case 1: {
                int b = any(d.blockCount());
                while (d.CmdArray[b].ParamCount == 0) {
                    b = any(d.blockCount());
                }
                undo.StoreConstructorUndo(b, UndoAction::ParamsChanged, group);
                d.setParamValue(b, 1, QStringLiteral("value %1").arg(step));
                break;
            }
            case 2: {
                int b = any(d.blockCount());
                int t = any(d.blockCount());
                while (d.CmdArray[b].isFork() || d.CmdArray[b].isJoin() ||
                       !canMoveBlock(d, b, t, brMain)) {
                    b = any(d.blockCount());
                    t = any(d.blockCount());
                }
                undo.StoreConstructorUndo(b, UndoAction::Moved, group);
                moveBlock(d, b, t, brMain);
                break;
            }
            default: {
                int b = any(d.blockCount());
                while (d.CmdArray[b].Opcode != opCreateVar && d.CmdArray[b].Opcode != opPickUp) {
                    b = any(d.blockCount());
                }
                undo.StoreConstructorUndo(b, UndoAction::Deleted, group);
                DeleteCommand(d, b);
                break;
            }
        }
        if (!keep) {
            store.Ctrl_Z_Init();
        }
    }
    if (!checkDiagram(d).isEmpty()) {
        std::printf("the steps broke the diagram\n");
    }
    malloc_trim(0);
    return heapInUse() - before;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto [d, bigGroup] = buildDiagram();
    undo::UndoStore store;
    ConstructorUndo undo(d, store);

    // The 500-block group copied and pasted after the begin block: one undo group.
    Selection selection(d);
    selection.MarkCommandSelected(d.FindCommandById(bigGroup));
    const ClipData clip = CopyCommands(d, ClipMode::Copied, QStringLiteral("bench"));
    selection.DeselectAllCommands();
    const std::vector<uint32_t> made = PasteCommands(d, clip, 0, brMain, true);
    const int group = undo.GetNewGroup();
    for (uint32_t id : made) {
        undo.StoreConstructorUndo(d.FindCommandById(id), UndoAction::Inserted, group);
    }
    ArrangeCommands(d);
    std::printf("paste: %zu items recorded, %d blocks now, %d history entries\n",
                clip.ClipCommands.size(), d.blockCount(), store.cmdHistory().size());

    std::vector<double> undos;
    std::vector<double> redos;
    for (int run = 0; run < 21; ++run) {
        auto start = std::chrono::steady_clock::now();
        undo.UndoConstructor();
        ArrangeCommands(d);
        undos.push_back(msSince(start));
        if (run == 0 && d.blockCount() != 1000) {
            std::printf("undo left %d blocks\n", d.blockCount());
        }
        start = std::chrono::steady_clock::now();
        undo.RedoConstructor();
        ArrangeCommands(d);
        redos.push_back(msSince(start));
        if (run == 0 && d.blockCount() != 1500) {
            std::printf("redo left %d blocks\n", d.blockCount());
        }
    }
    if (!checkDiagram(d).isEmpty()) {
        std::printf("replays broke the diagram\n");
        return 1;
    }
    std::printf("undo of the 500-block paste:  %7.2f ms  (median of 21; goal < 50)\n",
                median(undos));
    std::printf("redo of the 500-block paste:  %7.2f ms  (median of 21; goal < 50)\n",
                median(redos));

    {
        // The largest single step of the sample: deleting the 500-block group records it
        // whole, one entry a block.
        auto [big, group500] = buildDiagram();
        undo::UndoStore bigStore;
        ConstructorUndo bigUndo(big, bigStore);
        malloc_trim(0);
        const size_t before = heapInUse();
        bigUndo.StoreConstructorUndo(big.FindCommandById(group500), UndoAction::Deleted, -1);
        const double bytes = static_cast<double>(heapInUse()) - static_cast<double>(before);
        std::printf("one step deleting the 500-block group: %d entries, %.0f KiB\n",
                    bigStore.cmdHistory().size(), bytes / 1024.0);
    }
    const size_t with = heapAfterSteps(true);
    const size_t without = heapAfterSteps(false);
    const double history = static_cast<double>(with) - static_cast<double>(without);
    std::printf("history of 1,000 steps on the 1,000-block diagram: %.0f KiB (%.0f bytes a step)\n",
                history / 1024.0, history / 1000.0);
    return 0;
}
