#pragma once
// The constructor as the editor drives it, for tests of undo, redo and the clipboard: the
// controller and the property grid's logic over one diagram, every edit recorded in a
// constructor history, and a clipboard that deletions empty.

#include "flowchart/canvas_controller.h"
#include "flowchart/clipboard.h"
#include "flowchart/constructor_undo.h"
#include "flowchart/param_editing.h"
#include "flowchart/test_support.h"
#include "time/clock.h"

namespace flowchart::testing {

struct UndoHost : CanvasHost {
    UndoHost(ConstructorUndo& u, ClipData& c) : undo(u), clip(c) {}
    bool askYesNo(const QString&) override { return true; }
    int newUndoGroup() override { return undo.GetNewGroup(); }
    void storeUndo(int index, UndoAction action, int group) override {
        undo.StoreConstructorUndo(index, action, group);
    }
    void clearClipboard() override { clip = ClipData{}; }

    ConstructorUndo& undo;
    ClipData& clip;
};

class UndoRig {
public:
    UndoRig() { Clock::install(&clock); }
    ~UndoRig() { Clock::install(nullptr); }

    // A palette type dropped on connector `link`; a jump on label block `label`.
    int drop(int32_t opcode, int link, int label = -1) {
        const int before = d.blockCount();
        canvas.paletteClick(opcode);
        if (opcode == opGoto) {
            canvas.blockMouseDown(label, MouseButton::Left, false, false, {});
        }
        canvas.linkMouseDown(link);
        return d.blockCount() > before ? before : -1;
    }
    // The same at the end of the main chain or of a fork's branch.
    int add(int32_t opcode, int fork = -1, TBranch branch = brMain, int label = -1) {
        return drop(opcode, fork < 0 ? endLink(d) : branchEndLink(d, fork, branch), label);
    }
    void select(std::initializer_list<int> blocks) {
        canvas.selection().DeselectAllCommands();
        for (int b : blocks) {
            canvas.selection().SelectCommand(b, false, true);
        }
    }
    void copy(ClipMode mode) { clip = CopyCommands(d, mode, QStringLiteral("here")); }
    void paste(int block, InsertCommand command) {
        if (const auto target = insertTarget(d, block, command)) {
            canvas.paste(clip, *target, clip.origin == QStringLiteral("here"));
        }
    }
    void undoStep() {
        const ReplayResult r = undo.UndoConstructor();
        afterReplay(r);
    }
    void redoStep() {
        const ReplayResult r = undo.RedoConstructor();
        afterReplay(r);
    }

    ManualClock clock;
    Diagram d = startDiagram();
    undo::UndoStore store;
    ConstructorUndo undo{d, store};
    ClipData clip;
    UndoHost host{undo, clip};
    CanvasController canvas{d, host};
    ParamEditing editing{d, host};

private:
    void afterReplay(const ReplayResult& r) {
        if (r.moved) {
            clip = ClipData{};
        }
        canvas.replayed(r.shown);
    }
};

}  // namespace flowchart::testing
