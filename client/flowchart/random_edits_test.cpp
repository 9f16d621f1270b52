// Seeded random edit sequences: after every edit the diagram keeps its structure, its name
// slots, a layout in which no block overlaps another, and stored forms that load back.

#include <gtest/gtest.h>

#include <random>

#include "flowchart/selection.h"
#include "flowchart/test_support.h"

namespace flowchart {
namespace {

using namespace flowchart::testing;

// opIfEqual appears three times so that condition blocks, which add branches, are drawn three
// times as often as any other kind.
const int32_t kTypes[] = {opIfEqual,    opIfEqual, opIfEqual, opPickUp,   opPlayFile, opCreateVar,
                          opInputCount, opLabel,   opGoto,    opLogEvent, opBoxExists};

// Each failure names the step, seed and round, so the failing sequence can be replayed from its
// seed.
void expectSound(const Diagram& d, const char* step, int seed, int round) {
    ASSERT_EQ(checkDiagram(d), "") << step << " seed " << seed << " round " << round;
    ASSERT_EQ(checkGeometry(d), "") << step << " seed " << seed << " round " << round;
    ASSERT_EQ(checkJumps(d), "") << step << " seed " << seed << " round " << round;
}

TEST(RandomEdits, InvariantsHoldAfterEveryEdit) {
    // There are 40 fixed seeds of 60 edits each, so every run repeats the same sequences.
    for (int seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        Diagram d = startDiagram();
        Selection sel(d);
        for (int round = 0; round < 60; ++round) {
            const int action = std::uniform_int_distribution<int>(0, 9)(rng);
            // About 60% of edits are inserts. An insert is also forced while the diagram has fewer
            // than 4 blocks, so deletes always have blocks to remove.
            if (action < 6 || d.blockCount() < 4) {
                const int link = std::uniform_int_distribution<int>(0, d.linkCount() - 1)(rng);
                int32_t op = kTypes[std::uniform_int_distribution<int>(
                    0, static_cast<int>(std::size(kTypes)) - 1)(rng)];
                int label = -1;
                // A jump needs a label to target. The last label found is used, and when there is
                // none a label is inserted instead.
                if (op == opGoto) {
                    for (int i = 0; i < d.blockCount(); ++i) {
                        if (d.CmdArray[i].Opcode == opLabel) {
                            label = i;
                        }
                    }
                    if (label < 0) {
                        op = opLabel;
                    }
                }
                ASSERT_TRUE(insertOnLink(d, link, op, label).changed());
                ArrangeCommands(d);
                expectSound(d, "insert", seed, round);
            } else if (action < 8) {
                const int i = std::uniform_int_distribution<int>(0, d.blockCount() - 1)(rng);
                DeleteCommand(d, i);
                ArrangeCommands(d);
                expectSound(d, "delete", seed, round);
            } else {
                sel.DeselectAllCommands();
                for (int k = 0; k < 3; ++k) {
                    // The three picks may land on the same block, so the selection is compared
                    // with the Selected flags rather than with 3.
                    sel.SelectCommand(
                        std::uniform_int_distribution<int>(0, d.blockCount() - 1)(rng), false,
                        true);
                }
                int chosen = 0;
                for (const TCommand& c : d.CmdArray) {
                    chosen += c.Selected ? 1 : 0;
                }
                ASSERT_EQ(chosen, sel.SelectedCount);
                DeleteSelectedCommands(d);
                // After the deletion, the selection's count and current block are reset, because
                // the old indices no longer name the same blocks.
                sel.SelectedCount = 0;
                sel.CurrentCommand = -1;
                ArrangeCommands(d);
                expectSound(d, "delete selection", seed, round);
            }
        }
        // The stored forms load back into the same diagram.
        Diagram back;
        // The commands and links are packed, unpacked and loaded into an empty diagram; an empty
        // string means the load succeeded.
        ASSERT_EQ(back.loadStored(*unpackCommands(packCommands(d.storedCommands())),
                                  *unpackLinks(packLinks(d.storedLinks()))),
                  "");
        // Positions are compared after arranging the loaded diagram, which checks that the layout
        // follows from the stored form alone.
        ArrangeCommands(back);
        EXPECT_EQ(packCommands(back.storedCommands()), packCommands(d.storedCommands()));
        for (int i = 0; i < d.blockCount(); ++i) {
            EXPECT_EQ(back.CmdArray[i].Left, d.CmdArray[i].Left);
            EXPECT_EQ(back.CmdArray[i].Top, d.CmdArray[i].Top);
        }
    }
}

}  // namespace
}  // namespace flowchart
