/*
 * Supplies subroutine bodies and splices them into a compiled program. MemorySubroutines keeps a
 * name-to-code list and a code-to-body map. readSubroutineReplies builds a body from a commands
 * reply and then a links reply. InsertSubroutine validates the body with subroutineDefect, then
 * appends its commands after the program's last command, dropping the stored begin and end and
 * prefixing names with SubrtnCounter. It then re-adds the links with shifted indexes and leaves
 * the links into the stored end as pending links.
 */
#include "subroutine.h"

#include <algorithm>

#include "wire/byte_io.h"
#include "wire/packet.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

void MemorySubroutines::add(int32_t code, const QString& name, SubroutineBody body) {
    // Names are kept in a list, so a repeated name is kept and codeOf returns its first entry; a
    // repeated code replaces the body.
    names_.emplace_back(name, code);
    bodies_[code] = std::move(body);
}

std::optional<int32_t> MemorySubroutines::codeOf(const QString& name) const {
    for (const auto& [n, code] : names_) {
        if (n == name) {
            return code;
        }
    }
    return std::nullopt;
}

SubroutineFetch MemorySubroutines::fetch(int32_t code) {
    auto it = bodies_.find(code);
    if (it == bodies_.end()) {
        // An unknown code yields errNoSubroutine as the server error and no body.
        return {std::nullopt, errNoSubroutine, {}};
    }
    return {it->second, 0, {}};
}

QByteArray buildSubroutineRequest(int32_t requestCode, int32_t subroutineCode) {
    QByteArray m = packet::make(requestCode);
    wire::putI32(m, packet::kOffBody, subroutineCode);
    return m;
}

namespace {

// Checks the reply's kind and code; an error text or code when it is not the success.
bool replyAccepted(const QByteArray& reply, int32_t success, SubroutineFetch& out) {
    if (packet::kind(reply) == packet::kKindError) {
        out.serverError = packet::code(reply);
        return false;
    }
    if (packet::code(reply) != success) {
        out.message =
            u("Не пришло подтверждение с сервера #") + QString::number(packet::code(reply));
        return false;
    }
    return true;
}

}  // namespace

SubroutineFetch readSubroutineReplies(const QByteArray& reply139, const QByteArray& reply140) {
    SubroutineFetch out;
    SubroutineBody body;
    // Success codes are the request codes plus 100. The commands reply is fully checked before the
    // links reply is looked at.
    if (!replyAccepted(reply139, rqSendSubrtnCommands + 100, out)) {
        return out;
    }
    auto commands = readCommandsBlob(reply139, packet::kOffBody);
    // An unparsable blob counts as damaged, while a blob that parses empty gets its own message.
    if (!commands) {
        out.message = u("Подпрограмма повреждена.");
        return out;
    }
    if (commands->empty()) {
        out.message = u("Подпрограмма не содержит команд.");
        return out;
    }
    if (!replyAccepted(reply140, rqSendSubrtnLinks + 100, out)) {
        return out;
    }
    auto links = readLinksBlob(reply140, packet::kOffBody);
    if (!links) {
        out.message = u("Подпрограмма повреждена.");
        return out;
    }
    if (links->empty()) {
        out.message = u("Подпрограмма не содержит связи команд.");
        return out;
    }
    out.body = SubroutineBody{std::move(*commands), std::move(*links)};
    return out;
}

// Each `%` toggles between outside and inside a variable, and the prefix goes right after each
// opening `%`. With counter 3, "a%x%b" becomes "a%V3_x%b". An unmatched last `%` still gets the
// prefix.
QString AddPrefixToVar(const QString& text, int counter) {
    const QString prefix = QStringLiteral("V%1_").arg(counter);
    QString out;
    out.reserve(text.size() + 8);
    bool open = false;
    for (QChar c : text) {
        out += c;
        if (c == QLatin1Char('%')) {
            if (!open) {
                out += prefix;
            }
            open = !open;
        }
    }
    return out;
}

QString subroutineDefect(const SubroutineBody& body) {
    const auto& cmds = body.commands;
    const auto& links = body.links;
    const auto n = static_cast<int64_t>(cmds.size());
    const auto m = static_cast<int64_t>(links.size());
    const QString damaged = u("Подпрограмма повреждена.");
    if (n == 0) {
        return u("Подпрограмма не содержит команд.");
    }
    if (m == 0) {
        return u("Подпрограмма не содержит связи команд.");
    }
    // The body must have at least one command and one link, with begin at 0 and end at 1. No later
    // command may be a begin or an end, and a PairIndex must be -1 or lie in 2..n-1.
    if (n < 2 || cmds[0].Opcode != opBegin || cmds[1].Opcode != opEnd) {
        return damaged;
    }
    for (int64_t i = 2; i < n; ++i) {
        const TStoredCommand& c = cmds[i];
        if (c.Opcode == opBegin || c.Opcode == opEnd || c.PairIndex < -1 || c.PairIndex == 0 ||
            c.PairIndex == 1 || c.PairIndex >= n) {
            return damaged;
        }
    }
    int enteringEnd = 0;
    for (int64_t i = 0; i < m; ++i) {
        const TStoredLink& l = links[i];
        // Link 0, and only link 0, leaves begin. Nothing leaves end or enters begin, and every
        // index must fall inside its array.
        if (l.FromIndex < 0 || l.FromIndex >= n || l.ToIndex < 0 || l.ToIndex >= n ||
            l.FromIndex == 1 || l.ToIndex == 0 || (l.FromIndex == 0) != (i == 0) ||
            l.BranchLink < -1 || l.BranchLink >= m) {
            return damaged;
        }
        // A link leaves a fork exactly when it names itself; any other branch link names
        // a link that leaves a fork.
        const bool fromFork = cmds[l.FromIndex].Opcode == opIfEqual;
        // The named link may come later and is not checked yet: its start is range-checked here.
        const int64_t branchFrom = l.BranchLink >= 0 ? links[l.BranchLink].FromIndex : 0;
        if (fromFork != (l.BranchLink == i) || branchFrom < 0 || branchFrom >= n ||
            (l.BranchLink >= 0 && cmds[branchFrom].Opcode != opIfEqual)) {
            return damaged;
        }
        // A fork may not lead straight into the end.
        if (l.ToIndex == 1 && fromFork) {
            return damaged;
        }
        enteringEnd += l.ToIndex == 1 ? 1 : 0;
    }
    // Exactly one link may enter the end; zero or two count as damaged.
    return enteringEnd == 1 ? QString() : damaged;
}

namespace {

void prefixParams(TStoredCommand& c, int n) {
    const QString v = QStringLiteral("V%1_").arg(n);
    auto prefix = [&](int param) { c.setParamText(param, v + c.paramText(param)); };
    // Goto and label names get "L<n>_". Dial, record and log-event parameters prefix only their
    // %variables%. Box opcodes prefix whole parameters. The listed opcodes are left alone, other
    // opcodes in 13..49 prefix parameter 1, and anything else is untouched.
    switch (c.Opcode) {
        case opGoto:
        case opLabel:
            c.setParamText(1, QStringLiteral("L%1_").arg(n) + c.paramText(1));
            return;
        case opDial:
        case opRecordVoiceMail:
            c.setParamText(1, AddPrefixToVar(c.paramText(1), n));
            return;
        case opBoxExists:
        case opIsBoxEmpty:
            prefix(1);
            prefix(2);
            return;
        case opCheckBoxPassword:
            prefix(1);
            prefix(2);
            prefix(3);
            return;
        case opLogEvent:
            c.setParamText(2, AddPrefixToVar(c.paramText(2), n));
            return;
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 23:
        case 24:
        case 27:
        case 28:
        case 30:
        case 42:
        case 43:
            return;
        default:
            if (c.Opcode >= 13 && c.Opcode <= 49) {
                prefix(1);
            }
            return;
    }
}

}  // namespace

QString InsertSubroutine(CompiledProgram& p, const SubroutineBody& body, int32_t branchLink,
                         TBranch branch) {
    if (QString defect = subroutineDefect(body); !defect.isEmpty()) {
        return defect;
    }
    // The program must already have commands and no pending link, since link 0 is attached to its
    // last command.
    if (p.CompiledCommands.empty() || p.hasPendingLink()) {
        return u("Подпрограмма не может быть вставлена в это место программы.");
    }
    const int n = p.SubrtnCounter;
    const auto& cmds = body.commands;
    const auto& links = body.links;
    const auto before = static_cast<int32_t>(p.CompiledCommands.size()) - 1;
    // With 10 commands, before is 9 and offset is 8, so stored command 2 lands at 10, right after
    // the last one.
    const int32_t offset = before - 1;  // stored command j becomes j + offset
    const auto linkOffset = static_cast<int32_t>(p.CompiledLinks.size());

    for (size_t j = 2; j < cmds.size(); ++j) {
        TStoredCommand c = cmds[j];
        prefixParams(c, n);
        if (c.PairIndex >= 0) {
            c.PairIndex += offset;
        }
        // The index fields are rebuilt from the links below.
        c.InLink = c.InLink2 = c.OutLink = c.NextIndex = c.YesIndex = c.NoIndex = -1;
        const int32_t index = p.AddCompiledCommand(c.Opcode);
        // AddCompiledCommand only allocates the slot; the whole prefixed command is then copied
        // over it.
        p.CompiledCommands[index] = c;
    }

    // The branch a stored branch link opens: yes when it is its fork's yes link.
    auto branchOf = [&](int32_t storedLink) {
        const TStoredCommand& fork = cmds[links[storedLink].FromIndex];
        // A link is a fork's yes link when the fork's OutLink names it; otherwise it is the no
        // link.
        return fork.OutLink == storedLink ? brYes : brNo;
    };
    for (size_t i = 0; i < links.size(); ++i) {
        const TStoredLink& l = links[i];
        const auto self = static_cast<int32_t>(i);
        int32_t bl = branchLink;
        TBranch br = branch;
        // These links inherit the caller's branch link and branch, so the inserted code sits
        // inside whatever branch it was placed in.
        if (i == 0 || l.ToIndex == 1 || l.BranchLink < 0) {
            // enters or leaves the subroutine, or lies on its main chain: the caller's branch
        } else if (l.BranchLink == self) {
            // A link leaving a fork opens a new branch with no parent branch link.
            bl = -1;
            br = branchOf(self);
        } else {
            // A link inside a nested branch points to its opening fork link, shifted by
            // linkOffset.
            bl = l.BranchLink + linkOffset;
            br = branchOf(l.BranchLink);
        }
        // Link 0 leaves the program's last command instead of the stored begin.
        const int32_t from = i == 0 ? before : l.FromIndex + offset;
        if (l.ToIndex == 1) {
            // Links into the stored end stay pending, to be attached to whatever the caller adds
            // next.
            p.AddPendingLink(from, bl, br);
        } else {
            p.AddCommandLink(from, l.ToIndex + offset, bl, br);
        }
    }

    // A subroutine that opens a fork's branch widens it to its own widest fork.
    if (p.CompiledCommands[before].Opcode == opIfEqual) {
        const TStoredCommand* widest = nullptr;
        int32_t width = 0;
        for (size_t j = 2; j < cmds.size(); ++j) {
            const int32_t w = forkWidth(cmds[j].BranchLayout);
            if (cmds[j].Opcode == opIfEqual && (!widest || w > width)) {
                widest = &cmds[j];
                width = w;
            }
        }
        if (widest) {
            const int32_t half =
                branch == brYes ? widest->BranchLayout[2] : widest->BranchLayout[3];
            p.FitIfEqualWidth(before, width, half, branch);
        }
    }
    // Bumping the counter gives the next insertion fresh label and variable prefixes.
    p.SubrtnCounter = n + 1;
    return {};
}

}  // namespace menu
