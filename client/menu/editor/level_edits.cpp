// Changes of the current level's settings and actions. Each one records the level for undo
// before it changes anything, and only when the value really differs.

#include <algorithm>

#include "action_rules.h"
#include "menu_editor.h"
#include "stored_menu.h"
#include "text/cp1251.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

constexpr int kErrorBox = 16;
constexpr int kWarningBox = 48;

// A numeric level setting as a member pointer, with the inclusive range setNumber clamps its value
// to; a null pointer marks the tag handed to SetActionCount.
struct NumberField {
    int32_t TMenuLevel::*field;
    int min;
    int max;
};

// The numeric edits by their tag (tag 2, the value rows, resizes the table instead).
const NumberField kNumbers[] = {
    {&TMenuLevel::InputCharCount, 1, 100}, {&TMenuLevel::InputTimeOut, 1, 3600},
    {nullptr, 0, kMaxValueRows},           {&TMenuLevel::PswdCharCount, 1, 100},
    {&TMenuLevel::PswdTimeOut, 1, 3600},   {&TMenuLevel::RingCount, 0, 50},
};

}  // namespace

// Slots 0 to 9 map to the ten prompt file fields; any other slot gives null, which setPromptFile
// takes as a refusal and promptFileSaved as nothing to store.
QString TMenuLevel::*promptField(int slot) {
    static QString TMenuLevel::*const fields[] = {
        &TMenuLevel::AudioFile,       &TMenuLevel::GreetingFile, &TMenuLevel::BoxNoFile,
        &TMenuLevel::BoxNotFoundFile, &TMenuLevel::PasswordFile, &TMenuLevel::WrongPasswordFile,
        &TMenuLevel::HearActsFile,    &TMenuLevel::NavigateFile, &TMenuLevel::BoxEmptyFile,
        &TMenuLevel::EndListFile,
    };
    return slot >= 0 && slot < 10 ? fields[slot] : nullptr;
}

// A digit is taken only after a first character, so a typed name cannot start with one; otherwise
// only Latin letters, the underscore, Ё, ё and Cyrillic А to я pass: '5' after "" is refused,
// after "a" accepted.
bool inputVarKeyAccepted(const QString& text, QChar key) {
    const char16_t c = key.unicode();
    const bool digit = c >= '0' && c <= '9';
    if (digit) {
        return !text.isEmpty();
    }
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == 0x0401 ||
           c == 0x0451 || (c >= 0x0410 && c <= 0x044F);
}

// A go-to-menu action stores its target's node id as text; the menu's name is shown only while
// that id parses and still names a node, otherwise the text is empty.
QString actionParamText(const MenuTree& tree, const TCMD& a) {
    switch (a.Kind) {
        case akGoToMenu: {
            bool ok = false;
            const TNodeId target = a.Params[0].Value.toInt(&ok);
            return ok && tree.contains(target) ? u("Меню: ") + tree.text(target) : QString();
        }
        case akDial:
            return u("Номер: ") + a.Params[dpNumber].Value;
        case akCallSubroutine:
            return u("Подпрограмма: ") + a.Params[0].Value;
        default:
            return {};
    }
}

QString actionNoteText(const MenuTree& tree, const TCMD& a) {
    if (!a.Note.isEmpty()) {
        return a.Note;
    }
    switch (a.Kind) {
        case akGoToMenu: {
            bool ok = false;
            const TNodeId target = a.Params[0].Value.toInt(&ok);
            return ok && tree.contains(target) ? tree.text(target) : QString();
        }
        case akDial:
        case akCallSubroutine:
            return a.Params[0].Value;
        default:
            return {};
    }
}

// The stored field holds 100 Windows-1251 characters; a longer path would be cut.
QString MenuEditor::promptPathRefusal(const QString& file) {
    // Length is checked before encoding; an empty result accepts the path.
    if (file.size() > storedlevel::kFileChars) {
        return u("Путь к аудиофайлу длиннее 100 символов!");
    }
    if (!cp1251::fits(file)) {
        return u("Путь к аудиофайлу содержит символы, которых нет в кодировке Windows-1251!");
    }
    return {};
}

// The level need not be the current one; a refused path only shows a warning, and undo is recorded
// only for a valid slot whose value differs.
void MenuEditor::promptFileSaved(TNodeId node, int slot, const QString& file) {
    TMenuLevel* l = levelOfNode(node);
    if (!l) {
        return;  // the level is gone
    }
    QString TMenuLevel::*field = promptField(slot);
    if (field && l->*field != file) {
        if (const QString refusal = promptPathRefusal(file); !refusal.isEmpty()) {
            host_.showMessage(refusal, kWarningBox);
            return;
        }
        StoreMenuUndo(node);
        levelOfNode(node)->*field = file;
    }
    if (node == currentNode_) {
        host_.showMenuLevel();
    }
}

// Checks run cheapest first: current level and slot, then length and encoding, then the file
// itself through fileCheck; why receives the refusal text only when it is given.
bool MenuEditor::setPromptFile(int slot, const QString& file, QString* why) {
    QString TMenuLevel::*field = promptField(slot);
    if (!current() || !field) {
        return false;
    }
    auto refuse = [&](const QString& text) {
        if (why) {
            *why = text;
        }
        return false;
    };
    if (const QString refusal = promptPathRefusal(file); !refusal.isEmpty()) {
        return refuse(refusal);
    }
    bool badFormat = false;
    // Without a fileCheck set, every file counts as not found; badFormat is looked at only after
    // the file was found.
    if (!fileCheck || !fileCheck(file, &badFormat)) {
        return refuse(u("Указанный аудиофайл не найден."));
    }
    if (badFormat) {
        return refuse(
            u("Формат указанного аудиофайла не совпадает\rс  форматом,  используемым  "
              "Автосекретарем\rVelmor: 8 бит, моно, 11,025 кГц."));
    }
    setField(field, file);
    return true;
}

// Tags 0 to 5 index kNumbers; tag 2 passes the value unclamped to SetActionCount, while the others
// clamp it, so tag 1 with 5000 stores 3600 and tag 5 with -3 stores 0.
bool MenuEditor::setNumber(int tag, int value) {
    if (tag < 0 || tag >= static_cast<int>(std::size(kNumbers)) || !current()) {
        return false;
    }
    const NumberField& f = kNumbers[tag];
    if (!f.field) {
        return SetActionCount(value);
    }
    setField(f.field, static_cast<int32_t>(std::clamp(value, f.min, f.max)));
    return true;
}

// A name is refused when another level of the main-menu or voice-mail-record type already has it;
// the level's own name never clashes, and the name is stored cut to kInputVarChars.
bool MenuEditor::setInputVar(const QString& name) {
    const TMenuLevel* l = current();
    if (!l) {
        return false;
    }
    for (const TMenuLevel& other : tree().levels) {
        if (other.NodeId != l->NodeId &&
            (other.LevelType == mlMainMenu || other.LevelType == mlVoiceMailRecord) &&
            other.InputVar == name) {
            host_.showMessage(u("Переменная с таким именем уже существует!"), kErrorBox);
            return false;
        }
    }
    setField(&TMenuLevel::InputVar, name.left(storedlevel::kInputVarChars));
    return true;
}

void MenuEditor::setInputEndChar(QChar key) {
    setField(&TMenuLevel::InputEndChar, key);
}

void MenuEditor::setPswdEndChar(QChar key) {
    setField(&TMenuLevel::PswdEndChar, key);
}

void MenuEditor::setLogin(const QString& login) {
    setField(&TMenuLevel::Login, login.left(storedlevel::kLoginChars));
}

void MenuEditor::setInputByCount(bool byCount) {
    setField(&TMenuLevel::InputByCount, uint8_t(byCount ? 1 : 0));
}

void MenuEditor::setPswdByCount(bool byCount) {
    setField(&TMenuLevel::PswdByCount, uint8_t(byCount ? 1 : 0));
}

void MenuEditor::setDateFlags(int32_t flags) {
    setField(&TMenuLevel::DateFlags, flags);
}

void MenuEditor::setAudioEnabled(bool on) {
    const TMenuLevel* l = current();
    if (l && l->LevelType == mlCommonMenu) {
        setField(&TMenuLevel::AudioEnabled, uint8_t(on ? 1 : 0));
    }
}

// Both fields change behind one undo entry: from input 1 and table 1, turning input off leaves 0
// and 0, while turning it on keeps whatever the table was; when both already match, nothing is
// recorded.
void MenuEditor::setInputEnabled(bool on) {
    TMenuLevel* l = current();
    if (!l || l->LevelType != mlCommonMenu) {
        return;
    }
    // Without input only the single action makes sense.
    const uint8_t table = on ? l->UseActionTable : 0;
    if (l->InputEnabled == (on ? 1 : 0) && l->UseActionTable == table) {
        return;
    }
    StoreMenuUndo(l->NodeId);
    l = current();
    l->UseActionTable = table;
    l->InputEnabled = on ? 1 : 0;
}

void MenuEditor::setUseActionTable(bool on) {
    const TMenuLevel* l = current();
    if (l && l->LevelType == mlCommonMenu) {
        setField(&TMenuLevel::UseActionTable, uint8_t(on ? 1 : 0));
    }
}

// count is the number of value rows, which are followed by the otherwise and time-out actions,
// hence n = count + 2. From o = 5 and count 5, n = 7: rows 3 and 4 become empty actions valued "4"
// and "5", and the last two move to 5 and 6.
bool MenuEditor::SetActionCount(int count) {
    const TMenuLevel* l = current();
    const int n = count + 2;
    if (!l || !valueRowCountAllowed(l->LevelType, count) ||
        static_cast<size_t>(l->ActionCount) != l->Actions.size() || l->ActionCount < 2) {
        return false;
    }
    const int o = l->ActionCount;
    if (n == o) {
        return true;
    }
    StoreMenuUndo(l->NodeId);
    TMenuLevel& level = *current();
    // Copied before resizing, because growing overwrites their old places with new rows and
    // shrinking cuts them off: from o = 5 to n = 3 the array keeps rows 0 to 2, and rows 1 and 2
    // take these two.
    const TCMD otherwise = level.Actions[o - 2];
    const TCMD timeOut = level.Actions[o - 1];
    level.Actions.resize(n);
    for (int i = o - 2; i < n - 2; ++i) {
        level.Actions[i] = TCMD{};
        level.Actions[i].Value = QString::number(i + 1);
    }
    level.Actions[n - 2] = otherwise;
    level.Actions[n - 1] = timeOut;
    level.ActionCount = n;
    return true;
}

// Only value rows, 0 to ActionCount - 3, take a value; the text is cut to kValueChars before the
// comparison, so a change lost to the cut records no undo.
void MenuEditor::setRowValue(int row, const QString& value) {
    const TMenuLevel* l = current();
    if (!l || row < 0 || row >= l->ActionCount - 2) {
        return;
    }
    const QString text = value.left(storedaction::kValueChars);
    if (l->Actions[row].Value != text) {
        StoreMenuUndo(l->NodeId);
        current()->Actions[row].Value = text;
    }
}

void MenuEditor::setRowNote(int row, const QString& note) {
    const TMenuLevel* l = current();
    if (!l || row < 0 || row >= l->ActionCount - 2) {
        return;
    }
    const QString text = note.left(storedaction::kNoteChars);
    if (l->Actions[row].Note != text) {
        StoreMenuUndo(l->NodeId);
        current()->Actions[row].Note = text;
    }
}

namespace {

// The return type follows the level's constness, so one helper serves action() and actionRef(); a
// missing level or an entry outside Actions gives null.
template <typename Level>
auto actionOf(Level* l, int entry) -> decltype(&l->OneAction) {
    if (!l) {
        return nullptr;
    }
    if (entry == kOneAction) {
        return &l->OneAction;
    }
    return entry >= 0 && entry < static_cast<int>(l->Actions.size()) ? &l->Actions[entry] : nullptr;
}

}  // namespace

const TCMD* MenuEditor::action(TNodeId node, int entry) const {
    return actionOf(tree().levelOf(node), entry);
}

TCMD* MenuEditor::actionRef(TNodeId node, int entry) {
    return actionOf(levelOfNode(node), entry);
}

KindChoice MenuEditor::chooseKind(int entry, int kind) {
    const TMenuLevel* l = current();
    if (!l || l->ActionCount < 2 || static_cast<size_t>(l->ActionCount) != l->Actions.size()) {
        return KindChoice::Refused;
    }
    const bool valueRow = entry >= 0 && entry < l->ActionCount - 2;
    // The single action can be chosen only while the action table is off; any other entry must lie
    // within the array.
    if (entry == kOneAction ? l->UseActionTable != 0 : (entry < 0 || entry >= l->ActionCount)) {
        return KindChoice::Refused;
    }
    if (!kindAllowed(l->LevelType, kind) || (valueRow && isFixedRow(l->LevelType, entry))) {
        return KindChoice::Refused;
    }
    const TCMD old = *action(l->NodeId, entry);
    if (old.Kind == kind) {
        return KindChoice::Unchanged;
    }
    // A value row passes its old value and note to NewAction, while the other entries get
    // NewAction(kind) alone.
    StoreMenuUndo(l->NodeId);
    *actionRef(currentNode_, entry) =
        valueRow ? NewAction(kind, old.Value, old.Note) : NewAction(kind);
    return KindChoice::Changed;
}

void MenuEditor::storeEditedAction(TNodeId node, int entry, const TCMD& edited) {
    const TCMD* a = action(node, entry);
    if (!a) {
        return;
    }
    if (edited.Kind != a->Kind || edited.ParamCount != a->ParamCount) {
        host_.showMessage(u("Системная ошибка! Код: 567"), kErrorBox);
        return;
    }
    bool same = true;
    // Only parameter values are compared, up to ParamCount and never past kActionParamSlots; when
    // all of them match, nothing is recorded or stored.
    for (int i = 0; i < a->ParamCount && i < kActionParamSlots; ++i) {
        same = same && edited.Params[i].Value == a->Params[i].Value;
    }
    if (same) {
        return;
    }
    StoreMenuUndo(node);
    *actionRef(node, entry) = edited;
}

}  // namespace menu
