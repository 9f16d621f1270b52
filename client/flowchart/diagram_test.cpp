/*
 * Tests Diagram's block creation, name slots, identities, stored round trip and refusal of
 * malformed stored data, using the builders from test_support. Most tests end with checkDiagram,
 * so each edit is also shown to keep block and connector fields, identities and name slots
 * consistent. The malformed-data tests spoil one field of a valid stored form at a time and expect
 * loadStored to refuse it without changing the diagram.
 */
#include "flowchart/diagram.h"

#include <gtest/gtest.h>

#include "flowchart/test_support.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

// Both blocks took identities, and checkDiagram requires identities below NextCommandId and
// unique, so 2 here means they hold 0 and 1.
TEST(Diagram, ClearedWithStartBlocks) {
    Diagram d;
    d.ClearConstructor(true);
    ASSERT_EQ(d.blockCount(), 2);
    ASSERT_EQ(d.linkCount(), 1);
    EXPECT_EQ(d.CmdArray[0].Opcode, opBegin);
    EXPECT_EQ(d.CmdArray[0].NextIndex, 1);
    EXPECT_EQ(d.CmdArray[0].OutLink, 0);
    EXPECT_EQ(d.CmdArray[0].InLink, -1);
    EXPECT_EQ(d.CmdArray[1].Opcode, opEnd);
    EXPECT_EQ(d.CmdArray[1].InLink, 0);
    EXPECT_EQ(d.CmdArray[1].NextIndex, -1);
    EXPECT_EQ(d.LinkArray[0].FromIndex, 0);
    EXPECT_EQ(d.LinkArray[0].ToIndex, 1);
    EXPECT_EQ(d.LinkArray[0].BranchLink, -1);
    EXPECT_EQ(d.NextCommandId, 2u);
    EXPECT_EQ(checkDiagram(d), "");
}

// A new fork comes with its join right after it and two empty branches. Each branch connector is
// its own branch link and leads straight into the join, yes as InLink and no as InLink2.
TEST(Diagram, NewForkOnTheMainChain) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int j = d.CmdArray[f].PairIndex;
    const TCommand& fork = d.CmdArray[f];
    EXPECT_EQ(d.CmdArray[j].Opcode, opEndIf);
    EXPECT_EQ(j, f + 1);
    EXPECT_EQ(d.CmdArray[j].PairIndex, f);
    EXPECT_EQ(fork.YesIndex, j);
    EXPECT_EQ(fork.NoIndex, j);
    const int yes = fork.OutLink;
    const int no = fork.NextIndex;
    EXPECT_EQ(d.LinkArray[yes].BranchLink, yes);
    EXPECT_EQ(d.LinkArray[no].BranchLink, no);
    EXPECT_EQ(d.CmdArray[j].InLink, yes);
    EXPECT_EQ(d.CmdArray[j].InLink2, no);
    EXPECT_EQ(fork.Layout, kNewForkLayout);
    EXPECT_EQ(d.CmdArray[d.CmdArray[j].NextIndex].Opcode, opEnd);
    EXPECT_EQ(checkDiagram(d), "");
}

// After the drop, the block's outgoing connector inherits the no connector as its branch link, and
// the join's second entry moves to that connector.
TEST(Diagram, BlockDroppedOnTheNoConnectorOfAnEmptyFork) {
    Diagram d = startDiagram();
    const int f = append(d, -1, brMain, opIfEqual);
    const int noLink = d.CmdArray[f].NextIndex;
    const EditResult r = insertOnLink(d, noLink, opPickUp);
    const int b = d.FindCommandById(r.inserted.at(0));
    const int j = d.CmdArray[f].PairIndex;
    EXPECT_EQ(d.CmdArray[f].NoIndex, b);
    EXPECT_EQ(d.CmdArray[f].YesIndex, j);
    const int out = d.CmdArray[b].OutLink;
    EXPECT_EQ(d.CmdArray[j].InLink2, out);
    EXPECT_EQ(d.LinkArray[out].BranchLink, noLink);
    EXPECT_EQ(checkDiagram(d), "");
}

// Deleting the first block frees its slot, so a later defining block gets "Var1" again instead of
// a higher number.
TEST(Diagram, VariableNumbersAreReusedAndNeverClash) {
    Diagram d = startDiagram();
    const int first = append(d, -1, brMain, opCreateVar);
    append(d, -1, brMain, opGetANI);
    DeleteCommand(d, first);
    const int third = append(d, -1, brMain, opWaitAnswer);
    EXPECT_EQ(d.CmdArray[third].Params[0].Value, "Var1");

    // A program's own name that looks like a generated one is not handed out again.
    Diagram loaded = startDiagram();
    TStoredCommand s = newStoredCommand(opCreateVar);
    s.setParamText(1, "vAR1");
    loaded.AddStoredCommand(s);
    // Name matching ignores case, so the stored "vAR1" occupies slot 1 and the next generated name
    // is "Var2".
    const int fresh = loaded.CreateCommand(opCreateVar);
    EXPECT_NE(loaded.CmdArray[fresh].Params[0].Value.toUpper(), "VAR1");
    EXPECT_EQ(loaded.CmdArray[fresh].Params[0].Value, "Var2");

    const int label = loaded.CreateCommand(opLabel);
    EXPECT_EQ(loaded.CmdArray[label].Params[0].Value, "Label1");
    // After "Label1" takes the only label slot, no free label slot is left.
    EXPECT_EQ(loaded.FindFreeLabel(), -1);
}

TEST(Diagram, DefiningRowAndItsSlotChangeTogether) {
    Diagram d = startDiagram();
    const int a = append(d, -1, brMain, opCreateVar);
    d.setParamValue(a, 0, "Сумма");
    EXPECT_EQ(d.VarNames, QStringList({"Сумма"}));
    // Emptying the defining value frees the slot and resets VarIndex to -1; FindFreeVariable is
    // 1-based, so it returns 1.
    d.setParamValue(a, 0, "");
    EXPECT_EQ(d.CmdArray[a].Params[0].VarIndex, -1);
    EXPECT_EQ(d.FindFreeVariable(), 1);
    // The emptied block holds no slot, so a new block cannot share one with it.
    const int b = append(d, -1, brMain, opCreateVar);
    // Renaming the emptied block must take a new slot, not the one b now holds.
    d.setParamValue(a, 0, "Итог");
    EXPECT_NE(d.CmdArray[a].Params[0].VarIndex, d.CmdArray[b].Params[0].VarIndex);
    EXPECT_EQ(checkDiagram(d), "");

    // A stored block with an empty name takes no slot either.
    TStoredCommand s = newStoredCommand(opGetANI);
    const int loaded = d.AddStoredCommand(s);
    EXPECT_EQ(d.CmdArray[loaded].Params[0].VarIndex, -1);
}

// The stored ParamCount of 4 is ignored; the catalogue gives 1 for this opcode. Rows past it are
// dropped on loading and are stored back empty.
TEST(Diagram, StoredParamCountComesFromTheCatalogue) {
    Diagram d;
    TStoredCommand s = newStoredCommand(opPause);
    s.ParamCount = 4;
    s.setParamText(1, "250");
    s.setParamText(2, "ignored");
    const int i = d.AddStoredCommand(s);
    EXPECT_EQ(d.CmdArray[i].ParamCount, 1);
    EXPECT_EQ(d.CmdArray[i].Params[0].Value, "250");
    EXPECT_EQ(d.CmdArray[i].Params[1].Value, "");
    EXPECT_EQ(d.toStored(i).paramText(2), "");

    // A block whose opcode gets no caption and no parameters is still added.
    const int unknown = d.AddStoredCommand(newStoredCommand(7));
    EXPECT_EQ(d.CmdArray[unknown].Caption, "");
    EXPECT_EQ(d.CmdArray[unknown].ParamCount, 0);
}

TEST(Diagram, IdentitiesAreLookedUpAndCanRunOut) {
    Diagram d = startDiagram();
    const int b = append(d, -1, brMain, opPickUp);
    const uint32_t id = d.CmdArray[b].UniqueId;
    EXPECT_EQ(d.FindCommandById(id), b);
    DeleteCommand(d, b);
    EXPECT_EQ(d.FindCommandById(id), -1);

    // Both creation paths check for overflow before appending; each throws its own message, and
    // the block count stays unchanged.
    d.NextCommandId = kLastId;
    const int before = d.blockCount();
    try {
        d.CreateCommand(opPickUp);
        FAIL() << "no exception";
    } catch (const IdOverflow& e) {
        EXPECT_STREQ(e.what(), "Переполнение уник. ID команды (код 1)!");
    }
    try {
        d.AddStoredCommand(newStoredCommand(opPickUp));
        FAIL() << "no exception";
    } catch (const IdOverflow& e) {
        EXPECT_STREQ(e.what(), "Переполнение уник. ID команды (код 2)!");
    }
    EXPECT_EQ(d.blockCount(), before);
}

// Round trip: the stored blobs of a diagram load back into a diagram that stores the same
// bytes.
void expectRoundTrip(const Diagram& d) {
    ASSERT_EQ(checkDiagram(d), "");
    const QByteArray commands = packCommands(d.storedCommands());
    const QByteArray links = packLinks(d.storedLinks());
    Diagram back;
    ASSERT_EQ(back.loadStored(*unpackCommands(commands), *unpackLinks(links)), "");
    EXPECT_EQ(packCommands(back.storedCommands()), commands);
    EXPECT_EQ(packLinks(back.storedLinks()), links);
    EXPECT_EQ(back.VarNames.size(), d.VarNames.size());
    EXPECT_EQ(checkDiagram(back), "");
}

TEST(Diagram, StoredFormsRoundTripByteForByte) {
    expectRoundTrip(startDiagram());

    // A fork with blocks in both branches and set parameters, arranged before storing.
    Diagram fork = startDiagram();
    const int f = append(fork, -1, brMain, opIfEqual);
    append(fork, f, brYes, opPlayFile);
    append(fork, f, brYes, opInputCount);
    append(fork, f, brNo, opHangUp);
    fork.setParamValue(f, 0, "Var1");
    fork.setParamValue(f, 1, "5");
    ArrangeCommands(fork);
    expectRoundTrip(fork);

    // Nested forks with a goto in the outer yes branch that pairs with a label inside the inner
    // fork.
    Diagram nested = startDiagram();
    const int outer = append(nested, -1, brMain, opIfEqual);
    const int inner = append(nested, outer, brNo, opIfEqual);
    const int label = append(nested, inner, brYes, opLabel);
    append(nested, outer, brYes, opGoto, label);
    append(nested, inner, brNo, opCreateVar);
    ArrangeCommands(nested);
    expectRoundTrip(nested);

    // The stored layout and pairing come back as they were.
    Diagram back;
    ASSERT_EQ(back.loadStored(nested.storedCommands(), nested.storedLinks()), "");
    const int outerBack = back.FindCommandById(nested.CmdArray[outer].UniqueId);
    EXPECT_EQ(back.CmdArray[outerBack].Layout, nested.CmdArray[outer].Layout);
    EXPECT_EQ(back.CmdArray[outerBack].Width, nested.CmdArray[outer].Width);
}

// Each case spoils one copy of a valid stored fork; loading must fail and leave the diagram as it
// was.
TEST(Diagram, MalformedStoredDiagramsAreRefusedAndTheDiagramStays) {
    Diagram base = startDiagram();
    const int f = append(base, -1, brMain, opIfEqual);
    const int y = append(base, f, brYes, opPickUp);
    append(base, f, brNo, opHangUp);
    const auto cmds = base.storedCommands();
    const auto links = base.storedLinks();
    const int j = base.CmdArray[f].PairIndex;

    struct Case {
        const char* what;
        std::function<void(std::vector<TStoredCommand>&, std::vector<TStoredLink>&)> spoil;
    };
    const Case cases[] = {
        {"no commands", [](auto& c, auto&) { c.clear(); }},
        {"no links", [](auto&, auto& l) { l.clear(); }},
        {"first block not begin", [](auto& c, auto&) { c[0].Opcode = opPickUp; }},
        {"next past the end", [&](auto& c, auto&) { c[y].NextIndex = 99; }},
        {"link field past the end", [&](auto& c, auto&) { c[y].OutLink = 99; }},
        {"connector to nowhere", [&](auto&, auto& l) { l[0].ToIndex = -1; }},
        {"branch link past the end", [&](auto&, auto& l) { l[0].BranchLink = 50; }},
        {"cycle",
         [&](auto& c, auto& l) {
             // Points y's outgoing connector back at y, so the walk uses the connector and then
             // enters y a second time.
             const int out = c[y].OutLink;
             l[out].ToIndex = y;
             c[y].NextIndex = y;
         }},
        {"fork without its join", [&](auto& c, auto&) { c[f].PairIndex = y; }},
        {"join not paired back", [&](auto& c, auto&) { c[j].PairIndex = 0; }},
        {"join entries swapped", [&](auto& c, auto&) { std::swap(c[j].InLink, c[j].InLink2); }},
        {"wrong branch link", [&](auto& c, auto& l) { l[c[y].OutLink].BranchLink = -1; }},
        {"orphan block", [](auto& c, auto&) { c.push_back(newStoredCommand(opPickUp)); }},
        {"orphan connector",
         [](auto&, auto& l) {
             // A valid-looking connector that no block names, so the walk never marks it.
             l.push_back({0, 1, -1});
         }},
        {"second end block", [&](auto& c, auto&) { c[y].Opcode = opEnd; }},
        {"end inside a branch",
         [&](auto& c, auto&) {
             // With its next cleared, the end block passes the leading-on test and fails only
             // because it stands inside a branch.
             c[y].Opcode = opEnd;
             c[y].NextIndex = -1;
         }},
        {"fork field on a plain block", [&](auto& c, auto&) { c[y].YesIndex = 0; }},
        {"negative fork layout", [&](auto& c, auto&) { c[f].BranchLayout[2] = -1; }},
        {"huge fork layout", [&](auto& c, auto&) { c[f].BranchLayout[3] = 0x7fffffff; }},
    };
    for (const Case& k : cases) {
        auto c = cmds;
        auto l = links;
        k.spoil(c, l);
        Diagram d = base;
        EXPECT_NE(d.loadStored(c, l), "") << k.what;
        EXPECT_EQ(packCommands(d.storedCommands()), packCommands(cmds)) << k.what;
    }
}

// Each fork sits in the yes branch of the one before it. Each no connector goes straight to that
// fork's own join, and each join leads to the next join outward and finally to the end block.
TEST(Diagram, TooDeeplyNestedForksAreRefused) {
    // Builds forks nested in the yes branch, one inside the other, straight as stored records.
    const auto nestedForks = [](int depth) {
        std::vector<TStoredCommand> c{newStoredCommand(opBegin)};
        std::vector<TStoredLink> l;
        int from = 0;
        std::vector<int> joins;
        int branch = -1;
        for (int k = 0; k < depth; ++k) {
            const int fk = static_cast<int>(c.size());
            c.push_back(newStoredCommand(opIfEqual));
            c.push_back(newStoredCommand(opEndIf));
            const int in = static_cast<int>(l.size());
            l.push_back({from, fk, branch});
            c[from].OutLink = in;
            (c[from].Opcode == opIfEqual ? c[from].YesIndex : c[from].NextIndex) = fk;
            c[fk].InLink = in;
            c[fk].PairIndex = fk + 1;
            c[fk + 1].PairIndex = fk;
            const int no = static_cast<int>(l.size());
            l.push_back({fk, fk + 1, no});
            c[fk].NextIndex = no;
            c[fk].NoIndex = fk + 1;
            c[fk + 1].InLink2 = no;
            // The next connector pushed gets this index: it is the entering connector of the next
            // fork, or the innermost fork's yes connector, and so it is the branch link for what
            // lies inside.
            branch = static_cast<int>(l.size());  // the yes connector made next
            from = fk;
            joins.push_back(fk + 1);
        }
        // Link the innermost fork's yes branch to its join, then each join outward.
        const int yes = static_cast<int>(l.size());
        l.push_back({from, from + 1, yes});
        c[from].OutLink = yes;
        c[from].YesIndex = from + 1;
        c[from + 1].InLink = yes;
        const int end = static_cast<int>(c.size());
        c.push_back(newStoredCommand(opEnd));
        for (int k = depth - 1; k >= 0; --k) {
            const int jn = joins[k];
            const int to = k == 0 ? end : joins[k - 1];
            // Join k lies in the yes branch of fork k-1. Fork k's entering connector is that yes
            // connector, so it is the branch link of the join's outgoing connector.
            const int branchLink = k == 0 ? -1 : c[jn - 1].InLink;
            const int out = static_cast<int>(l.size());
            l.push_back({jn, to, branchLink});
            c[jn].OutLink = out;
            c[jn].NextIndex = to;
            c[to].InLink = out;
        }
        return std::make_pair(c, l);
    };
    const auto [okCmds, okLinks] = nestedForks(kMaxForkDepth);
    Diagram d;
    ASSERT_EQ(d.loadStored(okCmds, okLinks), "");
    ArrangeCommands(d);
    // Forks sit at indexes 1, 3, 5, …, so this is the innermost fork. Arranging must reach it at
    // the deepest allowed nesting, with its top growing by a fixed step per level.
    EXPECT_EQ(d.CmdArray[1 + 2 * (kMaxForkDepth - 1)].Top, 137 + 50 * (kMaxForkDepth - 1));
    const auto [deepCmds, deepLinks] = nestedForks(kMaxForkDepth + 1);
    // One level deeper than allowed must be refused by the structural check alone.
    EXPECT_NE(checkStored(deepCmds, deepLinks), "");
}

}  // namespace
}  // namespace flowchart
