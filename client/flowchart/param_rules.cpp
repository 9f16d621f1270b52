/*
 * Judges parameter text typed into the property grid and returns a RuleVerdict for it: either the
 * value to store or the message to show, together with its type and whether the editor should show
 * the stored value again. checkParamText first refuses text that is too long or falls outside
 * Windows-1251. It then applies the rule that paramRule picks for the block's opcode and row.
 * Finally it runs the accepted value through the service's own per-parameter check, so nothing
 * stored here is refused by the service later. Name rules check the diagram's VarNames and
 * LabelNames slots, and the reference rules resolve each %name% against VarNames. Nothing in this
 * file changes the diagram.
 */
#include "flowchart/param_rules.h"

#include "program/opcode.h"
#include "program/program_check.h"
#include "text/cp1251.h"
#include "wave/check_wave_format.h"

namespace flowchart {

namespace {

const QString kBadNumber = QStringLiteral("Неправильное число");
const QString kBadKeys = QStringLiteral("Недопустимые символы!");
const QString kBadPhone = QStringLiteral("Неправильный телефонный номер!");
const QString kBadText = QStringLiteral("Неправильно составленный текст!");
const QString kBadNameChars = QStringLiteral("Переменная содержит недопустимые символы!");
const QString kVariableExists = QStringLiteral("Переменная с таким именем уже существует!");
const QString kLabelExists = QStringLiteral("Метка с таким именем уже существует!");
const QString kEmptyVariable = QStringLiteral("Имя переменной не может быть пустым!");
const QString kEmptyLabel = QStringLiteral("Имя метки не может быть пустым!");
const QString kNotInCodePage =
    QStringLiteral("Параметр содержит символы, которых нет в кодировке Windows-1251!");

// These are the message types shown by the host: 16 for an error, 48 for a warning.
constexpr int kError = 16;
constexpr int kWarning = 48;

RuleVerdict acceptValue(const QString& value) {
    return RuleVerdict{true, value, {}, 0, false};
}

// Without restore, the editor keeps the text that was typed so it can be corrected.
RuleVerdict refuseWith(const QString& message, int type, bool restore = false) {
    return RuleVerdict{false, {}, message, type, restore};
}

// The touch-tone keys are 0-9, A-D, * and #. Callers upper-case the text first, so a-d pass as
// well.
bool isKeyChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'D') || u == '*' || u == '#';
}

bool isNamed(const QStringList& names, const QString& name) {
    if (name.isEmpty()) {
        // The empty string is checked explicitly because it would otherwise match any empty slot.
        return false;  // free slots are empty; "%%" names nothing
    }
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Reads text left to right; outside references each character must satisfy `plain`.
template <typename Plain>
bool referencesOk(const QString& text, const QStringList& varNames, Plain plain) {
    // `open` holds the index of an unmatched "%", or -1 when the scan is outside a reference.
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%')) {
            if (open < 0) {
                open = i;
            } else {
                // The name is the text between the two "%" signs. In "8%Var1%f", the reference
                // found is "Var1".
                if (!isNamed(varNames, text.mid(open + 1, i - open - 1))) {
                    return false;
                }
                open = -1;
            }
        } else if (open < 0 && !plain(text[i])) {
            return false;
        }
    }
    // A reference left open makes the text fail; "8%Var1" is refused for this reason.
    return open < 0;
}

// Whether `name` equals (without regard to case) a slot other than `own`.
bool takenByAnother(const QStringList& names, const QString& name, int own) {
    for (int i = 0; i < names.size(); ++i) {
        // Skipping the block's own slot lets a name be retyped in another case: "VAR1" is accepted
        // for the block that owns Var1.
        if (i != own && names[i].compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The checks run in a fixed order: empty, then taken, then characters. Every refusal restores the
// stored name.
RuleVerdict nameVerdict(const QStringList& names, const QString& name, int ownSlot,
                        const QString& emptyMessage, const QString& existsMessage) {
    if (name.isEmpty()) {
        return refuseWith(emptyMessage, kError, true);
    }
    if (takenByAnother(names, name, ownSlot)) {
        return refuseWith(existsMessage, kError, true);
    }
    if (!nameCharactersOk(name)) {
        return refuseWith(kBadNameChars, kError, true);
    }
    return acceptValue(name);
}

RuleVerdict integerVerdict(const QString& text, int minimum) {
    const auto v = textToInt32(text);
    // On success the text is stored as typed, not reformatted, so " 5" stays " 5".
    return v && *v >= minimum ? acceptValue(text) : refuseWith(kBadNumber, kError);
}

RuleVerdict byRule(const Diagram& d, int block, int row, const QString& text) {
    const TCommand& cmd = d.CmdArray[block];
    // The row's VarIndex is passed as the block's own slot in the name checks.
    const TParam& p = cmd.Params[row];
    switch (paramRule(cmd.Opcode, row)) {
        case ParamRule::Plain:
            return acceptValue(text);
        case ParamRule::Trimmed:
            return acceptValue(text.trimmed());
        case ParamRule::Integer0:
            return integerVerdict(text, 0);
        case ParamRule::Integer1:
            return integerVerdict(text, 1);
        case ParamRule::Keys: {
            // Stored without its blanks: the service's check refuses a blank among the keys.
            QString keys = text;
            keys.remove(QLatin1Char(' '));
            // Only the check upper-cases the keys; "abcd" passes and is stored as "abcd".
            for (QChar c : keys.toUpper()) {
                if (!isKeyChar(c)) {
                    return refuseWith(kBadKeys, kError);
                }
            }
            return acceptValue(keys);
        }
        case ParamRule::VariableName: {
            // Both the outer and the inner blanks go: " My Var " becomes "MyVar".
            QString name = text.trimmed();
            name.remove(QLatin1Char(' '));
            return nameVerdict(d.VarNames, name, p.VarIndex, kEmptyVariable, kVariableExists);
        }
        case ParamRule::LabelName:
            // Only the outer blanks go, so a label such as "Go on" reaches the character check and
            // is refused there.
            return nameVerdict(d.LabelNames, text.trimmed(), p.VarIndex, kEmptyLabel, kLabelExists);
        case ParamRule::Telephone:
            // The check ignores blanks and case, but the stored value is only trimmed: " 8 F 123*#
            // " is stored as "8 F 123*#".
            return telephoneTextOk(text, d.VarNames) ? acceptValue(text.trimmed())
                                                     : refuseWith(kBadPhone, kError);
        case ParamRule::EventText:
            return eventTextOk(text, d.VarNames) ? acceptValue(text.trimmed())
                                                 : refuseWith(kBadText, kError);
        case ParamRule::PromptFile:
            return checkPromptPath(text);
    }
    return acceptValue(text);
}

// Refusals share the message of the rule that should have caught the value.
QString serviceRefusalText(ParamRule rule) {
    // Only the key rule has a message of its own; every other refusal by the service check reuses
    // the number message.
    return rule == ParamRule::Keys ? kBadKeys : kBadNumber;
}

}  // namespace

ParamRule paramRule(int32_t opcode, int row) {
    // Rows are counted from 1 here, the same numbering that ParamTextPasses is given.
    const int n = row + 1;
    switch (opcode) {
        case opWaitRing:
        case opPause:
            return n == 1 ? ParamRule::Integer0 : ParamRule::Plain;
        case opPlayFile:
            return n == 1 ? ParamRule::PromptFile : ParamRule::Plain;
        case opRecordVoiceMail:
            return n == 2 ? ParamRule::PromptFile : ParamRule::Plain;
        case opInputUntilKey:
        case opInputCount:
            switch (n) {
                case 1:
                    return ParamRule::VariableName;
                case 2:
                    // Only the count input needs at least one key; the input that waits for a key
                    // takes row 2 as typed.
                    return opcode == opInputCount ? ParamRule::Integer1 : ParamRule::Plain;
                case 3:
                    return ParamRule::Integer0;
                default:
                    // Every row from the fourth on takes touch-tone keys.
                    return ParamRule::Keys;
            }
        case opWaitAnswer:
            return n == 1 ? ParamRule::VariableName : ParamRule::Integer0;
        case opPlayVoiceMail:
            return n == 2 ? ParamRule::Integer0 : ParamRule::Plain;
        case opIfEqual:
        case opSetVar:
            return n == 2 ? ParamRule::Trimmed : ParamRule::Plain;
        case opLabel:
            return ParamRule::LabelName;
        case opDial:
            return ParamRule::Telephone;
        case opGetANI:
        case opGetLastVoiceMailID:
        case opIsListEnd:
        case opGetMessageID:
        case opCreateVar:
            return n == 1 ? ParamRule::VariableName : ParamRule::Plain;
        case opBoxExists:
        case opIsBoxEmpty:
            return n == 2 ? ParamRule::VariableName : ParamRule::Plain;
        case opCheckBoxPassword:
            return n == 3 ? ParamRule::VariableName : ParamRule::Plain;
        case opLogEvent:
            return n == 2 ? ParamRule::EventText : ParamRule::Plain;
        default:
            return ParamRule::Plain;
    }
}

RuleVerdict checkParamText(const Diagram& d, int block, int row, const QString& text) {
    // A text that is too long is refused as a warning without restore, so the editor keeps it for
    // shortening.
    if (text.size() > kParamMaxChars) {
        return refuseWith(tooLongText(), kWarning);
    }
    if (!cp1251::fits(text)) {
        // Text the code page cannot hold is refused here before any rule runs, because the service
        // check is given the Windows-1251 bytes.
        return refuseWith(kNotInCodePage, kError, true);
    }
    const RuleVerdict v = byRule(d, block, row, text);
    // The same per-parameter rule as the service's program check: nothing stored here is
    // refused there.
    const int32_t opcode = d.CmdArray[block].Opcode;
    // The service check runs only on an accepted value and sees the stored form, such as the keys
    // with their blanks removed, not the typed text.
    if (v.accepted && !ParamTextPasses(opcode, row + 1, cp1251::encode(v.value))) {
        // The rule is looked up again to pick the message, since the verdict itself does not carry
        // the rule.
        return refuseWith(serviceRefusalText(paramRule(opcode, row)), kError);
    }
    return v;
}

RuleVerdict checkPromptPath(const QString& path) {
    if (path.size() > kParamMaxChars) {
        // Unlike typed text, a chosen path always restores the stored value when refused.
        return refuseWith(tooLongText(), kWarning, true);
    }
    if (!cp1251::fits(path)) {
        return refuseWith(kNotInCodePage, kError, true);
    }
    bool badFormat = false;
    // A false return means the file does not exist; otherwise badFormat tells whether its wave
    // format matches the prompt format.
    if (!wave::CheckWaveFormat(path, badFormat)) {
        return refuseWith(wave::kPromptFileMissing, kWarning, true);
    }
    if (badFormat) {
        return refuseWith(wave::kPromptFormatMismatch, kWarning, true);
    }
    return acceptValue(path);
}

bool telephoneTextOk(const QString& text, const QStringList& varNames) {
    QString v = text;
    v.remove(QLatin1Char(' '));
    // Upper-casing also changes the reference names, but isNamed ignores case, so "%var1%" still
    // matches Var1.
    return referencesOk(v.toUpper(), varNames,
                        [](QChar c) { return isKeyChar(c) || c == QLatin1Char('F'); });
}

bool eventTextOk(const QString& text, const QStringList& varNames) {
    // Every character outside a reference passes; only the references and their closing "%" are
    // checked.
    return referencesOk(text, varNames, [](QChar) { return true; });
}

bool nameCharactersOk(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool digit = u >= '0' && u <= '9';
        // A leading digit is refused: "1abc" fails, while "_1" passes.
        if (digit && i == 0) {
            return false;
        }
        const bool ok = digit || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
                        (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
        if (!ok) {
            return false;
        }
    }
    return true;
}

QString tooLongText() {
    // The "\r" breaks the message onto two lines.
    return QStringLiteral("Количество символов в параметре\rне должно быть больше 100!");
}

}  // namespace flowchart
