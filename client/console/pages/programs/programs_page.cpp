#include "programs_page.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

#include "audio_editor_link.h"
#include "compile_steps.h"
#include "console_session.h"
#include "edit_commands.h"
#include "flowchart/ui/flowchart_editor.h"
#include "menu_sheet.h"
#include "menu_tree_storage.h"
#include "program_commands.h"
#include "program_list_sheet.h"
#include "program_storage.h"
#include "save_load_form.h"
#include "stored_algorithm.h"
#include "user_logins.h"

namespace {

const char* const kSheetCaptions[] = {"Список", "Дерево меню", "Конструктор"};

}  // namespace

ProgramsPage::ProgramsPage(PageHost& host, QWidget* parent)
    : ConsolePage(host, parent), storage_(std::make_unique<ProgramStorage>(host.session())) {
    flowchart::ui::EditorServices services;
    services.message = [&host](const QString& text, int type) {
        host.session().myMessageBox(text, type);
    };
    services.status = [&host](const QString& text) { host.setStatusText(text); };
    services.grid.activeLogins = [&host] { return requestActiveLogins(host.session()); };
    if (host.audioEditorLink()) {
        services.grid.openSoundEditor = [this](int block, const QString& file) {
            openSoundEditor(block, file);
        };
        services.diagramReset = [this] { renewPromptClient(); };
    }

    pcPrograms_ = new QTabWidget;
    pcPrograms_->setObjectName(QStringLiteral("pcPrograms"));
    sheetList_ = new ProgramListSheet(host, *storage_, [this] { showPage(); });
    sheetMenus_ = new MenuSheet(host, undoStore_);
    sheetMenus_->setObjectName(QStringLiteral("sheetMenus"));
    sheetConstructor_ = new flowchart::ui::FlowchartEditor(std::move(services), undoStore_);
    renewPromptClient();
    pcPrograms_->addTab(sheetList_, QString());
    pcPrograms_->addTab(sheetMenus_, QString());
    pcPrograms_->addTab(sheetConstructor_, QString());
    for (Sheet s : {SheetLists, SheetMenus, SheetConstructor}) {
        setSheetCaption(s, {});
    }
    formMySaveLoad_ = new TformMySaveLoad(host.MsgBoxOwner());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcPrograms_);

    // The editors' commands first: the storage commands take their places around the check.
    commands_ = new ProgramEditCommands(host, *this);
    programCommands_ = new ProgramCommands(host, *this);
    programCommands_->sheetShown();
    connect(pcPrograms_, &QTabWidget::currentChanged, this, &ProgramsPage::sheetChanging);
    connect(sheetList_, &ProgramListSheet::tabChanged, programCommands_,
            &ProgramCommands::sheetShown);
    connectMenuSheet();
}

// The compiled tree opens in the constructor, which checks it and stores it; the program is
// chosen with the save chooser; the sheets' captions name the program the tree was saved
// under.
void ProgramsPage::connectMenuSheet() {
    MenuSheet::ProgramHooks& hooks = sheetMenus_->hooks();
    hooks.openCompiled = [this](const menu::CompiledProgram& program) {
        flowchart::Diagram compiled;
        const QString refused =
            compiled.loadStored(program.CompiledCommands, program.CompiledLinks);
        if (!refused.isEmpty()) {
            host().session().myMessageBox(refused, 16);
            return false;
        }
        sheetConstructor_->replaceDiagram(std::move(compiled));
        setSheetCaption(SheetConstructor, {});  // stored nowhere yet
        return true;
    };
    hooks.checkProgram = [this] { return !sheetConstructor_->CheckConstructor(); };
    hooks.storeProgram = [this](int32_t code) {
        const QByteArray* before = compiledTo_ && compiledTo_->rec.code == code && previous_
                                       ? &previous_->commands
                                       : nullptr;
        return storedalgorithm::SaveConstructorProgram(host().session(), code,
                                                       sheetConstructor_->diagram(), before) ==
               storedalgorithm::SaveResult::Saved;
    };
    // A program that was there is read before the compile changes it, so that a compile
    // that stops part way can put it back; one made for the compile goes again.
    hooks.chooseProgram = [this](const std::vector<TPrgRec>&) -> std::optional<TPrgRec> {
        previous_.reset();
        compiledTo_ = programCommands_->chooseTarget(true, true);
        if (compiledTo_ && !compiledTo_->created) {
            ConsoleSession& session = host().session();
            std::optional<StoredTreeForms> tree = ReadStoredTree(session, compiledTo_->rec.code);
            std::optional<QByteArray> commands =
                tree ? storedalgorithm::StoredCommands(session, true, compiledTo_->rec.code)
                     : std::nullopt;
            if (!commands) {
                compiledTo_.reset();
            } else {
                previous_ = Stored{std::move(*tree), std::move(*commands)};
            }
        }
        return compiledTo_ ? std::optional<TPrgRec>(compiledTo_->rec) : std::nullopt;
    };
    // The commands of a failed step went back with it; the tree the program held comes back
    // here.
    hooks.undoCompile = [this] {
        if (!compiledTo_) {
            return true;
        }
        if (compiledTo_->created) {
            return storage_->dropCreated(*compiledTo_);
        }
        return !previous_ ||
               RestoreStoredTree(host().session(), compiledTo_->rec.code, previous_->tree);
    };
    // Only a compile whose every step was done leaves the tree and its program stored.
    connect(sheetMenus_, &MenuSheet::compiled, this, [this](const QString& name, int result) {
        std::optional<ProgramStorage::Target> to = std::exchange(compiledTo_, std::nullopt);
        previous_.reset();
        if (result != menu::crDone) {
            return;
        }
        for (Sheet sheet : {SheetMenus, SheetConstructor}) {
            if (to && to->rec.name == name) {
                showEntry(sheet, *to);
            } else {
                setSheetCaption(sheet, name);
            }
        }
    });
    connect(sheetList_, &ProgramListSheet::entryChanged, this, &ProgramsPage::entryChanged);
    connect(sheetList_, &ProgramListSheet::entryDeleted, this, &ProgramsPage::entryDeleted);
}

QAction* ProgramsPage::deleteAction() const {
    return commands_->action(QStringLiteral("mnuDelete"));
}

ProgramsPage::~ProgramsPage() = default;

void ProgramsPage::setSheetCaption(Sheet sheet, const QString& name) {
    QString caption = QString::fromUtf8(kSheetCaptions[sheet]);
    if (!name.isEmpty()) {
        // A single "&" would mark the next letter as the tab's shortcut and vanish.
        caption +=
            QStringLiteral(" [") + QString(name).replace(QLatin1Char('&'), "&&") + QLatin1Char(']');
    }
    pcPrograms_->setTabText(sheet, caption);
    entries_[sheet].reset();
}

void ProgramsPage::showEntry(Sheet sheet, const ProgramStorage::Target& entry) {
    setSheetCaption(sheet, entry.rec.name);
    entries_[sheet] = entry;
}

// An entry renamed in "Список" keeps its code: the sheets holding it, and the name the save
// and load chooser starts with, follow the new name.
void ProgramsPage::entryChanged(bool program, const TPrgRec& before, const TPrgRec& after) {
    if (before.name == after.name) {
        return;
    }
    for (Sheet s : {SheetMenus, SheetConstructor}) {
        std::optional<ProgramStorage::Target> held = entries_[s];
        if (held && held->isProgram == program && held->rec.code == after.code) {
            held->rec.name = after.name;
            showEntry(s, *held);
        }
    }
    if (storage_->SaveAsProgram == program && storage_->SaveName == before.name) {
        storage_->SaveName = after.name;
    }
}

// A deleted entry is held by no sheet any more, nor offered as the name to save under.
void ProgramsPage::entryDeleted(bool program, const TPrgRec& rec) {
    for (Sheet s : {SheetMenus, SheetConstructor}) {
        const std::optional<ProgramStorage::Target>& held = entries_[s];
        if (held && held->isProgram == program && held->rec.code == rec.code) {
            setSheetCaption(s, {});
        }
    }
    if (storage_->SaveAsProgram == program && storage_->SaveName == rec.name) {
        storage_->SaveName.clear();
    }
}

void ProgramsPage::forgetEntry(Sheet sheet) {
    setSheetCaption(sheet, {});
    storage_->SaveName.clear();
}

void ProgramsPage::renewPromptClient() {
    prompts_.reset();
    if (AudioEditorLink* link = host().audioEditorLink()) {
        prompts_ = std::make_unique<PromptClient>(
            *link, PromptOwnerKind::FlowchartBlock,
            [this](qint64 id, int, const QString& file) { promptFileSaved(id, file); });
    }
}

void ProgramsPage::openSoundEditor(int block, const QString& file) {
    const flowchart::Diagram& d = sheetConstructor_->diagram();
    if (prompts_ && d.validBlock(block)) {
        // The block is named by its identity, which stays while blocks come and go.
        prompts_->openEditor(d.CmdArray[block].UniqueId, 0, file);
    }
}

void ProgramsPage::promptFileSaved(qint64 blockId, const QString& file) {
    if (blockId >= 0 && blockId <= static_cast<qint64>(UINT32_MAX)) {
        sheetConstructor_->promptFileSaved(static_cast<uint32_t>(blockId), file);
    }
}

void ProgramsPage::showPage() {
    ConsoleSession& session = host().session();
    if (!session.readyForRequest()) {
        return;
    }
    storage_->RequestProgramList();
    storage_->RequestSubroutineList();
    sheetList_->showLists();
    if (!host().isPanelVisible(TaskPage::Programs)) {
        host().showPanel(TaskPage::Programs);
    }
    if (pcPrograms_->currentIndex() == SheetLists) {
        sheetList_->visibleGrid()->setFocus();
    }
    updateEditMenu();
}

// The sheet may not change while a request is outstanding.
void ProgramsPage::sheetChanging(int index) {
    if (!host().session().readyForRequest()) {
        const QSignalBlocker blocker(pcPrograms_);
        pcPrograms_->setCurrentIndex(shownSheet_);
        updateEditMenu();
        return;
    }
    shownSheet_ = index;
    programCommands_->sheetShown();
    updateEditMenu();
    if (index == SheetLists) {
        showPage();
    }
}

void ProgramsPage::showEvent(QShowEvent* event) {
    ConsolePage::showEvent(event);
    updateEditMenu();
}

void ProgramsPage::hideEvent(QHideEvent* event) {
    ConsolePage::hideEvent(event);
    updateEditMenu();
}

// The Edit menu, its shortcuts and the editors' tool buttons belong to the editor sheets
// while they show.
void ProgramsPage::updateEditMenu() {
    if (commands_) {
        commands_->update();
    }
}
