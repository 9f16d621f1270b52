// Constructor undo and redo: seeded random sequences of edits, undos and redos that must
// return the diagram exactly to earlier states after every step, the cases the history's
// shape makes hard (a deleted selection, nested forks, labels and their jumps, name slots,
// moves), and replays that cannot fit the diagram.

#include "flowchart/constructor_undo.h"

#include <gtest/gtest.h>

#include <random>

#include "flowchart/undo_rig.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

class ConstructorUndoTest : public ::testing::Test, public UndoRig {};

void expectSound(const Diagram& d) {
    ASSERT_EQ(checkDiagram(d), "");
    ASSERT_EQ(checkGeometry(d), "");
    ASSERT_EQ(checkJumps(d), "");
}

// One random edit as the user makes it (some find nothing to do).
class RandomEditor {
public:
    RandomEditor(UndoRig& rig, std::mt19937& rng) : r_(rig), rng_(rng) {}

    void edit(int round) {
        const int dice = pick(20);
        if (dice < 6) {
            insert();
        } else if (dice < 7) {
            r_.canvas.paletteClick(-2);  // the delete tool
            r_.canvas.blockMouseDown(anyBlock(), MouseButton::Left, false, false, {});
        } else if (dice < 8) {
            selectSome();
            r_.canvas.deleteSelected();
        } else if (dice < 11) {
            changeParam(round);
        } else if (dice < 15) {
            selectSome();
            r_.copy(dice < 13 ? ClipMode::Copied : ClipMode::Cut);
            kept_ = r_.clip;
        } else if (dice < 16) {
            // The editor emptied the clipboard after a move or a deletion; a desktop's clipboard
            // keeper puts the last recording back.
            r_.clip = kept_;
        } else {
            paste();
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int anyBlock() { return pick(r_.d.blockCount()); }

    int anyOf(int32_t opcode) {
        std::vector<int> found;
        for (int i = 0; i < r_.d.blockCount(); ++i) {
            if (r_.d.CmdArray[i].Opcode == opcode) {
                found.push_back(i);
            }
        }
        return found.empty() ? -1 : found[pick(static_cast<int>(found.size()))];
    }

    void insert() {
        static const int32_t kTypes[] = {opIfEqual,   opIfEqual,    opPickUp,  opPause,
                                         opCreateVar, opInputCount, opLabel,   opGoto,
                                         opLogEvent,  opBoxExists,  opIfEqual, opSetVar};
        int32_t op = kTypes[pick(static_cast<int>(std::size(kTypes)))];
        const int label = anyOf(opLabel);
        if (op == opGoto && label < 0) {
            op = opLabel;
        }
        r_.drop(op, pick(r_.d.linkCount()), label);
    }

    // An insert command that applies to the block it is given.
    void paste() {
        const int b = anyBlock();
        for (int tries = 0; tries < 12; ++tries) {
            const auto command = static_cast<InsertCommand>(pick(6));
            if (insertTarget(r_.d, b, command)) {
                r_.paste(b, command);
                return;
            }
        }
    }

    void selectSome() {
        r_.canvas.selection().DeselectAllCommands();
        for (int k = pick(3); k >= 0; --k) {
            const int b = anyBlock();
            if (!r_.d.CmdArray[b].Selected) {
                r_.canvas.selection().SelectCommand(b, false, true);
            }
        }
    }

    void changeParam(int round) {
        const int b = anyBlock();
        const TCommand& c = r_.d.CmdArray[b];
        const QStringList vars = variableItems(r_.d);
        const QStringList labels = labelItems(r_.d);
        const QString fresh = QStringLiteral("N%1").arg(round);
        switch (c.Opcode) {
            case opCreateVar:
            case opInputCount:
            case opLabel:
                r_.editing.commitLine(b, 0, fresh);
                break;
            case opBoxExists:
                r_.editing.commitLine(b, 1, fresh);
                break;
            case opPause:
                r_.editing.commitLine(b, 0, QString::number(round));
                break;
            case opIfEqual:
            case opSetVar:
                if (pick(2) == 0 && !vars.isEmpty()) {
                    const int k = pick(static_cast<int>(vars.size()));
                    r_.editing.chooseListItem(b, 0, vars[k], k);
                } else {
                    r_.editing.commitLine(b, 1, fresh);
                }
                break;
            case opGoto:
                if (!labels.isEmpty()) {
                    const int k = pick(static_cast<int>(labels.size()));
                    r_.editing.chooseListItem(b, 0, labels[k], k);
                }
                break;
            case opLogEvent:
                if (!vars.isEmpty()) {
                    r_.editing.commitLine(b, 1, QStringLiteral("x %") + vars.front() + "%");
                }
                break;
            default:
                break;
        }
    }

    UndoRig& r_;
    std::mt19937& rng_;
    ClipData kept_;
};

TEST(RandomUndo, EveryUndoAndRedoReturnsExactlyToAnEarlierState) {
    for (int seed = 1; seed <= 3000; ++seed) {
        UndoRig rig;
        std::mt19937 rng(seed);
        RandomEditor editor(rig, rng);
        // states[k]: the diagram after k groups of the history are done.
        std::vector<CanonicalState> states{canonical(rig.d)};
        int done = 0;
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
            const int dice = std::uniform_int_distribution<int>(0, 9)(rng);
            const int cursor = rig.store.cmdHistory().cursor();
            bool edited = false;
            if (dice < 2 && rig.undo.canUndo()) {
                rig.undoStep();
                --done;
            } else if (dice < 3 && rig.undo.canRedo()) {
                rig.redoStep();
                ++done;
            } else {
                editor.edit(round);
                ArrangeCommands(rig.d);
                edited = rig.store.cmdHistory().cursor() != cursor;
            }
            expectSound(rig.d);
            CanonicalState now = canonical(rig.d);
            if (edited) {
                states.resize(done + 1);
                states.push_back(std::move(now));
                ++done;
            } else {
                ASSERT_EQ(now, states[done]);
            }
        }
        // Everything undone brings back the empty diagram, everything redone the last state.
        while (rig.undo.canUndo()) {
            rig.undoStep();
        }
        ASSERT_EQ(canonical(rig.d), states[0]) << "seed " << seed;
        while (rig.undo.canRedo()) {
            rig.redoStep();
        }
        ASSERT_EQ(canonical(rig.d), states.back()) << "seed " << seed;
    }
}

TEST_F(ConstructorUndoTest, ADeletedSelectionComesBackInOneStepWithIdentitiesAndSlots) {
    const int a = add(opInputUntilKey);  // Var1
    add(opPickUp);
    const int c = add(opCreateVar);  // Var2
    const uint32_t ids[] = {d.CmdArray[a].UniqueId, 0, d.CmdArray[c].UniqueId};
    const CanonicalState before = canonical(d);
    select({a, c});
    canvas.deleteSelected();
    ASSERT_EQ(d.blockCount(), 3);
    EXPECT_EQ(withoutFreeTail(d.VarNames), QStringList());

    undoStep();
    EXPECT_EQ(canonical(d), before);
    // Each name is back in its own slot, although the blocks came back in the other order.
    EXPECT_EQ(d.VarNames, QStringList({"Var1", "Var2"}));
    EXPECT_EQ(d.CmdArray[d.FindCommandById(ids[2])].Params[0].VarIndex, 1);
    EXPECT_EQ(d.CmdArray[d.FindCommandById(ids[0])].Params[0].VarIndex, 0);
    // New blocks never take an identity back.
    EXPECT_GT(d.NextCommandId, ids[2]);

    redoStep();
    EXPECT_EQ(d.blockCount(), 3);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(ConstructorUndoTest, ANestedForkComesBackWholeAndRedoDeletesItAgain) {
    const int outer = add(opIfEqual);
    add(opPickUp, outer, brYes);
    const int inner = add(opIfEqual, outer, brNo);
    add(opHangUp, outer, brNo);
    add(opCreateVar, inner, brYes);
    add(opLabel, inner, brNo);
    const int go = add(opGoto, -1, brMain, d.blockCount() - 1);
    ArrangeCommands(d);
    const CanonicalState before = canonical(d);
    const uint32_t goId = d.CmdArray[go].UniqueId;

    canvas.paletteClick(-2);
    canvas.blockMouseDown(d.CmdArray[outer].PairIndex, MouseButton::Left, false, false, {});
    ASSERT_EQ(d.blockCount(), 3);
    EXPECT_EQ(d.CmdArray[d.FindCommandById(goId)].PairIndex, -1);

    undoStep();
    EXPECT_EQ(canonical(d), before);  // both forks and joins with their identities, the jump
    // The block replayed last is current: the first block of the outer yes branch.
    EXPECT_EQ(canvas.selection().CurrentCommand, d.FindCommandById(before.ids[2]));
    redoStep();
    EXPECT_EQ(d.blockCount(), 3);
    undoStep();
    EXPECT_EQ(canonical(d), before);
}

// A loaded program may hold a fork wider than what it holds needs: it comes back as wide.
TEST_F(ConstructorUndoTest, AForkComesBackWithTheGeometryItHad) {
    const int fork = add(opIfEqual);
    d.CmdArray[fork].Layout = {40, 35, 90, 70};
    ArrangeCommands(d);
    const CanonicalState before = canonical(d);
    canvas.paletteClick(-2);
    canvas.blockMouseDown(fork, MouseButton::Left, false, false, {});
    undoStep();
    EXPECT_EQ(canonical(d), before);
    EXPECT_EQ(d.CmdArray[d.FindCommandById(before.ids[1])].Layout,
              (std::array<int32_t, 4>{40, 35, 90, 70}));
}

TEST_F(ConstructorUndoTest, ParameterEntriesSwapBetweenTheOldAndTheNewValue) {
    const int v = add(opCreateVar);  // Var1
    const int pause = add(opPause);
    ASSERT_TRUE(editing.commitLine(v, 0, "Count").stored);
    ASSERT_TRUE(editing.commitLine(pause, 0, "250").stored);

    undoStep();
    EXPECT_EQ(d.CmdArray[pause].Params[0].Value, "1000");
    undoStep();
    EXPECT_EQ(d.VarNames, QStringList({"Var1"}));
    EXPECT_EQ(canvas.selection().CurrentCommand, v);
    redoStep();
    EXPECT_EQ(d.VarNames, QStringList({"Count"}));
    redoStep();
    EXPECT_EQ(d.CmdArray[pause].Params[0].Value, "250");
    // Twice back after the redos: the old values again.
    undoStep();
    undoStep();
    EXPECT_EQ(d.CmdArray[pause].Params[0].Value, "1000");
    EXPECT_EQ(d.CmdArray[v].Params[0].Value, "Var1");
    EXPECT_EQ(d.CmdArray[v].Params[0].VarIndex, 0);
}

TEST_F(ConstructorUndoTest, JumpsFollowTheirLabelByIdentity) {
    const int label = add(opLabel);  // Label1
    const int go = add(opGoto, -1, brMain, label);
    const uint32_t goId = d.CmdArray[go].UniqueId;
    // Renamed after the jump was made: the jump still points at it, under the old name.
    ASSERT_TRUE(editing.commitLine(label, 0, "Start").stored);
    const CanonicalState before = canonical(d);

    canvas.paletteClick(-2);
    canvas.blockMouseDown(label, MouseButton::Left, false, false, {});
    EXPECT_EQ(d.CmdArray[d.FindCommandById(goId)].PairIndex, -1);
    undoStep();
    EXPECT_EQ(canonical(d), before);

    // A jump deleted and brought back finds its own label, whatever its name.
    canvas.paletteClick(-2);
    canvas.blockMouseDown(d.FindCommandById(goId), MouseButton::Left, false, false, {});
    undoStep();
    EXPECT_EQ(canonical(d), before);

    // Re-binding a jump to the label it names is a change of its own, undone as one.
    const int second = add(opLabel);
    ASSERT_TRUE(editing.commitLine(second, 0, "Label1").stored);
    const CanonicalState bound = canonical(d);
    editing.chooseListItem(d.FindCommandById(goId), 0, "Label1", 1);
    EXPECT_EQ(d.CmdArray[d.FindCommandById(goId)].PairIndex, second);
    undoStep();
    EXPECT_EQ(canonical(d), bound);
}

TEST_F(ConstructorUndoTest, MovesReplayByIdentityAndEmptyTheClipboard) {
    const int fork = add(opIfEqual);
    const int a = add(opPickUp);
    const int b = add(opHangUp);
    const CanonicalState before = canonical(d);
    select({a, b});
    copy(ClipMode::Cut);
    paste(fork, InsertCommand::BelowNo);  // both to the start of the no branch
    EXPECT_EQ(d.CmdArray[fork].NoIndex, a);
    EXPECT_EQ(d.CmdArray[a].NextIndex, b);
    EXPECT_FALSE(clip.holdsItems());
    EXPECT_TRUE(d.CmdArray[a].Selected && d.CmdArray[b].Selected);
    const CanonicalState moved = canonical(d);

    // A block made and removed in between shifts nothing the entries rely on.
    add(opPause, fork, brYes);
    undoStep();
    copy(ClipMode::Copied);
    undoStep();
    EXPECT_EQ(canonical(d), before);
    EXPECT_FALSE(clip.holdsItems());
    redoStep();
    EXPECT_EQ(canonical(d), moved);
}

TEST_F(ConstructorUndoTest, EmptyHistoriesReplayNothing) {
    const CanonicalState before = canonical(d);
    EXPECT_EQ(undo.UndoConstructor().shown, -1);
    EXPECT_EQ(undo.RedoConstructor().shown, -1);
    EXPECT_EQ(canonical(d), before);
}

// Entries that do not fit the diagram: each raises its code and makes no block.
TEST_F(ConstructorUndoTest, ReplaysThatCannotFitRaiseTheirCodeAndMakeNothing) {
    const int fork = add(opIfEqual);
    const uint32_t forkId = d.CmdArray[fork].UniqueId;
    const auto entry = [&](uint8_t op, int32_t opcode, uint32_t prev, uint8_t branch) {
        undo::TSaveItem e;
        e.GroupId = 99;
        e.Operation = op;
        e.CommandId = 500;
        e.PrevCommandId = prev;
        e.Opcode = opcode;
        e.Branch = branch;
        e.PairCommandId = opcode == opIfEqual ? 501 : undo::kNoCommand;
        return e;
    };
    struct Case {
        undo::TSaveItem entry;
        bool back;
        const char* text;
    };
    const Case cases[] = {
        {entry(undo::uoInserted, opPickUp, 0, 0), true, "Ошибка отката команд (код 1)!"},
        {entry(undo::uoDeleted, opPickUp, 0, 0), false, "Ошибка возврата команд (код 1)!"},
        {entry(undo::uoDeleted, opIfEqual, 77, 0), true, "Ошибка отката команд (код 2)!"},
        {entry(undo::uoDeleted, opIfEqual, forkId, 0), true, "Ошибка отката команд (код 3)!"},
        {entry(undo::uoInserted, opPickUp, 77, 0), false, "Ошибка возврата команд (код 4)!"},
        {entry(undo::uoInserted, opPickUp, forkId, 3), false, "Ошибка возврата команд (код 5)!"},
        {entry(undo::uoParamsChanged, opPickUp, 0, 0), true, "Ошибка отката команд (код 6)!"},
        {entry(undo::uoMoved, opPickUp, 77, 0), false, "Ошибка возврата команд (код 7)!"},
        {entry(undo::uoDeleted, opPickUp, 0, 0), true, "Ошибка отката команд (код 8)!"},
    };
    const int blocks = d.blockCount();
    for (const Case& c : cases) {
        store.Ctrl_Z_Init();
        undo::TSaveItem e = c.entry;
        if (QString(c.text).endsWith("(код 8)!")) {
            e.CommandId = forkId;  // an identity the diagram still holds
        }
        store.AddSavedItem(e);
        if (!c.back) {
            store.PrevCMD();
        }
        try {
            c.back ? undo.UndoConstructor() : undo.RedoConstructor();
            ADD_FAILURE() << c.text;
        } catch (const ReplayError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), c.text);
        }
        EXPECT_EQ(d.blockCount(), blocks) << c.text;
        EXPECT_EQ(checkDiagram(d), "") << c.text;
    }
}

}  // namespace
}  // namespace flowchart
