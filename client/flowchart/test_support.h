#pragma once
// Builders and checks shared by the flowchart tests.

#include <gtest/gtest.h>

#include "flowchart/block_catalogue.h"
#include "flowchart/diagram.h"
#include "flowchart/diagram_check.h"
#include "flowchart/edits.h"
#include "flowchart/layout.h"
#include "program/opcode.h"

namespace flowchart::testing {

inline Diagram startDiagram() {
    Diagram d;
    d.ClearConstructor(true);
    ArrangeCommands(d);
    return d;
}

// The connector that enters the end of a fork's branch (the join's yes or no entry).
inline int branchEndLink(const Diagram& d, int fork, TBranch branch) {
    const TCommand& join = d.CmdArray[d.CmdArray[fork].PairIndex];
    return branch == brNo ? join.InLink2 : join.InLink;
}

// The connector entering the end block.
inline int endLink(const Diagram& d) {
    for (int i = 0; i < d.blockCount(); ++i) {
        if (d.CmdArray[i].Opcode == opEnd) {
            return d.CmdArray[i].InLink;
        }
    }
    return -1;
}

// Appends a block at the end of a branch (or of the main chain with fork -1); returns the
// new block's index.
inline int append(Diagram& d, int fork, TBranch branch, int32_t opcode, int label = -1) {
    const int link = fork < 0 ? endLink(d) : branchEndLink(d, fork, branch);
    const EditResult r = insertOnLink(d, link, opcode, label);
    EXPECT_FALSE(r.inserted.empty());
    return d.FindCommandById(r.inserted.front());
}

// Jumps made and kept by the edits point at a label block or nowhere.
inline QString checkJumps(const Diagram& d) {
    for (int i = 0; i < d.blockCount(); ++i) {
        const TCommand& c = d.CmdArray[i];
        if (c.Opcode == opGoto && c.PairIndex != -1 &&
            (!d.validBlock(c.PairIndex) || d.CmdArray[c.PairIndex].Opcode != opLabel)) {
            return QStringLiteral("jump %1 points at a block that is not a label").arg(i);
        }
    }
    return {};
}

// Geometry every arranged diagram keeps: each fork's branches lie inside the fork's width on
// their own side of its axis, and no two blocks overlap.
inline QString checkGeometry(const Diagram& d) {
    for (int f = 0; f < d.blockCount(); ++f) {
        const TCommand& fork = d.CmdArray[f];
        if (!fork.isFork()) {
            continue;
        }
        const int axis = fork.Left + fork.Layout[2] + kForkMargin;
        for (const TBranch b : {brNo, brYes}) {
            int guard = d.blockCount();
            for (int k = b == brYes ? fork.YesIndex : fork.NoIndex;
                 k != fork.PairIndex && guard-- > 0;) {
                const TCommand& c = d.CmdArray[k];
                const bool inside =
                    b == brNo ? (c.Left >= fork.Left && c.right() <= axis - 28)
                              : (c.Left >= axis + kForkMargin && c.right() <= fork.right());
                if (!inside) {
                    return QStringLiteral("block %1 sticks out of fork %2").arg(k).arg(f);
                }
                k = c.isFork() ? d.CmdArray[c.PairIndex].NextIndex : c.NextIndex;
            }
        }
    }
    for (int a = 0; a < d.blockCount(); ++a) {
        const TCommand& x = d.CmdArray[a];
        for (int b = a + 1; b < d.blockCount(); ++b) {
            const TCommand& y = d.CmdArray[b];
            if (x.Left < y.right() && y.Left < x.right() && x.Top < y.bottom() &&
                y.Top < x.bottom()) {
                return QStringLiteral("blocks %1 and %2 overlap").arg(a).arg(b);
            }
        }
    }
    return {};
}

}  // namespace flowchart::testing
