/*
 * Checks a flowchart diagram block by block and returns the first block that breaks a rule, with
 * the message to show. collect makes one pass over all blocks and gathers the case-folded variable
 * names that other blocks may refer to. For each block, blockRule applies the reference and
 * prompt-file rule of its opcode, serviceParamRule runs the service's per-parameter text check,
 * and then the fork depth and the service's whole-program verdict are tested. Fork depths are
 * computed once for the whole diagram by walking outward from each fork. The first failing rule of
 * a block decides its message, and a lower block index always wins over a higher one.
 */
#include "flowchart/constructor_check.h"

#include <QSet>

#include "flowchart/diagram_check.h"
#include "flowchart/param_rules.h"
#include "program/opcode.h"
#include "program/program_check.h"
#include "text/cp1251.h"
#include "wave/check_wave_format.h"

namespace flowchart {

namespace {

// Messages quote captions with plain double quotes and split lines with a bare carriage return,
// which is the form the tests compare against.
const QString Q = QStringLiteral("\"");
const QString CR = QStringLiteral("\r");

QString quoted(const QString& caption) {
    return Q + caption + Q;
}

// This is the shared message of the rules that find a referenced variable missing.
QString missingVariable(const QString& caption) {
    return QStringLiteral("Команда ") + quoted(caption) + CR +
           QStringLiteral("содержит ссылку на несуществующую переменную!");
}

// Names the check looks references up in, compared without regard to case; an empty name
// names nothing.
class NameSet {
public:
    // Empty names are dropped, so an empty reference can never match. Folding case makes "Count"
    // and "COUNT" the same name.
    void add(const QString& name) {
        if (!name.isEmpty()) {
            names_.insert(name.toCaseFolded());
        }
    }
    bool has(const QString& name) const {
        return !name.isEmpty() && names_.contains(name.toCaseFolded());
    }

private:
    QSet<QString> names_;
};

// collect builds this once per check, and blockRule reads it for every block.
struct Names {
    NameSet defined;     // every variable a block defines
    NameSet input;       // the variables of the two key-input blocks
    NameSet messageIds;  // the variables of the two message-ID blocks
    NameSet logins;      // the variables a voice-mail login may refer to
};

// Each block adds at most one name to defined, at the parameter position declaredParam gives.
// Key-input, create and message-ID opcodes also add their first value to the narrower sets. Block
// order does not matter here, so a reference may name a variable that a later block defines.
Names collect(const Diagram& d) {
    Names n;
    for (const TCommand& c : d.CmdArray) {
        const QString& p1 = c.Params[0].Value;
        // declaredParam returns a 1-based position, with 0 meaning no declared variable. So p = 1
        // reads Params[0].
        if (const int p = declaredParam(c.Opcode); p != 0) {
            n.defined.add(c.Params[p - 1].Value);
        }
        switch (c.Opcode) {
            case opInputUntilKey:
            case opInputCount:
                n.input.add(p1);
                n.logins.add(p1);
                break;
            case opCreateVar:
                n.logins.add(p1);
                break;
            case opGetLastVoiceMailID:
            case opGetMessageID:
                n.messageIds.add(p1);
                break;
            default:
                break;
        }
    }
    return n;
}

// The result is true only when PairIndex names a valid block of the expected opcode. A negative or
// stale index fails instead of being read.
bool pairIs(const Diagram& d, const TCommand& c, int32_t opcode) {
    return d.validBlock(c.PairIndex) && d.CmdArray[c.PairIndex].Opcode == opcode;
}

// The rule of one block: its message, empty when it passes.
QString blockRule(const Diagram& d, const Names& n, const TCommand& c) {
    const QString& C = c.Caption;
    const QString& p1 = c.Params[0].Value;
    const QString& p2 = c.Params[1].Value;
    // Mailbox-number opcodes accept only a variable filled by a key-input block. A variable made
    // by opCreateVar alone is refused.
    if (takesMailboxNumber(c.Opcode)) {
        return n.input.has(p1) ? QString() : missingVariable(C);
    }
    switch (c.Opcode) {
        case opPlayFile:
            return CheckFile(C, p1);
        case opIfEqual:
            // A fork needs a variable that some block defines. A setter naming the variable does
            // not count as defining it.
            if (!n.defined.has(p1)) {
                return QStringLiteral(
                    "Команда \"ЕСЛИ РАВНО\" содержит ссылку на несуществующую переменную!");
            }
            if (!pairIs(d, c, opEndIf)) {
                return QStringLiteral("Команда \"ЕСЛИ РАВНО\" не связана с \"КОНЕЦ ЕСЛИ\"!");
            }
            return {};
        case opEndIf:
            return pairIs(d, c, opIfEqual)
                       ? QString()
                       : QStringLiteral("\"КОНЕЦ ЕСЛИ\" не связан с командой \"ЕСЛИ РАВНО\"!");
        case opGoto:
            if (!pairIs(d, c, opLabel)) {
                return QStringLiteral("Неверная ссылка в команде перехода!");
            }
            // Label names compare exactly, case included, unlike variable names. Renaming either
            // side, or changing only its case, breaks the jump.
            if (p1 != d.CmdArray[c.PairIndex].Params[0].Value) {
                return QStringLiteral("Имя метки команды перехода не совпадает") + CR +
                       QStringLiteral("с именем метки в команде \"Метка\"!");
            }
            return {};
        case opLabel:
            // A label passes only with a negative PairIndex, because jumps point at labels and not
            // the reverse.
            return c.PairIndex < 0 ? QString()
                                   : QStringLiteral("Метка содержит ссылку на команду!");
        case opDial:
            // An empty number fails before telephoneTextOk is asked. Variables inside the number
            // are checked against the diagram's VarNames, not the collected sets.
            if (p1.isEmpty() || !telephoneTextOk(p1, d.VarNames)) {
                return QStringLiteral("Команда \"Набрать номер\" содержит") + CR +
                       QStringLiteral("неправильный номер!");
            }
            return {};
        case opRecordVoiceMail: {
            // The prompt in the second parameter is checked first, so a bad file is reported even
            // when the login is also wrong.
            if (QString m = CheckFile(C, p2); !m.isEmpty()) {
                return m;
            }
            // A login "%name%" refers to a variable; an empty login refers to nothing.
            const QString login = p1.trimmed();
            // For " %Who% ", trimming gives "%Who%", and mid(1, size - 2) strips the first and
            // last characters to give "Who". A lone "%" yields an empty name, which has() refuses.
            // A login that does not start with '%' is a plain user name and is not looked up.
            if (login.startsWith(QLatin1Char('%')) &&
                !n.logins.has(login.size() >= 2 ? login.mid(1, login.size() - 2) : QString())) {
                return missingVariable(C);
            }
            return {};
        }
        case opDeleteVoiceMail:
            // Message IDs must come from the message-ID blocks; a key-input variable is refused.
            return n.messageIds.has(p1) ? QString() : missingVariable(C);
        case opPlayVoiceMail:
            if (!n.messageIds.has(p1)) {
                return missingVariable(C);
            }
            // Only blank text fails, so a format such as "0" passes.
            if (p2.trimmed().isEmpty()) {
                return QStringLiteral("В команде ") + quoted(C) + CR +
                       QStringLiteral("не указан формат даты!");
            }
            return {};
        case opCheckBoxPassword:
            // Both the first and the second value must be key-input variables; one unknown
            // variable is enough to fail.
            if (!n.input.has(p1) || !n.input.has(p2)) {
                return QStringLiteral("Команда \"Проверить пароль ящика\" содержит") + CR +
                       QStringLiteral("ссылку на несуществующую переменную!");
            }
            return {};
        case opLogEvent:
            if (!eventTextOk(p2, d.VarNames)) {
                return QStringLiteral("Команда ") + quoted(C) + QStringLiteral(" содержит") + CR +
                       QStringLiteral("ссылку на несуществующую переменную!");
            }
            return {};
        case opSetVar:
        case opIncVar:
            // Set and increment both need a variable that some other block defines, because
            // neither defines the variable it names.
            return n.defined.has(p1) ? QString() : missingVariable(C);
        default:
            return {};
    }
}

// The service's program check reads each number and key parameter alone: a value it
// refuses, which an imported file may bring, is named here with its parameter.
QString serviceParamRule(const TCommand& c) {
    // ParamTextPasses numbers parameters from 1, hence r + 1, and it receives the value as CP1251
    // bytes. The first refused parameter decides the message.
    for (int r = 0; r < 4; ++r) {
        if (ParamTextPasses(c.Opcode, r + 1, cp1251::encode(c.Params[r].Value))) {
            continue;
        }
        // The check reads touch-tone keys in the end key and the default value of the key
        // inputs, numbers in the rest.
        const bool keys = (c.Opcode == opInputUntilKey && (r == 1 || r == 3)) ||
                          (c.Opcode == opInputCount && r == 3);
        const QString what =
            keys ? QStringLiteral("недопустимые символы!") : QStringLiteral("неправильное число!");
        return QStringLiteral("В команде ") + quoted(c.Caption) + QStringLiteral(" параметр ") +
               quoted(c.Params[r].Name) + CR + QStringLiteral("содержит ") + what;
    }
    return {};
}

// How many forks enclose each fork (-1 for other blocks). The connector entering a fork
// names the connector its branch was entered by, and that one leaves the enclosing fork.
std::vector<int> forkDepths(const Diagram& d) {
    // Non-forks keep -1.
    std::vector<int> depth(d.blockCount(), -1);
    std::vector<int> chain;
    for (int i = 0; i < d.blockCount(); ++i) {
        // A fork already reached by an earlier walk is skipped, so each fork is assigned once.
        if (!d.CmdArray[i].isFork() || depth[i] >= 0) {
            continue;
        }
        chain.clear();
        int base = 0;
        // The chain is capped at blockCount entries, so links that loop cannot make the walk
        // endless.
        for (int f = i; static_cast<int>(chain.size()) < d.blockCount();) {
            chain.push_back(f);
            const int32_t in = d.CmdArray[f].InLink;
            const int32_t branch = d.validLink(in) ? d.LinkArray[in].BranchLink : -1;
            const int32_t outer = d.validLink(branch) ? d.LinkArray[branch].FromIndex : -1;
            // The walk stops at a fork with no enclosing fork, which becomes depth 0 with base
            // still 0.
            if (!d.validBlock(outer) || !d.CmdArray[outer].isFork()) {
                break;
            }
            // When an enclosing fork already has a depth, the chain continues one level below it.
            // For example, an enclosing fork at depth 4 gives the outermost new fork depth 5.
            if (depth[outer] >= 0) {
                base = depth[outer] + 1;
                break;
            }
            f = outer;
        }
        // The chain runs from innermost to outermost, so the reverse walk numbers outward in. For
        // forks A ⊃ B ⊃ C met first at C, the chain is [C, B, A] with base 0, giving A = 0, B = 1
        // and C = 2.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            depth[*it] = base++;
        }
    }
    return depth;
}

// The level count comes from kMaxForkDepth; the test expects the text to read 1000.
QString tooDeepText() {
    return QStringLiteral("Команда \"ЕСЛИ РАВНО\" вложена в другие такие команды") + CR +
           QStringLiteral("глубже %1 уровней!").arg(kMaxForkDepth);
}

}  // namespace

// The outermost fork has depth 0, so depth kMaxForkDepth is one level more than allowed. The scan
// runs in index order and names the lowest such fork.
std::optional<CheckFailure> CheckForkDepth(const Diagram& d) {
    const std::vector<int> depth = forkDepths(d);
    for (int i = 0; i < d.blockCount(); ++i) {
        if (depth[i] >= kMaxForkDepth) {
            return CheckFailure{i, tooDeepText()};
        }
    }
    return std::nullopt;
}

// A name of 100 characters or more fails before the file is looked at. When CheckWaveFormat
// returns false, the file is reported as invalid, which covers an empty name. A readable wave of
// another format sets badFormat instead.
QString CheckFile(const QString& caption, const QString& fileName) {
    if (fileName.size() >= 100) {
        return QStringLiteral("Команда ") + quoted(caption) +
               QStringLiteral(" содержит имя файла,") + CR +
               QStringLiteral("длина которого 100 и более символов!");
    }
    bool badFormat = false;
    if (!wave::CheckWaveFormat(fileName, badFormat)) {
        return QStringLiteral("В команде ") + quoted(caption) +
               QStringLiteral(" указан неверный аудиофайл!");
    }
    if (badFormat) {
        return QStringLiteral("В команде ") + quoted(caption) + QStringLiteral(" формат") + CR +
               QStringLiteral("аудиофайла не совпадает с форматом, используемым") + CR +
               QStringLiteral("Автосекретарем Velmor: 8 бит, моно, 11,025 кГц.");
    }
    return {};
}

std::optional<CheckFailure> CheckConstructor(const Diagram& d) {
    // Names, fork depths and the service verdict are computed once, before the per-block loop.
    const Names names = collect(d);
    // What comes after the check refuses as well: the loader forks nested too deep, the
    // service what its program check refuses. Neither then sees the algorithm.
    const std::vector<int> depth = forkDepths(d);
    // findBadCommand judges the stored commands as a whole, and its result is compared with each
    // block index below.
    const int badForService = findBadCommand(d.storedCommands());
    for (int i = 0; i < d.blockCount(); ++i) {
        const TCommand& c = d.CmdArray[i];
        QString m = blockRule(d, names, c);
        if (m.isEmpty()) {
            m = serviceParamRule(c);
        }
        // Depth is tested only after the block's own rules pass, so a fork that is too deep and
        // also has a missing variable reports the variable.
        if (m.isEmpty() && depth[i] >= kMaxForkDepth) {
            m = tooDeepText();
        }
        // The service verdict comes last, for a block that passed every specific rule.
        if (m.isEmpty() && i == badForService) {
            m = QStringLiteral("Команда ") + quoted(c.Caption) + CR +
                QStringLiteral("не будет принята сервером!");
        }
        if (!m.isEmpty()) {
            return CheckFailure{i, m};
        }
    }
    return std::nullopt;
}

}  // namespace flowchart
