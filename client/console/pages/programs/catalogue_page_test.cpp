// The catalogue sheet "Список" on the real service: the two grids, the properties dialogs,
// deletion with its questions and the service's refusals, and the commands each sheet shows.

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include "catalogue_forms.h"
#include "channel_requests.h"
#include "programs_gui_test_util.h"
#include "server_errors.h"
#include "widgets/shown_text_test_util.h"
#include "wire/codes.h"

namespace programsgui {
namespace {

// A note near the catalogue's full length (50 characters), wider than the usual field.
const QString kNightNotice = QStringLiteral("После 20:00, в выходные и в праздники весь день.");

using CataloguePageTest = ProgramsPageTest;

// Reads the display text straight from the model, so the blank row yields an empty string.
QString cell(const QTableView* grid, int row, int column) {
    return grid->model()->data(grid->model()->index(row, column)).toString();
}

// Clicks the centre of the cell on the viewport, which makes its row current as a user's click
// would.
void clickCell(QTableView* grid, int row, int column) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// A right click on a cell: the context menu's event, as the window system sends it.
void rightClickCell(QTableView* grid, int row, int column) {
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    // Sent synchronously to the viewport; the grid's custom context menu policy turns it into
    // customContextMenuRequested.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
}

TEST_F(CataloguePageTest, TheGridsShowTheCatalogueAndTheDialogsChangeIt) {
    ProgramListSheet* sheet = page->listSheet();
    QTableView* programs = sheet->gridPrograms();
    EXPECT_EQ(page->sheets()->currentIndex(), ProgramsPage::SheetLists);
    // No program yet: one blank row, and a right click offers nothing.
    EXPECT_EQ(programs->model()->rowCount(), 1);
    // The blank row is a valid index, so the handler runs and selects it, but hasRecords is false
    // and no menu opens.
    rightClickCell(programs, 0, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    addProgram(QStringLiteral("Приветствие"));
    const int night = addProgram(QStringLiteral("Ночной режим"));
    // Sets the note and the exclusive flag in the database directly, so only the refresh below can
    // bring them into the grid.
    exec(
        QStringLiteral("update programs set notice=:prmStr, IsExclusive='true' where code=:prmInt"),
        [&](TMyQuery& q) {
            q.ParamByName(QStringLiteral("prmStr")).SetValue(kNightNotice);
            q.ParamByName(QStringLiteral("prmInt")).SetValue(night);
        });
    clickTool("toolbutPrgListUpdate");
    ASSERT_EQ(programs->model()->rowCount(), 2);
    EXPECT_EQ(programs->model()->headerData(0, Qt::Horizontal).toString(), "Имя");
    EXPECT_EQ(programs->model()->headerData(1, Qt::Horizontal).toString(), "Монопольный доступ");
    EXPECT_EQ(programs->model()->headerData(2, Qt::Horizontal).toString(), "Примечание");
    // The checks expect the reply to list the later program second.
    EXPECT_EQ(cell(programs, 1, 0), "Ночной режим");
    EXPECT_EQ(cell(programs, 1, 1), "Да");
    EXPECT_EQ(cell(programs, 1, 2), kNightNotice);
    EXPECT_EQ(cell(programs, 0, 1), "Нет");

    // Properties: the dialog shows the entry; an empty name keeps it open.
    console.user().add(guitest::onDialog<TformPrg>([](TformPrg* d) {
        EXPECT_EQ(d->windowTitle(), "Свойства программы");
        EXPECT_EQ(d->nameEdit()->text(), "Ночной режим");
        for (const QLineEdit* e : {d->nameEdit(), d->noticeEdit()}) {
            // The width of each text must fit the field's contents less 4 pixels, which the
            // near-full-length note puts to the test.
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), e->contentsRect().width() - 4)
                << e->text().toStdString() << " is shown whole";
        }
        EXPECT_TRUE(d->exclusiveBox()->isChecked());
        d->nameEdit()->clear();
        d->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    }));
    console.user().add(guitest::onDialog<TformPrg>([](TformPrg* d) {
        EXPECT_TRUE(d->isVisible());
        // Typing stops at 30 characters.
        QTest::keyClicks(d->nameEdit(), QString(35, QLatin1Char('N')));
        EXPECT_EQ(d->nameEdit()->text().size(), 30);
        d->nameEdit()->setText(QStringLiteral("Ночь"));
        d->noticeEdit()->setText(QStringLiteral("С 22:00 до 8:00"));
        d->exclusiveBox()->setChecked(false);
        guitest::saveScreen(d, QStringLiteral("programs_properties_form"));
        d->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    }));
    clickCell(programs, 1, 0);
    console.user().clearBoxes();
    clickTool("toolbutPrgProp");
    EXPECT_EQ(console.user().boxes(), QStringList(QStringLiteral("Введите имя программы!")));
    EXPECT_EQ(cell(programs, 1, 0), "Ночь");
    // WaitMessage, which the dialog does not edit, is expected to read 100 after the save.
    EXPECT_EQ(rows(QStringLiteral("select name, notice, IsExclusive, WaitMessage from programs "
                                  "where code=:prmInt"),
                   [&](TMyQuery& q) { q.ParamByName(QStringLiteral("prmInt")).SetValue(night); }),
              QStringList(QStringLiteral("Ночь|С 22:00 до 8:00|false|100")));
    guitest::saveScreen(&console.form(), QStringLiteral("programs_catalogue"));

    // A program linked to a channel cannot go; once unlinked, it goes after the question.
    auto channels = RequestChannelList(console.form().session());
    ASSERT_TRUE(channels && !channels->empty());
    // Linking the program to the first channel makes the service refuse its deletion.
    ASSERT_TRUE(SetChannelProgram(console.form().session(), channels->front(), night));
    console.user().clearBoxes();
    console.user().answerBox(QStringLiteral("Удалить программу \"Ночь\"?"), QMessageBox::Yes);
    clickTool("toolbutPrgDel");
    // Two boxes are expected: the answered question, then the service's refusal text.
    ASSERT_EQ(console.user().boxes().size(), 2);
    EXPECT_EQ(console.user().boxes()[1], servererrors::text(errProgramOnChannel));
    EXPECT_EQ(programs->model()->rowCount(), 2);
    // With the program unlinked, the same question now leads to deletion, this time through the
    // grid's Delete key and its command filter.
    ASSERT_TRUE(SetChannelProgram(console.form().session(), channels->front(), -1));
    console.user().answerBox(QStringLiteral("Удалить программу \"Ночь\"?"), QMessageBox::Yes);
    QTest::keyClick(programs, Qt::Key_Delete);
    EXPECT_EQ(programs->model()->rowCount(), 1);
    EXPECT_EQ(cell(programs, 0, 0), "Приветствие");
}

TEST_F(CataloguePageTest, SubroutinesHaveTheirOwnTabDialogAndWarning) {
    addSubroutine(QStringLiteral("Меню отделов"));
    ProgramListSheet* sheet = page->listSheet();
    EXPECT_EQ(page->programCommands().toolbutPrgDel()->toolTip(), "Удалить программу");
    // Switching to the subroutine tab retitles the shared delete and properties buttons, as the
    // tool tips before and after show.
    sheet->pcLists()->setCurrentIndex(1);
    QTableView* subroutines = sheet->gridSubrtn();
    ASSERT_EQ(subroutines->model()->rowCount(), 1);
    EXPECT_EQ(cell(subroutines, 0, 0), "Меню отделов");
    EXPECT_EQ(page->programCommands().toolbutPrgDel()->toolTip(), "Удалить подпрограмму");
    EXPECT_EQ(page->programCommands().toolbutPrgProp()->toolTip(), "Свойства подпрограммы");

    console.user().add(guitest::onDialog<TformSubrtn>([](TformSubrtn* d) {
        EXPECT_EQ(d->windowTitle(), "Свойства подрограммы");
        // The subroutine dialog builds no exclusive-access box, so its accessor stays null.
        EXPECT_EQ(d->exclusiveBox(), nullptr);
        d->noticeEdit()->setText(QStringLiteral("Выбор отдела"));
        guitest::saveScreen(d, QStringLiteral("programs_subroutine_form"));
        d->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    }));
    clickCell(subroutines, 0, 0);
    // Return goes through the grid's command filter to the enter command, which opens the
    // properties dialog here.
    QTest::keyClick(subroutines, Qt::Key_Return);
    EXPECT_EQ(cell(subroutines, 0, 1), "Выбор отдела");

    // The right click offers the entry's commands.
    rightClickCell(subroutines, 0, 0);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "popupSubrtnEdit");
    popup->close();

    console.user().clearBoxes();
    // The question is answered by its first line, and the whole two-line text is checked
    // afterwards.
    console.user().answerBox(QStringLiteral("Подпрограмма \"Меню отделов\" может использоваться в"),
                             QMessageBox::Yes);
    clickTool("toolbutPrgDel");
    EXPECT_EQ(console.user().boxes(),
              QStringList(QStringLiteral("Подпрограмма \"Меню отделов\" может использоваться в\n"
                                         "алгоритме Автосекретаря. Удалить все равно?")));
    // Yes deletes the subroutine despite the warning, which leaves the table empty.
    EXPECT_EQ(rows(QStringLiteral("select code from subroutines")), QStringList());
}

// A name that looks like markup is named as typed in either deletion question.
TEST_F(CataloguePageTest, TheDeleteQuestionsNameTheEntryAsTyped) {
    ProgramListSheet* sheet = page->listSheet();
    // Each name is added as both a program and a subroutine. Entries from earlier names stay, so
    // every grid is searched by name.
    for (const QString& name : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        addProgram(name);
        addSubroutine(name);
        clickTool("toolbutPrgListUpdate");
        const struct {
            int tab;
            QTableView* grid;
            QString question;
        } cases[] = {
            {0, sheet->gridPrograms(), QStringLiteral("Удалить программу \"%1\"?").arg(name)},
            {1, sheet->gridSubrtn(),
             QStringLiteral("Подпрограмма \"%1\" может использоваться в\nалгоритме "
                            "Автосекретаря. Удалить все равно?")
                 .arg(name)},
        };
        for (const auto& c : cases) {
            sheet->pcLists()->setCurrentIndex(c.tab);
            int row = 0;
            // Stops at the first row whose first column equals the name; running off the end fails
            // the assertion below.
            while (row < c.grid->model()->rowCount() && cell(c.grid, row, 0) != name) {
                ++row;
            }
            ASSERT_LT(row, c.grid->model()->rowCount());
            clickCell(c.grid, row, 0);
            console.user().clearBoxes();
            // Answering No keeps the entry, so the loop only checks that the question shows the
            // name exactly as it was typed.
            console.user().answerBox(c.question.left(12), QMessageBox::No);
            clickTool("toolbutPrgDel");
            EXPECT_EQ(console.user().boxes(), QStringList(c.question));
        }
    }
}

TEST_F(CataloguePageTest, EachSheetShowsItsOwnCommands) {
    QMenu* menu = console.form().viewMenuGroup(TViewKind::Programs);
    ASSERT_NE(menu, nullptr);
    // Collects the texts of the visible items that are not separators, so commands hidden for the
    // other sheets drop out.
    const auto shownItems = [&] {
        QStringList out;
        for (QAction* a : menu->actions()) {
            if (a->isVisible() && !a->isSeparator()) {
                out << a->text();
            }
        }
        return out;
    };
    // On the list sheet only the entry commands and the refresh item are visible.
    EXPECT_EQ(shownItems(),
              QStringList({"Свойства программы...", "Удалить программу", "Обновить"}));
    EXPECT_TRUE(toolShown("toolbutPrgProp"));
    EXPECT_FALSE(toolShown("toolbutSavePrg"));

    showSheet(ProgramsPage::SheetConstructor);
    // The constructor sheet hides the catalogue commands and the refresh item, and shows the
    // editor's commands instead.
    EXPECT_EQ(shownItems(), QStringList({"Создать", "Открыть...", "Сохранить...",
                                         "Проверить на ошибки", "Импорт...", "Экспорт..."}));
    EXPECT_FALSE(toolShown("toolbutPrgProp"));
    EXPECT_TRUE(toolShown("toolbutSavePrg"));
    EXPECT_EQ(page->programCommands().toolbutSavePrg()->toolTip(),
              "Сохранить алгоритм в базу данных");
    EXPECT_EQ(page->programCommands().toolbutImport()->toolTip(), "Импорт алгоритма");
    guitest::saveScreen(&console.form(), QStringLiteral("programs_constructor_commands"));

    // The tree sheet has the same commands, with the tree's hints, and its compile command.
    showSheet(ProgramsPage::SheetMenus);
    // The menu sheet adds Компиляция... to the constructor's set and retitles the shared buttons
    // for the tree.
    EXPECT_EQ(shownItems(),
              QStringList({"Создать", "Открыть...", "Сохранить...", "Проверить на ошибки",
                           "Компиляция...", "Импорт...", "Экспорт..."}));
    EXPECT_EQ(page->programCommands().toolbutSavePrg()->toolTip(),
              "Сохранить дерево меню в базу данных");
    EXPECT_EQ(page->programCommands().toolbutExport()->toolTip(), "Экспорт дерева меню");

    console.user().clearBoxes();
    showSheet(ProgramsPage::SheetConstructor);
    // Back on the constructor sheet, checking the shown algorithm reports a single box saying that
    // no errors were found.
    clickTool("toolbutCheckPrg");
    EXPECT_EQ(console.user().boxes(), QStringList(QStringLiteral("Ошибок не обнаружено")));
}

}  // namespace
}  // namespace programsgui
