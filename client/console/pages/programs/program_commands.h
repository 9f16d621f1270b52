#pragma once
// The commands of the view "Программы", on its tool bar and in its main-menu group. Which
// of them show follows the sheet: the catalogue's "Свойства" and "Удалить" (with the view's
// "Обновить") on "Список"; the editors' "Создать", "Открыть...", "Сохранить...", "Импорт..."
// and "Экспорт..." on an editor's sheet, with that editor's hints, working on that editor's
// content. The check and the Edit menu are the editors' own commands (edit_commands.h).

#include <QObject>
#include <QString>
#include <optional>

#include "program_storage.h"

class PageHost;
class ProgramsPage;
class QAction;
class QMenu;
class QToolBar;

class ProgramCommands : public QObject {
    Q_OBJECT
public:
    ProgramCommands(PageHost& host, ProgramsPage& page);

    // Shows the commands of the sheet now shown, with its hints.
    void sheetShown();

    // Tool buttons.
    QAction* toolbutPrgProp() const { return toolbutPrgProp_; }
    QAction* toolbutPrgDel() const { return toolbutPrgDel_; }
    QAction* toolbutNewPrg() const { return toolbutNewPrg_; }
    QAction* toolbutLoadPrg() const { return toolbutLoadPrg_; }
    QAction* toolbutSavePrg() const { return toolbutSavePrg_; }
    QAction* toolbutImport() const { return toolbutImport_; }
    QAction* toolbutExport() const { return toolbutExport_; }

    void toolbutNewPrgClick();
    void toolbutLoadPrgClick();
    void toolbutSavePrgClick();
    void toolbutImportClick();
    void toolbutExportClick();

    // The entry a save or load works on, chosen in TformMySaveLoad (a save's new name
    // created first); nothing when cancelled or a step failed.
    std::optional<ProgramStorage::Target> chooseTarget(bool save, bool tree);

private:
    QAction* tool(const char* objectName, const QIcon& icon);
    // A menu item that triggers `tool`, put before `before` (at the end for none).
    QAction* menuItem(QMenu* menu, const char* objectName, const QString& text, QAction* tool,
                      QAction* before = nullptr);
    void createCommands();
    bool onTree() const;
    bool onConstructor() const;
    // The file a dialog names, or empty when cancelled.
    QString askFileName(bool exporting);

    PageHost& host_;
    ProgramsPage& page_;
    QAction* update_ = nullptr;     // the view's "Обновить" on the tool bar
    QAction* mnuUpdate_ = nullptr;  // and in the menu
    QAction* toolbutPrgProp_ = nullptr;
    QAction* toolbutPrgDel_ = nullptr;
    QAction* toolbutNewPrg_ = nullptr;
    QAction* toolbutLoadPrg_ = nullptr;
    QAction* toolbutSavePrg_ = nullptr;
    QAction* toolbutImport_ = nullptr;
    QAction* toolbutExport_ = nullptr;
    QAction* mnuProgramProp_ = nullptr;
    QAction* mnuDeleteProg_ = nullptr;
    QList<QAction*> listTools_;    // shown on "Список"
    QList<QAction*> editorTools_;  // shown on an editor's sheet
};
