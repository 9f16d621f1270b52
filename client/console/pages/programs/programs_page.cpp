#include "programs_page.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include "audio_editor_link.h"
#include "compile_steps.h"
#include "console_session.h"
#include "edit_commands.h"
#include "flowchart/ui/flowchart_editor.h"
#include "menu_sheet.h"
#include "program_sheets.h"
#include "user_logins.h"

QWidget* placeholderSheet(const QString& text) {
    auto* note = new QLabel(text);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    return note;
}

ProgramsPage::ProgramsPage(PageHost& host, QWidget* parent) : ConsolePage(host, parent) {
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
    QWidget* lists = makeListSheet(host);
    lists->setObjectName(QStringLiteral("sheetLists"));
    sheetMenus_ = new MenuSheet(host, undoStore_);
    sheetMenus_->setObjectName(QStringLiteral("sheetMenus"));
    sheetConstructor_ = new flowchart::ui::FlowchartEditor(std::move(services), undoStore_);
    renewPromptClient();
    pcPrograms_->addTab(lists, QStringLiteral("Список"));
    pcPrograms_->addTab(sheetMenus_, QStringLiteral("Дерево меню"));
    pcPrograms_->addTab(sheetConstructor_, QStringLiteral("Конструктор"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcPrograms_);

    commands_ = new ProgramEditCommands(host, *this);
    connectMenuSheet();
}

// The compiled tree opens in the constructor, which checks it; the sheets' captions name the
// program the tree was saved under.
void ProgramsPage::connectMenuSheet() {
    MenuSheet::ProgramHooks& hooks = sheetMenus_->hooks();
    hooks.openCompiled = [this](const menu::CompiledProgram& program) {
        const QString refused = sheetConstructor_->diagram().loadStored(program.CompiledCommands,
                                                                        program.CompiledLinks);
        if (!refused.isEmpty()) {
            host().session().myMessageBox(refused, 16);
            return false;
        }
        sheetConstructor_->diagramReplaced();
        return true;
    };
    hooks.checkProgram = [this] { return !sheetConstructor_->CheckConstructor(); };
    connect(sheetMenus_, &MenuSheet::compiled, this, [this](const QString& name, int result) {
        if (menu::treeWasSaved(result)) {
            pcPrograms_->setTabText(SheetMenus, QStringLiteral("Дерево меню [%1]").arg(name));
        }
        if (result == menu::crDone) {
            pcPrograms_->setTabText(SheetConstructor, QStringLiteral("Конструктор [%1]").arg(name));
        }
    });
}

QAction* ProgramsPage::deleteAction() const {
    return commands_->action(QStringLiteral("mnuDelete"));
}

ProgramsPage::~ProgramsPage() = default;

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
    host().showPanel(TaskPage::Programs);
    updateEditMenu();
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
