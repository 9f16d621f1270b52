/*
 * Builds the sheet's two grids, each on its own model and popup, inside tabs at the bottom, and
 * fills them from the storage's lists. Properties and delete act on the current row of the tab
 * shown. The session must be ready, the form or question comes first, then the service request.
 * Only a request that succeeds emits the sheet's signal and runs the refresh.
 */
#include "program_list_sheet.h"

#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue_forms.h"
#include "console_session.h"
#include "list_page.h"
#include "message_box.h"
#include "page_host.h"
#include "program_catalogue.h"
#include "program_storage.h"

namespace {

template <typename Model>
void fill(QTableView& grid, Model& model, const std::vector<TPrgRec>& records) {
    // The row is read before the records change and clamped to the new count: row 5 in a list that
    // shrank to 3 rows becomes row 2, and no current row (-1) becomes row 0.
    const int row = grid.currentIndex().row();
    model.setRecords(records);
    gridsetup::fitColumns(grid, Model::kColumnCount, &Model::columnWidth);
    grid.setCurrentIndex(model.index(std::clamp(row, 0, model.rowCount() - 1), 0));
}

}  // namespace

ProgramListSheet::ProgramListSheet(PageHost& host, ProgramStorage& storage,
                                   std::function<void()> refresh, QWidget* parent)
    : QWidget(parent), host_(host), storage_(storage), refresh_(std::move(refresh)) {
    setObjectName(QStringLiteral("sheetList"));
    gridPrograms_ = new QTableView;
    gridPrograms_->setObjectName(QStringLiteral("gridPrograms"));
    gridSubrtn_ = new QTableView;
    gridSubrtn_->setObjectName(QStringLiteral("gridSubrtn"));
    // Both grids share these commands; the middle slot is given no action.
    const gridsetup::Commands commands{
        [this] { propertiesClick(); }, {}, [this] { deleteClick(); }};
    listpage::prepare(*gridPrograms_, programs_, popup(QStringLiteral("popupPrgEdit")), commands);
    listpage::prepare(*gridSubrtn_, subroutines_, popup(QStringLiteral("popupSubrtnEdit")),
                      commands);

    pcLists_ = new QTabWidget;
    pcLists_->setObjectName(QStringLiteral("pcLists"));
    pcLists_->setTabPosition(QTabWidget::South);
    pcLists_->addTab(gridPrograms_, QStringLiteral("Программы"));
    pcLists_->addTab(gridSubrtn_, QStringLiteral("Подпрограммы"));
    // A tab switch tells listeners first, then runs the page's refresh.
    connect(pcLists_, &QTabWidget::currentChanged, this, [this] {
        emit tabChanged();
        refresh_();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcLists_);

    // The forms are made once and reused by each Свойства.
    formPrg_ = new TformPrg(host.MsgBoxOwner());
    formSubrtn_ = new TformSubrtn(host.MsgBoxOwner());
}

QMenu* ProgramListSheet::popup(const QString& objectName) {
    auto* menu = new QMenu(this);
    menu->setObjectName(objectName);
    menu->addAction(QStringLiteral("Свойства"), this, &ProgramListSheet::propertiesClick);
    menu->addAction(QStringLiteral("Удалить"), this, &ProgramListSheet::deleteClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Обновить список"), this, [this] { refresh_(); });
    return menu;
}

void ProgramListSheet::showLists() {
    fill(*gridPrograms_, programs_, storage_.PrgArray);
    fill(*gridSubrtn_, subroutines_, storage_.SubrtnArray);
}

bool ProgramListSheet::programsShown() const {
    // Tab 0 is programs, as it is added first in the constructor.
    return pcLists_->currentIndex() == 0;
}

QTableView* ProgramListSheet::visibleGrid() const {
    return programsShown() ? gridPrograms_ : gridSubrtn_;
}

const TPrgRec* ProgramListSheet::currentEntry() const {
    const int row = visibleGrid()->currentIndex().row();
    // Both commands return when this gives null.
    return programsShown() ? programs_.record(row) : subroutines_.record(row);
}

void ProgramListSheet::propertiesClick() {
    ConsoleSession& session = host_.session();
    if (!session.readyForRequest() || !currentEntry()) {
        return;
    }
    // The entry is copied twice: `before` stays as it was for the signal, and `rec` is what the
    // form edits.
    const TPrgRec before = *currentEntry();
    TPrgRec rec = before;
    const bool program = programsShown();
    // Cast to the shared base so both branches have one type.
    CatalogueEntryForm* form = program ? static_cast<CatalogueEntryForm*>(formPrg_) : formSubrtn_;
    if (!form->Execute(rec)) {
        return;
    }
    // A refused change leaves the grid as it was: no signal, no refresh.
    if (program ? ChangeProgram(session, rec) : ChangeSubroutine(session, rec)) {
        emit entryChanged(program, before, rec);
        refresh_();
    }
}

void ProgramListSheet::deleteClick() {
    ConsoleSession& session = host_.session();
    if (!session.readyForRequest() || !currentEntry()) {
        return;
    }
    // Copied so that the name and code stay the same through the question and the request.
    const TPrgRec rec = *currentEntry();
    const bool program = programsShown();
    const QString quoted = QLatin1Char('"') + rec.name + QLatin1Char('"');
    const bool yes =
        program
            ? ui::askYesNo(host_.MsgBoxOwner(), QStringLiteral("Удаление программы"),
                           QStringLiteral("Удалить программу ") + quoted + QLatin1Char('?'), false)
            : ui::askYesNo(host_.MsgBoxOwner(), QStringLiteral("Удаление подпрограммы"),
                           QStringLiteral("Подпрограмма ") + quoted +
                               QStringLiteral(" может использоваться в\rалгоритме "
                                              "Автосекретаря. Удалить все равно?"),
                           false);
    // The request names the entry by its code, not its name, and is sent only after a yes.
    if (yes && (program ? DeleteProgram(session, rec.code) : DeleteSubroutine(session, rec.code))) {
        emit entryDeleted(program, rec);
        refresh_();
    }
}
