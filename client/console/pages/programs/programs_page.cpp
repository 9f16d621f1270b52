#include "programs_page.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "console_session.h"
#include "flowchart/ui/flowchart_editor.h"
#include "program_commands.h"
#include "program_list_sheet.h"
#include "program_sheets.h"
#include "program_storage.h"
#include "save_load_form.h"
#include "user_logins.h"

namespace {

const char* const kSheetCaptions[] = {"Список", "Дерево меню", "Конструктор"};

}  // namespace

QWidget* placeholderSheet(const QString& text) {
    auto* note = new QLabel(text);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    return note;
}

ProgramsPage::ProgramsPage(PageHost& host, QWidget* parent)
    : ConsolePage(host, parent), storage_(std::make_unique<ProgramStorage>(host.session())) {
    flowchart::ui::EditorServices services;
    services.message = [&host](const QString& text, int type) {
        host.session().myMessageBox(text, type);
    };
    services.status = [&host](const QString& text) { host.setStatusText(text); };
    services.grid.activeLogins = [&host] { return requestActiveLogins(host.session()); };

    pcPrograms_ = new QTabWidget;
    pcPrograms_->setObjectName(QStringLiteral("pcPrograms"));
    sheetList_ = new ProgramListSheet(host, *storage_, [this] { showPage(); });
    const MenuSheet menus = makeMenuSheet(host, *storage_);
    menus.widget->setObjectName(QStringLiteral("sheetMenus"));
    menuEditing_ = menus.editing;
    sheetConstructor_ = new flowchart::ui::FlowchartEditor(std::move(services));
    pcPrograms_->addTab(sheetList_, QString());
    pcPrograms_->addTab(menus.widget, QString());
    pcPrograms_->addTab(sheetConstructor_, QString());
    for (Sheet s : {SheetLists, SheetMenus, SheetConstructor}) {
        setSheetCaption(s, {});
    }
    formMySaveLoad_ = new TformMySaveLoad(host.MsgBoxOwner());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcPrograms_);

    if (QMenu* edit = host.editMenu()) {
        mnuDelete_ = edit->addAction(QStringLiteral("Удалить"));
        mnuDelete_->setObjectName(QStringLiteral("mnuDelete"));
        connect(mnuDelete_, &QAction::triggered, this, &ProgramsPage::mnuDeleteClick);
    }
    commands_ = new ProgramCommands(host, *this);
    commands_->sheetShown();
    connect(pcPrograms_, &QTabWidget::currentChanged, this, &ProgramsPage::sheetChanging);
    connect(sheetList_, &ProgramListSheet::tabChanged, commands_, &ProgramCommands::sheetShown);
}

ProgramsPage::~ProgramsPage() = default;

void ProgramsPage::setSheetCaption(Sheet sheet, const QString& name) {
    QString caption = QString::fromUtf8(kSheetCaptions[sheet]);
    if (!name.isEmpty()) {
        caption += QStringLiteral(" [") + name + QLatin1Char(']');
    }
    pcPrograms_->setTabText(sheet, caption);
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
        return;
    }
    shownSheet_ = index;
    commands_->sheetShown();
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

// The Edit menu and its Del key belong to the editor sheets while they show.
void ProgramsPage::updateEditMenu() {
    QMenu* edit = host().editMenu();
    if (!edit || !mnuDelete_) {
        return;
    }
    const int sheet = pcPrograms_->currentIndex();
    const bool editing = isVisible() && (sheet == SheetMenus || sheet == SheetConstructor);
    edit->menuAction()->setVisible(editing);
    mnuDelete_->setShortcut(editing ? QKeySequence(Qt::Key_Delete) : QKeySequence());
    mnuDelete_->setEnabled(editing);
}

void ProgramsPage::mnuDeleteClick() {
    if (isVisible() && pcPrograms_->currentIndex() == SheetConstructor) {
        sheetConstructor_->DeleteSelectedCommands();
    }
}
