// Every window of the console, logged in to the real service holding a site's data with
// the longest values it takes, on the screens it is used on: a 1280x800 desktop at DejaVu
// Sans of the sizes desktops use, and the smallest screens, 840x665 at Qt's own font and
// 1024x700 at 12 pt. On the 1280x800 screen, at the window's first size and at the screen's,
// no label, button, box title, column title, cell, tab, tool-bar command or menu drawn
// narrower than its text needs and nothing that needs sideways scrolling; on every screen and
// at 840x665 (a smaller window) nothing cut, though it may scroll. Every window and dialog
// lies inside the screen, with its OK and Отмена in view, and showing a page never resizes
// the main window nor moves the navigation tree. A picture of each goes to build/screens.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "about_form.h"
#include "authorize_form.h"
#include "catalogue_forms.h"
#include "console_fixture.h"
#include "exception_form.h"
#include "filled_site.h"
#include "filter_form.h"
#include "menu_sheet.h"
#include "menu_tree_editor.h"
#include "message_box.h"
#include "options_form.h"
#include "programs_page.h"
#include "records/role_rights.h"
#include "report_chart.h"
#include "save_load_form.h"
#include "set_prg_form.h"
#include "start_plan_form.h"
#include "widgets/column_drag_test_util.h"
#include "widgets/column_fitter.h"
#include "widgets/layout_case_test_util.h"

namespace {

using guitest::ConsoleFixture;
using guitest::fillSite;
using guitest::kWidestNote;
using guitest::openFilledSite;
using guitest::reload;
using guitest::siteSettings;
using widgets::testing::cutCells;
using widgets::testing::cutTexts;
using widgets::testing::DesktopFont;
using widgets::testing::faultText;
using widgets::testing::kLongestLogin;
using widgets::testing::layoutFaults;
using widgets::testing::offScreen;
using widgets::testing::settle;
using widgets::testing::sidewaysScrolling;
using widgets::testing::sizeName;

// A screen and the fonts the cases run at on it (0: Qt's own font, as on a display without
// a desktop). Each screen has a program of its own, built with its index as LAYOUT_SCREEN.
struct Desk {
    QSize screen;
    std::vector<int> fonts;
};
const Desk kDesks[] = {
    {{1280, 800}, {10, 12, 14}},
    {{840, 665}, {0}},
    {{1024, 700}, {12}},
};
const Desk& kDesk = kDesks[LAYOUT_SCREEN];

const bool appMade = [] {
    widgets::testing::useOffscreenScreen(kDesk.screen.width(), kDesk.screen.height());
    return guitest::ensureGuiApplication();
}();

const QRect kScreen(QPoint(), kDesk.screen);

// A window smaller than the console's first size: it may scroll, never cut.
const QSize kSmallWindow(840, 665);

// The largest desktop font at which the first size shows everything without sideways
// scrolling on a 1280x800 screen; at a larger one, or on a smaller screen, the screen is too
// small for that.
constexpr int kLargestRoomyFont = 12;

bool maySideways(int points) {
    return points > kLargestRoomyFont || kScreen.width() < 1280;
}

// The window's frame `size` large (or as small as its least size lets it be), centred on
// the screen.
void resizeFrame(QWidget& w, QSize size) {
    const QSize frame = w.frameGeometry().size() - w.geometry().size();
    w.resize(size - frame);
    const QSize made = w.frameGeometry().size();
    const QRect screen = w.screen()->availableGeometry();
    w.move(screen.left() + (screen.width() - made.width()) / 2,
           screen.top() + (screen.height() - made.height()) / 2);
    ASSERT_TRUE(settle(&w)) << "the layouts never came to rest";
}

// The program editors inside the programs page have layout cases of their own.
bool isProgramEditor(const QWidget* w) {
    return w->inherits("menu::ui::MenuTreeEditor") || w->inherits("flowchart::ui::FlowchartEditor");
}

// The nodes of the navigation tree that open a page.
QStringList pageNodes(const TMainForm& form) {
    QStringList nodes;
    for (int i = 0; i < form.taskTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form.taskTree()->topLevelItem(i);
        if (item->flags() & Qt::ItemIsSelectable) {
            nodes << item->text(0);
        }
    }
    return nodes;
}

// The object name of the page shown.
QString panelName(const TMainForm& form) {
    const ConsolePage* page = form.page(form.currentPage());
    return page ? page->objectName() : QStringLiteral("none");
}

// "840x665", for a failure's message.
std::string sizeText(QSize size) {
    return sizeName(size).toStdString();
}

QString pictureName(const QString& what, int points) {
    const QString screen =
        kScreen.width() < 1280 ? QStringLiteral("_") + sizeName(kScreen.size()) : QString();
    return QStringLiteral("layout_") + what + screen + DesktopFont::suffix(points);
}

// What a dialog shows wrong at the font of `points`: a text cut, a part past the screen's
// available geometry, OK or Отмена out of view, and where the screen and the font leave room,
// anything that needs sideways scrolling (else a dialog larger than the screen scrolls).
std::vector<QString> dialogFaults(QWidget* dialog, int points) {
    const QRect available = dialog->screen()->availableGeometry();
    std::vector<QString> out = cutTexts(dialog);
    const auto add = [&out](const std::vector<QString>& more) {
        out.insert(out.end(), more.begin(), more.end());
    };
    if (!maySideways(points)) {
        add(sidewaysScrolling(dialog));
    }
    add(offScreen(dialog, available));
    add(widgets::testing::buttonsOutOfView(dialog, available));
    return out;
}

// The character at the left edge of `edit`: 0 where it shows its value from the start.
int firstShown(QLineEdit* edit) {
    return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 4, edit->height() / 2));
}

// Checks each modal dialog and message box that comes up, saves a picture of it and
// closes it; what it found waits in `faults`. A field holding the widest note must show it
// whole from its first character; the dialogs that hold one are noted in `notes`.
struct DialogWatch {
    DialogWatch(guitest::ModalUser& user, int fontStep) {
        user.add(
            [this, fontStep](QWidget* w) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (!dialog) {
                    return false;
                }
                // Qt's own file and printer dialogs are closed unlooked at.
                if (w->inherits("QFileDialog") || w->inherits("QAbstractPrintDialog") ||
                    w->inherits("QPageSetupDialog")) {
                    dialog->reject();
                    return true;
                }
                const QString name = dialog->objectName().isEmpty()
                                         ? QString::fromLatin1(dialog->metaObject()->className())
                                         : dialog->objectName();
                for (const QString& f : dialogFaults(dialog, fontStep)) {
                    faults << name + QStringLiteral(": ") + f;
                }
                for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
                    if (field->text() != kWidestNote) {
                        continue;
                    }
                    notes << name;
                    if (widgets::testing::textCut(field) || firstShown(field) != 0) {
                        faults << QStringLiteral(
                                      "%1: the note in %2 shows from character %3, "
                                      "%4 px wide")
                                      .arg(name, field->objectName())
                                      .arg(firstShown(field))
                                      .arg(field->width());
                    }
                }
                seen << name;
                guitest::saveScreen(dialog,
                                    pictureName(name + QStringLiteral("_") + label, fontStep));
                dialog->reject();
                return true;
            },
            false);
    }
    QString label;  // what opened the dialog, for its picture's name
    QStringList seen;
    QStringList faults;
    QStringList notes;
};

// The fields of the page "Настройка" narrower than their values: each must have all the
// room it may take, its longest value's width or its group's whole row. (A greyed one
// shows its value from the first character, as every field that cannot be edited.)
std::vector<QString> settingsFieldsNarrowed(TMainForm& form) {
    std::vector<QString> out;
    auto* group = form.page(TaskPage::ServerSettings)->findChild<QGroupBox*>("grpDataBase");
    const QRect row = group->layout()->contentsRect();
    for (QWidget* field : group->findChildren<QWidget*>()) {
        auto* box = qobject_cast<QComboBox*>(field);
        auto* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(field);
        if (!edit || (!box && field->parentWidget() != group)) {
            continue;  // a box of fixed items, a spin box's own field
        }
        if (!widgets::testing::textCut(edit) || field->width() == field->maximumWidth() ||
            field->geometry().right() == row.right()) {
            continue;
        }
        out.push_back(QStringLiteral("%1 \"%2\": %3 px wide, its row %4")
                          .arg(field->objectName(), edit->displayText())
                          .arg(field->width())
                          .arg(row.right() - field->geometry().left() + 1));
    }
    return out;
}

// The greyed fields of the page "Настройка" that show a part of their value without giving
// the whole value, inside the screen, as their tool tip.
std::vector<QString> settingsFieldsUnread(TMainForm& form) {
    std::vector<QString> out;
    auto* group = form.page(TaskPage::ServerSettings)->findChild<QGroupBox*>("grpDataBase");
    for (QLineEdit* edit : group->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || edit->isEnabled() || !widgets::testing::textCut(edit)) {
            continue;
        }
        const auto tip = widgets::testing::detail::tipAt(edit, edit->rect().center());
        if (QString(tip.text).remove(QLatin1Char('\n')) != edit->text() || !tip.whole) {
            out.push_back(QStringLiteral("%1 \"%2\": greyed and cut, tool tip \"%3\"%4")
                              .arg(edit->parentWidget()->objectName(), edit->text(), tip.text,
                                   tip.whole ? QString() : QStringLiteral(" cut")));
        }
    }
    return out;
}

class ConsoleLayout : public ::testing::TestWithParam<int> {
protected:
    // Shows a dialog that is not modal, checks it, saves its picture and hides it.
    void checkShown(QDialog* dlg, const QString& name) {
        dlg->show();
        ASSERT_TRUE(settle(dlg)) << "the layouts never came to rest";
        const auto faults = dialogFaults(dlg, GetParam());
        EXPECT_TRUE(faults.empty()) << name.toStdString() << ":\n" << faultText(faults);
        guitest::saveScreen(dlg, pictureName(name, GetParam()));
        dlg->hide();
    }
};

TEST_P(ConsoleLayout, EveryPageShowsItsTextsWholeAtEverySize) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx(siteSettings());
    ASSERT_NO_FATAL_FAILURE(openFilledSite(fx));
    TMainForm& form = fx.form();
    const struct {
        QString name;
        QSize size;
        bool scrolls;  // sideways scrolling is no fault
    } sizes[] = {
        {QStringLiteral("default"), form.frameGeometry().size(), maySideways(GetParam())},
        {sizeName(kScreen.size()), kScreen.size(), maySideways(GetParam())},
        {sizeName(kSmallWindow), kSmallWindow, true},
    };
    std::vector<QSize> done;
    for (const auto& size : sizes) {
        // On a small screen the first size is the screen's, and may be 840x665 as well.
        if (std::find(done.begin(), done.end(), size.size) != done.end()) {
            continue;
        }
        done.push_back(size.size);
        resizeFrame(form, size.size);
        const QSize window = form.size();
        const auto faults = [&](const widgets::testing::SkipWidget& skip) {
            auto out = size.scrolls ? cutTexts(&form, skip) : layoutFaults(&form, kScreen, skip);
            if (size.scrolls) {
                const auto off = offScreen(&form, kScreen);
                out.insert(out.end(), off.begin(), off.end());
            }
            return out;
        };
        for (const QString& node : pageNodes(form)) {
            ASSERT_TRUE(fx.clickTreeNode(node));
            ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
            auto found = faults({});
            if (form.size() != window) {
                found.push_back(QStringLiteral("the window went from %1 to %2")
                                    .arg(sizeName(window), sizeName(form.size())));
            }
            if (form.currentPage() == TaskPage::ServerSettings) {
                const auto narrowed = settingsFieldsNarrowed(form);
                found.insert(found.end(), narrowed.begin(), narrowed.end());
                const auto unread = settingsFieldsUnread(form);
                found.insert(found.end(), unread.begin(), unread.end());
            }
            // The report chart writes its count axis' title itself, over the drawing.
            for (const ReportChart* chart : form.findChildren<ReportChart*>()) {
                if (chart->isVisible() &&
                    chart->yTitleLines().join(QLatin1Char(' ')).contains(QChar(0x2026))) {
                    found.push_back(QStringLiteral("ReportChart \"") +
                                    chart->yTitleLines().join(QLatin1Char('|')) +
                                    QStringLiteral("\": axis title shortened"));
                }
            }
            EXPECT_TRUE(found.empty())
                << node.toStdString() << " at " << size.name.toStdString() << ":\n"
                << faultText(found);
            guitest::saveScreen(
                &form, pictureName(panelName(form) + QStringLiteral("_") + size.name, GetParam()));
            // A page of tabs is looked at on each of them.
            for (QTabWidget* tabs : form.page(form.currentPage())->findChildren<QTabWidget*>()) {
                if (!tabs->isVisible()) {
                    continue;
                }
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (i == shown || !tabs->isTabEnabled(i)) {
                        continue;
                    }
                    tabs->setCurrentIndex(i);
                    ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
                    const auto tabFaults = faults(isProgramEditor);
                    EXPECT_TRUE(tabFaults.empty())
                        << node.toStdString() << ", " << tabs->tabText(i).toStdString() << " at "
                        << size.name.toStdString() << ":\n"
                        << faultText(tabFaults);
                    guitest::saveScreen(
                        &form,
                        pictureName(panelName(form) + QStringLiteral("_") + tabs->objectName() +
                                        QString::number(i) + QStringLiteral("_") + size.name,
                                    GetParam()));
                }
                tabs->setCurrentIndex(shown);
            }
        }
    }
}

// A column of free text the user widens on a page keeps its width when the page is
// reloaded ("Обновить") and when it is shown again, though it would be fitted otherwise;
// and the grid, laid out by the user now, shortens no other column: it scrolls sideways
// where they do not fit.
TEST_P(ConsoleLayout, AColumnTheUserWidensKeepsItsWidthAndTheOthersShowWhole) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx(siteSettings());
    ASSERT_NO_FATAL_FAILURE(openFilledSite(fx));
    TMainForm& form = fx.form();
    resizeFrame(form, kScreen.size());
    QStringList widened;
    const QStringList nodes = pageNodes(form);
    for (const QString& node : nodes) {
        ASSERT_TRUE(fx.clickTreeNode(node));
        ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
        for (QTableView* grid : form.page(form.currentPage())->findChildren<QTableView*>()) {
            // The last column fills what the others leave: a column before it is widened.
            const std::vector<int> freeText = widgets::freeTextColumns(*grid);
            const int last = grid->model()->columnCount() - 1;
            if (!grid->isVisible() || freeText.empty() || freeText.front() == last) {
                continue;
            }
            const int column = freeText.front();
            const std::string name = grid->objectName().toStdString();
            const auto expectOthersWhole = [&](const char* when) {
                ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
                const std::vector<QString> cut = cutCells(grid, {column});
                EXPECT_TRUE(cut.empty()) << name << when << ":\n" << faultText(cut);
            };
            // Twice, as a user who wants to see more of a name does.
            int width = grid->columnWidth(column);
            for (int drag = 0; drag < 2; ++drag) {
                width += 100;
                widgets::testing::dragColumnBorder(*grid, column, 100);
                expectOthersWhole(", widened");
                ASSERT_EQ(grid->columnWidth(column), width) << name;
            }
            reload(form);
            expectOthersWhole(", reloaded");
            EXPECT_EQ(grid->columnWidth(column), width) << name;
            ASSERT_TRUE(fx.clickTreeNode(node == nodes.front() ? nodes.back() : nodes.front()));
            ASSERT_TRUE(fx.clickTreeNode(node));
            expectOthersWhole(", shown again");
            EXPECT_EQ(grid->columnWidth(column), width) << name;
            widened << grid->objectName();
            guitest::saveScreen(
                &form, pictureName(panelName(form) + QStringLiteral("_widened"), GetParam()));
        }
    }
    EXPECT_EQ(widened,
              QStringList({QStringLiteral("gridChannels"), QStringLiteral("gridPrograms"),
                           QStringLiteral("gridEventLog"), QStringLiteral("gridVcMailList"),
                           QStringLiteral("gridUserList")}));
}

// The voice-menu editor in the main window at its first size shows the panel of every
// level type without sideways scrolling.
TEST_P(ConsoleLayout, VoiceMenuEditorShowsEveryLevelAtTheFirstSize) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Программы")));
    auto* page = dynamic_cast<ProgramsPage*>(form.page(TaskPage::Programs));
    ASSERT_NE(page, nullptr);
    page->sheets()->setCurrentIndex(ProgramsPage::SheetMenus);
    menu::ui::MenuTreeEditor* editor = page->menuSheet()->editor();
    // A level of each type: the main menu, a common menu, a record menu and the listen
    // chain's three.
    editor->AddCommonMenu();
    editor->selectNode(editor->editor().tree().nodeAt(0));
    editor->AddRecordMenu();
    editor->selectNode(editor->editor().tree().nodeAt(0));
    editor->AddHearMenu();
    std::map<int, menu::TNodeId> levels;
    for (const menu::TMenuLevel& l : editor->editor().tree().levels) {
        levels.emplace(l.LevelType, l.NodeId);
    }
    ASSERT_EQ(levels.size(), 6u);
    for (const auto& [type, node] : levels) {
        editor->selectNode(node);
        ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
        auto found = cutTexts(editor);
        if (!maySideways(GetParam())) {
            const auto scrolls = sidewaysScrolling(editor);
            found.insert(found.end(), scrolls.begin(), scrolls.end());
        }
        EXPECT_TRUE(found.empty()) << "level type " << type << ":\n" << faultText(found);
        guitest::saveScreen(
            &form, pictureName(QStringLiteral("menu_level_%1_default").arg(type), GetParam()));
    }
}

// With the site's longest names (the report's list of channels holds "device (name)" of 75
// characters), at the window's first size, where every page fits the window; then in a
// window smaller than the pages, where each scrolls inside it. A list box of a page opens its
// list inside the screen, each item whole.
TEST_P(ConsoleLayout, SwitchingPagesKeepsTheWindowAndTheTree) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx(siteSettings());
    ASSERT_NO_FATAL_FAILURE(openFilledSite(fx));
    TMainForm& form = fx.form();
    const QSize size = form.size();
    const QPoint tree = form.taskTree()->mapTo(&form, QPoint());
    const QStringList nodes = pageNodes(form);
    // There and back again, so that every page follows every kind of page.
    for (const QString& node : nodes + QStringList(nodes.rbegin(), nodes.rend())) {
        ASSERT_TRUE(fx.clickTreeNode(node));
        ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
        EXPECT_EQ(sizeText(form.size()), sizeText(size)) << node.toStdString();
        EXPECT_EQ(form.taskTree()->mapTo(&form, QPoint()), tree) << node.toStdString();
        const auto off = offScreen(&form, kScreen);
        EXPECT_TRUE(off.empty()) << node.toStdString() << ":\n" << faultText(off);
        // At the first size each page fits the window: it need not scroll as a whole.
        const QWidget* page = form.page(form.currentPage());
        EXPECT_EQ(sizeText(page->size()), sizeText(page->parentWidget()->size()))
            << node.toStdString();
        for (QComboBox* box : form.page(form.currentPage())->findChildren<QComboBox*>()) {
            if (box->isVisible() && !box->isEditable() && box->count() > 0) {
                const auto items = widgets::testing::shortenedListItems(box);
                EXPECT_TRUE(items.empty()) << node.toStdString() << ":\n" << faultText(items);
            }
        }
    }
    const QSize half = kScreen.size() / 2;
    resizeFrame(form, half);
    for (const QString& node : nodes) {
        ASSERT_TRUE(fx.clickTreeNode(node));
        ASSERT_TRUE(settle(&form)) << "the layouts never came to rest";
        EXPECT_EQ(sizeText(form.frameGeometry().size()), sizeText(half)) << node.toStdString();
        const QWidget* page = form.page(form.currentPage());
        EXPECT_TRUE(page->width() >= page->minimumSizeHint().width() &&
                    page->height() >= page->minimumSizeHint().height())
            << node.toStdString() << ": squeezed to " << sizeName(page->size()).toStdString();
    }
}

// Each opened on the site's last record of the page, whose values are as long as their
// fields take (the user's dialog then shows his greyed login and his names).
TEST_P(ConsoleLayout, DialogsOfEveryPageShowTheirTextsWhole) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx;
    fillSite(fx.service());
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    // A new role's name, typed past the length a role's name takes, before the watch looks.
    QString roleTyped;
    fx.user().add(
        [&roleTyped](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            if (box && roleTyped.isNull()) {
                auto* field = box->findChild<QLineEdit*>();
                QTest::keyClicks(field, QString(rolerec::kNameChars + 5, QLatin1Char('W')));
                roleTyped = field->text();
            }
            return false;
        },
        false);
    DialogWatch watch(fx.user(), GetParam());
    for (const QString& node : pageNodes(form)) {
        ASSERT_TRUE(fx.clickTreeNode(node));
        for (QTableView* grid : form.page(form.currentPage())->findChildren<QTableView*>()) {
            if (grid->isVisible()) {
                grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
            }
        }
        QMenu* menu = form.viewMenuGroup(viewKindOf(form.currentPage()));
        if (!menu) {
            continue;
        }
        for (QAction* a : menu->actions()) {
            // The commands that open a dialog; the others change data.
            if (a->text().endsWith(QStringLiteral("...")) && a->isEnabled()) {
                watch.label = panelName(form);
                a->trigger();
                ASSERT_TRUE(guitest::waitUntil([] { return !QApplication::activeModalWidget(); }));
            }
        }
    }
    EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(watch.seen.isEmpty());
    EXPECT_TRUE(watch.notes.contains(QStringLiteral("formUser"))) << "the user's note";
    EXPECT_EQ(roleTyped, QString(rolerec::kNameChars, QLatin1Char('W')));
}

TEST_P(ConsoleLayout, WindowsOfTheMainFormShowTheirTextsWhole) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx;
    // The login dialog is looked at before the fixture fills it.
    bool loginSeen = false;
    fx.user().add([&](QWidget* w) {
        if (auto* dlg = qobject_cast<TAuthorizeForm*>(w); dlg && !loginSeen) {
            loginSeen = true;
            // A login and a password as long as they take (the fixture then types its own).
            for (const char* field : {"editLogin", "editPassword"}) {
                dlg->findChild<QLineEdit*>(QLatin1String(field))->setText(kLongestLogin);
            }
            const auto faults = dialogFaults(dlg, GetParam());
            EXPECT_TRUE(faults.empty()) << faultText(faults);
            guitest::saveScreen(dlg, pictureName(QStringLiteral("authorize"), GetParam()));
        }
        return false;
    });
    ASSERT_TRUE(fx.logIn());
    EXPECT_TRUE(loginSeen);
    TMainForm& form = fx.form();
    DialogWatch watch(fx.user(), GetParam());

    form.optionsForm()->load(5000);
    checkShown(form.optionsForm(), QStringLiteral("options"));
    form.exceptionForm()->load(QStringLiteral("Нет связи с сервером автосекретаря"),
                               QStringLiteral("ServerLink::read: соединение закрыто сервером"));
    checkShown(form.exceptionForm(), QStringLiteral("exception"));

    // A long message about a file names the whole file, inside the screen.
    const QString path = QStringLiteral(
        "/home/operator/Документы/Автосекретарь/Голосовые подсказки/Отдел продаж и "
        "обслуживания клиентов/приветствие в нерабочее время (вариант для праздников).wav");
    watch.label = QStringLiteral("long_message");
    ui::showMessage(&form, QStringLiteral("Не удалось открыть звуковой файл\r") + path,
                    MsgType::Error);
    watch.label = QStringLiteral("long_line");
    ui::showMessage(&form,
                    QStringLiteral("Файл подсказки не найден или недоступен для чтения: ") + path +
                        QStringLiteral(". Проверьте путь и права доступа к папке."),
                    MsgType::Warning);
    // A file name without a space, wider than the box, wraps and reads whole.
    const QString unbroken = QStringLiteral(
        "/home/ivanov/.porterly/Import/Prodazhi~1a2b3/"
        "privetstvie_v_nerabochee_vremya_variant_dlya_prazdnikov_i_vyhodnyh_dney_"
        "dlya_otdela_prodazh_i_obsluzhivaniya_klientov.wav");
    fx.user().clearBoxes();
    watch.label = QStringLiteral("unbroken_path");
    ui::showMessage(&form, QStringLiteral("Ошибка открытия файла!\r") + unbroken, MsgType::Error);
    EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watch.seen.size(), 3);
    ASSERT_EQ(fx.user().boxes().size(), 1);
    EXPECT_EQ(fx.user().boxes().front(), QStringLiteral("Ошибка открытия файла!\n") + unbroken);
}

// The dialogs the pages open from their grids and tool bars, with names as long as
// a site gives them.
TEST_P(ConsoleLayout, DialogsOfThePagesGridsShowTheirTextsWhole) {
    DesktopFont font(GetParam());
    ASSERT_TRUE(DesktopFont::installed());
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    DialogWatch watch(fx.user(), GetParam());
    std::vector<TPrgRec> programs;
    // Names and notes as long as their fields take.
    for (const char* name : {"Приветствие и отдел продаж СПб", "Нерабочее время и выходные дни",
                             "Голосовая почта директора, СПб"}) {
        TPrgRec p;
        p.code = static_cast<int32_t>(programs.size()) + 1;
        p.name = QString::fromUtf8(name);
        p.notice = QStringLiteral("Основная программа входящих звонков в рабочие дни.");
        programs.push_back(p);
    }
    programs[0].notice = kWidestNote;

    TSetPrgForm setPrg(&form);
    setPrg.load(programs, programs[1].name);
    checkShown(&setPrg, QStringLiteral("TSetPrgForm"));

    // The event log's filter with channels' names as long as they are.
    TformFiltrer filter(&form);
    QStringList channels;
    for (int i = 1; i <= 3; ++i) {
        channels << QString(34, QLatin1Char('W')) +
                        QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    filter.prepare(channels);
    checkShown(&filter, QStringLiteral("TformFiltrer"));

    TformStartPlan plan(&form);
    TPlanRec rec;
    rec.IsOn = true;
    rec.PrgID = 1;
    rec.PrgName = programs[0].name;
    rec.Days = 0x1F;
    plan.load(rec, programs);
    checkShown(&plan, QStringLiteral("TformStartPlan"));

    watch.label = QStringLiteral("catalogue");
    TformPrg prg(&form);
    TPrgRec edited = programs[0];
    prg.Execute(edited);
    TformSubrtn subrtn(&form);
    subrtn.Execute(edited);
    watch.label = QStringLiteral("save");
    TformMySaveLoad saveLoad(&form);
    bool isProgram = true;
    QString name = programs[0].name;
    saveLoad.Execute(true, false, isProgram, name, programs, programs);
    watch.label = QStringLiteral("about");
    for (QAction* menu : form.menuBar()->actions()) {
        for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>()) {
            if (a->text() == QStringLiteral("О программе...")) {
                a->trigger();
            }
        }
    }
    ASSERT_TRUE(guitest::waitUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watch.seen.size(), 4) << watch.seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(watch.notes.contains(QStringLiteral("TformPrg"))) << "the program's note";
}

// "DejaVuSans12pt" on the 1280x800 screen, "Screen1024x700DejaVuSans12pt" on another.
std::string deskName(const ::testing::TestParamInfo<int>& points) {
    const std::string font = points.param > 0 ? widgets::testing::fontName(points) : "QtFont";
    return kScreen.width() < 1280 ? "Screen" + sizeName(kScreen.size()).toStdString() + font : font;
}

INSTANTIATE_TEST_SUITE_P(Fonts, ConsoleLayout, ::testing::ValuesIn(kDesk.fonts), deskName);

// Before the login no page is shown, and the status bar speaks of none.
TEST(ConsoleBeforeLogin, StatusBarSaysNothingOfAPageNotShown) {
    QTemporaryDir dir;
    IniSettings settings(dir.filePath(QStringLiteral("porterly.ini")));
    guitest::NoPasswordStore store;
    TMainForm form(settings, store, false);
    form.show();
    guitest::pump(20);
    EXPECT_EQ(form.currentPage(), TaskPage::None);
    EXPECT_EQ(form.statusText(), QString());
    form.close();
}

// When the pages are hidden (a logout, a lost link) their news goes with them.
TEST(ConsoleAfterLogin, StatusBarForgetsTheHiddenPagesNews) {
    ConsoleFixture fx;
    ASSERT_TRUE(fx.logIn());
    TMainForm& form = fx.form();
    ASSERT_TRUE(fx.clickTreeNode(QStringLiteral("Отчеты")));
    form.setStatusText(QStringLiteral("Указанные события не зафиксированы."));
    form.hideViews();
    EXPECT_EQ(form.currentPage(), TaskPage::None);
    EXPECT_EQ(form.statusText(), QString());
}

}  // namespace
