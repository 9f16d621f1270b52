/*
 * Builds the compiler's command and link arrays so both ends of each link agree: one call appends
 * a link and writes the source's out fields and the target's in fields. A pending link is made
 * before its target exists and is completed by the next AddCompiledCommand, so that call must come
 * before another pending link replaces it. Fork layouts grow outward through enclosing forks,
 * found through each link's BranchLink. Gotos are bound to labels in a separate pass once all
 * commands exist.
 */
#include "compiled_program.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <cstring>

namespace menu {

namespace {
// Clamps into the int32 range instead of wrapping, so oversized stored widths stay at INT32_MAX or
// INT32_MIN.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

int32_t forkWidth(const std::array<int32_t, 4>& layout) {
    return saturate(int64_t{layout[2]} + layout[3] + 60);
}

uint8_t paramCountOf(int32_t opcode) {
    switch (opcode) {
        case 11:
        case 12:
        case 20:
        case 21:
        case 22:
        case 28:
        case 31:
        case 32:
        case 33:
        case 37:
        case 38:
        case 40:
        case 41:
        case 44:
        case 45:
        case 47:
        case 49:
            return 1;
        case 14:
        case 26:
        case 29:
        case 34:
        case 35:
        case 39:
        case 46:
        case 48:
            return 2;
        case 36:
            return 3;
        case 13:
        case 25:
            return 4;
        default:
            return 0;
    }
}

void CompiledProgram::reset() {
    CompiledCommands.clear();
    CompiledLinks.clear();
    LabelCounter = 1;
    VarCounter = 1;
    SubrtnCounter = 1;
    pending_.reset();
}

bool CompiledProgram::isFork(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(CompiledCommands.size()) &&
           CompiledCommands[index].Opcode == opIfEqual;
}

bool CompiledProgram::isJoin(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(CompiledCommands.size()) &&
           CompiledCommands[index].Opcode == opEndIf;
}

// Forks start with layout {21, 21, 42, 42}. A pending link already targets this index, because
// AddPendingLink took the command count as its target. Here the new command's in field is written
// and the pending state is cleared, so only this one command takes it.
int32_t CompiledProgram::AddCompiledCommand(int32_t opcode) {
    TStoredCommand cmd = newStoredCommand(opcode);
    cmd.ParamCount = paramCountOf(opcode);
    if (opcode == opIfEqual) {
        cmd.BranchLayout = {21, 21, 42, 42};
    }
    const auto index = static_cast<int32_t>(CompiledCommands.size());
    CompiledCommands.push_back(cmd);
    if (pending_) {
        CompiledLinks[pending_->link].ToIndex = index;
        enter(index, pending_->link, pending_->branch);
        pending_.reset();
    }
    return index;
}

// A join is entered from two sides: the no branch goes to InLink2, every other branch to InLink.
void CompiledProgram::enter(int32_t to, int32_t link, TBranch branch) {
    TStoredCommand& target = CompiledCommands[to];
    if (isJoin(to) && branch == brNo) {
        target.InLink2 = link;
    } else {
        target.InLink = link;
    }
}

namespace {

// On a fork, the no branch puts the link's index, not its target, in NextIndex and the target in
// NoIndex; the yes branch fills OutLink and YesIndex. Other commands take the target in NextIndex
// and the link in OutLink.
void leave(TStoredCommand& source, bool fork, int32_t to, int32_t link, TBranch branch) {
    if (fork && branch == brNo) {
        source.NextIndex = link;
        source.NoIndex = to;
    } else if (fork) {
        source.OutLink = link;
        source.YesIndex = to;
    } else {
        source.NextIndex = to;
        source.OutLink = link;
    }
}

// A label name as its stored bytes, up to the NUL (all 101 bytes when there is none).
QByteArray labelKey(const TParamText& text) {
    // strnlen stops within the buffer, so a name with no NUL is taken as the whole buffer without
    // reading beyond it.
    return QByteArray(text.data(), static_cast<qsizetype>(strnlen(text.data(), text.size())));
}

}  // namespace

// A link leaving a fork records its own index as BranchLink, so the first link of each branch
// names that branch; other links carry the caller's branchLink.
int32_t CompiledProgram::AddCommandLink(int32_t from, int32_t to, int32_t branchLink,
                                        TBranch branch) {
    const auto j = static_cast<int32_t>(CompiledLinks.size());
    const bool fork = isFork(from);
    CompiledLinks.push_back({from, to, fork ? j : branchLink});
    leave(CompiledCommands[from], fork, to, j, branch);
    enter(to, j, branch);
    return j;
}

int32_t CompiledProgram::AddPendingLink(int32_t from, int32_t branchLink, TBranch branch) {
    const auto j = static_cast<int32_t>(CompiledLinks.size());
    const auto to = static_cast<int32_t>(CompiledCommands.size());
    const bool fork = isFork(from);
    CompiledLinks.push_back({from, to, fork ? j : branchLink});
    leave(CompiledCommands[from], fork, to, j, branch);
    pending_ = Pending{j, branch};
    return j;
}

QString CompiledProgram::NewLabelName() {
    return QStringLiteral("@Label%1").arg(LabelCounter++);
}

QString CompiledProgram::NewVarName() {
    return QStringLiteral("@Var%1").arg(VarCounter++);
}

// Example: an inner fork fitted on yes with width 144 and half 42 gets {21, 72, 42, 144}. The
// enclosing fork then receives width 42 + 144 + 60 = 246 with half 42. A brMain branch changes
// nothing.
void CompiledProgram::FitIfEqualWidth(int32_t index, int32_t width, int32_t half, TBranch branch) {
    const auto linkCount = static_cast<int32_t>(CompiledLinks.size());
    // Each step moves one fork outwards; the bound only guards against a link chain
    // that loops.
    for (int32_t step = 0; step <= linkCount && isFork(index); ++step) {
        auto& layout = CompiledCommands[index].BranchLayout;
        if (branch == brYes) {
            layout[3] = width;
            layout[1] = saturate(int64_t{half} + 30);
        } else if (branch == brNo) {
            layout[2] = width;
            layout[0] = saturate(int64_t{half} + 30);
        } else {
            return;
        }
        // The fork's incoming link names, through BranchLink, the first link of the branch it sits
        // in, and that link's source is the enclosing fork. A fork on the main chain, with
        // BranchLink -1, ends the walk.
        const int32_t in = CompiledCommands[index].InLink;
        if (in < 0 || in >= linkCount) {
            return;
        }
        const int32_t h = CompiledLinks[in].BranchLink;
        if (h < 0 || h >= linkCount) {
            return;
        }
        const int32_t outer = CompiledLinks[h].FromIndex;
        if (!isFork(outer)) {
            return;
        }
        // Seen from the outer fork's axis, a fork on the yes side shows its left width layout[2],
        // on the no side its right width layout[3].
        const bool yes = CompiledCommands[outer].OutLink == h;
        width = forkWidth(layout);
        half = yes ? layout[2] : layout[3];
        branch = yes ? brYes : brNo;
        index = outer;
    }
}

// Labels are collected first so gotos may jump forwards as well as backwards; QHash::insert
// replaces an earlier entry, so a later label of the same name wins.
void CompiledProgram::BindGotoLabels() {
    QHash<QByteArray, int32_t> labels;
    for (size_t i = 0; i < CompiledCommands.size(); ++i) {
        const TStoredCommand& c = CompiledCommands[i];
        if (c.Opcode == opLabel) {
            labels.insert(labelKey(c.Param1), static_cast<int32_t>(i));
        }
    }
    for (TStoredCommand& c : CompiledCommands) {
        if (c.Opcode == opGoto) {
            c.PairIndex = labels.value(labelKey(c.Param1), -1);
        }
    }
}

}  // namespace menu
