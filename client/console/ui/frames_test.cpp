// The console on a real X display, with a window manager that draws a title bar and borders
// round every window: an X server and a manager (openbox, icewm or xfwm4), started by the test
// on a free display, and the application set up as porterly sets it up (its hint window for
// every tool tip). On the screens the console is used on (840x665 at Qt's own font, 1024x700
// and 1280x800 at DejaVu Sans 12 and 14 pt), with a site's longest values, it logs in, shows
// every page, opens the user's dialog for the first time, the menu editor's "Параметры
// действия" on a level of a 90-character name and on a number of 100 digits, and the report's
// list of channels. Every window's frame, as the manager says it, lies inside the screen, each
// dialog with its OK and Отмена inside it; a value shortened in a list, a box or a cell is read
// whole as its tool tip, and every tool tip lies inside the screen with all its lines whole. A
// main window the manager maximised as it first came up (xfwm4 does, when it does not fit),
// brought back by a drag of its title bar, lies inside the screen too. A picture of the screen
// at each step goes to build/screens/frames_*.png.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <ostream>
#include <string>

#include "action_table_model.h"
#include "authorize_form.h"
#include "console_application.h"
#include "console_fixture.h"
#include "db/my_query.h"
#include "filled_site.h"
#include "flowchart/edits.h"
#include "flowchart/ui/flowchart_canvas.h"
#include "flowchart/ui/flowchart_editor.h"
#include "flowchart/ui/property_grid.h"
#include "harness/service_sql.h"
#include "hint_window.h"
#include "menu_sheet.h"
#include "menu_tree_editor.h"
#include "menu_types.h"
#include "programs_page.h"
#include "widgets/layout_case_test_util.h"
#include "widgets/x_display_test_util.h"

namespace {

using guitest::ConsoleFixture;
using widgets::testing::DesktopFont;
using widgets::testing::faultText;
using widgets::testing::frameFaults;
using widgets::testing::sizeName;
using widgets::testing::waitForManager;

// A screen and the desktop font on it (0: Qt's own, as on a display without a desktop). Each
// has a program of its own, built with its index as FRAMES_SCREEN.
struct Desk {
    QSize screen;
    int points;
    widgets::testing::WindowManager manager;
};

// "840x665 at Qt's font", in a case's description.
void PrintTo(const Desk& desk, std::ostream* out) {
    *out << sizeName(desk.screen).toStdString() << " at "
         << (desk.points > 0 ? std::to_string(desk.points) + " pt" : std::string("Qt's font"))
         << " under " << widgets::testing::managerName(desk.manager).toStdString();
}

using widgets::testing::WindowManager;
const Desk kDesks[] = {
    {{840, 665}, 0, WindowManager::Openbox},
    {{1024, 700}, 12, WindowManager::Openbox},
    {{1280, 800}, 14, WindowManager::Icewm},
    {{840, 665}, 0, WindowManager::Xfwm4},
};

// A level's name of 90 characters of the widest letter, with a number at its end that only
// the whole name shows.
const QString kLongLevelName = QString(88, QChar(u'Ж')) + QStringLiteral("-9");

// A number to dial as long as a value takes (100 characters), with no space in it.
const QString kLongNumber = QStringLiteral("0123456789").repeated(10);

// An event's text as long as a value takes, a path with no space in it.
const QString kLongEventText = QStringLiteral("C:\\Velmor\\Журналы\\") + QString(81, QChar(u'Ж'));

// A channel's name as long as it takes (36 characters), of the widest letter.
const QString kLongChannelName(36, QChar(u'Ж'));

std::string deskName(const ::testing::TestParamInfo<Desk>& desk) {
    return "Screen" + sizeName(desk.param.screen).toStdString() +
           (desk.param.points > 0 ? "DejaVuSans" + std::to_string(desk.param.points) + "pt"
                                  : std::string("QtFont")) +
           widgets::testing::managerName(desk.param.manager).toStdString();
}

class ConsoleFrames : public ::testing::TestWithParam<Desk> {
protected:
    // Once the manager has done with `w`: its frame and, for a dialog, its OK and Отмена are
    // inside the screen; a picture of the screen as `what`.
    void look(QWidget* w, const QString& what) {
        const std::string where = what.toStdString();
        if (!waitForManager(*w)) {
            ADD_FAILURE() << where << ": the window manager never settled "
                          << widgets::testing::detail::nameOf(w).toStdString();
        }
        const auto faults = frameFaults(*w);
        EXPECT_TRUE(faults.empty()) << where << ":\n" << faultText(faults);
        picture(what);
    }

    void picture(const QString& what) {
        QDir().mkpath(QStringLiteral(SCREENS_DIR));
        widgets::testing::screenPicture().save(
            QDir(QStringLiteral(SCREENS_DIR))
                .filePath(QStringLiteral("frames_%1_%2%3_%4.png")
                              .arg(what, sizeName(GetParam().screen),
                                   DesktopFont::suffix(GetParam().points),
                                   widgets::testing::managerName(GetParam().manager))));
    }

    // The box shows its current item whole or gives it whole on hovering; its list opens
    // inside the screen, each item whole or given whole on hovering it.
    void lookAtList(QComboBox* box, const QString& what) {
        const std::string where = what.toStdString();
        if (shortened(box)) {
            EXPECT_EQ(
                hintAt(box, box->rect().center(), what + QStringLiteral("_tip")).toStdString(),
                box->currentText().toStdString())
                << where << ": the box shows its item shortened";
        }
        box->showPopup();
        QAbstractItemView* list = box->view();
        look(list->window(), what + QStringLiteral("_list"));
        bool cut = false;
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex index = box->model()->index(row, box->modelColumn());
            if (!widgets::testing::detail::drawnShortened(list, index)) {
                continue;
            }
            EXPECT_EQ(hintAt(list->viewport(), list->visualRect(index).center(),
                             cut ? QString() : what + QStringLiteral("_list_tip"))
                          .toStdString(),
                      box->itemText(row).toStdString())
                << where << ": item " << row << " shortened in the list";
            cut = true;
        }
        ASSERT_TRUE(cut) << where
                         << ": no item is wider than the screen: nothing "
                            "was tried";
        box->hidePopup();
    }

    // The text of the hint the console shows hovering `w` at `at`, its lines joined (none for
    // no hint); the hint lies inside the screen with each of its lines whole in it, looked at
    // as `what` unless that is empty.
    QString hintAt(QWidget* w, QPoint at, const QString& what) {
        EXPECT_TRUE(widgets::testing::pointAt(*w, at)) << what.toStdString();
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &help);
        TMyHintWindow* hint = hints_->hintWindow();
        if (!hint || !hint->isVisible()) {
            return {};
        }
        const std::string where = (what.isEmpty() ? QStringLiteral("tip") : what).toStdString();
        if (!what.isEmpty()) {
            look(hint, what);
        } else {
            const auto faults = frameFaults(*hint);
            EXPECT_TRUE(faults.empty()) << where << ":\n" << faultText(faults);
        }
        EXPECT_EQ(QString(hint->shownLines()).remove(QLatin1Char('\n')).toStdString(),
                  QString(hint->text()).remove(QLatin1Char('\n')).toStdString())
            << where << ": the hint leaves out part of its text";
        const QFontMetrics fm(hint->font());
        const QStringList lines = hint->shownLines().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            EXPECT_LE(fm.horizontalAdvance(line), hint->textRect().width())
                << where << ": the line \"" << line.toStdString() << "\" is cut";
        }
        EXPECT_LE(fm.lineSpacing() * lines.size(), hint->textRect().height())
            << where << ": " << lines.size() << " lines do not fit the hint";
        const QString text = QString(hint->text()).remove(QLatin1Char('\n'));
        hint->hide();
        return text;
    }

    // Whether `box` draws its current item in less room than it needs.
    static bool shortened(const QComboBox* box) {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.currentText = box->currentText();
        opt.frame = box->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                         QStyle::SC_ComboBoxEditField, box);
        return field.width() < box->fontMetrics().horizontalAdvance(box->currentText()) + 2;
    }

    // The cell's editor, opened as a user opens it by making the cell current.
    static QWidget* cellEditor(QTableView* grid, int row, int column) {
        const QModelIndex at = grid->model()->index(row, column);
        grid->setFocus();
        grid->setCurrentIndex(at);
        if (!grid->indexWidget(at) && !openEditor(grid)) {
            grid->edit(at);
        }
        return openEditor(grid);
    }
    // The in-place editor open in `grid`, if any.
    static QWidget* openEditor(QTableView* grid) {
        for (QWidget* w : grid->viewport()->findChildren<QWidget*>()) {
            if (w->isVisible() && (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))) {
                return w;
            }
        }
        return nullptr;
    }

    HintFilter* hints_ = nullptr;
};

TEST_P(ConsoleFrames, EveryWindowLiesInsideTheScreenWithItsFrame) {
    const Desk& desk = GetParam();
    widgets::testing::XDisplay display(desk.screen, desk.manager);
    ASSERT_TRUE(display.ready()) << display.error().toStdString();
    display.useForApplication();
    static int argc = 1;
    static char name[] = "porterly-frames-test";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    hints_ = prepareConsoleApplication(app);  // as porterly does
    DesktopFont font(desk.points);
    if (desk.points > 0) {
        ASSERT_TRUE(DesktopFont::installed()) << "no DejaVu Sans (fonts-dejavu-core)";
    }

    ConsoleFixture fx(guitest::siteSettings());
    guitest::fillSite(fx.service());
    // The channel of the card no longer in the recorder named as long as a name takes, of the
    // widest letter: its "device (name)" in the report's list is wider than the screen.
    ASSERT_TRUE(harness::execSql(
        fx.service(),
        QStringLiteral("update channellist set channelusername=:prmStr where devicename='Velmor "
                       "Sim' and deviceactive='false'"),
        [](TMyQuery& q) { q.ParamByName(QStringLiteral("prmStr")).SetValue(kLongChannelName); }));
    TMainForm& form = fx.form();
    // The login dialog, the first window on the screen after the main window, is looked at
    // before the fixture fills it in.
    bool loginSeen = false;
    fx.user().add([&](QWidget* w) {
        if (auto* dlg = qobject_cast<TAuthorizeForm*>(w); dlg && !loginSeen) {
            loginSeen = true;
            look(dlg, QStringLiteral("login"));
        }
        return false;
    });
    ASSERT_TRUE(fx.logIn());
    EXPECT_TRUE(loginSeen);
    look(&form, QStringLiteral("main"));
    // A main window the manager maximised as it first came up, brought back to its size before
    // by a drag of its title bar.
    EXPECT_EQ(form.isMaximized(), desk.manager == WindowManager::Xfwm4)
        << "xfwm4 maximises a first window that does not fit it, and only xfwm4";
    if (form.isMaximized()) {
        ASSERT_TRUE(widgets::testing::moveWithMouse(form, QPoint(60, 40)));
        look(&form, QStringLiteral("main_restored"));
    }

    // Every other dialog that comes up is looked at and closed.
    QStringList dialogs;
    fx.user().add(
        [&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog) {
                return false;
            }
            const QString what = dialog->objectName().isEmpty()
                                     ? QString::fromLatin1(dialog->metaObject()->className())
                                     : dialog->objectName();
            dialogs << what;
            look(dialog, QStringLiteral("dialog_") + what);
            dialog->reject();
            return true;
        },
        false);

    // Every page, in the window as the manager framed it.
    QStringList pages;
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.taskTree()->topLevelItem(i);
        if (item->flags() & Qt::ItemIsSelectable) {
            pages << item->text(0);
        }
    }
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages) {
        ASSERT_TRUE(fx.clickTreeNode(page));
        ASSERT_TRUE(guitest::waitUntil([] { return !QApplication::activeModalWidget(); }));
        look(&form, QStringLiteral("page_") + form.page(form.currentPage())->objectName());
    }

    // The user's dialog, opened for the first time in the session, on the user of the
    // longest values.
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Пользователи")));
    auto* users = form.page(TaskPage::Users)->findChild<QTableView*>();
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(guitest::waitUntil([&] { return users->model()->rowCount() > 1; }));
    users->setCurrentIndex(users->model()->index(users->model()->rowCount() - 1, 0));
    for (QAction* a : form.viewMenuGroup(TViewKind::Users)->actions()) {
        if (a->text() == QStringLiteral("Свойства...")) {
            a->trigger();
        }
    }
    ASSERT_TRUE(guitest::waitUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(dialogs.contains(QStringLiteral("formUser"))) << dialogs.join(' ').toStdString();

    // "Параметры действия" of the main menu's first row, going to a level of a long name.
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Программы")));
    auto* programs = dynamic_cast<ProgramsPage*>(form.page(TaskPage::Programs));
    ASSERT_NE(programs, nullptr);
    programs->sheets()->setCurrentIndex(ProgramsPage::SheetMenus);
    menu::ui::MenuTreeEditor* editor = programs->menuSheet()->editor();
    const menu::TNodeId root = editor->editor().tree().nodeAt(0);
    editor->AddCommonMenu();
    editor->selectNode(editor->editor().tree().childrenOf(root).back());
    QLineEdit* levelName = editor->panel()->nameEdit();
    levelName->setFocus();
    levelName->setText(kLongLevelName);
    QTest::keyClick(levelName, Qt::Key_Return);
    ASSERT_EQ(editor->editor().tree().text(editor->editor().currentNode()), kLongLevelName);
    editor->selectNode(root);
    editor->panel()->actions()->countEdit()->setValue(1);
    auto* kind = qobject_cast<QComboBox*>(
        cellEditor(editor->panel()->actions()->grid(), 0, menu::ActionTableModel::ColKind));
    ASSERT_NE(kind, nullptr);
    kind->setCurrentIndex(menu::akGoToMenu);
    emit kind->activated(menu::akGoToMenu);
    menu::ui::TformCommand* popup = editor->commandPopup();
    ASSERT_TRUE(popup->isVisible());
    QTableView* params = popup->grid();
    auto* target = qobject_cast<QComboBox*>(cellEditor(params, 0, 1));
    ASSERT_NE(target, nullptr);
    const int level = target->findText(kLongLevelName);
    ASSERT_GE(level, 0);
    target->setCurrentIndex(level);
    emit target->activated(level);
    look(popup, QStringLiteral("action_params_editing"));
    lookAtList(target, QStringLiteral("action_params"));
    params->setCurrentIndex(QModelIndex());  // the cell as it shows the value
    look(popup, QStringLiteral("action_params"));
    const QModelIndex value = params->model()->index(0, 1);
    EXPECT_EQ(value.data().toString(), kLongLevelName);
    EXPECT_TRUE(widgets::testing::detail::drawnShortened(params, value))
        << "the name fits the screen: nothing was tried";
    const auto unread = widgets::testing::unreadableCells(params);
    EXPECT_TRUE(unread.empty()) << faultText(unread);
    EXPECT_EQ(hintAt(params->viewport(), params->visualRect(value).center(),
                     QStringLiteral("action_params_cell_tip"))
                  .toStdString(),
              kLongLevelName.toStdString());
    QTest::keyClick(popup, Qt::Key_Escape);

    // The same row dialling a number of 100 digits: the number's editor gives it as its tool
    // tip, which has no space to go on to another line at.
    kind = qobject_cast<QComboBox*>(
        cellEditor(editor->panel()->actions()->grid(), 0, menu::ActionTableModel::ColKind));
    ASSERT_NE(kind, nullptr);
    kind->setCurrentIndex(menu::akDial);
    emit kind->activated(menu::akDial);
    ASSERT_TRUE(popup->isVisible());
    auto* number = qobject_cast<QLineEdit*>(cellEditor(params, 0, 1));
    ASSERT_NE(number, nullptr);
    number->setText(kLongNumber);
    QTest::keyClick(number, Qt::Key_Return);
    params->setCurrentIndex(QModelIndex());
    number = qobject_cast<QLineEdit*>(cellEditor(params, 0, 1));
    ASSERT_NE(number, nullptr);
    const QString raw = number->toolTip();  // the value as stored, with its flash mark
    ASSERT_TRUE(raw.endsWith(kLongNumber)) << raw.toStdString();
    EXPECT_EQ(hintAt(number, number->rect().center(), QStringLiteral("action_params_number_tip"))
                  .toStdString(),
              raw.toStdString());
    QTest::keyClick(popup, Qt::Key_Escape);

    // The constructor: a block that writes an event of a long text with no space in it. Its
    // hint on the canvas, its value shortened in the property grid and the value's editor
    // each give the whole text.
    programs->sheets()->setCurrentIndex(ProgramsPage::SheetConstructor);
    flowchart::ui::FlowchartEditor* chart = programs->constructor();
    ASSERT_TRUE(guitest::waitUntil([&] { return chart->isVisible(); }));
    flowchart::Diagram& diagram = chart->diagram();
    int endLink = -1;
    for (int i = 0; i < diagram.blockCount(); ++i) {
        if (diagram.CmdArray[i].Opcode == opEnd) {
            endLink = diagram.CmdArray[i].InLink;
        }
    }
    ASSERT_GE(endLink, 0);
    const int event = diagram.blockCount();  // a new block takes the next index
    ASSERT_TRUE(flowchart::insertOnLink(diagram, endLink, opLogEvent).changed());
    chart->ArrangeCommands();
    flowchart::ui::FlowchartCanvas* canvas = chart->canvas();
    const QPoint block = canvas->blockRect(event).center();
    chart->scrollArea()->ensureVisible(block.x(), block.y(), 50, 50);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, block);
    QTableView* cells = chart->propertyGrid()->grid();
    const QModelIndex text = cells->model()->index(3 + 1, 1);
    const auto editText = [&] {
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cells->visualRect(text).center());
        return guitest::waitUntil([&] { return chart->propertyGrid()->lineEditor()->isVisible(); });
    };
    ASSERT_TRUE(editText());
    QLineEdit* line = chart->propertyGrid()->lineEditor();
    line->setText(kLongEventText);
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(diagram.CmdArray[event].Params[1].Value, kLongEventText);
    EXPECT_TRUE(
        hintAt(canvas, block, QStringLiteral("flowchart_block_tip")).contains(kLongEventText))
        << "the block's hint does not give the whole text";
    EXPECT_EQ(hintAt(cells->viewport(), cells->visualRect(text).center(),
                     QStringLiteral("flowchart_value_tip"))
                  .toStdString(),
              kLongEventText.toStdString());
    ASSERT_TRUE(editText());
    EXPECT_EQ(
        hintAt(line, line->rect().center(), QStringLiteral("flowchart_editor_tip")).toStdString(),
        kLongEventText.toStdString());
    QTest::keyClick(line, Qt::Key_Escape);

    // The report's list of channels, on the channel of the longest names.
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Отчеты")));
    auto* channels =
        form.page(TaskPage::Report)->findChild<QComboBox*>(QStringLiteral("cbFilterChannel"));
    ASSERT_NE(channels, nullptr);
    ASSERT_TRUE(guitest::waitUntil([&] { return channels->count() > 1; }));
    int longest = 0;
    for (int i = 0; i < channels->count(); ++i) {
        if (channels->itemText(i).size() > channels->itemText(longest).size()) {
            longest = i;
        }
    }
    channels->setCurrentIndex(longest);
    look(&form, QStringLiteral("report_channels"));
    lookAtList(channels, QStringLiteral("report_channels"));
}

INSTANTIATE_TEST_SUITE_P(Screens, ConsoleFrames, ::testing::Values(kDesks[FRAMES_SCREEN]),
                         deskName);

}  // namespace
