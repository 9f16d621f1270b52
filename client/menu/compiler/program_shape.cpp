/*
 * Checks that a compiled program is well formed and stops at the first defect it finds. First it
 * requires command 0 to be opBegin, then CheckLinks must pass, then linkDefect, fieldDefect and
 * flowDefect run in that order. The later checks index `cmds` and `links` directly with values
 * taken from commands and links, so they depend on the earlier checks having passed. Each check
 * returns an English description of what is wrong, or an empty string.
 */
#include "program_shape.h"

#include "program/program_check.h"

namespace menu {

namespace {

using Commands = std::vector<TStoredCommand>;
using Links = std::vector<TStoredLink>;

// Each link agrees with the fields of both of its ends.
QString linkDefect(const Commands& cmds, const Links& links) {
    for (size_t i = 0; i < links.size(); ++i) {
        const auto j = static_cast<int32_t>(i);
        const TStoredLink& l = links[i];
        const TStoredCommand& a = cmds[l.FromIndex];
        const TStoredCommand& b = cmds[l.ToIndex];
        // A fork's link must be either its yes link (OutLink to YesIndex) or its no link
        // (NextIndex holds the link, NoIndex the target). Any other command leaves by OutLink to
        // NextIndex.
        const bool leaves = a.Opcode == opIfEqual ? (a.OutLink == j && a.YesIndex == l.ToIndex) ||
                                                        (a.NextIndex == j && a.NoIndex == l.ToIndex)
                                                  : a.OutLink == j && a.NextIndex == l.ToIndex;
        // A join may be entered by either of its two in links; every other command has one.
        const bool enters = b.Opcode == opEndIf ? b.InLink == j || b.InLink2 == j : b.InLink == j;
        if (!leaves || !enters) {
            return QStringLiteral("link %1 disagrees with its commands").arg(i);
        }
    }
    return {};
}

// Each command has the links its kind needs, and each names a link that really leaves
// or enters it.
QString fieldDefect(const Commands& cmds, const Links& links) {
    for (size_t i = 0; i < cmds.size(); ++i) {
        const auto c = static_cast<int32_t>(i);
        const TStoredCommand& cmd = cmds[i];
        // A link named in a field must exist (non-negative) and must start or end at this command.
        auto from = [&](int32_t link) { return link >= 0 && links[link].FromIndex == c; };
        auto to = [&](int32_t link) { return link >= 0 && links[link].ToIndex == c; };
        // An end has no out link, a fork needs both OutLink and NextIndex as leaving links, and
        // every other command needs one.
        const bool outs = cmd.Opcode == opEnd       ? cmd.OutLink < 0
                          : cmd.Opcode == opIfEqual ? from(cmd.OutLink) && from(cmd.NextIndex)
                                                    : from(cmd.OutLink);
        const bool ins = cmd.Opcode == opBegin   ? cmd.InLink < 0
                         : cmd.Opcode == opEndIf ? to(cmd.InLink) && to(cmd.InLink2)
                                                 : to(cmd.InLink);
        if (!outs || !ins) {
            return QStringLiteral("command %1 lacks a link").arg(i);
        }
        const int32_t pair = cmd.PairIndex;
        const auto n = static_cast<int32_t>(cmds.size());
        // A fork's pair must be a join that names the fork back. A join must pair with a fork, and
        // a goto with a label; other commands are unconstrained.
        const bool paired =
            cmd.Opcode == opIfEqual
                ? pair >= 0 && pair < n && cmds[pair].Opcode == opEndIf && cmds[pair].PairIndex == c
            : cmd.Opcode == opEndIf ? pair >= 0 && pair < n && cmds[pair].Opcode == opIfEqual
            : cmd.Opcode == opGoto  ? pair >= 0 && pair < n && cmds[pair].Opcode == opLabel
                                    : true;
        if (!paired) {
            return QStringLiteral("command %1 is not paired").arg(i);
        }
    }
    return {};
}

// Every command is reached from the begin command along the links, and no path of links
// comes back to a command on it.
QString flowDefect(const Commands& cmds, const Links& links) {
    std::vector<std::vector<int32_t>> next(cmds.size());
    for (const TStoredLink& l : links) {
        next[l.FromIndex].push_back(l.ToIndex);
    }
    // Iterative depth-first search over three states: reaching a target that is still open means
    // the links loop.
    enum : uint8_t { kNew, kOpen, kDone };
    std::vector<uint8_t> state(cmds.size(), kNew);
    std::vector<std::pair<int32_t, size_t>> stack{{0, 0}};
    state[0] = kOpen;
    while (!stack.empty()) {
        // The reference into stack.back() is not used after emplace_back, which may reallocate the
        // stack.
        auto& [node, edge] = stack.back();
        if (edge == next[node].size()) {
            state[node] = kDone;
            stack.pop_back();
            continue;
        }
        const int32_t target = next[node][edge++];
        if (state[target] == kOpen) {
            return QStringLiteral("the links loop at command %1").arg(target);
        }
        // Targets already done are skipped, so a join reached along two branches is not a loop.
        if (state[target] == kNew) {
            state[target] = kOpen;
            stack.emplace_back(target, 0);
        }
    }
    // Any command not marked done was never reached from command 0.
    for (size_t i = 0; i < cmds.size(); ++i) {
        if (state[i] != kDone) {
            return QStringLiteral("command %1 is not reached").arg(i);
        }
    }
    return {};
}

}  // namespace

QString programShapeDefect(const Commands& cmds, const Links& links) {
    if (cmds.empty() || cmds[0].Opcode != opBegin) {
        return QStringLiteral("the program does not start with its begin command");
    }
    if (!CheckLinks(cmds, links)) {
        return QStringLiteral("an index names no command or link");
    }
    for (const auto& check : {linkDefect, fieldDefect, flowDefect}) {
        if (QString defect = check(cmds, links); !defect.isEmpty()) {
            return defect;
        }
    }
    return {};
}

}  // namespace menu
