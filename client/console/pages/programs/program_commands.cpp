/*
 * Builds the commands of the programs view and keeps them in step with the page's sheets. The
 * constructor makes each tool action and wires it to a click handler or to the list sheet. It then
 * slots the tools into the host's tool bar, around the bar's first action and the editors' check
 * action, and adds menu items that only trigger those tools. sheetShown must run whenever the
 * sheet changes: it shows the list group or the editor group and swaps the hints between tree and
 * flowchart wording. The new, load, save, import and export handlers work on the current editor
 * and do nothing elsewhere.
 */
#include "program_commands.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include "console_session.h"
#include "flowchart/ui/flowchart_editor.h"
#include "menu_sheet.h"
#include "menu_tree_editor.h"
#include "menu_tree_storage.h"
#include "message_box.h"
#include "message_kind.h"
#include "page_host.h"
#include "page_widgets.h"
#include "program_list_sheet.h"
#include "program_storage.h"
#include "program_transfer.h"
#include "programs_page.h"
#include "save_load_form.h"
#include "stored_algorithm.h"

namespace {

// The hints of the editors' shared commands: new, load, save, check, import, export.
struct Hints {
    const char* create;
    const char* load;
    const char* save;
    const char* check;
    const char* importFile;
    const char* exportFile;
};
// Used by sheetShown and askFileName on every sheet but the menu tree; the import and export
// entries also become the file dialog's title.
constexpr Hints kConstructorHints = {"Создать новый алгоритм",
                                     "Загрузить алгоритм из базы данных",
                                     "Сохранить алгоритм в базу данных",
                                     "Проверить алгоритм на ошибки",
                                     "Импорт алгоритма",
                                     "Экспорт алгоритма"};
// Used instead of the constructor hints while the menu tree sheet is current.
constexpr Hints kTreeHints = {"Создать новое дерево меню",
                              "Загрузить дерево меню из базы данных",
                              "Сохранить дерево меню в базу данных",
                              "Проверить дерево меню на ошибки",
                              "Импорт дерева меню",
                              "Экспорт дерева меню"};

// Text and tooltip get the same string, so the tool bar button and its tooltip read alike; the
// tables hold UTF-8 literals, hence fromUtf8.
void setHint(QAction* a, const char* hint) {
    a->setText(QString::fromUtf8(hint));
    a->setToolTip(QString::fromUtf8(hint));
}

}  // namespace

// Parented to the page, and every action is parented to this, so the actions live as long as the
// page; sheetShown dereferences the action members, which exist once this constructor returns.
ProgramCommands::ProgramCommands(PageHost& host, ProgramsPage& page)
    : QObject(&page), host_(host), page_(page) {
    createCommands();
}

// Starts with empty text, which sheetShown fills in. The object name is what named() looks actions
// up by and what createCommands copies onto the tool bar's button.
QAction* ProgramCommands::tool(const char* objectName, const QIcon& icon) {
    auto* a = new QAction(icon, QString(), this);
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}

// The item has no handler of its own: triggering it fires `tool`, so the menu and the tool bar
// share one click path. With a null `menu` the item is only created and the caller inserts it; a
// null `before` appends it.
QAction* ProgramCommands::menuItem(QMenu* menu, const char* objectName, const QString& text,
                                   QAction* tool, QAction* before) {
    auto* item = new QAction(text, this);
    item->setObjectName(QString::fromLatin1(objectName));
    connect(item, &QAction::triggered, tool, &QAction::trigger);
    if (menu) {
        menu->insertAction(before, item);
    }
    return item;
}

namespace {

// The action called `name` among `actions` (the editors' check), or null.
QAction* named(const QList<QAction*>& actions, const char* name) {
    // Returns the first action with that object name. When none matches, the null it returns makes
    // insertActions append rather than insert.
    for (QAction* a : actions) {
        if (a->objectName() == QLatin1String(name)) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

void ProgramCommands::createCommands() {
    using pagewidgets::Glyph;
    QStyle* s = page_.style();
    toolbutPrgProp_ = tool("toolbutPrgProp", pagewidgets::icon(Glyph::Properties));
    toolbutPrgDel_ = tool("toolbutPrgDel", pagewidgets::icon(Glyph::Delete));
    toolbutNewPrg_ = tool("toolbutNewPrg", s->standardIcon(QStyle::SP_FileIcon));
    toolbutLoadPrg_ = tool("toolbutLoadPrg", s->standardIcon(QStyle::SP_DialogOpenButton));
    toolbutSavePrg_ = tool("toolbutSavePrg", s->standardIcon(QStyle::SP_DialogSaveButton));
    toolbutImport_ = tool("toolbutImport", s->standardIcon(QStyle::SP_ArrowDown));
    toolbutExport_ = tool("toolbutExport", s->standardIcon(QStyle::SP_ArrowUp));
    // These are the groups sheetShown shows and hides; menu items and the view's update actions
    // are added to them further down, so they follow their tools.
    listTools_ = {toolbutPrgProp_, toolbutPrgDel_};
    editorTools_ = {toolbutNewPrg_, toolbutLoadPrg_, toolbutSavePrg_, toolbutImport_,
                    toolbutExport_};

    connect(toolbutPrgProp_, &QAction::triggered, this,
            [this] { page_.listSheet()->propertiesClick(); });
    connect(toolbutPrgDel_, &QAction::triggered, this,
            [this] { page_.listSheet()->deleteClick(); });
    connect(toolbutNewPrg_, &QAction::triggered, this, &ProgramCommands::toolbutNewPrgClick);
    connect(toolbutLoadPrg_, &QAction::triggered, this, &ProgramCommands::toolbutLoadPrgClick);
    connect(toolbutSavePrg_, &QAction::triggered, this, &ProgramCommands::toolbutSavePrgClick);
    connect(toolbutImport_, &QAction::triggered, this, &ProgramCommands::toolbutImportClick);
    connect(toolbutExport_, &QAction::triggered, this, &ProgramCommands::toolbutExportClick);

    // Properties and deletion stand before the view's "Обновить", as in the menu; new, load
    // and save before the editors' check, the rest after it.
    if (QToolBar* bar = host_.viewToolBar(TViewKind::Programs)) {
        // The bar's first action is taken as the view's update command; value(0) gives null on an
        // empty bar, and inserting before null appends.
        update_ = bar->actions().value(0);
        bar->insertActions(update_, listTools_);
        // At this point editorTools_ holds only the five tools, so mid(0, 3) is new, load and
        // save, placed before the check, and mid(3) is import and export, appended at the bar's
        // end.
        bar->insertActions(named(bar->actions(), "toolbutCheckPrg"), editorTools_.mid(0, 3));
        bar->addActions(editorTools_.mid(3));
        // Each button widget takes its action's object name so it can be found by that name; the
        // update button gets a name of its own.
        for (QAction* a : listTools_ + editorTools_) {
            if (QWidget* w = bar->widgetForAction(a)) {
                w->setObjectName(a->objectName());
            }
        }
        if (QWidget* w = bar->widgetForAction(update_)) {
            w->setObjectName(QStringLiteral("toolbutPrgListUpdate"));
        }
    }
    QMenu* menu = host_.viewMenuGroup(TViewKind::Programs);
    // As on the bar, the group's first action is taken as the update item.
    mnuUpdate_ = menu ? menu->actions().value(0) : nullptr;
    // Created with empty text and outside any menu: sheetShown sets the text, and both are
    // inserted together before the update item just below.
    mnuProgramProp_ = menuItem(nullptr, "mnuProgramProp", {}, toolbutPrgProp_);
    mnuDeleteProg_ = menuItem(nullptr, "mnuDeleteProg", {}, toolbutPrgDel_);
    if (menu) {
        menu->insertActions(mnuUpdate_, {mnuProgramProp_, mnuDeleteProg_});
    }
    // New, open and save go before the check item, while import and export, given no `before`, go
    // to the group's end. Without a menu the items are still created and listed, so sheetShown can
    // still toggle them.
    QAction* check = menu ? named(menu->actions(), "mnuCheckError") : nullptr;
    editorTools_ << menuItem(menu, "mnuCreate", QStringLiteral("Создать"), toolbutNewPrg_, check)
                 << menuItem(menu, "mnuOpen", QStringLiteral("Открыть..."), toolbutLoadPrg_, check)
                 << menuItem(menu, "mnuSave", QStringLiteral("Сохранить..."), toolbutSavePrg_,
                             check);
    editorTools_ << menuItem(menu, "mnuImport", QStringLiteral("Импорт..."), toolbutImport_)
                 << menuItem(menu, "mnuExport", QStringLiteral("Экспорт..."), toolbutExport_);
    listTools_ << mnuProgramProp_ << mnuDeleteProg_;
    // The update actions belong to the view; they are only shown and hidden here, and only when
    // they were found.
    if (update_) {
        listTools_ << update_;
    }
    if (mnuUpdate_) {
        listTools_ << mnuUpdate_;
    }
}

// The sheet index, compared with ProgramsPage's sheet constants, decides which editor every
// handler works on.
bool ProgramCommands::onTree() const {
    return page_.sheets()->currentIndex() == ProgramsPage::SheetMenus;
}

bool ProgramCommands::onConstructor() const {
    return page_.sheets()->currentIndex() == ProgramsPage::SheetConstructor;
}

void ProgramCommands::sheetShown() {
    // On any sheet other than the list and the two editors, both groups are hidden.
    const bool list = page_.sheets()->currentIndex() == ProgramsPage::SheetLists;
    const bool editor = onConstructor() || onTree();
    for (QAction* a : listTools_) {
        a->setVisible(list);
    }
    for (QAction* a : editorTools_) {
        a->setVisible(editor);
    }
    // The list's current mode picks program or subroutine wording. It is set even while the list
    // group is hidden, so the wording is right when the list is shown.
    const bool programs = page_.listSheet()->programsShown();
    setHint(toolbutPrgDel_, programs ? "Удалить программу" : "Удалить подпрограмму");
    setHint(toolbutPrgProp_, programs ? "Свойства программы" : "Свойства подпрограммы");
    mnuProgramProp_->setText(programs ? QStringLiteral("Свойства программы...")
                                      : QStringLiteral("Свойства подпрограммы..."));
    mnuDeleteProg_->setText(programs ? QStringLiteral("Удалить программу")
                                     : QStringLiteral("Удалить подпрограмму"));
    // Every sheet but the tree uses the constructor hints, including the list, where these tools
    // are hidden anyway.
    const Hints& h = onTree() ? kTreeHints : kConstructorHints;
    setHint(toolbutNewPrg_, h.create);
    setHint(toolbutLoadPrg_, h.load);
    setHint(toolbutSavePrg_, h.save);
    setHint(toolbutImport_, h.importFile);
    setHint(toolbutExport_, h.exportFile);
}

std::optional<ProgramStorage::Target> ProgramCommands::chooseTarget(bool save, bool tree) {
    ProgramStorage& storage = page_.storage();
    // The storage decides when to open the form and with which flags; the form writes the chosen
    // kind and name back through the references and is given both arrays to choose from.
    const auto choose = [this, &storage](bool s, bool t, bool& isProgram, QString& name) {
        return page_.saveLoadForm()->Execute(s, t, isProgram, name, storage.SubrtnArray,
                                             storage.PrgArray);
    };
    // `tree` is passed unchanged to either chooser; `save` only selects which one runs.
    return save ? storage.chooseSaveTarget(tree, choose) : storage.chooseLoadTarget(tree, choose);
}

void ProgramCommands::toolbutNewPrgClick() {
    // Here NewTree decides. The caption and SaveName are cleared only when it returns true, so a
    // refused reset keeps the entry named.
    if (onTree()) {
        if (page_.menuSheet()->editor()->NewTree()) {
            page_.setSheetCaption(ProgramsPage::SheetMenus, {});
            page_.storage().SaveName.clear();
        }
        return;
    }
    if (!onConstructor()) {
        return;
    }
    flowchart::ui::FlowchartEditor* editor = page_.constructor();
    // Anything beyond the two start blocks is lost: ask first.
    if (editor->diagram().blockCount() > 2 &&
        !ui::askYesNo(host_.MsgBoxOwner(), QStringLiteral("Создать новый алгоритм"),
                      QStringLiteral("Текущий алгоритм будет\rудален. Продолжить?"), false)) {
        return;
    }
    // As for the tree, the caption and SaveName are cleared together with the content.
    editor->ClearConstructor();
    page_.setSheetCaption(ProgramsPage::SheetConstructor, {});
    page_.storage().SaveName.clear();
}

void ProgramCommands::toolbutLoadPrgClick() {
    ConsoleSession& session = host_.session();
    // Loading talks to the session, so nothing happens while the session is not ready for a
    // request; saving checks the same.
    if (!session.readyForRequest()) {
        return;
    }
    const bool tree = onTree();
    if (!tree && !onConstructor()) {
        return;
    }
    // false asks for a load target. A cancelled form or a failed step gives nothing, and the
    // handler stops.
    const auto target = chooseTarget(false, tree);
    if (!target) {
        return;
    }
    if (tree) {
        if (page_.menuSheet()->LoadMenuTree(target->rec.code)) {
            page_.showEntry(ProgramsPage::SheetMenus, *target);
        }
        return;
    }
    // isProgram, as chosen in the form, picks program or subroutine loading by the record's code.
    // On failure the diagram and the caption stay as they were.
    auto loaded = target->isProgram
                      ? storedalgorithm::LoadConstructorProgram(session, target->rec.code)
                      : storedalgorithm::LoadConstructorSubrtn(session, target->rec.code);
    if (loaded) {
        page_.constructor()->replaceDiagram(std::move(*loaded));
        page_.showEntry(ProgramsPage::SheetConstructor, *target);
    }
}

void ProgramCommands::toolbutSavePrgClick() {
    ConsoleSession& session = host_.session();
    if (!session.readyForRequest()) {
        return;
    }
    const bool tree = onTree();
    if (!tree && !onConstructor()) {
        return;
    }
    flowchart::ui::FlowchartEditor* editor = page_.constructor();
    // When CheckConstructor returns true, the save stops before a target is chosen, so no entry is
    // created for it.
    if (!tree && editor->CheckConstructor()) {
        return;
    }
    const auto target = chooseTarget(true, tree);
    if (!target) {
        return;
    }
    // An entry this save created is not left half made in the catalogue, nor named. One that
    // was there keeps what it held when the save stops part way: what it holds is read first.
    const int32_t code = target->rec.code;
    if (tree) {
        std::optional<StoredTreeForms> previous;
        // For an existing entry, the stored tree is read first, and a failed read stops the save
        // before anything is written. A created entry has nothing to keep, so `previous` stays
        // empty and SaveMenuTree gets null.
        if (!target->created && !(previous = ReadStoredTree(session, code))) {
            return;
        }
        // A nonzero result drops the entry only when this save created it; an existing entry still
        // gets the caption, as in the constructor branch below.
        if (page_.menuSheet()->SaveMenuTree(code, previous ? &*previous : nullptr) != 0 &&
            target->created) {
            page_.storage().dropCreated(*target);
            return;
        }
        page_.showEntry(ProgramsPage::SheetMenus, *target);
        return;
    }
    std::optional<QByteArray> previous;
    // As for the tree, the stored commands of an existing entry are read before writing, and a
    // failed read ends the save; for a created entry `before` is null.
    if (!target->created &&
        !(previous = storedalgorithm::StoredCommands(session, target->isProgram, code))) {
        return;
    }
    const QByteArray* before = previous ? &*previous : nullptr;
    const storedalgorithm::SaveResult saved =
        target->isProgram
            ? storedalgorithm::SaveConstructorProgram(session, code, editor->diagram(), before)
            : storedalgorithm::SaveConstructorSubrtn(session, code, editor->diagram(), before);
    // Only a created entry is dropped on failure.
    if (saved != storedalgorithm::SaveResult::Saved && target->created) {
        page_.storage().dropCreated(*target);
        return;
    }
    // The caption names the entry whatever the save gave: the user has been told of a failure.
    page_.showEntry(ProgramsPage::SheetConstructor, *target);
}

QString ProgramCommands::askFileName(bool exporting) {
    const bool tree = onTree();
    QFileDialog dlg(host_.MsgBoxOwner());
    dlg.setObjectName(exporting ? QStringLiteral("dlgExportPrg") : QStringLiteral("dlgImportPrg"));
    // The dialog is Qt's own rather than the platform's.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    const Hints& h = tree ? kTreeHints : kConstructorHints;
    dlg.setWindowTitle(QString::fromUtf8(exporting ? h.exportFile : h.importFile));
    dlg.setNameFilters(
        {tree ? QStringLiteral("Дерево меню (*.mnu)") : QStringLiteral("Алгоритмы (*.alg)"),
         QStringLiteral("Все файлы (*)")});
    if (exporting) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Added by the dialog when the typed name has none: for example "menu1" on the tree sheet
        // becomes "menu1.mnu".
        dlg.setDefaultSuffix(tree ? QStringLiteral("mnu") : QStringLiteral("alg"));
    } else {
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog and an empty selection both give an empty string, which the import and
    // export handlers treat as a cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return {};
    }
    return dlg.selectedFiles().constFirst();
}

void ProgramCommands::toolbutImportClick() {
    if (!onConstructor() && !onTree()) {
        return;
    }
    const QString file = askFileName(false);
    if (file.isEmpty()) {
        return;
    }
    ConsoleSession& session = host_.session();
    // The file is read relative to userImportRoot. Any error is shown and stops the import before
    // either editor is touched.
    programfile::Imported in = programfile::ImportProgram(file, programfile::userImportRoot());
    if (!in.error.isEmpty()) {
        session.myMessageBox(in.error, static_cast<int>(MsgType::Error));
        return;
    }
    // Whichever content the file carried replaces its own editor's content, whatever sheet is
    // shown, and that sheet's entry is forgotten.
    if (in.diagram) {
        page_.constructor()->replaceDiagram(std::move(*in.diagram));
        page_.forgetEntry(ProgramsPage::SheetConstructor);
    } else if (in.tree) {
        page_.menuSheet()->editor()->replaceTree(std::move(*in.tree));
        page_.forgetEntry(ProgramsPage::SheetMenus);
    }
    // Notices come after the content is replaced, each shown with its own message type.
    for (const programfile::Notice& n : programfile::importNotices(in)) {
        session.myMessageBox(n.text, n.type);
    }
}

void ProgramCommands::toolbutExportClick() {
    const bool tree = onTree();
    if (!tree && !onConstructor()) {
        return;
    }
    const QString file = askFileName(true);
    if (file.isEmpty()) {
        return;
    }
    QString notice;
    // The export fills `notice`. An error wins and is shown as an error; otherwise a non-empty
    // notice is shown as information.
    const QString error =
        tree ? programfile::ExportTree(file, page_.menuSheet()->editor()->editor().tree(), &notice)
             : programfile::ExportAlgorithm(file, page_.constructor()->diagram(), &notice);
    if (!error.isEmpty()) {
        host_.session().myMessageBox(error, static_cast<int>(MsgType::Error));
    } else if (!notice.isEmpty()) {
        host_.session().myMessageBox(notice, static_cast<int>(MsgType::Information));
    }
}
