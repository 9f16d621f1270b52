#pragma once
// The menu-tree editor without its widgets: the tree and its levels, the level the settings
// panel shows, the tree's clipboard, and every edit the sheet "Дерево меню" makes: adding,
// deleting, copying and moving levels, renaming them, changing their settings and actions,
// each recorded in the undo history before it changes anything, and undo and redo.

#include <QString>
#include <functional>
#include <vector>

#include "menu_history.h"
#include "menu_tree_model.h"

namespace menu {

// What the editor needs from the window around it.
class MenuEditorHost {
public:
    virtual ~MenuEditorHost() = default;
    // A message box: 16 error, 48 warning, 64 information.
    virtual void showMessage(const QString& text, int type) = 0;
    // A question with "Да" and "Нет" ("Нет" the default); true for "Да".
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // The node selected in the tree view; 0 when none is.
    virtual TNodeId selectedNode() const = 0;
    // The settings panel shows the current level (or none) again.
    virtual void showMenuLevel() = 0;
    // The history changed: an entry was recorded, replayed or the history emptied.
    virtual void historyChanged() {}
};

// Where an action of a level stands: an index of its action table (the value rows, then the
// else and time-out entries), or the single action.
inline constexpr int kOneAction = -1;

// The outcome of choosing a kind for an action.
enum class KindChoice {
    Refused,    // not allowed for the level's type, or a fixed row: the list shows the old kind
    Unchanged,  // the action already had that kind
    Changed,    // the action was made anew for that kind
};

class MenuEditor {
public:
    // `promptFolder`: the console's folder, ending in a separator; the default prompts of new
    // levels lie below it.
    MenuEditor(MenuEditorHost& host, MenuHistory& history, QString promptFolder);

    MenuTreeModel& model() { return model_; }
    const MenuTree& tree() const { return model_.tree(); }
    MenuHistory& history() { return history_; }

    // ---- The tree.

    // The root "Главное меню" when the tree is empty (no undo entry).
    void EnsureMainMenu();
    // Begins a new tree; when the history holds changes, asks first. False when not begun.
    bool NewTree();
    // Replaces the tree by a loaded one: the history is emptied, the root is current.
    void replaceTree(MenuTree tree);

    // Adds a level below the selected node (nothing under a mailbox level or without a
    // selection); returns the new node (for the listen chain, its first level), or 0.
    TNodeId AddCommonMenu(TNodeId selected);
    TNodeId AddRecordMenu(TNodeId selected);
    TNodeId AddListenChain(TNodeId selected);
    // "Голосовая почта - Прослушать" is offered while the tree holds no listen chain.
    bool canAddListenChain() const { return !tree().hasListenChain(); }

    // Deletes the selected nodes with everything below them, as one undo step. The root and
    // the second and third levels of the listen chain stay.
    void DeleteSelectedMenus(const std::vector<TNodeId>& selection);
    // Whether a node may be deleted.
    bool canDelete(TNodeId id) const;

    // Copy (cut false) or cut: the clipboard notes the nodes; nothing changes yet. Refused,
    // emptying the clipboard, for the root and for levels of the listen chain.
    void CopyMenus(const std::vector<TNodeId>& selection, bool cut);
    // Pastes the clipboard below `target`: copies of the noted levels with everything below
    // them as they are now (a noted level that lies inside another comes with it, once), or,
    // after a cut, the levels themselves moved there. Everything is checked first; a paste
    // that cannot be made whole changes nothing, and one whose noted levels are not all in
    // the tree any more is refused and empties the clipboard.
    void PasteMenus(TNodeId target);
    // 0 empty, 1 copied, 2 cut.
    uint8_t clipboardMode() const { return clipboardMode_; }
    const std::vector<TNodeId>& clipboard() const { return clipboard_; }

    // ---- The current level (the one the settings panel shows).

    // A click on a node makes its level current (no change when it has none).
    void selectNode(TNodeId id);
    TNodeId currentNode() const { return currentNode_; }
    // Index of the current level in the level array; -1 when there is none.
    int CurLevel() const;
    const TMenuLevel* currentLevel() const;

    // Renames the current level's node from the settings panel's name field (control
    // characters dropped); recorded for undo when the name changes.
    void RenameLevel(const QString& text);

    // ---- Undo and redo.

    // Records the level of a node before it changes.
    void StoreMenuUndo(TNodeId node);
    // The parameter pop-up's request: records the current level.
    void WMSaveMenuUndo();
    void UndoMenuTree();
    void RedoMenuTree();
    bool UnDoCan() const { return history_.UnDoCan(); }
    bool ReDoCan() const { return history_.ReDoCan(); }
    bool IsChange() const { return history_.IsChange(); }
    void clearHistory();

    // ---- Settings of the current level. Each records the level for undo when the value
    // differs, then stores it; without a current level nothing happens.

    // Prompt file of an audio slot 0..9; `fileCheck` tells whether a file exists and its
    // format. A missing file or one of another format is refused with the message in `why`.
    bool setPromptFile(int slot, const QString& file, QString* why = nullptr);
    // The audio editor saved a level's prompt under a new name (the file is checked already):
    // it goes into the slot of that level, wherever the panel stands, recorded for undo. A
    // name the stored field cannot hold is refused with a message.
    void promptFileSaved(TNodeId node, int slot, const QString& file);
    // The six numeric fields by the tag of their edits: 0 InputCharCount, 1 InputTimeOut,
    // 2 the number of value rows (see SetActionCount), 3 PswdCharCount, 4 PswdTimeOut,
    // 5 RingCount. False when refused.
    bool setNumber(int tag, int value);
    // The input variable; another main menu or record menu with that name refuses it with
    // "Переменная с таким именем уже существует!".
    bool setInputVar(const QString& name);
    void setInputEndChar(QChar key);
    void setPswdEndChar(QChar key);
    void setLogin(const QString& login);
    void setInputByCount(bool byCount);
    void setPswdByCount(bool byCount);
    void setDateFlags(int32_t flags);
    // Common menus only: play the prompt; wait for input (without input only the single
    // action is run); the value table or the single action.
    void setAudioEnabled(bool on);
    void setInputEnabled(bool on);
    void setUseActionTable(bool on);

    // ---- The action table of the current level.

    // Sets the number of value rows; false when the level's type does not allow it.
    bool SetActionCount(int count);
    // The value or the note of a value row (0-based).
    void setRowValue(int row, const QString& value);
    void setRowNote(int row, const QString& note);
    // Chooses the kind of an action (an index of the table or kOneAction).
    KindChoice chooseKind(int entry, int kind);
    // The action at an index of a level's table (or kOneAction); null when there is none.
    const TCMD* action(TNodeId node, int entry) const;
    // The parameter pop-up closes: the edited action replaces the level's action, recorded
    // for undo first, when its parameters changed. A kind or parameter count that changed
    // meanwhile refuses the edit with "Системная ошибка! Код: 567".
    void storeEditedAction(TNodeId node, int entry, const TCMD& edited);

    // The prompt check used by setPromptFile: whether the file exists, and its format.
    std::function<bool(const QString& file, bool* badFormat)> fileCheck;

private:
    struct Paste;

    TMenuLevel* levelOfNode(TNodeId id);
    // The nodes of the tree among `nodes`, in their order, without those below another of
    // them (each comes with its ancestor).
    std::vector<TNodeId> topsOf(const std::vector<TNodeId>& nodes) const;
    // Why the stored field cannot hold a prompt path; empty when it can.
    static QString promptPathRefusal(const QString& file);
    TCMD* actionRef(TNodeId node, int entry);
    TMenuLevel* current();
    TNodeId addLevel(TNodeId parent, const QString& text, uint8_t type);
    void afterRemoval();

    // Undo entries and their replay.
    void record(const MenuUndoEntry& entry);
    MenuUndoEntry entryFor(TNodeId node, uint8_t operation, int32_t group) const;
    void recordInserted(TNodeId node, int32_t group);
    // The entries of nodes just made, in pre-order, without telling the host.
    void recordInserted(const std::vector<TNodeId>& nodes, int32_t group);
    // Records the deletion of the subtrees (none below another) and takes them away, without
    // telling the host.
    void deleteRecorded(std::vector<TNodeId> tops, int32_t group);
    void reinsert(const MenuUndoEntry& e);
    bool reinsertTogether(const std::vector<MenuUndoEntry>& run);
    void reinsertAll(const std::vector<MenuUndoEntry>& run);
    void removeByEntry(const MenuUndoEntry& e);
    void removeAll(const std::vector<MenuUndoEntry>& run);
    void restoreChanged(const MenuUndoEntry& e, bool undoing);
    void replayGroup(bool undoing);

    template <typename T>
    void setField(T TMenuLevel::*field, const T& value) {
        TMenuLevel* l = current();
        if (l && l->*field != value) {
            StoreMenuUndo(l->NodeId);
            current()->*field = value;
        }
    }

    MenuEditorHost& host_;
    MenuHistory& history_;
    const QString promptFolder_;
    MenuTreeModel model_;
    TNodeId currentNode_ = 0;
    std::vector<TNodeId> clipboard_;
    uint8_t clipboardMode_ = 0;
};

// The text beside an action's kind: "Меню: " and the target's name, "Номер: " and the number,
// "Подпрограмма: " and the name; empty for other kinds.
QString actionParamText(const MenuTree& tree, const TCMD& action);
// The note column of a value row: the note, or, without one, the target's name, the number
// or the subroutine.
QString actionNoteText(const MenuTree& tree, const TCMD& action);
// The field of an audio slot 0..9; null outside.
QString TMenuLevel::*promptField(int slot);
// Whether a key may be typed into the input variable's field holding `text`.
bool inputVarKeyAccepted(const QString& text, QChar key);

}  // namespace menu
