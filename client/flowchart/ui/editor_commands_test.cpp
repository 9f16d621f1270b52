// The editor's own commands on the real widgets: the block pop-up's clipboard items over the
// system clipboard, undo and redo that show the block they brought back, and the check
// before saving with its message and the failing block in view.

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include "flowchart/clipboard_codec.h"
#include "flowchart/diagram_check.h"
#include "flowchart/ui/editor_test_support.h"

namespace flowchart::ui {
namespace {

using testing::EditorTest;

class EditorCommandsTest : public EditorTest {
protected:
    // Opens the block pop-up on `block` as a right click does and returns it shown.
    QMenu* popupOn(int block) {
        QTest::mouseClick(canvas(), Qt::RightButton, {}, blockPoint(block));
        EXPECT_TRUE(guitest::waitUntil([this] { return editor->popupMenu()->isVisible(); }));
        return editor->popupMenu();
    }
    QAction* item(const char* name) { return editor->popupAction(QString::fromLatin1(name)); }
    void choose(const char* name) {
        QAction* a = item(name);
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << name;
        a->trigger();
        editor->popupMenu()->hide();
    }
};

TEST_F(EditorCommandsTest, ThePopupCopiesCutsAndPastesThroughTheSystemClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("текст другой программы"));
    const int input = drop(opInputUntilKey, 0);  // Var1
    const int fork = drop(opIfEqual, endLink());
    d().setParamValue(fork, 0, "Var1");

    // Something else on the clipboard: nothing to insert.
    popupOn(input);
    EXPECT_FALSE(item("pmnuInsertDownCMD")->isEnabled());
    EXPECT_TRUE(item("pmnuCopyCMD")->isEnabled());
    choose("pmnuCopyCMD");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(kClipMimeType));

    // On a fork "Вставить ниже" goes through its branch items.
    popupOn(fork);
    EXPECT_FALSE(item("pmnuInsertDownCMD")->isVisible());
    EXPECT_TRUE(item("pmnuInsertDownBranch")->isVisible());
    EXPECT_TRUE(item("pmnuInsertUpCMD")->isVisible());
    EXPECT_FALSE(item("pmnuInsertUpBranch")->isVisible());
    guitest::saveScreen(editor->popupMenu(), QStringLiteral("flowchart_popup_on_fork"));
    choose("pmnuInsertDownNo");
    const int copy = d().CmdArray[fork].NoIndex;
    EXPECT_EQ(d().CmdArray[copy].Opcode, opInputUntilKey);
    EXPECT_EQ(d().CmdArray[copy].Params[0].Value, "Var2");

    // A cut moves the block itself; the clipboard is empty afterwards.
    popupOn(input);
    choose("pmnuCutCMD");
    popupOn(copy);
    choose("pmnuInsertDownCMD");
    EXPECT_EQ(d().CmdArray[copy].NextIndex, input);
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!after || !after->hasFormat(kClipMimeType));
    EXPECT_TRUE(d().CmdArray[input].Selected);
    EXPECT_EQ(checkDiagram(d()), "");
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_after_paste_and_move"));

    // Deleting empties only recorded blocks off the clipboard, never another program's text.
    QGuiApplication::clipboard()->setText(QStringLiteral("текст"));
    popupOn(copy);
    choose("pmnuDeleteCMD");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "текст");
}

TEST_F(EditorCommandsTest, UndoAndRedoBringBackAndShowTheBlock) {
    const int pause = drop(opPause, 0);
    const int exit = drop(opExit, endLink());
    EXPECT_TRUE(editor->canUndo());
    popupOn(pause);
    choose("pmnuDeleteCMD");
    ASSERT_EQ(d().blockCount(), 3);

    editor->UndoConstructor();
    ASSERT_EQ(d().blockCount(), 4);
    const int back = d().blockCount() - 1;
    EXPECT_EQ(d().CmdArray[back].Opcode, opPause);
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), back);
    EXPECT_TRUE(editor->canRedo());
    editor->RedoConstructor();
    EXPECT_EQ(d().blockCount(), 3);
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), -1);

    // A hidden editor replays nothing.
    editor->hide();
    editor->UndoConstructor();
    EXPECT_EQ(d().blockCount(), 3);
    editor->show();
    // A new algorithm has no history.
    editor->ClearConstructor();
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->IsChangeCMD());
    (void)exit;
}

TEST_F(EditorCommandsTest, TheCheckShowsTheFirstFailingBlockInView) {
    for (int k = 0; k < 14; ++k) {
        drop(opPickUp, endLink());
    }
    const int faulty = drop(opIncVar, endLink());
    ASSERT_TRUE(editor->CheckConstructor().has_value());
    EXPECT_EQ(messages, QStringList({"16:Команда \"Увеличить значение переменной на "
                                     "1\"\rсодержит ссылку на несуществующую переменную!"}));
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), faulty);
    QScrollBar* bar = editor->scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(editor->scrollArea()->viewport()->rect().intersects(
        canvas()->blockRect(faulty).translated(0, -bar->value())));
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_check_failed"));

    messages.clear();
    d().setParamValue(faulty, 0, "");
    const int var = drop(opCreateVar, 0);
    d().setParamValue(faulty, 0, d().CmdArray[var].Params[0].Value);
    EXPECT_FALSE(editor->CheckConstructor().has_value());
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace flowchart::ui
