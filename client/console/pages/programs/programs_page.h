#pragma once
// The page "Программы": a page control with the sheets "Список" (the catalogue), "Дерево
// меню" (the menu-tree editor) and "Конструктор" (the flowchart editor). The view's tool bar
// and menu carry the commands of the sheet shown; while an editor's sheet shows, the main
// menu's "Правка" shows with the editor's commands. Opening the page asks for both
// catalogue lists.

#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>

#include "menu_tree_storage.h"
#include "page_host.h"
#include "program_storage.h"
#include "undo/ctrl_z.h"

class MenuSheet;
class ProgramCommands;
class ProgramEditCommands;
class ProgramListSheet;
class PromptClient;
class QAction;
class QTabWidget;
class TformMySaveLoad;

namespace flowchart::ui {
class FlowchartEditor;
}

class ProgramsPage : public ConsolePage {
public:
    enum Sheet { SheetLists = 0, SheetMenus = 1, SheetConstructor = 2 };

    explicit ProgramsPage(PageHost& host, QWidget* parent = nullptr);
    ~ProgramsPage() override;

    // ShowProgramLists: both lists asked for and shown, the page shown when hidden.
    void showPage() override;

    QTabWidget* sheets() const { return pcPrograms_; }
    ProgramListSheet* listSheet() const { return sheetList_; }
    flowchart::ui::FlowchartEditor* constructor() const { return sheetConstructor_; }
    MenuSheet* menuSheet() const { return sheetMenus_; }
    ProgramStorage& storage() { return *storage_; }
    TformMySaveLoad* saveLoadForm() const { return formMySaveLoad_; }
    // The catalogue's and the storage commands (tool bar and the menu "Программы").
    ProgramCommands& programCommands() { return *programCommands_; }
    // The Edit menu's "Удалить".
    QAction* deleteAction() const;
    // The editors' commands in the main window (Edit menu, tool bar).
    ProgramEditCommands* commands() const { return commands_; }
    // The console's undo store: the constructor's and the menu tree's histories.
    undo::UndoStore& undoStore() { return undoStore_; }

    // An editor's sheet caption with the name of what it holds ("Конструктор [name]"), or
    // the plain caption for none. The name is shown as it is written, "&" too.
    void setSheetCaption(Sheet sheet, const QString& name);
    // The editor's content no longer belongs to a program (a file was imported into it): the
    // caption names none and the next save asks for a name.
    void forgetEntry(Sheet sheet);
    // The sheet holds a catalogue entry, named in its caption: renamed in "Список", the
    // caption follows.
    void showEntry(Sheet sheet, const ProgramStorage::Target& entry);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sheetChanging(int index);
    void updateEditMenu();
    void connectMenuSheet();
    // The flowchart's prompts in the audio editor: one client per diagram, so that a name
    // handed back after the diagram was replaced is dropped.
    void renewPromptClient();
    void openSoundEditor(int block, const QString& file);
    void promptFileSaved(qint64 blockId, const QString& file);
    void entryChanged(bool program, const TPrgRec& before, const TPrgRec& after);
    void entryDeleted(bool program, const TPrgRec& rec);

    undo::UndoStore undoStore_;
    std::unique_ptr<ProgramStorage> storage_;
    QTabWidget* pcPrograms_;
    ProgramListSheet* sheetList_;
    MenuSheet* sheetMenus_;
    flowchart::ui::FlowchartEditor* sheetConstructor_;
    TformMySaveLoad* formMySaveLoad_;
    ProgramCommands* programCommands_ = nullptr;
    ProgramEditCommands* commands_ = nullptr;
    std::unique_ptr<PromptClient> prompts_;
    int shownSheet_ = SheetLists;
    // The entry each sheet holds, by sheet; none for the list and for unsaved work.
    std::array<std::optional<ProgramStorage::Target>, 3> entries_;
    // The program the last compile went to, and what it held before when it was there.
    std::optional<ProgramStorage::Target> compiledTo_;
    struct Stored {
        StoredTreeForms tree;
        QByteArray commands;
    };
    std::optional<Stored> previous_;
};
