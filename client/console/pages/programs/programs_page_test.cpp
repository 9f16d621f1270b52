// The page "Программы" in the main window logged in to the real service: its three sheets,
// the flowchart editor on "Конструктор" with the Edit menu's "Удалить" and its Del key, the
// logins offered for a voice message coming from the service's user list, the Edit menu's
// and tool bar's undo, redo, clipboard and check commands, and a prompt handed back by the
// audio editor.

#include "programs_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "console_fixture.h"
#include "edit_commands.h"
#include "flowchart/block_catalogue.h"
#include "flowchart/ui/flowchart_canvas.h"
#include "flowchart/ui/flowchart_editor.h"
#include "flowchart/ui/property_grid.h"
#include "program/opcode.h"
#include "wave/wave_header.h"

namespace {

using flowchart::ui::FlowchartEditor;

// Searches only the task tree's top-level items, by first-column text, and clicks the first match
// through the form's own click handler, so the page switches as it would for a user. A name found
// nowhere records a non-fatal failure and the test goes on, so the later checks on the page fail
// instead.
void openTreeNode(TMainForm& form, const QString& text) {
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.taskTree()->topLevelItem(i);
        if (item->text(0) == text) {
            form.TaskTreeClick(item);
            return;
        }
    }
    ADD_FAILURE() << "no node " << text.toStdString();
}

// The canvas sits in a scroll area, so the point (in canvas coordinates, as blockRect gives them)
// is first scrolled into view with a 40-pixel margin, and only then clicked.
void clickAt(FlowchartEditor* editor, QPoint at) {
    editor->scrollArea()->ensureVisible(at.x(), at.y(), 40, 40);
    QTest::mouseClick(editor->canvas(), Qt::LeftButton, {}, at);
}

TEST(ProgramsPage, TheConstructorSheetEditsAndOwnsTheEditMenu) {
    guitest::ConsoleFixture console;
    ASSERT_TRUE(console.logIn());
    TMainForm& form = console.form();
    // The offscreen platform leaves the closed login dialog the active window.
    form.windowHandle()->requestActivate();
    ASSERT_TRUE(guitest::waitUntil([&] { return QApplication::activeWindow() == &form; }));
    QMenu* edit = form.editMenu();
    // Before any editor's sheet has shown, the main menu's Edit menu is hidden.
    EXPECT_FALSE(edit->menuAction()->isVisible());

    openTreeNode(form, QStringLiteral("Программы"));
    ASSERT_EQ(form.currentPage(), TaskPage::Programs);
    // The page comes from the form's slot for the Programs page; a null cast means that slot holds
    // some other page type.
    auto* page = dynamic_cast<ProgramsPage*>(form.page(TaskPage::Programs));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "panelPrograms");
    QTabWidget* sheets = page->sheets();
    ASSERT_EQ(sheets->count(), 3);
    EXPECT_EQ(sheets->tabText(0), "Список");
    EXPECT_EQ(sheets->tabText(1), "Дерево меню");
    EXPECT_EQ(sheets->tabText(2), "Конструктор");

    // Switching the sheet is enough, with no further event: the Edit menu shows and "Удалить" gets
    // the Del key.
    sheets->setCurrentIndex(ProgramsPage::SheetConstructor);
    EXPECT_TRUE(edit->menuAction()->isVisible());
    QAction* del = page->deleteAction();
    EXPECT_EQ(del->text(), "Удалить");
    EXPECT_EQ(del->shortcut(), QKeySequence(Qt::Key_Delete));

    // Two blocks dropped from the palette, one selected and deleted with the Del key.
    FlowchartEditor* editor = page->constructor();
    auto& d = editor->diagram();
    // Each block is added by a palette click and then a press on the link that enters block 1. The
    // diagram starts with two blocks, so after both drops there are four.
    for (int op : {opPickUp, opRecordVoiceMail}) {
        editor->controller().paletteClick(op);
        editor->controller().linkMouseDown(d.CmdArray[1].InLink);
    }
    ASSERT_EQ(d.blockCount(), 4);
    clickAt(editor, editor->canvas()->blockRect(2).center());
    ASSERT_TRUE(d.CmdArray[2].Selected);
    // Del is sent to the canvas. The block clicked at index 2 is removed, and the voice-mail
    // block, dropped second, moves down into index 2.
    QTest::keyClick(editor->canvas(), Qt::Key_Delete);

    ASSERT_EQ(d.blockCount(), 3);
    EXPECT_EQ(d.CmdArray[2].Opcode, opRecordVoiceMail);

    // The voice message's login list holds the service's active users.
    clickAt(editor, editor->canvas()->blockRect(2).center());
    QTableView* grid = editor->propertyGrid()->grid();
    // Row 3, column 1 is the value cell that edits Params[0]; for this block its editor is a combo
    // box of logins.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 1)).center());
    QComboBox* logins = editor->propertyGrid()->listEditor();
    // The combo box appears asynchronously, hence the wait. Its first item is expected to come
    // from the logged-in service's list of active users.
    ASSERT_TRUE(guitest::waitUntil([&] { return logins->isVisible(); }));
    EXPECT_EQ(logins->itemText(0), "TULPO");
    // Emitting activated stands in for a pick, and the value is written into the block at once.
    logins->activated(0);
    EXPECT_EQ(d.CmdArray[2].Params[0].Value, "TULPO");
    // Reopening the editor checks that it shows the stored value as the current one.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 1)).center());
    ASSERT_TRUE(guitest::waitUntil([&] { return logins->isVisible(); }));
    EXPECT_EQ(logins->currentText(), "TULPO");
    guitest::saveScreen(&form, QStringLiteral("programs_page_constructor"));

    // Back on the list, the Edit menu hides and the Del shortcut is cleared from "Удалить", not
    // just hidden with the menu.
    sheets->setCurrentIndex(ProgramsPage::SheetLists);
    EXPECT_FALSE(edit->menuAction()->isVisible());
    EXPECT_TRUE(del->shortcut().isEmpty());
    guitest::saveScreen(&form, QStringLiteral("programs_page_lists"));
    sheets->setCurrentIndex(ProgramsPage::SheetConstructor);
    EXPECT_TRUE(edit->menuAction()->isVisible());
    // Leaving the page for another tree node also hides the Edit menu, even though the constructor
    // sheet is still current.
    openTreeNode(form, QStringLiteral("Список каналов"));
    EXPECT_FALSE(edit->menuAction()->isVisible());
    // No message box may appear anywhere in the flow; any that did are printed, joined by '|'.
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

TEST(ProgramsPage, TheEditMenuAndToolBarUndoCopyPasteAndCheckInTheConstructor) {
    guitest::ConsoleFixture console;
    ASSERT_TRUE(console.logIn());
    TMainForm& form = console.form();
    form.windowHandle()->requestActivate();
    ASSERT_TRUE(guitest::waitUntil([&] { return QApplication::activeWindow() == &form; }));
    openTreeNode(form, QStringLiteral("Программы"));
    auto* page = dynamic_cast<ProgramsPage*>(form.page(TaskPage::Programs));
    ASSERT_NE(page, nullptr);
    page->sheets()->setCurrentIndex(ProgramsPage::SheetConstructor);
    ProgramEditCommands& commands = *page->commands();
    // Looks each command up by its object name; a name that is not found is reported as a failure
    // that names it.
    const auto act = [&](const char* name) {
        QAction* a = commands.action(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };
    QAction* undo = act("mnuUnDo");
    EXPECT_EQ(undo->text(), "Отменить изменение");
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(act("mnuReDo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // With an empty history, undo is disabled in both the menu and the tool bar, while the
    // tool-bar button itself shows because the constructor sheet is current.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(act("toolbutUnDo")->isVisible());
    EXPECT_FALSE(act("toolbutUnDo")->isEnabled());

    FlowchartEditor* editor = page->constructor();
    auto& d = editor->diagram();
    // Returns the new block's index, taken as the last one added. An opIfEqual adds two blocks
    // (the fork and its join), so it returns count − 2, and any other op returns count − 1. For
    // example, from two blocks drop(opPause) makes three and returns 2.
    const auto drop = [&](int op, int link) {
        editor->controller().paletteClick(op);
        editor->controller().linkMouseDown(link);
        return d.blockCount() - (op == opIfEqual ? 2 : 1);
    };
    const int pause = drop(opPause, d.CmdArray[1].InLink);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(act("toolbutUnDo")->isEnabled());
    // Ctrl+Z on the canvas removes the pause again, and Ctrl+R (not Ctrl+Y) redoes it, with the
    // grid focused on the restored block.
    QTest::keyClick(editor->canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.blockCount(), 2);
    EXPECT_TRUE(act("toolbutReDo")->isEnabled());
    QTest::keyClick(editor->canvas(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(d.blockCount(), 3);
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), 2);  // the block redo brought back

    // No block current: the insert items show disabled, the branch items not at all.
    editor->FocusCommand(-1);
    QMenu* edit = form.editMenu();
    emit edit->aboutToShow();
    EXPECT_FALSE(act("mnuCopy")->isEnabled());
    EXPECT_TRUE(act("mnuInsert")->isVisible());
    EXPECT_FALSE(act("mnuInsert")->isEnabled());
    EXPECT_EQ(act("mnuInsert")->text(), "Вставить ниже");
    EXPECT_FALSE(act("mnuInsertDownBranch")->isVisible());

    // Copied with Ctrl+C and pasted below with Ctrl+V.
    clickAt(editor, editor->canvas()->blockRect(pause).center());
    // editMenuBlock is the block the Edit menu's commands act on; the click makes it the pause.
    ASSERT_EQ(editor->editMenuBlock(), pause);
    QTest::keyClick(editor->canvas(), Qt::Key_C, Qt::ControlModifier);
    // Once something is copied, "mnuInsert" is enabled, and Ctrl+V places the copy right after the
    // pause, at its NextIndex.
    EXPECT_TRUE(act("mnuInsert")->isEnabled());
    QTest::keyClick(editor->canvas(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(d.blockCount(), 4);
    EXPECT_EQ(d.CmdArray[d.CmdArray[pause].NextIndex].Opcode, opPause);

    // A fork shows its branch items; picked by its join, the items above its join.
    const int fork = drop(opIfEqual, d.CmdArray[1].InLink);
    clickAt(editor, editor->canvas()->blockRect(fork).center());
    emit edit->aboutToShow();
    EXPECT_FALSE(act("mnuInsert")->isVisible());
    EXPECT_TRUE(act("mnuInsertDownBranch")->isVisible());
    EXPECT_TRUE(act("mnuInsertDownBranch")->isEnabled());
    // The clipboard still holds the pause from Ctrl+C; this item puts it first in the fork's yes
    // branch.
    act("mnuInsertDownYes")->trigger();
    EXPECT_EQ(d.CmdArray[d.CmdArray[fork].YesIndex].Opcode, opPause);
    // PairIndex is the fork's join. With the join picked, the plain "insert above" item hides and
    // its branch form shows.
    clickAt(editor, editor->canvas()->blockRect(d.CmdArray[fork].PairIndex).center());
    emit edit->aboutToShow();
    EXPECT_FALSE(act("mnuInsertUp")->isVisible());
    EXPECT_TRUE(act("mnuInsertUpBranch")->isVisible());
    // The menu is opened only for the screenshot and is hidden again right after.
    edit->popup(form.mapToGlobal(QPoint(120, 20)));
    ASSERT_TRUE(guitest::waitUntil([&] { return edit->isVisible(); }));
    guitest::saveScreen(edit, QStringLiteral("programs_edit_menu_on_join"));
    edit->hide();

    // The check: a fork on no variable is reported; once it compares one, all is well.
    act("toolbutCheckPrg")->trigger();
    EXPECT_EQ(console.user().boxes(),
              QStringList({"Команда \"ЕСЛИ РАВНО\" содержит ссылку на несуществующую "
                           "переменную!"}));
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), fork);
    // The boxes are cleared so that only the next check's output is compared.
    console.user().clearBoxes();
    // A create-variable block is dropped on block 0's outgoing link, and the fork then compares
    // "Var1"; with both in place the check finds nothing.
    drop(opCreateVar, d.CmdArray[0].OutLink);
    d.setParamValue(fork, 0, QStringLiteral("Var1"));
    act("mnuCheckError")->trigger();
    EXPECT_EQ(console.user().boxes(), QStringList({"Ошибок не обнаружено"}));
    guitest::saveScreen(&form, QStringLiteral("programs_page_constructor_commands"));

    // The list sheet has none of the editor's commands.
    page->sheets()->setCurrentIndex(ProgramsPage::SheetLists);
    EXPECT_FALSE(act("toolbutUnDo")->isVisible());
    EXPECT_FALSE(act("toolbutCheckPrg")->isVisible());
    EXPECT_FALSE(edit->menuAction()->isVisible());
}

TEST(ProgramsPage, APlayedPromptTakesTheNameTheAudioEditorSavedItUnder) {
    QTemporaryDir dir;
    const QString prompt = dir.filePath("привет.wav");
    QFile f(prompt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A valid 8-bit mono 11025 Hz wave of 100 samples, each 0x80, the midpoint of unsigned 8-bit
    // PCM.
    f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, 8), 100).toBytes() +
            QByteArray(100, '\x80'));
    f.close();
    // The editor is the real one with a script for its user: it saves the prompt under
    // this name as soon as it is up.
    const QString saved = dir.filePath("новый привет.wav");
    // Set before the console starts, so that the editor launched later sees the name it should
    // save under.
    qputenv("SONALET_TEST_SAVE_AS", saved.toUtf8());

    guitest::ConsoleFixture console;
    ASSERT_TRUE(console.logIn());
    TMainForm& form = console.form();
    ASSERT_NE(form.audioEditorLink(), nullptr);
    // Points the console's audio-editor link at the scripted editor.
    form.audioEditorLink()->setProgram(QStringLiteral(SCRIPTED_SONALET_PATH));
    openTreeNode(form, QStringLiteral("Программы"));
    auto* page = dynamic_cast<ProgramsPage*>(form.page(TaskPage::Programs));
    ASSERT_NE(page, nullptr);
    page->sheets()->setCurrentIndex(ProgramsPage::SheetConstructor);
    FlowchartEditor* editor = page->constructor();
    auto& d = editor->diagram();
    editor->controller().paletteClick(opPlayFile);
    editor->controller().linkMouseDown(d.CmdArray[1].InLink);
    ASSERT_EQ(d.CmdArray[2].Opcode, opPlayFile);
    // The block's UniqueId is kept because its index can change before the saved name comes back.
    const uint32_t id = d.CmdArray[2].UniqueId;

    // "Вызвать звуковой редактор" on the prompt's line editor.
    clickAt(editor, editor->canvas()->blockRect(2).center());
    QTableView* grid = editor->propertyGrid()->grid();
    // For a play block, row 3's value cell opens a line editor for the file's name.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 1)).center());
    QLineEdit* line = editor->propertyGrid()->lineEditor();
    ASSERT_TRUE(guitest::waitUntil([&] { return line->isVisible(); }));
    line->setText(prompt);
    bool offered = false;
    // Inspects whichever popup is active 50 ms after the context-menu event. It closes the menu
    // first and then triggers the menu's first item.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "popupAudioFile");
        QAction* call = menu->actions().value(0);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text(), "Вызвать звуковой редактор");
        offered = true;
        menu->close();
        call->trigger();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                line->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(line, &menuEvent);
    ASSERT_TRUE(guitest::waitUntil([&] { return offered; }));

    // A block added meanwhile does not move the prompt's owner: it is named by identity.
    editor->controller().paletteClick(opPickUp);
    editor->controller().linkMouseDown(d.CmdArray[1].InLink);
    const int index = d.FindCommandById(id);
    ASSERT_GE(index, 0);
    // Waits up to 30 seconds for the editor's saved name to reach the block's first parameter.
    ASSERT_TRUE(
        guitest::waitUntil([&] { return d.CmdArray[index].Params[0].Value == saved; }, 30000));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

}  // namespace
