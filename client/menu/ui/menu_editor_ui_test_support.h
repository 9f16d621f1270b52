#pragma once
// The menu-tree editor on its own, shown offscreen, with helpers that work it as a user
// does: select nodes, use the tree's commands, type into the panel, choose kinds in the
// value table and parameters in the pop-up; and a sample tree with a level of every type.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "console_fixture.h"
#include "menu_tree_editor.h"
#include "prompt_field.h"
#include "test_history.h"
#include "widgets/layout_check_test_util.h"

namespace menu::ui::testing {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

class MenuEditorTest : public ::testing::Test {
protected:
    MenuEditorTest() {
        guitest::ensureGuiApplication();
        MenuServices services;
        services.message = [this](const QString& text, int type) {
            messages << QStringLiteral("%1:%2").arg(type).arg(text);
        };
        services.askYesNo = [this](const QString&, const QString&) { return answer; };
        services.status = [this](const QString& text) { status = text; };
        services.activeLogins = [this] { return std::optional<QStringList>(logins); };
        services.subroutineNames = [this] { return std::optional<QStringList>(subroutines); };
        services.fileCheck = [this](const QString& file, bool* bad) {
            *bad = file.endsWith(u("stereo.wav"));
            return !file.endsWith(u("missing.wav"));
        };
        services.chooseAudioFile = [this](const QString&) { return chosenFile; };
        sheet = std::make_unique<MenuTreeEditor>(history, std::move(services), QString());
        sheet->resize(1000, 720);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }

    MenuEditor& editor() { return sheet->editor(); }
    const MenuTree& tree() { return editor().tree(); }
    TNodeId root() { return tree().nodeAt(0); }
    TNodeId child(TNodeId parent, int i) { return tree().childrenOf(parent).at(i); }
    LevelPanel* panel() { return sheet->panel(); }
    ActionTable* acts() { return panel()->actions(); }
    const TMenuLevel& level(TNodeId id) { return *tree().levelOf(id); }

    // Clicks a node in the tree view, on the part of it in view.
    void click(TNodeId id) {
        QTreeView* view = sheet->treeView();
        const QModelIndex at = editor().model().indexOf(id);
        view->scrollTo(at);
        const QRect shown = view->visualRect(at).intersected(view->viewport()->rect());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, shown.center());
        ASSERT_EQ(editor().currentNode(), id);
    }
    // Puts a text into a line edit and presses Enter (QTest types only Latin keys).
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void rename(const QString& name) { type(panel()->nameEdit(), name); }
    void setRows(int count) { acts()->countEdit()->setValue(count); }

    // The in-place editor open in a grid, if any.
    static QWidget* openEditor(QTableView* grid) {
        for (QWidget* w : grid->viewport()->findChildren<QWidget*>()) {
            if (w->isVisible() && (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))) {
                return w;
            }
        }
        return nullptr;
    }
    // Makes a cell current, which opens its editor.
    static QWidget* cellEditor(QTableView* grid, int row, int column) {
        const QModelIndex at = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(at);
        if (!openEditor(grid)) {
            grid->edit(at);
        }
        return openEditor(grid);
    }
    QWidget* cellEditor(int row, int column) { return cellEditor(acts()->grid(), row, column); }
    void setRowValue(int row, const QString& value) {
        auto* edit = qobject_cast<QLineEdit*>(cellEditor(row, ActionTableModel::ColValue));
        ASSERT_NE(edit, nullptr);
        type(edit, value);
    }
    // Chooses a kind in a row's list, as a user picks an item.
    void chooseRowKind(int row, int kind) {
        auto* box = qobject_cast<QComboBox*>(cellEditor(row, ActionTableModel::ColKind));
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(kind);
        emit box->activated(kind);
    }
    // Picks an item of a list, as a user does.
    static void chooseKind(QComboBox* box, int item) {
        box->setCurrentIndex(item);
        emit box->activated(item);
    }

    TformCommand* popup() { return sheet->commandPopup(); }
    // Picks a text in a parameter row's list, or types it into the row's edit.
    void popupSet(int slot, const QString& value) {
        ASSERT_TRUE(popup()->isVisible());
        QWidget* editor = cellEditor(popup()->grid(), slot, 1);
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int i = box->findText(value);
            ASSERT_GE(i, 0) << value.toStdString();
            box->setCurrentIndex(i);
            emit box->activated(i);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(value);
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            FAIL() << "no editor on row " << slot;
        }
    }
    void closePopup() {
        QTest::keyClick(popup(), Qt::Key_Escape);
        ASSERT_FALSE(popup()->isVisible());
    }

    // A picture of the sheet with the pop-up over it where it stands.
    QImage picture() {
        EXPECT_TRUE(widgets::testing::settle(sheet.get())) << "the layouts never came to rest";
        QImage image = sheet->grab().toImage();
        if (popup()->isVisible()) {
            QPainter p(&image);
            p.drawPixmap(sheet->mapFromGlobal(popup()->pos()), popup()->grab());
        }
        return image;
    }

    menu::testing::TestHistory history;
    std::unique_ptr<MenuTreeEditor> sheet;
    QStringList messages;
    QString status;
    bool answer = true;
    QStringList logins{u("TULPO"), u("OPER")};
    QStringList subroutines{u("Перевод")};
    QString chosenFile;
};

// A tree of three levels below the root: sales with a desk below it, and the listen chain.
class SampleTree : public MenuEditorTest {
protected:
    void SetUp() override {
        click(root());
        rename(u("Главное меню компании"));
        chosenFile = u("/opt/porterly/Audiofiles/Приветствие.wav");
        panel()->prompt(0)->chooseButton()->click();
        setRows(3);
        sheet->AddCommonMenu();
        sales = child(root(), 0);
        click(sales);
        rename(u("Отдел продаж"));
        sheet->AddCommonMenu();
        desk = child(sales, 0);
        click(desk);
        rename(u("Оптовые продажи"));
        click(sales);
        chosenFile = u("/opt/porterly/Audiofiles/Продажи.wav");
        panel()->prompt(0)->chooseButton()->click();
        setRows(1);
        chooseRowKind(0, akGoToMenu);
        popupSet(0, u("Оптовые продажи"));
        closePopup();
        click(root());
        sheet->AddRecordMenu();
        record = child(root(), 1);
        click(record);
        chooseKind(panel()->loginBox(), panel()->loginBox()->findText(u("OPER")));
        ASSERT_EQ(level(record).Login, u("OPER"));
        click(root());
        sheet->AddHearMenu();
        box = child(root(), 2);
        click(root());
        chooseRowKind(0, akGoToMenu);
        popupSet(0, u("Отдел продаж"));
        closePopup();
        chooseRowKind(1, akGoToMenu);
        popupSet(0, u("Записать ГС"));
        closePopup();
        chooseRowKind(2, akGoToMenu);
        popupSet(0, u("Прослушать ГС (уровень 1)"));
        closePopup();
        sheet->ExpandAll();
    }
    TNodeId sales = 0, desk = 0, record = 0, box = 0;
};

}  // namespace menu::ui::testing
