// The menu-tree editor at the console's default size and at 1280x800, with the
// desktop's font and with one two points larger: every level type's panel, the
// parameter pop-up of each kind, the single action's pop-up and the compile
// dialog show their texts whole and stay on a 1280x800 screen. A picture of each
// goes to build/screens.

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

#include "compile_dialog.h"
#include "menu_editor_ui_test_support.h"
#include "widgets/layout_case_test_util.h"

namespace menu::ui::testing {

namespace {

using widgets::testing::cutTexts;
using widgets::testing::DesktopFont;
using widgets::testing::faultText;
using widgets::testing::kConsoleSizes;
using widgets::testing::kLongestLogin;
using widgets::testing::layoutFaults;
using widgets::testing::offScreen;
using widgets::testing::settle;
using widgets::testing::sizeName;

const bool appMade = [] {
    widgets::testing::useOffscreenScreen(1280, 800);
    return guitest::ensureGuiApplication();
}();

QString pictureName(const QString& what, int fontStep) {
    return QStringLiteral("layout_menu_") + what + DesktopFont::suffix(fontStep);
}

class MenuLayout : public widgets::testing::FontFirst,
                   public SampleTree,
                   public ::testing::WithParamInterface<int> {
protected:
    MenuLayout() : FontFirst(GetParam()) {}

    // The sheet at `size`, its cut texts and a picture of it (with the pop-up over it).
    // The sheet is a page of the console's window, which the console's own case keeps
    // on the screen.
    void look(QSize size, const QString& what) {
        sheet->resize(size);
        ASSERT_TRUE(settle(sheet.get())) << "the layouts never came to rest";
        const auto faults = cutTexts(sheet.get());
        EXPECT_TRUE(faults.empty())
            << what.toStdString() << " at " << sizeName(size).toStdString() << ":\n"
            << faultText(faults);
        QDir().mkpath(QStringLiteral(SCREENS_DIR));
        picture().save(
            QDir(QStringLiteral(SCREENS_DIR))
                .filePath(pictureName(what + QStringLiteral("_") + sizeName(size), GetParam()) +
                          QStringLiteral(".png")));
    }

    // The open pop-up shows all its texts and every row of its grid, on the screen.
    void lookAtPopup(const QString& what) {
        TformCommand* p = popup();
        ASSERT_TRUE(p->isVisible()) << what.toStdString();
        ASSERT_TRUE(settle(p)) << "the layouts never came to rest";
        const auto faults = layoutFaults(p);
        EXPECT_TRUE(faults.empty()) << what.toStdString() << ":\n" << faultText(faults);
        QTableView* grid = p->grid();
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            EXPECT_TRUE(grid->viewport()->rect().contains(cell))
                << what.toStdString() << ": row " << row << " \""
                << grid->model()->index(row, 0).data().toString().toStdString()
                << "\" is not wholly in view";
            for (int column = 0; column < 2; ++column) {
                const QModelIndex at = grid->model()->index(row, column);
                const int need = grid->sizeHintForIndex(at).width();
                EXPECT_GE(grid->columnWidth(column), need)
                    << what.toStdString() << ": \"" << at.data().toString().toStdString()
                    << "\" is cut";
            }
        }
        guitest::saveScreen(p, pictureName(QStringLiteral("popup_") + what, GetParam()));
    }
};

}  // namespace

TEST_P(MenuLayout, EveryLevelTypeShowsItsPanelWhole) {
    const TNodeId password = child(box, 0);
    const struct {
        TNodeId node;
        const char* name;
    } levels[] = {
        {root(), "main"}, {sales, "common"},      {record, "record"},
        {box, "mailbox"}, {password, "password"}, {child(password, 0), "messages"},
    };
    // The record menu's user has a login as long as a login takes.
    logins = {kLongestLogin, u("OPER")};
    click(record);
    auto* user = panel()->findChild<QComboBox*>(QStringLiteral("cbLogin"));
    user->setCurrentIndex(user->findText(kLongestLogin));
    emit user->activated(user->currentIndex());
    // A value and a note as long as their fields take, on the main menu's first row.
    click(root());
    QAbstractItemModel* rows = acts()->grid()->model();
    rows->setData(rows->index(0, ActionTableModel::ColValue), u("12345678901234567890"));
    rows->setData(rows->index(0, ActionTableModel::ColNote),
                  u("Прослушать ГС оператора IVANOVSKY_ALEXANDROV в СПб"));
    for (const QSize size : kConsoleSizes) {
        for (const auto& l : levels) {
            click(l.node);
            look(size, QString::fromLatin1(l.name));
        }
        // The user's list opens as wide as its logins.
        click(record);
        const auto items = widgets::testing::shortenedListItems(user);
        EXPECT_TRUE(items.empty()) << faultText(items);
    }
    // The level panel lays its groups out in one column as wide as the widest.
    click(root());
    for (QGroupBox* group : panel()->findChildren<QGroupBox*>()) {
        if (group->isVisible() && !group->title().isEmpty()) {
            EXPECT_GE(group->width(), group->minimumSizeHint().width())
                << group->title().toStdString();
        }
    }
}

TEST_P(MenuLayout, ParameterPopupsShowEveryRowWhole) {
    click(root());
    // "Набрать номер...": six rows, the last reachable without scrolling.
    chooseRowKind(0, akDial);
    lookAtPopup(QStringLiteral("dial"));
    closePopup();
    chooseRowKind(1, akCallSubroutine);
    lookAtPopup(QStringLiteral("subroutine"));
    closePopup();
    chooseRowKind(2, akGoToMenu);
    // "Меню": the list of menus shows every name whole, and the longest, once chosen,
    // shows whole in its cell.
    auto* menus = qobject_cast<QComboBox*>(cellEditor(popup()->grid(), 0, 1));
    ASSERT_NE(menus, nullptr);
    EXPECT_GE(menus->width(), menus->sizeHint().width());
    QString longest;
    for (int i = 0; i < menus->count(); ++i) {
        if (menus->fontMetrics().horizontalAdvance(menus->itemText(i)) >
            menus->fontMetrics().horizontalAdvance(longest)) {
            longest = menus->itemText(i);
        }
    }
    popupSet(0, longest);
    popup()->grid()->setCurrentIndex(QModelIndex());  // the cell as it shows the value
    lookAtPopup(QStringLiteral("go_to_menu"));
    closePopup();
}

TEST_P(MenuLayout, SingleActionPopupStaysOnTheScreen) {
    // The sheet at the right of the screen: the pop-up opens right of the list.
    sheet->resize(kConsoleSizes[0]);
    sheet->move(1280 - sheet->frameGeometry().width(), 0);
    click(sales);
    acts()->oneActionChoice()->click();
    chooseKind(acts()->oneActionKind(), akDial);
    ASSERT_TRUE(popup()->isVisible());
    ASSERT_TRUE(settle(popup())) << "the layouts never came to rest";
    const auto faults = offScreen(popup());
    EXPECT_TRUE(faults.empty()) << faultText(faults);
    lookAtPopup(QStringLiteral("single_action"));
    look(kConsoleSizes[0], QStringLiteral("single_action"));
    closePopup();
}

TEST_P(MenuLayout, TreeMenuFitsTheScreen) {
    QMenu* menu = sheet->popupMenu();
    menu->popup(QPoint(1200, 700));
    ASSERT_TRUE(settle(menu)) << "the layouts never came to rest";
    const auto faults = layoutFaults(menu);
    EXPECT_TRUE(faults.empty()) << faultText(faults);
    guitest::saveScreen(menu, pictureName(QStringLiteral("tree_menu"), GetParam()));
    menu->hide();
}

// 6,000 levels of short names, copied and pasted below the main menu as "Подменю 6001" to
// "Подменю 12000": every name reads whole at the end of the tree, a page up from it and back
// at the top, whether the scroll bar or the keys brought the rows into view, and so does a
// name made longer.
TEST_P(MenuLayout, LevelNamesStayWholeAfterABigPaste) {
    MenuTree t;
    const TNodeId top = t.addLevel(0, u("Главное меню"), mlMainMenu);
    for (int i = 1; i <= 6000; ++i) {
        t.addLevel(top, u("Отдел %1").arg(i), mlCommonMenu);
    }
    sheet->resize(kConsoleSizes[0]);
    sheet->replaceTree(std::move(t));
    QTreeView* view = sheet->treeView();
    const MenuTreeModel& model = editor().model();
    const auto& kids = tree().childrenOf(root());
    view->selectionModel()->setCurrentIndex(model.indexOf(kids.front()),
                                            QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->select(
        QItemSelection(model.indexOf(kids.front()), model.indexOf(kids.back())),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sheet->CopyMenus();
    click(root());
    sheet->PasteMenus();
    ASSERT_EQ(tree().childrenOf(root()).size(), 12000u);
    ASSERT_EQ(tree().text(tree().childrenOf(root()).back()), u("Подменю 12000"));

    const auto expectWhole = [&](const char* where) {
        ASSERT_TRUE(settle(sheet.get())) << "the layouts never came to rest";
        int rows = 0;
        for (QModelIndex at = view->indexAt(QPoint(1, 1)); at.isValid();
             at = view->indexBelow(at)) {
            const QRect shown = view->visualRect(at);
            if (!shown.intersects(view->viewport()->rect())) {
                break;
            }
            ++rows;
            EXPECT_GE(shown.width(), view->sizeHintForIndex(at).width())
                << where << ": \"" << at.data().toString().toStdString() << "\" is cut";
        }
        EXPECT_GT(rows, 10) << where;
    };
    QScrollBar* bar = view->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    expectWhole("scrolled to the end");
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    expectWhole("scrolled a page up");
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    expectWhole("at the end");
    QTest::keyClick(view, Qt::Key_PageUp);
    expectWhole("a page up");
    guitest::saveScreen(sheet.get(),
                        pictureName(QStringLiteral("tree_after_big_paste"), GetParam()));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    expectWhole("at the top");
    click(child(root(), 0));
    rename(u("Отдел оптовых продаж и работы с постоянными клиентами"));
    expectWhole("renamed");
}

TEST_P(MenuLayout, CompileDialogShowsItsResultsWhole) {
    // The third step fails and could not be undone: the rows read "OK", "OK" and "Ошибка!",
    // and a note below them says what became of the program.
    TformCompile* shown = nullptr;
    TformCompile dialog([&shown](int32_t) {
        return compileSteps([] { return true; }, [] { return true; },
                            [&shown] {
                                shown->showNote(
                                    u("Программа \"Приветствие\" осталась незавершённой: её "
                                      "дерево меню не совпадает с алгоритмом. Скомпилируйте "
                                      "дерево меню в эту программу ещё раз."));
                                return false;
                            },
                            [] { return true; });
    });
    shown = &dialog;
    guitest::ModalUser user;
    bool looked = false;
    user.add([&](QWidget* w) {
        if (w != &dialog || dialog.list()->topLevelItemCount() < 3 ||
            dialog.list()->topLevelItem(2)->text(1) == QStringLiteral("...")) {
            return false;
        }
        EXPECT_TRUE(dialog.note()->isVisible());
        looked = true;
        const auto faults = layoutFaults(&dialog);
        EXPECT_TRUE(faults.empty()) << faultText(faults);
        for (int i = 0; i < dialog.list()->topLevelItemCount(); ++i) {
            for (int column = 0; column < 2; ++column) {
                const QString text = dialog.list()->topLevelItem(i)->text(column);
                EXPECT_GE(dialog.list()->columnWidth(column),
                          dialog.list()->fontMetrics().horizontalAdvance(text))
                    << text.toStdString();
            }
        }
        guitest::saveScreen(&dialog, pictureName(QStringLiteral("compile"), GetParam()));
        dialog.reject();
        return true;
    });
    dialog.Execute(u("Приветствие"), 12);
    EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(Fonts, MenuLayout,
                         ::testing::ValuesIn(widgets::testing::kDesktopFontSizes),
                         widgets::testing::fontName);

}  // namespace menu::ui::testing
