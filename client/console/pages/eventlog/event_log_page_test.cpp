// "Журнал событий" on the real service with rows of real calls: the filter
// dialog, the grid over the reply, refreshing with the same query, the pop-up
// menu and the export, whose header always states the query of the rows shown.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "call_seed_test_util.h"
#include "console_fixture.h"
#include "event_log_page.h"
#include "filter_form.h"
#include "widgets/layout_check_test_util.h"

namespace {

struct EventLogPageTest : ::testing::Test {
    guitest::ConsoleFixture console;
    calltest::CallSeeder seeder{console.service()};
    QTemporaryDir dir;

    void SetUp() override {
        ASSERT_TRUE(console.logIn());
        ASSERT_TRUE(seeder.call("CH1", "84951234567"));
        ASSERT_TRUE(seeder.call("CH2", "84957654321"));
    }

    EventLogPage& page() {
        return *dynamic_cast<EventLogPage*>(console.form().page(TaskPage::EventLog));
    }
    void openFromTree() { ASSERT_TRUE(console.clickTreeNode("Журнал событий")); }
    QAction* menuItem(const QString& text) {
        for (QAction* a : console.form().viewMenuGroup(TViewKind::EventLog)->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }
    // Answers the next filter dialog: `fill` sets it, then "ОК" or "Отмена".
    void answerFilter(const std::function<void(TformFiltrer&)>& fill, bool ok,
                      const QString& screen = {}) {
        console.user().add([=](QWidget* w) {
            auto* dlg = qobject_cast<TformFiltrer*>(w);
            if (!dlg) {
                return false;
            }
            fill(*dlg);
            if (!screen.isEmpty()) {
                guitest::saveScreen(dlg, screen);
            }
            dlg->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel")->click();
            return true;
        });
    }
    static void select(QListWidget* list, const QStringList& texts) {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setSelected(texts.contains(list->item(i)->text()));
        }
    }
    QStringList exported(const QString& name) {
        console.user().answerFileDialog(dir.filePath(name));
        page().SaveEventLogToFile();
        QFile f(dir.filePath(name + ".csv"));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = cp1251::decode(f.readAll()).split("\r\n");
        EXPECT_EQ(lines.takeLast(), "") << "every line ends in CRLF";
        return lines;
    }
    std::vector<TEventRec> shown() {
        std::vector<TEventRec> out;
        for (int i = 0; i < page().model().rows().size(); ++i) {
            out.push_back(page().model().rows().at(i));
        }
        return out;
    }
    // The header of an export: the lines before the column titles.
    static int titleLine(const QStringList& lines) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith("ID|")) {
                return i;
            }
        }
        return -1;
    }
    static QStringList header(const QStringList& lines) {
        const int titles = titleLine(lines);
        QStringList h = lines.mid(0, titles);
        h.removeAt(h.size() - 2);  // the creation time
        return h;
    }
};

TEST_F(EventLogPageTest, FilterGridRefreshAndExportStateTheQueryOfTheRows) {
    openFromTree();
    ASSERT_TRUE(console.form().isPanelVisible(TaskPage::EventLog));
    EXPECT_EQ(page().model().rowCount(), 1) << "nothing asked before a filter";

    // "Обновить" before any filter opens the filter: thread statuses and
    // events of CH1 from the day of the first call.
    const QDate callDay = tdt::toDateTime(seeder.rows("CH1").front().dateTime).date();
    answerFilter(
        [&](TformFiltrer& f) {
            // The first showing opens the period at today's midnight.
            const QDate today = QDate::currentDate();
            EXPECT_TRUE(f.dateAfterOn()->isChecked());
            EXPECT_TRUE(f.dateAfter()->date() == today ||
                        f.dateAfter()->date() == today.addDays(-1));
            f.dateAfter()->setDate(callDay);
            EXPECT_FALSE(f.dateBeforeOn()->isChecked());
            EXPECT_EQ(f.lbChannels()->count(), 4);
            select(f.lbTypeMsg(), {"сообщение от потока", "зафиксированное событие"});
            select(f.lbChannels(), {"CH1"});
        },
        true, "event_log_filter_dialog");
    menuItem("Обновить")->trigger();
    const auto expected = seeder.rows("CH1", 1 | 16);
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(shown(), expected);
    QTableView* grid = page().grid();
    ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedRows()[0].row(), int(expected.size()) - 1)
        << "the last row is selected";
    console.form().resize(1280, 665);
    guitest::pump(50);
    // Where the window has room for the usual widths, the message keeps at least its
    // usual width: what it wants beyond comes first from the room other columns have
    // beyond their texts; dates, types and codes are whole; only the message may end
    // in "…".
    EXPECT_GE(grid->columnWidth(eventlog::colMessage), eventlog::columnWidth(eventlog::colMessage));
    EXPECT_EQ(widgets::testing::cutCells(grid, {eventlog::colMessage}), std::vector<QString>{});
    guitest::saveScreen(&console.form(), "event_log_grid");

    const QStringList first = exported("log");
    const QString day = callDay.toString("dd.MM.yyyy");
    EXPECT_EQ(header(first), (QStringList{
                                 "                    Журнал событий",
                                 "",
                                 "Параметры журнала:",
                                 " - рассматриваемый период: с " + day + " 0:00:00",
                                 " - типы событий и сообщений:",
                                 "   - сообщение от потока",
                                 "   - зафиксированное событие",
                                 " - каналы:",
                                 "   - CH1",
                                 "",
                             }));
    const QStringList rows = first.mid(titleLine(first) + 1);
    ASSERT_EQ(rows.size(), int(expected.size()));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].count('|'), 8) << rows[i].toStdString();
        EXPECT_TRUE(rows[i].startsWith(QString::number(expected[i].code) + "|"));
    }
    EXPECT_TRUE(first.filter("ОТЗЫВ ¦ КЛИЕНТА|").size() == 1) << "a bar inside a value";

    // Another call: "Обновить" repeats the same query.
    ASSERT_TRUE(seeder.call("CH1", "84950000000"));
    menuItem("Обновить")->trigger();
    EXPECT_EQ(shown(), seeder.rows("CH1", 1 | 16));
    EXPECT_GT(page().model().rows().size(), int(expected.size()));

    // The report asks for its own rows (types 1, 3 and 5 of one channel); the
    // event log's "Обновить" still repeats the event log's query.
    console.form().reportSettings().channelName = "CH1";
    console.form().page(TaskPage::Report)->showPage();
    ASSERT_TRUE(console.form().isPanelVisible(TaskPage::Report));
    openFromTree();
    menuItem("Обновить")->trigger();
    EXPECT_EQ(shown(), seeder.rows("CH1", 1 | 16));

    // A cancelled filter changes neither the rows nor the header of the export.
    const auto before = shown();
    answerFilter([&](TformFiltrer& f) { select(f.lbChannels(), {"CH2"}); }, false);
    menuItem("Задать фильтр...")->trigger();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(header(exported("after cancel")), header(first));

    // Nothing chosen: every type and every channel, all listed in the header.
    answerFilter(
        [&](TformFiltrer& f) {
            EXPECT_EQ(f.lbChannels()->selectedItems().size(), 1) << "the choice is kept";
            select(f.lbTypeMsg(), {});
            select(f.lbChannels(), {});
        },
        true);
    menuItem("Задать фильтр...")->trigger();
    const QStringList all = header(exported("all"));
    EXPECT_EQ(all.mid(4),
              (QStringList{" - типы событий и сообщений:", "   - сообщение от потока",
                           "   - команда алгоритма", "   - сообщение устройства",
                           "   - сообщение службы", "   - зафиксированное событие",
                           " - каналы:", "   - CH1", "   - CH2", "   - CH3", "   - CH4", ""}));
    const auto everything = shown();
    EXPECT_EQ(everything.size(), seeder.rows("CH1").size() + seeder.rows("CH2").size());
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

TEST_F(EventLogPageTest, PopupDoubleClickEmptyReplyAndAFailedExport) {
    openFromTree();
    answerFilter([](TformFiltrer&) {}, true);
    menuItem("Задать фильтр...")->trigger();
    ASSERT_GT(page().model().rows().size(), 0);
    QTableView* grid = page().grid();

    // A right click on a data cell shows the pop-up; on the ID column it does not.
    const auto popupAt = [&](int row, int column) {
        QStringList items;
        QTimer::singleShot(100, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) {
                    items << a->text();
                }
                menu->close();
            }
        });
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        emit grid->customContextMenuRequested(cell.center());
        guitest::pump(200);
        return items;
    };
    grid->scrollToTop();
    EXPECT_EQ(popupAt(0, 4), (QStringList{"Задать фильтр", "Сохранить в файл CSV", "Обновить"}));
    EXPECT_TRUE(popupAt(0, 0).isEmpty());

    // A double click on a data cell opens the filter.
    bool filterShown = false;
    answerFilter([&](TformFiltrer&) { filterShown = true; }, false);
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    // As the window system delivers it: press, release, press, double click, release.
    const QPoint p = cell.center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, p);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, grid->viewport()->mapToGlobal(p),
                    Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &dbl);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(filterShown);

    // An export that cannot be written says so.
    // (its folder goes away after it was chosen).
    const QString gone = dir.filePath("gone");
    QDir().mkpath(gone);
    console.user().answerFileDialog(gone + "/log.csv", [gone] { QDir(gone).removeRecursively(); });
    page().SaveEventLogToFile();
    EXPECT_EQ(console.user().boxes().filter("Не удалось создать файл").size(), 1)
        << console.user().boxes().join('|').toStdString();

    // A period with no events: one empty row, no pop-up, no export.
    answerFilter(
        [](TformFiltrer& f) {
            f.dateAfterOn()->setChecked(true);
            f.dateAfter()->setDate(QDate::currentDate().addDays(2));
        },
        true);
    menuItem("Задать фильтр...")->trigger();
    EXPECT_TRUE(page().model().rows().empty());
    EXPECT_EQ(page().model().rowCount(), 1);
    EXPECT_EQ(page().model().cellText(0, 1), "");
    EXPECT_TRUE(popupAt(0, 4).isEmpty());
    bool asked = false;
    console.user().add([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (dlg) {
            asked = true;
            dlg->reject();
        }
        return dlg != nullptr;
    });
    page().SaveEventLogToFile();
    guitest::pump(100);
    EXPECT_FALSE(asked);
}

}  // namespace
