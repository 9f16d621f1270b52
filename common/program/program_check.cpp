/*
 * Checks a compiled program in two passes. collectNames first gathers, over the whole program, the
 * upper-cased names each kind of command supplies. findBadCommand then walks the commands in order
 * and stops at the first whose indices or parameters fail. Integer parameters are judged as stored
 * bytes, decoded from Windows-1251 and converted by textToInt32. CheckLinks separately bounds link
 * fields by the link list, which indicesPass cannot see.
 */
#include "program/program_check.h"

#include <QSet>

#include "text/cp1251.h"

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// Characters of the parameter up to its NUL, as stored.
QByteArray rawParam(const TStoredCommand& cmd, int number) {
    const TParamText& field = cmd.param(number);
    qsizetype len = 0;
    // A field with no NUL yields all kParamTextSize bytes.
    while (len < kParamTextSize && field[len] != '\0') {
        ++len;
    }
    return QByteArray(field.data(), len);
}

bool isKeyChar(char c) {
    const char u = UpCaseChar(c);
    return u == '#' || u == '*' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'D');
}

bool isDefaultKeys(const QByteArray& text) {
    // An empty default passes, while a blank anywhere fails.
    for (char c : text) {
        if (c != '-' && !isKeyChar(c)) {
            return false;
        }
    }
    return true;
}

QString nameOf(const TStoredCommand& cmd, int number) {
    // QString::toUpper is Unicode-aware, so Cyrillic names match without case, unlike UpCaseChar.
    return cmd.paramText(number).toUpper();
}

// Upper-cased names that the program's commands put in Param1, per source kind.
struct NameSources {
    QSet<QString> declared;    // by the list of declaring parameters
    QSet<QString> messageIds;  // Param1 of opGetLastVoiceMailID and opGetMessageID
    QSet<QString> keyInputs;   // Param1 of opInputUntilKey and opInputCount
};

NameSources collectNames(const std::vector<TStoredCommand>& commands) {
    NameSources s;
    // The sets cover the whole program, so a name used before its supplier still counts. A key
    // input's or message id's Param1 also lands in declared, through declaredParam.
    for (const TStoredCommand& cmd : commands) {
        if (const int p = declaredParam(cmd.Opcode); p != 0) {
            s.declared.insert(nameOf(cmd, p));
        }
        if (cmd.Opcode == opGetLastVoiceMailID || cmd.Opcode == opGetMessageID) {
            s.messageIds.insert(nameOf(cmd, 1));
        }
        if (cmd.Opcode == opInputUntilKey || cmd.Opcode == opInputCount) {
            s.keyInputs.insert(nameOf(cmd, 1));
        }
    }
    return s;
}

bool converts(const QByteArray& text) {
    return textToInt32(cp1251::decode(text)).has_value();
}

// Each parameter alone, then the names against the other commands.
bool parametersPass(const TStoredCommand& cmd, const NameSources& names) {
    for (int number = 1; number <= 4; ++number) {
        if (!ParamTextPasses(cmd.Opcode, number, rawParam(cmd, number))) {
            return false;
        }
    }
    // A mailbox number must come from a key input; a name from opCreateVar or opGetANI does not
    // count, even though it is declared.
    if (takesMailboxNumber(cmd.Opcode)) {
        return names.keyInputs.contains(nameOf(cmd, 1));
    }
    switch (cmd.Opcode) {
        case opIfEqual:
        case opSetVar:
        case opIncVar:
            return names.declared.contains(nameOf(cmd, 1));
        case opDeleteVoiceMail:
        case opPlayVoiceMail:
            // opGetANI also fills a variable, but it is not a message id, so its name is refused
            // here.
            return names.messageIds.contains(nameOf(cmd, 1));
        case opCheckBoxPassword:
            return names.keyInputs.contains(nameOf(cmd, 1)) &&
                   names.keyInputs.contains(nameOf(cmd, 2));
        default:
            return true;
    }
}

// The interpreter follows NextIndex (negative ends the program) and, for a fork, YesIndex
// and NoIndex; none of them may lead outside the program. Link fields are the console's,
// but they must still be a link index or -1.
bool indicesPass(const TStoredCommand& cmd, int32_t count) {
    // Only the floor is checked here; CheckLinks bounds these fields by the link count.
    if (cmd.InLink < -1 || cmd.InLink2 < -1 || cmd.OutLink < -1) {
        return false;
    }
    // A fork's NextIndex is held only to the link-field floor of -1, while both branches must name
    // a command. With 4 commands, YesIndex 4 or -1 fails and NextIndex 5 passes.
    if (cmd.Opcode == opIfEqual) {
        return cmd.NextIndex >= -1 && cmd.YesIndex >= 0 && cmd.YesIndex < count &&
               cmd.NoIndex >= 0 && cmd.NoIndex < count;
    }
    // Any negative value ends the program. With 2 commands, NextIndex -7 and 1 pass and 2 fails.
    return cmd.NextIndex < count;
}

}  // namespace

char UpCaseChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::optional<int32_t> textToInt32(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    // A prefix may follow the sign, so "-$10" gives -16, and a second sign fails as a non-digit.
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') ||
                  text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with nothing after it, or a text of blanks only, gives nothing.
    if (i >= n) {
        return std::nullopt;
    }
    const int base = hex ? 16 : 10;
    // Negative decimals may reach 2147483648 so that INT32_MIN converts. Hexadecimal allows the
    // full 32-bit pattern whatever the sign.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    uint64_t value = 0;
    for (; i < n; ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0 || d >= base) {
            return std::nullopt;
        }
        value = value * base + d;
        // Checked after each digit, so value stays below limit * 16 + 16 and cannot overflow
        // uint64.
        if (value > limit) {
            return std::nullopt;
        }
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) {
        // Negation is done in unsigned arithmetic. -2147483648 gives 0x80000000 both before and
        // after, read as INT32_MIN, and -$10 gives 0xFFFFFFF0, read as -16.
        bits = 0u - bits;
    }
    return static_cast<int32_t>(bits);
}

bool ParamTextPasses(int32_t opcode, int number, const QByteArray& text) {
    switch (opcode) {
        case opWaitRing:
        case opPause:
        case opLogEvent:
            // Only conversion is checked, so a pause of -5 passes.
            return number != 1 || converts(text);
        case opInputUntilKey:
            if (number == 2) {
                // Only the first character is judged, so "#1" passes and an empty text fails.
                return !text.isEmpty() && isKeyChar(text[0]);
            }
            if (number == 3) {
                return converts(text);
            }
            return number != 4 || isDefaultKeys(text);
        case opInputCount:
            if (number == 2 || number == 3) {
                return converts(text);
            }
            return number != 4 || isDefaultKeys(text);
        case opWaitAnswer:
        case opPlayVoiceMail:
            return number != 2 || converts(text);
        default:
            return true;
    }
}

int findBadCommand(const std::vector<TStoredCommand>& commands) {
    const NameSources names = collectNames(commands);
    const auto count = static_cast<int32_t>(commands.size());
    for (int32_t i = 0; i < count; ++i) {
        if (!indicesPass(commands[i], count) || !parametersPass(commands[i], names)) {
            return i;
        }
    }
    return -1;
}

bool CheckProgram(const std::vector<TStoredCommand>& commands) {
    return findBadCommand(commands) < 0;
}

bool CheckProgram(const QByteArray& blob) {
    const auto commands = unpackCommands(blob);
    // Any blob that unpackCommands refuses fails without its commands being checked.
    return commands && CheckProgram(*commands);
}

bool CheckLinks(const std::vector<TStoredCommand>& commands,
                const std::vector<TStoredLink>& links) {
    const auto n = static_cast<int64_t>(commands.size());
    const auto m = static_cast<int64_t>(links.size());
    // With no links only -1 passes, so a command with OutLink 0 then fails.
    const auto isLink = [m](int32_t v) { return v >= -1 && v < m; };
    for (const TStoredLink& link : links) {
        if (link.FromIndex < 0 || link.FromIndex >= n || link.ToIndex < 0 || link.ToIndex >= n ||
            !isLink(link.BranchLink)) {
            return false;
        }
    }
    for (const TStoredCommand& cmd : commands) {
        if (!isLink(cmd.InLink) || !isLink(cmd.InLink2) || !isLink(cmd.OutLink) ||
            (cmd.Opcode == opIfEqual && !isLink(cmd.NextIndex))) {
            return false;
        }
    }
    return true;
}
