/*
 * Implements the property grid's parameter rules without widgets. rowEditor maps a block type and
 * row to an editor, the list helpers build what the drop-down lists show, and listItemIndex and
 * cellText turn a stored value into what the grid shows. ParamEditing turns typed text, list
 * choices, prompt files and date flags into stores on a block. Each of these goes through store,
 * which skips unchanged values and has the host record an undo entry before
 * Diagram::setParamValue. The jump binding is the one change made outside store, because it also
 * sets PairIndex.
 */
#include "flowchart/param_editing.h"

#include "flowchart/block_catalogue.h"
#include "flowchart/param_rules.h"
#include "program/opcode.h"
#include "program/program_check.h"

namespace flowchart {

RowEditor rowEditor(int32_t opcode, int row) {
    const BlockType* type = findBlockType(opcode);
    // An unknown block type, or a row outside its parameter count, gets no editor
    // (EditorKind::None).
    if (!type || row < 0 || row >= type->paramCount) {
        return {};
    }
    // n counts rows from 1, so n == 1 is row 0.
    const int n = row + 1;
    const RowEditor line{EditorKind::Line};
    const RowEditor variables{EditorKind::VariableList};
    // Prompt rows get a line editor with the audio-file menu and the file button.
    const RowEditor prompt{EditorKind::Line, LineMenu::AudioFile, true};
    switch (opcode) {
        case opPlayFile:
            return prompt;
        case opInputUntilKey:
            return n == 2 ? RowEditor{EditorKind::EndKeyList} : line;
        case opIfEqual:
        case opSetVar:
        case opBoxExists:
        case opIsBoxEmpty:
            return n == 1 ? variables : line;
        case opPlayVoiceMail:
            return n == 1 ? variables : RowEditor{EditorKind::Line, LineMenu::DateFormat};
        case opGoto:
            return {EditorKind::LabelList};
        case opDial:
            return {EditorKind::Line, LineMenu::InsertVariable};
        case opRecordVoiceMail:
            return n == 1 ? RowEditor{EditorKind::LoginList} : prompt;
        case opDeleteVoiceMail:
        case opDeleteAllVoiceMail:
        case opDeleteHeardVoiceMail:
        case opGetMailList:
        case opSayMessageCounts:
        case opIncVar:
            return variables;
        case opCheckBoxPassword:
            return n == 3 ? line : variables;
        case opLogEvent:
            return n == 1 ? RowEditor{EditorKind::EventTypeList}
                          : RowEditor{EditorKind::Line, LineMenu::InsertVariable};
        default:
            return line;
    }
}

namespace {

QStringList named(const QStringList& names) {
    QStringList out;
    for (const QString& s : names) {
        if (!s.isEmpty()) {
            out << s;
        }
    }
    return out;
}

}  // namespace

QStringList variableItems(const Diagram& d) {
    return named(d.VarNames);
}

QStringList labelItems(const Diagram& d) {
    return named(d.LabelNames);
}

QStringList eventTypeItems() {
    QStringList out;
    // Event types 1 to 10 in order, so list position p stands for type p + 1.
    for (int t = 1; t <= 10; ++t) {
        out << EventTypeName(static_cast<uint8_t>(t));
    }
    return out;
}

QStringList endKeyItems() {
    return {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "*", "#"};
}

QStringList loginItems(const Diagram& d, const QStringList& logins) {
    QStringList out = logins;
    for (const TCommand& c : d.CmdArray) {
        // Only these three block types add their variable; slots that are out of range or unnamed
        // are skipped.
        if (c.Opcode != opInputUntilKey && c.Opcode != opInputCount && c.Opcode != opCreateVar) {
            continue;
        }
        const int slot = c.Params[0].VarIndex;
        if (slot >= 0 && slot < d.VarNames.size() && !d.VarNames[slot].isEmpty()) {
            out << QStringLiteral("%") + d.VarNames[slot] + QStringLiteral("%");
        }
    }
    return out;
}

int listItemIndex(EditorKind kind, const QStringList& items, const QString& value) {
    if (kind == EditorKind::EventTypeList) {
        const auto n = textToInt32(value);
        // Event types are stored as numbers: "3" selects item 2, and text that is not a number
        // from 1 to items.size() selects nothing.
        return n && *n >= 1 && *n <= items.size() ? *n - 1 : -1;
    }
    // Other lists match the exact text, giving -1 when it is absent.
    return static_cast<int>(items.indexOf(value));
}

QString cellText(const TCommand& cmd, int row) {
    const QString& value = cmd.Params[row].Value;
    if (cmd.Opcode == opLogEvent && row == 0) {
        const auto n = textToInt32(value);
        // A value that is no event type shows as it stands.
        return n && *n >= 0 && *n <= 255 ? EventTypeName(static_cast<uint8_t>(*n)) : value;
    }
    return value;
}

QString variableReference(const QString& name) {
    QString bare = name;
    // Every '&' is dropped, so "&Sum" becomes " %Sum% ".
    bare.remove(QLatin1Char('&'));
    return QStringLiteral(" %") + bare + QStringLiteral("% ");
}

void ParamEditing::store(int block, int row, const QString& value) {
    // An unchanged value stores nothing and leaves no undo entry.
    if (d_.CmdArray[block].Params[row].Value == value) {
        return;
    }
    // The undo entry is recorded first, while the block still holds the old value.
    host_.storeUndo(block, UndoAction::ParamsChanged, host_.newUndoGroup());
    d_.setParamValue(block, row, value);
}

ParamEditing::LineResult ParamEditing::commitLine(int block, int row, const QString& text) {
    if (!d_.validBlock(block) || row < 0 || row >= d_.CmdArray[block].ParamCount) {
        // For an invalid block or row nothing is stored, and the editor keeps the typed text.
        return {false, text};
    }
    const RuleVerdict v = checkParamText(d_, block, row, text);
    if (!v.accepted) {
        host_.showMessage(v.message, v.messageType);
        // A rejected text either stays in the editor or, when the verdict asks for a restore, is
        // replaced by the stored value.
        return {false, v.restore ? d_.CmdArray[block].Params[row].Value : text};
    }
    // The verdict's value is stored rather than the raw text, and the editor then shows what was
    // stored.
    store(block, row, v.value);
    return {true, d_.CmdArray[block].Params[row].Value};
}

void ParamEditing::chooseListItem(int block, int row, const QString& text, int position) {
    if (!d_.validBlock(block) || row < 0 || row >= d_.CmdArray[block].ParamCount) {
        return;
    }
    const int32_t opcode = d_.CmdArray[block].Opcode;
    switch (opcode) {
        case opCheckBoxPassword:
        case opInputUntilKey:
            store(block, row, text);
            break;
        case opLogEvent:
            // Position p is stored as type p + 1 in row 0, the inverse of listItemIndex.
            store(block, 0, QString::number(position + 1));
            break;
        case opGoto: {
            // Bound to the first label of that name; a new binding is recorded as a change
            // even when the name stays, so that undo brings the old one back.
            int label = -1;
            // The search stops at the first label with that text; if there is none, label stays
            // -1.
            for (int i = 0; i < d_.blockCount() && label < 0; ++i) {
                if (d_.CmdArray[i].Opcode == opLabel && d_.CmdArray[i].Params[0].Value == text) {
                    label = i;
                }
            }
            TCommand& go = d_.CmdArray[block];
            if (go.Params[0].Value != text || go.PairIndex != label) {
                host_.storeUndo(block, UndoAction::ParamsChanged, host_.newUndoGroup());
                d_.setParamValue(block, 0, text);
                d_.CmdArray[block].PairIndex = label;
            }
            break;
        }
        default:
            // Other lists write row 0, whatever row was chosen.
            store(block, 0, text);
            break;
    }
}

bool ParamEditing::choosePromptFile(int block, const QString& path) {
    if (!d_.validBlock(block)) {
        return false;
    }
    const int32_t opcode = d_.CmdArray[block].Opcode;
    if (opcode != opPlayFile && opcode != opRecordVoiceMail) {
        return false;
    }
    const RuleVerdict v = checkPromptPath(path);
    if (!v.accepted) {
        host_.showMessage(v.message, v.messageType);
        return false;
    }
    // The prompt is row 0 of a play block and row 1 of a record block.
    store(block, opcode == opPlayFile ? 0 : 1, v.value);
    return true;
}

std::optional<uint32_t> ParamEditing::dateFlags(const QString& text) {
    const auto v = textToInt32(text.trimmed());
    // Surrounding spaces are ignored; negative or non-numeric text is refused with a message.
    if (!v || *v < 0) {
        host_.showMessage(QStringLiteral("Неправильное число"), 16);
        return std::nullopt;
    }
    return static_cast<uint32_t>(*v);
}

void ParamEditing::setDateFlags(int block, uint32_t flags) {
    if (d_.validBlock(block) && d_.CmdArray[block].Opcode == opPlayVoiceMail) {
        // The flags go into row 1 as a decimal string; other block types are left unchanged.
        store(block, 1, QString::number(flags));
    }
}

}  // namespace flowchart
