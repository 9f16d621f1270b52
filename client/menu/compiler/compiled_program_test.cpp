/*
 * Checks CompiledProgram's bookkeeping: names and new commands after reset, the fields written on
 * both ends of fork and join links, a pending link taken by the next command, fork widths growing
 * outward, and goto binding. ForkFixture supplies a begin command linked into a fork on the main
 * chain, which the branch tests extend.
 */
#include "compiled_program.h"

#include <gtest/gtest.h>

using namespace menu;

namespace {

// A fork on the main chain at 1 after the begin command at 0, its join at 2.
struct ForkFixture : ::testing::Test {
    CompiledProgram p;
    int32_t fork = -1;
    int32_t join = -1;

    void SetUp() override {
        p.reset();
        p.AddCompiledCommand(opBegin);
        fork = p.AddCompiledCommand(opIfEqual);
        // Main-chain link with branchLink -1, so a width walk that reaches this fork stops there.
        p.AddCommandLink(0, fork, -1, brMain);
    }
    // Appends a fork as the first command of the yes branch of `outer`.
    int32_t nestedFork(int32_t outer) {
        const int32_t f = p.AddCompiledCommand(opIfEqual);
        // Leaving a fork, this link takes its own index as BranchLink, which is what lets
        // FitIfEqualWidth find outer from f.
        p.AddCommandLink(outer, f, -1, brYes);
        return f;
    }
};

}  // namespace

TEST(CompiledProgram, NewCommandsAndNames) {
    CompiledProgram p;
    // Set to 7 so the test shows that reset brings the counter back to 1.
    p.LabelCounter = 7;
    p.reset();
    EXPECT_EQ(p.NewLabelName(), QStringLiteral("@Label1"));
    EXPECT_EQ(p.NewLabelName(), QStringLiteral("@Label2"));
    EXPECT_EQ(p.NewVarName(), QStringLiteral("@Var1"));
    const int32_t fork = p.AddCompiledCommand(opIfEqual);
    const TStoredCommand& f = p.CompiledCommands[fork];
    EXPECT_EQ(f.ParamCount, 2);
    EXPECT_EQ(f.BranchLayout, (std::array<int32_t, 4>{21, 21, 42, 42}));
    EXPECT_EQ(f.PairIndex, -1);
    EXPECT_EQ(f.NextIndex, -1);
    const std::pair<int32_t, int> counts[] = {
        {opBegin, 0},    {opWaitRing, 1}, {opInputCount, 4}, {opCheckBoxPassword, 3},
        {opLogEvent, 2}, {opIncVar, 1},   {opRestart, 0}};
    for (const auto& [op, count] : counts) {
        EXPECT_EQ(p.CompiledCommands[p.AddCompiledCommand(op)].ParamCount, count) << op;
        EXPECT_EQ(p.CompiledCommands.back().BranchLayout, (std::array<int32_t, 4>{}));
    }
}

TEST_F(ForkFixture, LinkFieldsOfForksAndJoins) {
    const int32_t a = p.AddCompiledCommand(opPlayFile);
    // The 99 is replaced by the link's own index because the source is a fork; the 42 passed for
    // the no link below is replaced the same way.
    const int32_t yes = p.AddCommandLink(fork, a, 99, brYes);
    join = p.AddCompiledCommand(opEndIf);
    const int32_t fromYes = p.AddCommandLink(a, join, yes, brYes);
    const int32_t no = p.AddCommandLink(fork, join, 42, brNo);

    const TStoredCommand& f = p.CompiledCommands[fork];
    EXPECT_EQ(f.OutLink, yes);
    EXPECT_EQ(f.YesIndex, a);
    EXPECT_EQ(f.NextIndex, no);  // the no link's index, not its target
    EXPECT_EQ(f.NoIndex, join);
    EXPECT_EQ(p.CompiledLinks[yes].BranchLink, yes);  // whatever was passed
    EXPECT_EQ(p.CompiledLinks[no].BranchLink, no);
    EXPECT_EQ(p.CompiledLinks[fromYes].BranchLink, yes);
    EXPECT_EQ(p.CompiledCommands[a].NextIndex, join);
    EXPECT_EQ(p.CompiledCommands[a].OutLink, fromYes);
    EXPECT_EQ(p.CompiledCommands[join].InLink, fromYes);
    EXPECT_EQ(p.CompiledCommands[join].InLink2, no);
}

TEST_F(ForkFixture, PendingLinkEntersTheNextCommandWhenItIsMade) {
    // Only the fork's fields are written now; the link's target is 2, the command count at the
    // time of the call.
    const int32_t link = p.AddPendingLink(fork, -1, brNo);
    EXPECT_EQ(p.CompiledCommands.size(), 2u);  // nothing was written past the end
    EXPECT_TRUE(p.hasPendingLink());
    join = p.AddCompiledCommand(opEndIf);
    EXPECT_FALSE(p.hasPendingLink());
    EXPECT_EQ(p.CompiledLinks[link].ToIndex, join);
    EXPECT_EQ(p.CompiledCommands[join].InLink2, link);
    EXPECT_EQ(p.CompiledCommands[fork].NoIndex, join);
    const int32_t next = p.AddCompiledCommand(opHangUp);
    EXPECT_EQ(p.CompiledCommands[next].InLink, -1);  // taken only once
}

TEST_F(ForkFixture, FitIfEqualWidthGrowsEveryEnclosingFork) {
    const int32_t inner1 = nestedFork(fork);
    const int32_t inner2 = nestedFork(inner1);
    // At each level layout[3] = width and layout[1] = half + 30 = 72. The next fork out gets 42 +
    // 144 + 60 = 246, then 42 + 246 + 60 = 348, and the half passed on stays the inner fork's left
    // side, 42.
    p.FitIfEqualWidth(inner2, 144, 42, brYes);
    using L = std::array<int32_t, 4>;
    EXPECT_EQ(p.CompiledCommands[inner2].BranchLayout, (L{21, 72, 42, 144}));
    EXPECT_EQ(p.CompiledCommands[inner1].BranchLayout, (L{21, 72, 42, 246}));
    EXPECT_EQ(p.CompiledCommands[fork].BranchLayout, (L{21, 72, 42, 348}));

    // On the no side, the half facing the axis is the inner fork's right side.
    SetUp();
    const int32_t onNo = p.AddCompiledCommand(opIfEqual);
    p.AddCommandLink(fork, onNo, -1, brNo);
    // onNo gets layout[2] = 100 and layout[0] = 10 + 30 = 40. fork, entered on its no side, gets
    // width 100 + 42 + 60 = 202, and its half is onNo's right side 42, so layout[0] = 72.
    p.FitIfEqualWidth(onNo, 100, 10, brNo);
    EXPECT_EQ(p.CompiledCommands[onNo].BranchLayout, (L{40, 21, 100, 42}));
    EXPECT_EQ(p.CompiledCommands[fork].BranchLayout, (L{72, 21, 202, 42}));
}

TEST_F(ForkFixture, FitIfEqualWidthIgnoresOtherCommands) {
    const auto before = p.CompiledCommands;
    // Index 0 is Begin and 77 lies past the end; neither is a fork, so nothing changes.
    p.FitIfEqualWidth(0, 500, 200, brYes);
    p.FitIfEqualWidth(77, 500, 200, brYes);
    EXPECT_EQ(p.CompiledCommands, before);
}

TEST(CompiledProgram, GotosBindToTheLastLabelOfTheirName) {
    CompiledProgram p;
    auto add = [&](int32_t op, const char* name) {
        const int32_t i = p.AddCompiledCommand(op);
        p.CompiledCommands[i].setParamText(1, QString::fromUtf8(name));
        return i;
    };
    const int32_t back = add(opGoto, "a");
    add(opLabel, "a");
    const int32_t second = add(opLabel, "a");
    const int32_t other = add(opLabel, "A");
    const int32_t upper = add(opGoto, "A");
    const int32_t lost = add(opGoto, "b");
    // The first goto binds forwards to the later of the two "a" labels, and "A" differs from "a"
    // byte by byte. "b" has no label and keeps -1, and the label itself keeps -1.
    p.BindGotoLabels();
    EXPECT_EQ(p.CompiledCommands[back].PairIndex, second);
    EXPECT_EQ(p.CompiledCommands[upper].PairIndex, other);
    EXPECT_EQ(p.CompiledCommands[lost].PairIndex, -1);
    EXPECT_EQ(p.CompiledCommands[second].PairIndex, -1);
}
