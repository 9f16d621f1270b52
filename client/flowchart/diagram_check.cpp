/*
 * Checks a flowchart's structure by copying each block's and connector's index fields into plain
 * records and walking them from block 0. The walk follows each connector once and marks the blocks
 * and connectors it meets. At a fork it walks the yes branch and then the no branch recursively
 * until each reaches the fork's join, and then goes on from the join's outgoing connector. After
 * the walk, any unmarked block or connector is a fault. For the live diagram, the same check runs
 * on its stored form, and then identities and name slots are checked.
 */
#include "flowchart/diagram_check.h"

#include <QSet>
#include <algorithm>

#include "flowchart/block_catalogue.h"
#include "flowchart/diagram.h"
#include "program/opcode.h"

namespace flowchart {

namespace {

// Index fields of one stored block, in the order checkStored fills them; -1 means none.
struct Node {
    int32_t op, pair, in, in2, out, next, yes, no;
    std::array<int32_t, 4> layout;
};

// Each of the four values must lie in 0..kMaxForkLayout inclusive, so -1 and 0x7fffffff both fail.
bool layoutInBounds(const std::array<int32_t, 4>& layout) {
    return std::all_of(layout.begin(), layout.end(),
                       [](int32_t v) { return v >= 0 && v <= kMaxForkLayout; });
}

struct Edge {
    int32_t from, to, branchLink;
};

// Meant to be used once: run marks visited_ and used_ and never clears them, so a second run would
// see every block as already entered.
class StructureCheck {
public:
    StructureCheck(std::vector<Node> nodes, std::vector<Edge> edges)
        : nodes_(std::move(nodes)),
          edges_(std::move(edges)),
          visited_(nodes_.size(), false),
          used_(edges_.size(), false) {}

    // Ranges are checked before the walk, so the walk can index nodes_ with a connector's ends
    // without testing them again.
    QString run() {
        if (nodes_.empty()) {
            return QStringLiteral("Алгоритм не содержит команд.");
        }
        if (edges_.empty()) {
            return QStringLiteral("Алгоритм не содержит связи команд. Загрузка отменена.");
        }
        if (QString e = checkRanges(); !e.isEmpty()) {
            return e;
        }
        const Node& begin = nodes_[0];
        if (begin.op != opBegin || begin.in != -1) {
            return QStringLiteral("block 0 is not a begin block without an entering connector");
        }
        // Marking the begin block first makes any connector that leads back into it fail as a
        // block entered twice.
        visited_[0] = true;
        // A stop of -1 and a branch connector of -1 select the main chain, which must end at an
        // end block; the depth starts at 0 for forks on the main chain.
        if (runChain(begin.out, 0, -1, -1, 0) < 0) {
            return error_;
        }
        // A block or connector left unmarked here is one the walk from the begin block never
        // reached.
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (!visited_[i]) {
                return QStringLiteral("block %1 is not reached from the begin block").arg(i);
            }
        }
        for (size_t j = 0; j < edges_.size(); ++j) {
            if (!used_[j]) {
                return QStringLiteral("connector %1 is not on the diagram").arg(j);
            }
        }
        return {};
    }

private:
    bool isBlock(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(nodes_.size()); }
    bool isLink(int32_t j) const { return j >= 0 && j < static_cast<int32_t>(edges_.size()); }
    bool blockOrNone(int32_t i) const { return i == -1 || isBlock(i); }
    bool linkOrNone(int32_t j) const { return j == -1 || isLink(j); }

    QString checkRanges() const {
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            // A fork's next field holds its no connector, not a block, so that field is
            // range-checked as a connector for forks only.
            const bool fork = n.op == opIfEqual;
            if (!blockOrNone(n.pair) || !linkOrNone(n.in) || !linkOrNone(n.in2) ||
                !linkOrNone(n.out) || !(fork ? linkOrNone(n.next) : blockOrNone(n.next)) ||
                !blockOrNone(n.yes) || !blockOrNone(n.no)) {
                return QStringLiteral("block %1 holds an index out of range").arg(i);
            }
            // Only a join may hold a second entering connector, and only a fork may hold yes and
            // no blocks.
            if ((n.op != opEndIf && n.in2 != -1) || (!fork && (n.yes != -1 || n.no != -1))) {
                return QStringLiteral("block %1 holds a fork or join field").arg(i);
            }
            if (fork && !layoutInBounds(n.layout)) {
                return QStringLiteral("fork %1 has a layout out of bounds").arg(i);
            }
        }
        for (size_t j = 0; j < edges_.size(); ++j) {
            const Edge& e = edges_[j];
            if (!isBlock(e.from) || !isBlock(e.to) || !linkOrNone(e.branchLink)) {
                return QStringLiteral("connector %1 holds an index out of range").arg(j);
            }
        }
        return {};
    }

    // Keeps the message and returns -1, so a caller can return fail(...) as its own fault result.
    int fail(const QString& what) {
        error_ = what;
        return -1;
    }

    // Follows connectors from `link` (leaving `from`, inside the branch whose connector is
    // `ctx`) until it enters `stop`; returns the connector that enters `stop`, or for the
    // main chain (stop -1) the connector that enters the end block; -1 on a fault.
    int runChain(int32_t link, int32_t from, int32_t ctx, int32_t stop, int depth) {
        for (;;) {
            // A connector that was already used means two blocks share it, or the chain loops back
            // on itself.
            if (!isLink(link) || used_[link]) {
                return fail(
                    QStringLiteral("block %1 leaves by a missing or shared connector").arg(from));
            }
            used_[link] = true;
            const Edge& e = edges_[link];
            // Each connector records its source and the branch it lies in. That branch is the
            // fork's yes or no connector, or -1 on the main chain.
            if (e.from != from || e.branchLink != ctx) {
                return fail(
                    QStringLiteral("connector %1 disagrees with block %2").arg(link).arg(from));
            }
            const Node& source = nodes_[from];
            // A fork's out and next fields are its yes and no connectors, and enterFork checks
            // them, so only other blocks are held to out == link and next == target.
            if (source.op != opIfEqual && (source.out != link || source.next != e.to)) {
                return fail(
                    QStringLiteral("block %1 does not lead where its connector does").arg(from));
            }
            const int32_t to = e.to;
            // The join is already marked by enterFork, so reaching it ends the branch before the
            // twice-entered test.
            if (to == stop) {
                return link;
            }
            if (visited_[to]) {
                return fail(QStringLiteral("block %1 is entered twice").arg(to));
            }
            visited_[to] = true;
            const Node& t = nodes_[to];
            if (t.in != link) {
                return fail(
                    QStringLiteral("block %1 does not name its entering connector").arg(to));
            }
            switch (t.op) {
                // Only the walk of a fork may reach a join, as its stop, and nothing may enter the
                // begin block.
                case opBegin:
                case opEndIf:
                    return fail(QStringLiteral("block %1 stands where it cannot").arg(to));
                case opEnd:
                    // An end block is allowed only on the main chain and must not lead on. Its
                    // next may be -1, and values below -1 were already refused by checkRanges.
                    if (stop != -1 || t.out != -1 || t.next >= 0) {
                        return fail(
                            QStringLiteral("end block %1 inside a branch or leading on").arg(to));
                    }
                    return link;
                case opIfEqual: {
                    const int32_t join = enterFork(to, depth);
                    if (join < 0) {
                        return -1;
                    }
                    // The walk resumes at the join, so the next loop checks the join's own out and
                    // next fields against its outgoing connector.
                    from = join;
                    link = nodes_[join].out;
                    break;
                }
                default:
                    from = to;
                    link = t.out;
                    break;
            }
        }
    }

    // Checks fork `f` with both branches; returns its join, or -1 on a fault.
    int enterFork(int32_t f, int depth) {
        // A join that was already visited would mean two forks name the same join. Marking it
        // before the branches are walked lets each branch stop at it.
        const Node& fork = nodes_[f];
        const int32_t join = fork.pair;
        if (!isBlock(join) || nodes_[join].op != opEndIf || nodes_[join].pair != f ||
            visited_[join]) {
            return fail(QStringLiteral("fork %1 is not paired with its own join").arg(f));
        }
        // The outermost fork gets depth 0, so at most kMaxForkDepth forks can nest before the
        // recursion is refused.
        if (depth >= kMaxForkDepth) {
            return fail(QStringLiteral("forks nest deeper than %1").arg(kMaxForkDepth));
        }
        visited_[join] = true;
        const int32_t yes = fork.out;
        const int32_t no = fork.next;
        // For an empty branch, the branch connector leads straight to the join, and the fork's yes
        // or no field names the join.
        if (!isLink(yes) || !isLink(no) || yes == no || edges_[yes].to != fork.yes ||
            edges_[no].to != fork.no) {
            return fail(QStringLiteral("fork %1 does not lead into its branches").arg(f));
        }
        const int yesIn = runChain(yes, f, yes, join, depth + 1);
        if (yesIn < 0) {
            return -1;
        }
        const int noIn = runChain(no, f, no, join, depth + 1);
        if (noIn < 0) {
            return -1;
        }
        // The join must name the last connector of the yes branch as in and the last of the no
        // branch as in2; swapped entries fail here.
        if (nodes_[join].in != yesIn || nodes_[join].in2 != noIn) {
            return fail(
                QStringLiteral("join %1 does not name the connectors entering it").arg(join));
        }
        return join;
    }

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<bool> visited_;
    std::vector<bool> used_;
    QString error_;
};

// Checks that a row defining nothing holds slot -1, and that a defining row holds -1 when its
// value is empty. Otherwise the row must hold a slot in range whose name equals the value, and no
// slot may be held twice. An opcode missing from the catalogue defines nothing in any row.
QString checkNameSlots(const Diagram& d) {
    // The prefix keeps variable slot 3 and label slot 3 apart as different keys.
    QSet<QString> taken;  // "V<slot>" or "L<slot>"
    for (int i = 0; i < d.blockCount(); ++i) {
        const TCommand& c = d.CmdArray[i];
        const BlockType* type = findBlockType(c.Opcode);
        for (int r = 0; r < 4; ++r) {
            const TParam& p = c.Params[r];
            const bool defines =
                type && r < type->paramCount && type->params[r].defines != Defines::Nothing;
            if (!defines) {
                if (p.VarIndex != -1) {
                    return QStringLiteral("block %1 row %2 holds a slot it does not define")
                        .arg(i)
                        .arg(r);
                }
                continue;
            }
            const bool label = type->params[r].defines == Defines::Label;
            const QStringList& names = label ? d.LabelNames : d.VarNames;
            if (p.Value.isEmpty() ? p.VarIndex != -1
                                  : (p.VarIndex < 0 || p.VarIndex >= names.size() ||
                                     names[p.VarIndex] != p.Value)) {
                return QStringLiteral("block %1 row %2 and its name slot disagree").arg(i).arg(r);
            }
            if (p.VarIndex >= 0) {
                const QString key = (label ? QStringLiteral("L") : QStringLiteral("V")) +
                                    QString::number(p.VarIndex);
                if (taken.contains(key)) {
                    return QStringLiteral("block %1 row %2 shares a name slot").arg(i).arg(r);
                }
                taken.insert(key);
            }
        }
    }
    // The reverse direction: a non-empty name in either list must be held by some row.
    for (int s = 0; s < d.VarNames.size(); ++s) {
        if (!d.VarNames[s].isEmpty() && !taken.contains(QStringLiteral("V%1").arg(s))) {
            return QStringLiteral("variable slot %1 has no defining block").arg(s);
        }
    }
    for (int s = 0; s < d.LabelNames.size(); ++s) {
        if (!d.LabelNames[s].isEmpty() && !taken.contains(QStringLiteral("L%1").arg(s))) {
            return QStringLiteral("label slot %1 has no label block").arg(s);
        }
    }
    return {};
}

}  // namespace

// Copies only the index fields and the fork layout of the stored records; names, identities and
// parameters are not checked here.
QString checkStored(const std::vector<TStoredCommand>& commands,
                    const std::vector<TStoredLink>& links) {
    std::vector<Node> nodes;
    nodes.reserve(commands.size());
    for (const TStoredCommand& c : commands) {
        nodes.push_back(Node{c.Opcode, c.PairIndex, c.InLink, c.InLink2, c.OutLink, c.NextIndex,
                             c.YesIndex, c.NoIndex, c.BranchLayout});
    }
    std::vector<Edge> edges;
    edges.reserve(links.size());
    for (const TStoredLink& l : links) {
        edges.push_back(Edge{l.FromIndex, l.ToIndex, l.BranchLink});
    }
    return StructureCheck(std::move(nodes), std::move(edges)).run();
}

// The stored form is checked first. Then each identity must be unique, must be found at its own
// index by the lookup, and must lie below NextCommandId.
QString checkDiagram(const Diagram& d) {
    if (QString e = checkStored(d.storedCommands(), d.storedLinks()); !e.isEmpty()) {
        return e;
    }
    QSet<uint32_t> ids;
    for (int i = 0; i < d.blockCount(); ++i) {
        const TCommand& c = d.CmdArray[i];
        if (ids.contains(c.UniqueId) || d.FindCommandById(c.UniqueId) != i ||
            c.UniqueId >= d.NextCommandId) {
            return QStringLiteral("block %1 has a wrong identity").arg(i);
        }
        ids.insert(c.UniqueId);
    }
    return checkNameSlots(d);
}

}  // namespace flowchart
