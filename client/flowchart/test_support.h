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

// On the main chain, a variable "Deep" and `count` forks on it, each in the yes branch of the
// one before; returns the innermost fork.
inline int nestForks(Diagram& d, int count) {
    d.setParamValue(append(d, -1, brMain, opCreateVar), 0, QStringLiteral("Deep"));
    int fork = -1;
    for (int k = 0; k < count; ++k) {
        fork = append(d, fork, fork < 0 ? brMain : brYes, opIfEqual);
        d.setParamValue(fork, 0, QStringLiteral("Deep"));
    }
    return fork;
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

// The diagram in a form that does not depend on the order of the arrays: blocks and
// connectors renumbered in a walk from the begin block (a fork, its yes branch, its no
// branch, its join), then stored byte for byte; with each block's identity and name slots,
// and the slot arrays without their trailing free slots. Undo and redo must bring exactly
// this back.
struct CanonicalState {
    int blockCount = 0;
    QByteArray commands;
    QByteArray links;
    std::vector<uint32_t> ids;
    std::vector<std::array<int32_t, 4>> nameSlots;
    QStringList vars;
    QStringList labels;
    bool operator==(const CanonicalState&) const = default;
};

inline QStringList withoutFreeTail(QStringList names) {
    while (!names.isEmpty() && names.back().isEmpty()) {
        names.removeLast();
    }
    return names;
}

inline CanonicalState canonical(const Diagram& d) {
    std::vector<int> blocks;
    std::vector<int> links;
    const auto walk = [&](auto&& self, int k, int stop) -> void {
        int guard = d.blockCount();
        while (k != stop && d.validBlock(k) && guard-- > 0) {
            const TCommand& c = d.CmdArray[k];
            blocks.push_back(k);
            if (c.isFork()) {
                links.push_back(c.OutLink);
                links.push_back(c.NextIndex);
                self(self, c.YesIndex, c.PairIndex);
                self(self, c.NoIndex, c.PairIndex);
                const TCommand& join = d.CmdArray[c.PairIndex];
                blocks.push_back(c.PairIndex);
                links.push_back(join.OutLink);
                k = join.NextIndex;
            } else {
                if (c.OutLink >= 0) {
                    links.push_back(c.OutLink);
                }
                k = c.NextIndex;
            }
        }
    };
    walk(walk, 0, -1);
    std::vector<int32_t> blockAt(d.blockCount(), -1);
    std::vector<int32_t> linkAt(d.linkCount(), -1);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blockAt[blocks[i]] = static_cast<int32_t>(i);
    }
    for (size_t j = 0; j < links.size(); ++j) {
        linkAt[links[j]] = static_cast<int32_t>(j);
    }
    const auto b = [&](int32_t i) { return d.validBlock(i) ? blockAt[i] : i; };
    const auto l = [&](int32_t j) { return d.validLink(j) ? linkAt[j] : j; };
    CanonicalState s;
    s.blockCount = d.blockCount();
    std::vector<TStoredCommand> commands;
    for (int k : blocks) {
        const TCommand& c = d.CmdArray[k];
        TStoredCommand sc = d.toStored(k);
        sc.PairIndex = b(c.PairIndex);
        sc.YesIndex = b(c.YesIndex);
        sc.NoIndex = b(c.NoIndex);
        sc.NextIndex = c.isFork() ? l(c.NextIndex) : b(c.NextIndex);
        sc.InLink = l(c.InLink);
        sc.InLink2 = l(c.InLink2);
        sc.OutLink = l(c.OutLink);
        commands.push_back(sc);
        s.ids.push_back(c.UniqueId);
        s.nameSlots.push_back({c.Params[0].VarIndex, c.Params[1].VarIndex, c.Params[2].VarIndex,
                               c.Params[3].VarIndex});
    }
    std::vector<TStoredLink> stored;
    for (int j : links) {
        const TCommandLink& x = d.LinkArray[j];
        stored.push_back(TStoredLink{b(x.FromIndex), b(x.ToIndex), l(x.BranchLink)});
    }
    s.commands = packCommands(commands);
    s.links = packLinks(stored);
    s.vars = withoutFreeTail(d.VarNames);
    s.labels = withoutFreeTail(d.LabelNames);
    return s;
}

}  // namespace flowchart::testing
