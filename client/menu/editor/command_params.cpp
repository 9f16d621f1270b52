/*
 * Holds a working copy of one action while its parameter grid is edited. For each parameter slot
 * it says which editor the slot gets, what it shows, which choices it offers and whether it is
 * greyed out. Menu-level slots (the go-to target and a dial's busy and no-answer levels) store a
 * child node's id as text and show that child's name. A dial number is kept with a flag saying
 * whether it carries an "F" prefix. The constructor reads the flag from the stored number, cell
 * and edit texts are built from it, and finished writes the number back with or without the
 * prefix.
 */
#include "command_params.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The slots whose value is a node id rather than plain text.
bool isMenuSlot(int kind, int slot) {
    return (kind == akGoToMenu && slot == 0) ||
           (kind == akDial && (slot == dpBusyLevel || slot == dpNoAnswerLevel));
}

// Removes every F or f, not just a leading one: "F12f3" becomes "123".
QString withoutFlash(const QString& number) {
    QString n = number;
    n.remove(QLatin1Char('F'), Qt::CaseInsensitive);
    return n;
}

}  // namespace

// The result has at most one F, and only at the front: "f12" gives "F12" with the flag and "12"
// without it.
QString numberWithFlash(const QString& number, bool flash) {
    return (flash ? QStringLiteral("F") : QString()) + withoutFlash(number);
}

CommandParams::CommandParams(const MenuTree& tree, TNodeId levelNode, const TCMD& action)
    : tree_(tree), levelNode_(levelNode), edited_(action) {
    if (edited_.Kind == akDial) {
        QString& number = edited_.Params[dpNumber].Value;
        if (number.isEmpty()) {
            // An empty number starts as a bare "F" with the flag on.
            number = QStringLiteral("F");
            useFlash_ = true;
        } else {
            useFlash_ = number.at(0).toUpper() == QLatin1Char('F');
        }
    }
}

CommandParams::Editor CommandParams::editorOf(int slot) const {
    if (isMenuSlot(edited_.Kind, slot)) {
        return Editor::MenuList;
    }
    if (edited_.Kind == akDial) {
        switch (slot) {
            case dpNumber:
                return Editor::Text;
            case dpTimeOut:
                return Editor::Digits;
            default:
                return Editor::List;  // control and login
        }
    }
    return Editor::List;  // the subroutine
}

QString CommandParams::nameOf(int slot) const {
    return slot >= 0 && slot < rowCount() ? edited_.Params[slot].Name : QString();
}

QString CommandParams::hintOf(int slot) const {
    return slot >= 0 && slot < rowCount() ? edited_.Params[slot].Hint : QString();
}

bool CommandParams::rowDisabled(int slot) const {
    // Without control, the slots from dpLogin to dpTimeOut are greyed out, a range that follows
    // the order of the dp constants.
    return edited_.Kind == akDial && edited_.Params[dpControl].Value == dialControlNo() &&
           slot >= dpLogin && slot <= dpTimeOut;
}

QString CommandParams::cellText(int slot) const {
    if (slot < 0 || slot >= rowCount()) {
        return {};
    }
    const QString& value = edited_.Params[slot].Value;
    if (isMenuSlot(edited_.Kind, slot)) {
        bool ok = false;
        const TNodeId target = value.toInt(&ok);
        // A value that is not a number, or that names a node no longer in the tree, shows empty.
        return ok && tree_.contains(target) ? tree_.text(target) : QString();
    }
    if (edited_.Kind == akDial && slot == dpNumber) {
        return numberWithFlash(value, useFlash_);
    }
    return value;
}

std::vector<CommandParams::Choice> CommandParams::choices(int slot, const QStringList& logins,
                                                          const QStringList& subroutines,
                                                          int* current) const {
    std::vector<Choice> out;
    if (slot < 0 || slot >= rowCount()) {
        return out;
    }
    if (isMenuSlot(edited_.Kind, slot)) {
        // The children are offered by identity, so two children of one name stay apart.
        for (TNodeId child : tree_.childrenOf(levelNode_)) {
            out.push_back({tree_.text(child), QString::number(child)});
        }
    } else if (edited_.Kind == akDial && slot == dpControl) {
        out = {{dialControlNo(), dialControlNo()}, {dialControlYes(), dialControlYes()}};
    } else if (edited_.Kind == akDial && slot == dpLogin) {
        for (const QString& login : logins) {
            out.push_back({login, login});
        }
    } else if (edited_.Kind == akCallSubroutine) {
        for (const QString& name : subroutines) {
            out.push_back({name, name});
        }
    }
    if (current) {
        *current = -1;
        // Set to the index of the choice whose value equals the stored one, or left at -1 when
        // none does, as for a menu slot whose stored id is not a child.
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].value == edited_.Params[slot].Value) {
                *current = static_cast<int>(i);
                break;
            }
        }
    }
    return out;
}

bool CommandParams::choose(int slot, const Choice& choice, QString* refusal) {
    // Text and digit slots change only through commitEdit.
    if (slot < 0 || slot >= rowCount() || editorOf(slot) == Editor::Text ||
        editorOf(slot) == Editor::Digits) {
        return false;
    }
    if (isMenuSlot(edited_.Kind, slot)) {
        bool ok = false;
        const TNodeId child = choice.value.toInt(&ok);
        // The node must be a child of this level and still exist; the refusal names the text the
        // choice showed.
        if (!ok || tree_.parentOf(child) != levelNode_ || !tree_.contains(child)) {
            if (refusal) {
                *refusal = u("Подменю с именем \"%1\" не найдено!").arg(choice.text);
            }
            return false;
        }
    }
    edited_.Params[slot].Value = choice.value;
    return true;
}

QString CommandParams::editText(int slot) const {
    if (slot < 0 || slot >= rowCount()) {
        return {};
    }
    const QString& value = edited_.Params[slot].Value;
    // The line edit never shows the F; commitEdit puts it back from the flag.
    return edited_.Kind == akDial && slot == dpNumber ? withoutFlash(value) : value;
}

void CommandParams::commitEdit(int slot, const QString& text) {
    if (edited_.Kind != akDial) {
        return;  // only the dial has line edits
    }
    if (slot == dpNumber) {
        edited_.Params[dpNumber].Value = numberWithFlash(text, useFlash_);
    } else if (slot == dpTimeOut) {
        // The time-out is stored as typed; keyAccepted limits it to digits one key at a time.
        edited_.Params[dpTimeOut].Value = text;
    }
}

bool CommandParams::keyAccepted(int slot, QChar key) const {
    // Only digit slots filter keys; every other slot accepts any key.
    return editorOf(slot) != Editor::Digits || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

TCMD CommandParams::finished() const {
    TCMD out = edited_;
    if (out.Kind == akDial) {
        // The number is rebuilt from the flag, so it carries an F exactly when the flag is set.
        out.Params[dpNumber].Value = numberWithFlash(out.Params[dpNumber].Value, useFlash_);
    }
    return out;
}

}  // namespace menu
