#pragma once
// The sheet "Дерево меню" of the programs page: the menu-tree editor with the tree's tool
// bar, working through the console: its message boxes, the service's user and subroutine
// lists, the prompt check, the audio editor, saving and loading the tree, and the command
// that compiles the tree and stores it as a program.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "compiled_program.h"
#include "menu_history.h"
#include "menu_tree_storage.h"
#include "records/prg_rec.h"

class PageHost;
class PromptClient;
class QAction;

namespace menu::ui {
class MenuTreeEditor;
}

class MenuSheet : public QWidget {
    Q_OBJECT
public:
    // What the sheet needs of the programs page and the program catalogue.
    struct ProgramHooks {
        // The compiled program goes into the constructor, which arranges and shows it.
        std::function<bool(const menu::CompiledProgram&)> openCompiled;
        // The constructor's check of the program it shows (it shows its own message).
        std::function<bool()> checkProgram;
        // Stores the program the constructor shows under a program of the catalogue; the
        // compile dialog has no storing step without it.
        std::function<bool(int32_t code)> storeProgram;
        // Chooses the program the tree goes to from the catalogue list; nothing when
        // cancelled. Without it the sheet asks for one of the listed programs.
        std::function<std::optional<TPrgRec>(const std::vector<TPrgRec>&)> chooseProgram;
        // A step of the compile failed: the catalogue is put back as it was before the
        // compile. False when that could not be done, the program left incomplete.
        std::function<bool()> undoCompile;
    };

    MenuSheet(PageHost& host, undo::UndoStore& store, QWidget* parent = nullptr);
    ~MenuSheet() override;

    menu::ui::MenuTreeEditor* editor() const { return editor_; }
    ProgramHooks& hooks() { return hooks_; }
    QAction* action(const QString& name) const;

    // "Скомпилировать и сохранить дерево меню": check the tree, choose the program, then the
    // compile dialog. A step that fails is undone before the user hears why; the history is
    // emptied once every step is done. Returns the dialog's result (crNoProgram when it did
    // not run).
    int toolbutSaveTreeClick();
    // "Проверить на ошибки" on this sheet.
    void toolbutCheckPrgClick();
    // Saves the tree under a program: 0 done, -1 failed. The undo history is emptied only
    // once the service has taken the tree. With `previous` (what the program held), a save
    // that fails part way puts it back.
    int32_t SaveMenuTree(int32_t programCode, const StoredTreeForms* previous = nullptr);
    // Loads the tree of a program; a failed load leaves the tree shown as it was.
    bool LoadMenuTree(int32_t programCode);

signals:
    // The history, the selection or the clipboard changed.
    void commandsChanged();
    // The compile dialog ended with `result` for the program `name`.
    void compiled(const QString& name, int result);

private:
    bool compile(int32_t programCode);
    void updateTools();
    void promptFileSaved(qint64 node, int slot, const QString& file);

    PageHost& host_;
    menu::MenuHistory history_;
    menu::ui::MenuTreeEditor* editor_;
    std::unique_ptr<PromptClient> prompts_;
    ProgramHooks hooks_;
    QList<QAction*> tools_;
};
