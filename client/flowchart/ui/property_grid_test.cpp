// The property grid on the real widgets: the editor laid over the selected row, Enter storing
// through the rules and leaving discarding, the lists, the prompt file button and the date
// format.

#include "flowchart/ui/property_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>

#include "flowchart/ui/date_format_dialog.h"
#include "flowchart/ui/editor_test_support.h"
#include "wave/wave_header.h"
#include "widgets/layout_case_test_util.h"
#include "widgets/shown_text_test_util.h"

namespace flowchart::ui {
namespace {

using testing::EditorTest;

class GridTest : public EditorTest {
protected:
    PropertyGrid* grid() { return editor->propertyGrid(); }
    QLineEdit* line() { return grid()->lineEditor(); }

    // Makes the block current and opens the editor of its parameter row `param`.
    void edit(int block, int param) {
        clickBlock(block);
        const QRect cell = grid()->grid()->visualRect(grid()->grid()->model()->index(3 + param, 1));
        QTest::mouseClick(grid()->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(guitest::waitUntil([this] { return grid()->activeEditor() != nullptr; }));
    }

    // Opens the line editor's pop-up menu and hands it to `use` while it is shown.
    void withLineMenu(const std::function<void(QMenu*)>& use) {
        bool done = false;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            EXPECT_NE(menu, nullptr);
            if (menu) {
                use(menu);
            }
            done = true;
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    line()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(line(), &menuEvent);
        EXPECT_TRUE(guitest::waitUntil([&] { return done; }));
    }

    // Typing replaces the editor's text (the test's keyboard knows only Latin keys).
    void type(const QString& text) {
        line()->selectAll();
        line()->insert(text);
    }
};

TEST_F(GridTest, EnterStoresLeavingTheEditorDiscards) {
    const int pause = drop(opPause, 0);
    edit(pause, 0);
    EXPECT_TRUE(line()->isVisible());
    EXPECT_TRUE(line()->hasFocus());
    EXPECT_EQ(line()->text(), "1000");
    EXPECT_EQ(grid()->description()->text(), "Определяет время задержки в мсек.");
    // The editor covers the value cell of its row.
    const QRect cell = grid()->grid()->visualRect(grid()->grid()->model()->index(3, 1));
    EXPECT_TRUE(cell.adjusted(0, 0, 1, 1).contains(line()->geometry()));

    type("250");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(d().CmdArray[pause].Params[0].Value, "250");
    EXPECT_FALSE(line()->isVisible());
    EXPECT_EQ(grid()->selectedRow(), 1);
    EXPECT_EQ(grid()->description()->text(), "Пауза");

    // Typed, then the canvas clicked: nothing is stored.
    edit(pause, 0);
    type("999");
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(guitest::waitUntil([this] { return !line()->isVisible(); }));
    EXPECT_EQ(d().CmdArray[pause].Params[0].Value, "250");

    // Typed, then another control of the window takes the focus: nothing is stored either.
    edit(pause, 0);
    type("777");
    grid()->grid()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(guitest::waitUntil([this] { return !line()->isVisible(); }));
    EXPECT_EQ(grid()->selectedRow(), 1);
    EXPECT_EQ(d().CmdArray[pause].Params[0].Value, "250");

    // Refused: the message, and nothing stored.
    edit(pause, 0);
    type("-5");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(messages, QStringList({"16:Неправильное число"}));
    EXPECT_EQ(d().CmdArray[pause].Params[0].Value, "250");
    EXPECT_FALSE(line()->isVisible());
}

TEST_F(GridTest, ARenamedVariableIsOfferedByTheListsAndARefusedNameComesBack) {
    const int input = drop(opInputUntilKey, 0);
    const int compare = drop(opIfEqual, endLink());
    edit(input, 0);
    type("Pin");
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_property_grid_line_editor"));
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(d().VarNames, QStringList({"Pin"}));

    edit(input, 0);
    type("1st");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(messages.last(), "16:Переменная содержит недопустимые символы!");
    EXPECT_EQ(line()->text(), "Pin");

    // The end key from its list.
    edit(input, 1);
    QComboBox* keys = grid()->keyEditor();
    ASSERT_TRUE(keys->isVisible());
    EXPECT_EQ(keys->currentText(), "#");
    keys->activated(keys->findText("*"));
    EXPECT_EQ(d().CmdArray[input].Params[1].Value, "*");

    // The fork's variable from the list of variables.
    edit(compare, 0);
    QComboBox* list = grid()->listEditor();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "Pin");
    EXPECT_EQ(list->currentIndex(), -1);
    list->activated(0);
    EXPECT_EQ(d().CmdArray[compare].Params[0].Value, "Pin");
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(canvas()->hasFocus());
    guitest::saveScreen(editor.get(), QStringLiteral("flowchart_property_grid"));
}

TEST_F(GridTest, LoginsEventTypesAndVariableInsertion) {
    const int record = drop(opRecordVoiceMail, 0);
    const int created = drop(opCreateVar, endLink());
    const int event = drop(opLogEvent, endLink());
    edit(record, 0);
    EXPECT_EQ(grid()->listEditor()->count(), 3);
    EXPECT_EQ(grid()->listEditor()->itemText(2), "%Var1%");
    grid()->listEditor()->activated(1);
    EXPECT_EQ(d().CmdArray[record].Params[0].Value, "PETROV");

    edit(event, 0);
    QComboBox* types = grid()->listEditor();
    EXPECT_EQ(types->count(), 10);
    EXPECT_EQ(types->currentIndex(), -1);  // 0 names no type
    types->activated(9);
    EXPECT_EQ(d().CmdArray[event].Params[0].Value, "10");
    EXPECT_EQ(grid()->grid()->model()->index(3, 1).data().toString(), "Событие пользователя");

    // "Вставить переменную" puts " %name% " at the caret.
    edit(event, 1);
    type("Звонок:");
    withLineMenu([](QMenu* menu) {
        EXPECT_EQ(menu->actions().front()->text(), "Вставить переменную");
        QMenu* vars = menu->actions().front()->menu();
        ASSERT_NE(vars, nullptr);
        vars->actions().front()->trigger();
        menu->close();
    });
    EXPECT_TRUE(line()->isVisible());  // the menu leaves the editor open
    EXPECT_EQ(line()->text(), "Звонок: %Var1% ");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(d().CmdArray[event].Params[1].Value, "Звонок: %Var1%");
    (void)created;
}

// The first click on the arrow of a list editor just opened opens its list (the list taking
// the focus closed the editor, so that only a second click worked); a login chosen in it is
// stored.
TEST_F(GridTest, TheFirstClickOnAListEditorsArrowOpensItsList) {
    const int record = drop(opRecordVoiceMail, 0);
    edit(record, 0);
    QComboBox* box = grid()->listEditor();
    ASSERT_TRUE(box->hasFocus());
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.subControls = QStyle::SC_All;
    const QPoint arrow =
        box->style()
            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box)
            .center();
    QTest::mousePress(box, Qt::LeftButton, {}, arrow);
    ASSERT_TRUE(box->view()->isVisible());
    // What the list's taking the focus set going has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->view()->isVisible());
    EXPECT_EQ(grid()->activeEditor(), box);

    box->view()->setCurrentIndex(box->model()->index(0, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(d().CmdArray[record].Params[0].Value.toStdString(), "IVANOV");
}

// A parameter's text that looks like markup is shown as typed in its row's tool tip.
TEST_F(GridTest, AParameterTextIsShownAsTypedInItsToolTip) {
    const int event = drop(opLogEvent, 0);
    for (const QString& text : widgets::testing::kMarkupNames) {
        SCOPED_TRACE(text.toStdString());
        edit(event, 1);
        type(text);
        QTest::keyClick(line(), Qt::Key_Return);
        ASSERT_EQ(d().CmdArray[event].Params[1].Value, text);
        const QModelIndex row = grid()->grid()->model()->index(3 + 1, 1);
        EXPECT_EQ(widgets::testing::shownToolTip(row.data(Qt::ToolTipRole).toString()), text);
    }
}

// A value the grid shows shortened (a path, a name with no space in it) is read whole as the
// cell's tool tip, on more lines where it is wider than the screen, as in the other grids.
TEST_F(GridTest, AShortenedValueIsReadWholeInItsToolTip) {
    const int event = drop(opLogEvent, 0);
    const QString longValue = QStringLiteral("C:\\Prompts\\") + QString(88, QChar(u'Ж'));
    edit(event, 1);
    type(longValue);
    QTest::keyClick(line(), Qt::Key_Return);
    ASSERT_EQ(d().CmdArray[event].Params[1].Value, longValue);
    QTableView* cells = grid()->grid();
    cells->setCurrentIndex(QModelIndex());  // the value as the cell shows it
    const QModelIndex value = cells->model()->index(3 + 1, 1);
    ASSERT_TRUE(widgets::testing::detail::drawnShortened(cells, value))
        << "the value fits its cell: nothing was tried";
    const auto unread = widgets::testing::unreadableCells(cells);
    EXPECT_TRUE(unread.empty()) << widgets::testing::faultText(unread);
}

TEST_F(GridTest, ThePromptFileButtonAndTheDateFormatDialog) {
    QTemporaryDir tmp;
    const auto wave = [&](const QString& name, uint16_t bits) {
        QFile f(QDir(tmp.path()).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TWaveHeader::forData(WaveFormatEx::pcmMono(11025, bits), 0).toBytes());
        return f.fileName();
    };
    const QString good = wave("hello.wav", 8);
    const QString wide = wave("wide.wav", 16);

    const int play = drop(opPlayFile, 0);
    edit(play, 0);
    ASSERT_TRUE(grid()->fileButton()->isVisible());
    for (const QString& file : {QString(), wide, good}) {  // cancelled, refused, taken
        chosenFile = file;
        if (!grid()->fileButton()->isVisible()) {
            edit(play, 0);
        }
        QTest::mouseClick(grid()->fileButton(), Qt::LeftButton);
    }
    guitest::ModalUser user;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("48:Формат указанного аудиофайла не совпадает"));
    EXPECT_EQ(d().CmdArray[play].Params[0].Value, good);

    // The date flags through the dialog: "месяц" added, said after the message.
    const int mail = drop(opPlayVoiceMail, endLink());
    edit(mail, 1);
    EXPECT_EQ(line()->text(), "95");
    user.add([](QWidget* w) {
        auto* dlg = qobject_cast<TformDateFormat*>(w);
        if (!dlg) {
            return false;
        }
        dlg->findChild<QCheckBox*>("cbMonth")->setChecked(false);
        dlg->findChild<QPushButton*>("btnOK")->click();
        return true;
    });
    withLineMenu([](QMenu* menu) {
        EXPECT_EQ(menu->actions().front()->text(), "Установить формат даты");
        QAction* a = menu->actions().front();
        menu->close();
        a->trigger();
    });
    EXPECT_EQ(d().CmdArray[mail].Params[1].Value, "91");
    EXPECT_EQ(line()->text(), "91");
}

}  // namespace
}  // namespace flowchart::ui
