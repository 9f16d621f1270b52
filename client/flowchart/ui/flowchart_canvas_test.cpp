// The canvas on the real widgets: dropping palette types on connectors, click versus drag,
// selection by click, Ctrl, Shift and rubber band, deletion, and the pixels painted where
// the core's geometry says.

#include "flowchart/ui/flowchart_canvas.h"

#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>

#include "flowchart/big_diagram.h"
#include "flowchart/diagram_check.h"
#include "flowchart/paint_geometry.h"
#include "flowchart/ui/editor_test_support.h"

namespace flowchart::ui {
namespace {

using testing::EditorTest;

TEST_F(EditorTest, PaletteClickThenConnectorClickInsertsTheBlock) {
    clickPalette(opPause);
    EXPECT_TRUE(editor->paletteButton(opPause)->isChecked());
    EXPECT_EQ(editor->controller().editMode(), TEditMode::DropPending);
    // The connector shows the hand, the canvas the drag cursor.
    hover(linkPoint(0));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::PointingHandCursor);
    hover(QPoint(10, 10));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::DragCopyCursor);

    clickLink(0);
    ASSERT_EQ(d().blockCount(), 3);
    EXPECT_EQ(d().CmdArray[2].Opcode, opPause);
    EXPECT_FALSE(editor->paletteButton(opPause)->isChecked());
    EXPECT_EQ(editor->controller().editMode(), TEditMode::Idle);
    // Arranged between begin and end, and painted there: its frame is black.
    EXPECT_EQ(d().CmdArray[2].Top, 137);
    const QRect box = canvas()->blockRect(2);
    EXPECT_EQ(picture().pixelColor(box.topLeft()), QColor(Qt::black));
    // One drop per palette click.
    clickLink(0);
    EXPECT_EQ(d().blockCount(), 3);

    // A fork with its join; a jump needs its label picked first.
    const int fork = drop(opIfEqual, endLink());
    EXPECT_TRUE(d().CmdArray[fork].isFork());
    const int label = drop(opLabel, d().CmdArray[fork].OutLink);
    clickPalette(opGoto);
    EXPECT_EQ(status, "Подсказка: выберите метку");
    hover(QPoint(10, 10));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::BitmapCursor);
    hover(linkPoint(0));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::ForbiddenCursor);
    clickBlock(2);
    EXPECT_EQ(messages, QStringList({"16:Выберите метку!"}));
    clickBlock(label);
    EXPECT_EQ(status, "");
    clickLink(endLink());
    const int go = d().blockCount() - 1;
    EXPECT_EQ(d().CmdArray[go].Opcode, opGoto);
    EXPECT_EQ(d().CmdArray[go].PairIndex, label);
    EXPECT_EQ(checkDiagram(d()), "");
}

TEST_F(EditorTest, AQuickPressSelectsAHeldOneDragsTheDiagram) {
    const int block = drop(opPickUp, 0);
    const QPoint at = blockPoint(block);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, at);
    clock.advance(100);
    QTest::mouseMove(canvas(), at + QPoint(30, 5));
    EXPECT_EQ(editor->controller().editMode(), TEditMode::Idle);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at + QPoint(30, 5));
    EXPECT_EQ(d().CmdArray[0].Left, 100);
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), block);
    EXPECT_TRUE(d().CmdArray[block].Selected);

    QTest::mousePress(canvas(), Qt::LeftButton, {}, at);
    clock.advance(350);
    QTest::mouseMove(canvas(), at + QPoint(1, 1));
    ASSERT_EQ(editor->controller().editMode(), TEditMode::DragDiagram);
    QTest::mouseMove(canvas(), at + QPoint(30, 5));
    // The dotted frame around the whole diagram follows the mouse.
    const TFrameRect bounds = commandsBounds(d());
    EXPECT_EQ(editor->controller().framePosition(), QPoint(bounds.Left + 30, bounds.Top + 5));
    const QImage moving = picture();
    EXPECT_EQ(moving.pixelColor(canvas()->toWidget(QPoint(bounds.Left + 30, bounds.Top + 5))),
              QColor(Qt::black));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at + QPoint(30, 5));
    EXPECT_EQ(editor->controller().editMode(), TEditMode::Idle);
    EXPECT_EQ(d().CmdArray[0].Left, 130);
    EXPECT_EQ(d().CmdArray[0].Top, 105);
    EXPECT_EQ(d().CmdArray[block].Top, 105 + 17 + 20);
}

TEST_F(EditorTest, CtrlShiftAndRubberBandSelection) {
    const int a = drop(opPickUp, 0);
    const int b = drop(opDial, endLink());
    const int c = drop(opHangUp, endLink());
    const auto selected = [this] {
        std::vector<int> out;
        for (int i = 0; i < d().blockCount(); ++i) {
            if (d().CmdArray[i].Selected) {
                out.push_back(i);
            }
        }
        return out;
    };
    clickBlock(a);
    clickBlock(c, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{a, c}));
    clickBlock(a, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{c}));
    EXPECT_TRUE(editor->controller().popupItemsEnabled());
    // Shift from the current block to the end block takes every block on the way.
    clickBlock(a);
    clickBlock(1, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{a, b, c}));

    // A quick click on the empty canvas clears the selection.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), -1);

    // A rubber band held past 300 ms around the top-left corners of a and b keeps them.
    const QPoint from = canvas()->blockRect(a).topLeft() - QPoint(5, 5);
    const QPoint to = canvas()->blockRect(b).topLeft() + QPoint(5, 5);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
    clock.advance(400);
    QTest::mouseMove(canvas(), to);
    EXPECT_TRUE(editor->controller().frameVisible());
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    EXPECT_FALSE(editor->controller().frameVisible());
    EXPECT_EQ(selected(), (std::vector<int>{a, b}));
}

TEST_F(EditorTest, DeleteToolAsksAboutAFullForkAndThePopUpDeletesTheSelection) {
    const int fork = drop(opIfEqual, 0);
    drop(opPickUp, d().CmdArray[fork].OutLink);
    guitest::ModalUser user;
    user.answerBox(QStringLiteral("не пустая"), QMessageBox::Yes);
    clickPalette(-2);
    hover(blockPoint(1));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::ForbiddenCursor);  // the end block stays
    hover(blockPoint(fork, QPoint(72, 5)));
    EXPECT_EQ(canvas()->cursor().shape(), Qt::PointingHandCursor);
    clickBlock(fork);
    EXPECT_EQ(user.boxes(), QStringList({"Команда \"ЕСЛИ РАВНО\" не пустая. Удалить все равно?"}));
    EXPECT_EQ(d().blockCount(), 2);
    EXPECT_FALSE(editor->paletteButton(-2)->isChecked());

    const int x = drop(opPause, 0);
    drop(opPause, endLink());
    // A right click selects the block and opens the pop-up; "Удалить" removes it.
    QTest::mouseClick(canvas(), Qt::RightButton, {}, blockPoint(x));
    ASSERT_TRUE(guitest::waitUntil([this] { return editor->popupMenu()->isVisible(); }));
    QAction* del = editor->popupAction("pmnuDeleteCMD");
    EXPECT_EQ(del->text(), "Удалить");
    EXPECT_TRUE(del->isEnabled());
    del->trigger();
    editor->popupMenu()->hide();
    EXPECT_EQ(d().blockCount(), 3);
    EXPECT_EQ(checkDiagram(d()), "");
}

TEST_F(EditorTest, PixelsWhereTheGeometrySaysThem) {
    const int fork = drop(opIfEqual, 0);
    const int inner = drop(opPickUp, d().CmdArray[fork].OutLink);
    const int other = drop(opHangUp, endLink());
    const int join = d().CmdArray[fork].PairIndex;
    const int hovered = drop(opDial, endLink());
    clickBlock(inner);  // current
    clickBlock(other, Qt::ControlModifier);
    hover(blockPoint(hovered));
    ASSERT_EQ(editor->controller().hoverCommand(), hovered);
    EXPECT_EQ(canvas()->toolTip(), "Набрать номер телефона: ");
    const QImage img = picture();
    const auto at = [&](int block, int x, int y) {
        return img.pixelColor(canvas()->blockRect(block).topLeft() + QPoint(x, y));
    };
    const QColor red(255, 0, 0);
    // The current block has a solid frame two pixels wide, from (1, 1) on.
    const QRect cur = blockFrame(d().CmdArray[other], true);
    EXPECT_EQ(at(other, cur.left(), cur.top()), red);
    EXPECT_EQ(at(other, cur.left(), cur.top() + 20), red);
    EXPECT_EQ(at(other, cur.left() + 1, cur.top() + 20), red);
    EXPECT_EQ(at(other, 20, cur.bottom() - 1), red);
    // A selected block: a red frame; the hovered one green; the fork's join black.
    EXPECT_EQ(at(inner, 0, 0), red);
    EXPECT_EQ(at(hovered, 0, 0), kHoverFrame);
    const JoinShape js = joinShape(d().CmdArray[join]);
    EXPECT_EQ(at(join, js.box.left(), js.box.top()), QColor(Qt::black));
    EXPECT_EQ(at(join, js.noLead[1].x(), js.noLead[1].y() - 2), QColor(Qt::black));
    // The fork's diamond and its no lead are drawn where forkShape puts them.
    const ForkShape fs = forkShape(d().CmdArray[fork]);
    EXPECT_EQ(at(fork, fs.diamond[1].x(), fs.diamond[1].y()), QColor(Qt::black));
    EXPECT_EQ(at(fork, fs.noLead[1].x(), fs.noLead[1].y() + 3), QColor(Qt::black));

    // Every connector is a five-column pipe; a fork's has a capped top, a join's a point.
    for (int j = 0; j < d().linkCount(); ++j) {
        const LinkGeometry g = linkGeometry(d(), j);
        const QPoint o = canvas()->linkRect(j).topLeft();
        const int mid = g.box.height() / 2;
        EXPECT_EQ(img.pixelColor(o + QPoint(0, mid)), kPipeOuter) << j;
        EXPECT_EQ(img.pixelColor(o + QPoint(1, mid)), kPipeInner) << j;
        EXPECT_EQ(img.pixelColor(o + QPoint(2, mid)), kPipeCentre) << j;
        EXPECT_EQ(img.pixelColor(o + QPoint(3, mid)), kPipeInner) << j;
        EXPECT_EQ(img.pixelColor(o + QPoint(4, mid)), kPipeOuter) << j;
        const int last = g.box.height() - 1;
        if (g.cappedTop) {
            EXPECT_EQ(img.pixelColor(o + QPoint(2, 0)), kPipeOuter) << j;
            EXPECT_EQ(img.pixelColor(o + QPoint(0, 0)), QColor(Qt::white)) << j;
        }
        if (g.pointedEnd) {
            EXPECT_EQ(img.pixelColor(o + QPoint(2, last)), kPipeOuter) << j;
            EXPECT_EQ(img.pixelColor(o + QPoint(0, last)), QColor(Qt::white)) << j;
        } else {
            EXPECT_EQ(img.pixelColor(o + QPoint(0, last)), kPipeOuter) << j;
        }
    }

    // The current fork draws its join red.
    clickBlock(join);
    EXPECT_EQ(editor->propertyGrid()->currentBlock(), fork);
    EXPECT_EQ(picture().pixelColor(canvas()->blockRect(join).topLeft() +
                                   QPoint(js.box.left(), js.box.top())),
              red);
}

TEST_F(EditorTest, TheCurrentJumpShowsItsDottedConnectorToItsLabel) {
    const int label = drop(opLabel, 0);
    clickPalette(opGoto);
    clickBlock(label);
    clickLink(endLink());
    const int go = d().blockCount() - 1;
    clickBlock(go);
    const GotoGeometry g = gotoGeometry(d(), go);
    ASSERT_TRUE(g.vertVisible);
    const QImage img = picture();
    const QRect vert = g.vert.translated(canvas()->toWidget(QPoint()));
    bool grey = false;
    for (int y = vert.top(); y <= vert.bottom(); ++y) {
        grey = grey || img.pixelColor(vert.right(), y) == kGotoLink;
    }
    EXPECT_TRUE(grey);
    // Not current any more: gone.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    const QImage after = picture();
    for (int y = vert.top(); y <= vert.bottom(); ++y) {
        EXPECT_NE(after.pixelColor(vert.right(), y), kGotoLink);
    }
}

TEST_F(EditorTest, PicturesOfAnEmptyANestedAndALargeDiagram) {
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_empty"));

    // Forks nested in both branches with blocks of several kinds.
    const int outer = drop(opIfEqual, 0);
    const int inYes = drop(opIfEqual, d().CmdArray[outer].OutLink);
    drop(opPlayFile, d().CmdArray[inYes].OutLink);
    drop(opInputUntilKey, d().CmdArray[inYes].NextIndex);
    drop(opDial, d().CmdArray[outer].NextIndex);
    const int inNo = drop(opIfEqual, d().CmdArray[outer].NextIndex);
    drop(opLogEvent, d().CmdArray[inNo].OutLink);
    drop(opRecordVoiceMail, endLink());
    drop(opHangUp, endLink());
    clickBlock(inYes);
    EXPECT_EQ(checkDiagram(d()), "");
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_nested_forks"));

    d() = sample::buildDiagram().first;
    editor->diagramReplaced();
    QScrollBar* v = editor->scrollArea()->verticalScrollBar();
    QScrollBar* h = editor->scrollArea()->horizontalScrollBar();
    v->setValue(v->maximum() / 2);
    h->setValue(h->maximum() / 2);
    QApplication::processEvents();
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_1000_blocks_middle"));
    // Only what the view shows is painted.
    canvas()->repaint();
    EXPECT_GT(canvas()->paintedBlocks(), 0);
    EXPECT_LT(canvas()->paintedBlocks(), 100);
}

}  // namespace
}  // namespace flowchart::ui
