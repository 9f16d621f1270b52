// The flowchart editor at the console's default size and at 1280x800, with the
// desktop's font and with one two points larger: every palette page, the property
// grid of every block type, the block pop-up, the date format dialog and the
// delete question show their texts whole and stay on a 1280x800 screen. A picture
// of each goes to build/screens.

#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>

#include "editor_test_support.h"
#include "flowchart/edits.h"
#include "flowchart/ui/date_format_dialog.h"
#include "flowchart/ui/prop_grid_model.h"
#include "flowchart/ui/property_grid.h"
#include "flowchart/ui/question_box.h"
#include "widgets/layout_case_test_util.h"

namespace flowchart::ui {

namespace {

using widgets::testing::cutTexts;
using widgets::testing::DesktopFont;
using widgets::testing::faultText;
using widgets::testing::kConsoleSizes;
using widgets::testing::kLongestLogin;
using widgets::testing::layoutFaults;
using widgets::testing::settle;
using widgets::testing::sizeName;
using widgets::testing::toolTipOf;

const bool appMade = [] {
    widgets::testing::useOffscreenScreen(1280, 800);
    return guitest::ensureGuiApplication();
}();

QString pictureName(const QString& what, int fontStep) {
    return QStringLiteral("layout_flowchart_") + what + DesktopFont::suffix(fontStep);
}

class FlowchartLayout : public widgets::testing::FontFirst,
                        public testing::EditorTest,
                        public ::testing::WithParamInterface<int> {
protected:
    FlowchartLayout() : FontFirst(GetParam()) { logins = {kLongestLogin, "OPER"}; }

    // A window's cut texts and whether it runs past the screen; for the editor, a page
    // of the console's window, its cut texts alone.
    void look(QWidget* w, const QString& what) {
        // A modal box is looked at from its watcher's timer, where only posted events run.
        if (w->isModal()) {
            QCoreApplication::sendPostedEvents();
        } else {
            ASSERT_TRUE(settle(w)) << "the layouts never came to rest";
        }
        const auto faults = w == editor.get() ? cutTexts(w) : layoutFaults(w);
        EXPECT_TRUE(faults.empty()) << what.toStdString() << ":\n" << faultText(faults);
        guitest::saveScreen(w, pictureName(what, GetParam()));
    }

    // The list of logins over the value cell of "Логин пользователя", its login as long as a
    // login takes: the box, as narrow as the cell, gives the login whole as a tool tip (the
    // cell's) where it shortens it, and its list opens as wide as its items.
    void lookAtLoginList(const QString& what) {
        PropertyGrid* grid = editor->propertyGrid();
        const int block = grid->currentBlock();
        d().CmdArray[block].Params[0].Value = kLongestLogin;
        grid->ShowCommandProps(block);
        grid->selectRow(PropGridModel::kFirstParamRow);
        ASSERT_TRUE(settle(editor.get())) << "the layouts never came to rest";
        QComboBox* list = grid->listEditor();
        ASSERT_TRUE(list->isVisible()) << what.toStdString();
        ASSERT_EQ(list->currentText(), kLongestLogin);
        const bool shortened = !cutTexts(list).empty();
        EXPECT_EQ(toolTipOf(list), shortened ? kLongestLogin : QString()) << what.toStdString();
        const auto items = widgets::testing::shortenedListItems(list);
        EXPECT_TRUE(items.empty()) << what.toStdString() << ":\n" << faultText(items);
        guitest::saveScreen(editor.get(), pictureName(QStringLiteral("login_") + what, GetParam()));
        list->showPopup();
        guitest::saveScreen(list->view()->window(),
                            pictureName(QStringLiteral("login_list_") + what, GetParam()));
        list->hidePopup();
    }

    // Every text of the property grid's rows fits its cell, wrapped where it is long.
    void lookAtGrid(const QString& what) {
        QTableView* grid = editor->propertyGrid()->grid();
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            for (int column = 0; column < 2; ++column) {
                const QModelIndex at = grid->model()->index(row, column);
                if (at.data().toString().isEmpty() || grid->isRowHidden(row)) {
                    continue;
                }
                EXPECT_GE(grid->rowHeight(row), grid->sizeHintForIndex(at).height() - 1)
                    << what.toStdString() << ": \"" << at.data().toString().toStdString()
                    << "\" is cut";
                // A wrapped cell breaks its text between words: each word has to fit the
                // cell's width (the grid draws 4 px left of the text and 2 px right of it).
                const bool wraps = column == 0 || (row == PropGridModel::kActionRow && column == 1);
                QFont font = grid->font();
                font.setBold(column == 0);
                const QFontMetrics fm(font);
                for (const QString& word :
                     at.data().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    if (wraps) {
                        EXPECT_LE(fm.horizontalAdvance(word), grid->columnWidth(column) - 6)
                            << what.toStdString() << ": \"" << word.toStdString()
                            << "\" is wider than its cell";
                    }
                }
            }
        }
    }
};

}  // namespace

TEST_P(FlowchartLayout, PalettePagesShowTheirTextsWhole) {
    for (const QSize size : kConsoleSizes) {
        editor->resize(size);
        for (int page = 0; page < editor->palette()->count(); ++page) {
            editor->palette()->setCurrentIndex(page);
            look(editor.get(), QStringLiteral("palette_%1_").arg(page + 1) + sizeName(size));
        }
    }
}

TEST_P(FlowchartLayout, PropertyGridOfEveryBlockTypeShowsItsTextsWhole) {
    for (const QSize size : kConsoleSizes) {
        editor->resize(size);
        editor->ClearConstructor();
        for (const PalettePage& page : palettePages()) {
            for (int tag : page.buttons) {
                if (tag <= 0 || !paletteButtonVisible(tag)) {
                    continue;
                }
                const int before = d().blockCount();
                clickPalette(tag);
                clickLink(endLink());
                if (d().blockCount() == before) {
                    continue;  // a block the diagram takes once only
                }
                clickBlock(before);
                const QString what = QStringLiteral("block_%1_").arg(tag) + sizeName(size);
                look(editor.get(), what);
                lookAtGrid(what);
                if (d().CmdArray[before].Opcode == opRecordVoiceMail) {
                    lookAtLoginList(what);
                }
            }
        }
    }
}

TEST_P(FlowchartLayout, BlockMenuAndDialogsShowTheirTextsWhole) {
    editor->resize(kConsoleSizes[0]);
    QMenu* menu = editor->popupMenu();
    menu->popup(QPoint(1200, 700));
    look(menu, QStringLiteral("block_menu"));
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(menu->frameGeometry()));
    menu->hide();

    TformDateFormat dateFormat(editor.get());
    dateFormat.show();
    look(&dateFormat, QStringLiteral("date_format"));
    dateFormat.hide();

    // The question before deleting a block with blocks below it.
    const int block = drop(22, endLink());
    guitest::ModalUser user;
    bool asked = false;
    user.add([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            return false;
        }
        asked = true;
        look(box, QStringLiteral("delete_question"));
        box->reject();
        return true;
    });
    askYesNo(editor.get(), deleteQuestion(d(), block).isEmpty() ? QStringLiteral("Удалить команду?")
                                                                : deleteQuestion(d(), block));
    EXPECT_TRUE(asked);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FlowchartLayout,
                         ::testing::ValuesIn(widgets::testing::kDesktopFontSizes),
                         widgets::testing::fontName);

}  // namespace flowchart::ui
