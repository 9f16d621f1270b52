// The constructor clipboard: the shape of a recording, renaming in pasted copies, jumps and
// their labels, moves of cut blocks (also after undo and redo), where each insert command
// pastes, and the recording as bytes.

#include "flowchart/clipboard.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "flowchart/clipboard_codec.h"
#include "flowchart/undo_rig.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

class ClipboardTest : public ::testing::Test, public UndoRig {
protected:
    // The blocks after the block at `from` on its chain, up to the end block.
    std::vector<int> chainAfter(int from) {
        std::vector<int> out;
        for (int k = d.CmdArray[from].NextIndex; d.validBlock(k) && d.CmdArray[k].Opcode != opEnd;
             k = d.CmdArray[k].isFork() ? d.CmdArray[d.CmdArray[k].PairIndex].NextIndex
                                        : d.CmdArray[k].NextIndex) {
            out.push_back(k);
        }
        return out;
    }
};

TEST_F(ClipboardTest, ARecordingIsOneChainInDiagramOrderWithSelectedForksWhole) {
    const int a = add(opPickUp);
    const int fork = add(opIfEqual);
    const int inner = add(opPause, fork, brNo);
    const int skipped = add(opHangUp);
    const int far = add(opExit);
    const int other = add(opIfEqual);
    const int deep = add(opLabel, other, brYes);  // selected inside an unselected fork
    select({far, fork, a, deep});
    (void)skipped;

    const ClipData c = CopyCommands(d, ClipMode::Copied, "x");
    // a, fork (yes branch empty), its no-branch pause, its join, far, deep.
    ASSERT_EQ(c.ClipCommands.size(), 6u);
    const auto& it = c.ClipCommands;
    EXPECT_EQ(it[0].SourceId, d.CmdArray[a].UniqueId);
    EXPECT_EQ(it[0].NextItem, 1);
    EXPECT_EQ(it[1].Opcode, opIfEqual);
    EXPECT_EQ(it[1].PairIndex, 3);
    EXPECT_EQ(it[1].YesItem, 3);  // an empty branch starts at the join item
    EXPECT_EQ(it[1].NoItem, 2);
    EXPECT_EQ(it[2].SourceId, d.CmdArray[inner].UniqueId);
    EXPECT_EQ(it[2].NextItem, 3);
    EXPECT_EQ(it[3].Opcode, opEndIf);
    EXPECT_EQ(it[3].NextItem, 4);
    EXPECT_EQ(it[4].SourceId, d.CmdArray[far].UniqueId);
    EXPECT_EQ(it[5].SourceId, d.CmdArray[deep].UniqueId);
    EXPECT_EQ(it[5].NextItem, -1);

    // Nothing selected records nothing.
    canvas.selection().DeselectAllCommands();
    EXPECT_FALSE(CopyCommands(d, ClipMode::Copied, "x").holdsItems());
}

// A copied block pasted at the end, with the block that defines Var1 copied beside it or not:
// the pasted definer is Var3 (Var1 and Var2 exist), and only references to copied variables
// follow it.
TEST(Clipboard, PastedCopiesRenameWholeReferencesToCopiedVariablesOnly) {
    struct Case {
        const char* what;
        int32_t opcode;
        int row;
        QString value;
        bool withDefiner;
        QString pasted;
    };
    const Case cases[] = {
        {"compared variable", opIfEqual, 0, "Var1", true, "Var3"},
        {"compared variable in other case", opIfEqual, 0, "VAR1", true, "Var3"},
        {"variable not copied", opSetVar, 0, "Var2", true, "Var2"},
        {"definer not copied", opIncVar, 0, "Var1", false, "Var1"},
        {"mailbox variable", opDeleteAllVoiceMail, 0, "var1", true, "Var3"},
        {"number with a reference", opDial, 0, "8%Var1%F5", true, "8%Var3%F5"},
        {"number: blanks in the reference", opDial, 0, "% var1 %", true, "%Var3%"},
        {"event text: the plain word stays", opLogEvent, 1, "Var1 = %VAR1%", true, "Var1 = %Var3%"},
        {"event text: other references stay", opLogEvent, 1, "%Var2%%Var1%", true, "%Var2%%Var3%"},
        {"event text: a reference left open", opLogEvent, 1, "%Var1", true, "%Var1"},
        {"voice-mail login", opRecordVoiceMail, 0, "%Var1%", true, "%Var3%"},
        {"a plain login stays", opRecordVoiceMail, 0, "Var1", true, "Var1"},
    };
    for (const Case& c : cases) {
        UndoRig r;
        const int definer = r.add(opInputUntilKey);  // Var1
        r.add(opCreateVar);                          // Var2
        const int block = r.add(c.opcode);
        r.d.setParamValue(block, c.row, c.value);
        r.select(c.withDefiner ? std::initializer_list<int>{definer, block}
                               : std::initializer_list<int>{block});
        r.copy(ClipMode::Copied);
        const int before = r.d.blockCount();
        r.paste(block, InsertCommand::Above);
        const auto copyOf = [&](int32_t opcode) {
            for (int k = before; k < r.d.blockCount(); ++k) {
                if (r.d.CmdArray[k].Opcode == opcode) {
                    return k;
                }
            }
            return -1;
        };
        const int copy = copyOf(c.opcode);
        ASSERT_GE(copy, 0) << c.what;
        EXPECT_EQ(r.d.CmdArray[copy].Params[c.row].Value, c.pasted) << c.what;
        if (c.withDefiner) {
            EXPECT_EQ(r.d.CmdArray[copyOf(opInputUntilKey)].Params[0].Value, "Var3") << c.what;
        }
        EXPECT_EQ(checkDiagram(r.d), "") << c.what;
    }
}

TEST_F(ClipboardTest, AForkIsPastedWholeWithNewNamesAndJumpsToCopiedLabels) {
    const int fork = add(opIfEqual);
    const int label = add(opLabel, fork, brYes);        // Label1
    const int input = add(opInputCount, fork, brNo);    // Var1
    const int back = add(opGoto, fork, brNo, label);    // to the copied label
    const int outside = add(opLabel);                   // Label2
    const int away = add(opGoto, fork, brNo, outside);  // to a label not copied
    d.setParamValue(fork, 0, "Var1");
    select({fork});
    copy(ClipMode::Copied);
    const int blocks = d.blockCount();

    paste(outside, InsertCommand::Below);
    ASSERT_EQ(d.blockCount(), blocks + 6);
    const int newFork = d.CmdArray[outside].NextIndex;
    ASSERT_TRUE(d.CmdArray[newFork].isFork());
    EXPECT_EQ(d.CmdArray[newFork].Params[0].Value, "Var2");
    const int newLabel = d.CmdArray[newFork].YesIndex;
    EXPECT_EQ(d.CmdArray[newLabel].Params[0].Value, "Label3");
    const int newInput = d.CmdArray[newFork].NoIndex;
    EXPECT_EQ(d.CmdArray[newInput].Params[0].Value, "Var2");
    const int newBack = d.CmdArray[newInput].NextIndex;
    EXPECT_EQ(d.CmdArray[newBack].PairIndex, newLabel);
    EXPECT_EQ(d.CmdArray[newBack].Params[0].Value, "Label3");
    const int newAway = d.CmdArray[newBack].NextIndex;
    EXPECT_EQ(d.CmdArray[newAway].PairIndex, outside);
    EXPECT_EQ(d.CmdArray[newAway].Params[0].Value, "Label2");
    (void)input;
    (void)back;
    (void)away;

    // Pasted again: another independent copy with names of its own; the clipboard stays.
    paste(newFork, InsertCommand::BelowYes);
    EXPECT_EQ(d.blockCount(), blocks + 12);
    EXPECT_EQ(d.VarNames, QStringList({"Var1", "Var2", "Var3"}));
    EXPECT_EQ(checkDiagram(d), "");
    EXPECT_EQ(checkJumps(d), "");

    // From another diagram, a jump whose label was not copied takes the label of its name
    // there, or none.
    ClipData foreign = clip;
    foreign.origin = "elsewhere";
    UndoRig there;
    const int named = there.add(opLabel);
    there.d.setParamValue(named, 0, "Label2");
    there.clip = foreign;
    there.paste(named, InsertCommand::Below);
    int jumps = 0;
    for (const TCommand& c : there.d.CmdArray) {
        if (c.Opcode == opGoto && c.Params[0].Value == "Label2") {
            EXPECT_EQ(c.PairIndex, named);
            ++jumps;
        }
    }
    EXPECT_EQ(jumps, 1);
}

TEST_F(ClipboardTest, UndoingAPasteTakesAwayExactlyWhatItInserted) {
    const int fork = add(opIfEqual);
    add(opCreateVar, fork, brYes);
    const int nested = add(opIfEqual, fork, brNo);
    add(opLabel, nested, brYes);
    select({fork});
    copy(ClipMode::Copied);
    const CanonicalState before = canonical(d);
    paste(fork, InsertCommand::Above);
    const CanonicalState pasted = canonical(d);
    ASSERT_NE(pasted, before);
    undoStep();
    EXPECT_EQ(canonical(d), before);
    redoStep();
    EXPECT_EQ(canonical(d), pasted);
}

TEST_F(ClipboardTest, ACutMovesTheBlocksThemselves) {
    const int fork = add(opIfEqual);
    const int first = add(opPickUp, fork, brNo);
    const int a = add(opHangUp);
    const int b = add(opPause);
    select({a, b});
    copy(ClipMode::Cut);
    const int blocks = d.blockCount();

    // Onto one of the cut blocks: nothing moves, and the cut is over.
    paste(b, InsertCommand::Below);
    EXPECT_FALSE(clip.holdsItems());
    EXPECT_EQ(chainAfter(0), std::vector<int>({fork, a, b}));

    // At the start of a fork's no branch: the old first block follows them.
    select({a, b});
    copy(ClipMode::Cut);
    paste(fork, InsertCommand::BelowNo);
    EXPECT_EQ(d.blockCount(), blocks);
    EXPECT_EQ(d.CmdArray[fork].NoIndex, a);
    EXPECT_EQ(d.CmdArray[b].NextIndex, first);
    EXPECT_EQ(chainAfter(0), std::vector<int>({fork}));
    EXPECT_EQ(checkDiagram(d), "");

    // A fork cannot go into itself.
    select({fork});
    copy(ClipMode::Cut);
    paste(a, InsertCommand::Below);
    EXPECT_EQ(d.CmdArray[fork].NoIndex, a);
    EXPECT_EQ(checkDiagram(d), "");
}

// An undo between a cut and its paste: the cut block that the undo removed does not move,
// nor does a new block that took its index.
TEST_F(ClipboardTest, ACutNamesItsBlocksByIdentityAcrossUndoAndRedo) {
    const int a = add(opPickUp);
    const int b = add(opHangUp);
    const int target = add(opPause);
    select({a, b});
    copy(ClipMode::Cut);
    const uint32_t bId = d.CmdArray[b].UniqueId;

    (void)target;

    undoStep();  // the pause goes
    undoStep();  // b goes
    redoStep();  // b is back, with its identity
    redoStep();
    EXPECT_EQ(chainAfter(0).size(), 3u);
    undoStep();                        // the pause again
    undoStep();                        // and b
    const int newcomer = add(opExit);  // takes b's old index
    ASSERT_EQ(newcomer, b);
    // Only a still exists of the cut blocks: it moves, the newcomer does not.
    paste(newcomer, InsertCommand::Below);
    EXPECT_EQ(chainAfter(0), std::vector<int>({newcomer, a}));
    EXPECT_EQ(d.FindCommandById(bId), -1);
    EXPECT_FALSE(clip.holdsItems());
    EXPECT_EQ(checkDiagram(d), "");
}

// A block moved out of a fork and then cut with that fork; the move undone before the paste
// puts it back inside. The undo empties the clipboard, but a desktop's clipboard keeper may
// bring the recording back: the block then moves with the fork, once, and stays inside it.
// Undoing the paste brings back the diagram as it was.
TEST_F(ClipboardTest, ACutBlockThatAnUndoPutInsideACutForkMovesWithIt) {
    const int fork = add(opIfEqual);
    const int inside = add(opPickUp, fork, brYes);
    const int after = add(opHangUp);
    select({inside});
    copy(ClipMode::Cut);
    paste(after, InsertCommand::Below);
    ASSERT_EQ(chainAfter(0), std::vector<int>({fork, after, inside}));
    select({fork, inside});
    copy(ClipMode::Cut);
    const ClipData cut = clip;
    undoStep();
    ASSERT_EQ(d.CmdArray[fork].YesIndex, inside);
    EXPECT_FALSE(clip.holdsItems());
    clip = cut;
    const CanonicalState before = canonical(d);

    paste(after, InsertCommand::Below);
    EXPECT_EQ(chainAfter(0), std::vector<int>({after, fork}));
    EXPECT_EQ(d.CmdArray[fork].YesIndex, inside);
    EXPECT_EQ(d.CmdArray[inside].NextIndex, d.CmdArray[fork].PairIndex);
    EXPECT_EQ(checkDiagram(d), "");
    undoStep();
    EXPECT_EQ(canonical(d), before);
}

TEST_F(ClipboardTest, EachInsertCommandPastesWhereItsMenuSays) {
    const int fork = add(opIfEqual);
    const int yesFirst = add(opPickUp, fork, brYes);
    const int noFirst = add(opHangUp, fork, brNo);
    const int noLast = add(opPause, fork, brNo);
    const int join = d.CmdArray[fork].PairIndex;
    const int after = add(opExit);
    struct Case {
        int block;
        InsertCommand command;
        std::optional<std::pair<int, TBranch>> target;
    };
    const Case cases[] = {
        {after, InsertCommand::Below, std::pair{after, brMain}},
        {fork, InsertCommand::Below, std::nullopt},  // a fork has its branch items instead
        {fork, InsertCommand::BelowYes, std::pair{fork, brYes}},
        {fork, InsertCommand::BelowNo, std::pair{fork, brNo}},
        {after, InsertCommand::BelowNo, std::nullopt},
        {after, InsertCommand::Above, std::pair{join, brMain}},
        {fork, InsertCommand::Above, std::pair{0, brMain}},
        // The first block of a branch: at the start of its own branch.
        {yesFirst, InsertCommand::Above, std::pair{fork, brYes}},
        {noFirst, InsertCommand::Above, std::pair{fork, brNo}},
        {join, InsertCommand::Above, std::nullopt},  // a join has its branch items instead
        {join, InsertCommand::AboveYes, std::pair{yesFirst, brYes}},
        {join, InsertCommand::AboveNo, std::pair{noLast, brNo}},
        {after, InsertCommand::AboveYes, std::nullopt},
        {-1, InsertCommand::Below, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto t = insertTarget(d, c.block, c.command);
        ASSERT_EQ(t.has_value(), c.target.has_value()) << c.block << " " << int(c.command);
        if (t) {
            EXPECT_EQ(std::pair(t->block, t->branch), *c.target)
                << c.block << " " << int(c.command);
        }
    }
    const InsertItems onJoin = insertItems(d, join);
    EXPECT_TRUE(onJoin.aboveBranches && !onJoin.abovePlain && onJoin.belowPlain);
    const InsertItems onFork = insertItems(d, fork);
    EXPECT_TRUE(onFork.belowBranches && !onFork.belowPlain && onFork.abovePlain);
    const InsertItems none = insertItems(d, -1);
    EXPECT_TRUE(none.abovePlain && none.belowPlain && !none.aboveBranches && !none.belowBranches);
}

TEST_F(ClipboardTest, ARecordingReadsBackOnlyWhenItHasTheShapeAPasteWalks) {
    const int fork = add(opIfEqual);
    add(opLabel, fork, brYes);
    const int go = add(opGoto, -1, brMain, d.blockCount() - 1);
    select({fork, go});
    const ClipData c = CopyCommands(d, ClipMode::Cut, "origin");
    const QByteArray bytes = encodeClip(c);
    const auto back = decodeClip(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->mode, ClipMode::Cut);
    EXPECT_EQ(back->origin, "origin");
    ASSERT_EQ(back->ClipCommands.size(), c.ClipCommands.size());
    EXPECT_EQ(encodeClip(*back), bytes);
    EXPECT_EQ(back->ClipCommands.back().LabelId, d.CmdArray[go - 1].UniqueId);

    const auto edited = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject root = QJsonDocument::fromJson(bytes).object();
        change(root);
        return QJsonDocument(root).toJson();
    };
    const auto item = [](QJsonObject& root, int k, const QString& key, const QJsonValue& v) {
        QJsonArray items = root["items"].toArray();
        QJsonObject o = items[k].toObject();
        o[key] = v;
        items[k] = o;
        root["items"] = items;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case refused[] = {
        {"not JSON", "{"},
        {"no items", edited([](QJsonObject& r) { r["items"] = QJsonArray(); })},
        {"mode 3", edited([](QJsonObject& r) { r["mode"] = 3; })},
        {"index out of range", edited([&](QJsonObject& r) { item(r, 0, "next", 9); })},
        {"negative identity", edited([&](QJsonObject& r) { item(r, 0, "source", -2); })},
        {"fractional index", edited([&](QJsonObject& r) { item(r, 0, "pair", 1.5); })},
        {"three values", edited([&](QJsonObject& r) {
             item(r, 0, "values", QJsonArray({"a", "b", "c"}));
         })},
        {"value too long", edited([&](QJsonObject& r) {
             item(r, 0, "values", QJsonArray({QString(101, 'x'), "", "", ""}));
         })},
        {"a loop", edited([&](QJsonObject& r) { item(r, 3, "next", 0); })},
        {"a branch past its join", edited([&](QJsonObject& r) { item(r, 1, "next", -1); })},
        {"the begin block", edited([&](QJsonObject& r) { item(r, 3, "op", opBegin); })},
        {"a join on the main chain", edited([&](QJsonObject& r) { item(r, 3, "op", opEndIf); })},
    };
    for (const Case& r : refused) {
        EXPECT_FALSE(decodeClip(r.bytes).has_value()) << r.what;
    }
}

}  // namespace
}  // namespace flowchart
