// The channel page on the real service with the simulated recorder: the grid of a
// list with a disconnected device, switching a program on and off from the tool
// bar, linking programs with the chooser, line changes shown on the service's
// notice, and a click refused while a request is outstanding.

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QToolBar>
#include <atomic>
#include <thread>

#include "channel_page_test_util.h"
#include "widgets/layout_check_test_util.h"

namespace channelpagetest {
namespace {

// A screen larger than the 1280x800 window a case widens the page in, frame and all.
const bool appMade = [] {
    widgets::testing::useOffscreenScreen(1920, 1080);
    return guitest::ensureGuiApplication();
}();

using ChannelListPageTest = ChannelPageTest;

TEST_F(ChannelListPageTest, ADisconnectedDevicesChannelsShowOnlyWhenAsked) {
    // A second device comes and goes; a third comes after it, so that its
    // channel follows the disconnected ones in the list.
    ASSERT_TRUE(sim->addDevice("Плата 2", 2, 2).ok);
    ASSERT_TRUE(guitest::waitUntil([this] { return page->Channels().size() == 6; }));
    ASSERT_TRUE(sim->removeDevice("Плата 2").ok);
    ASSERT_TRUE(guitest::waitUntil(
        [this] { return page->Channels().size() == 6 && !page->Channels()[4].deviceactive; }));
    ASSERT_TRUE(sim->addDevice("Плата 3", 1, 2).ok);
    ASSERT_TRUE(guitest::waitUntil([this] { return page->Channels().size() == 7; }));
    const QString third = page->Channels()[6].channelhardname;
    ASSERT_TRUE(guitest::waitUntil([this] { return page->Channels()[6].LineState == 1; }));

    QAction* check = page->toolbutShowInactiveDevice();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(check->toolTip(),
              QStringLiteral("Показывать отключенные устройства\n(сейчас не отображаются)"));
    EXPECT_EQ(page->model().shownCount(), 5);
    EXPECT_EQ(page->GridRowToChannel(4), 6);
    EXPECT_EQ(cell(4, ChannelTableModel::colHardName), third);

    // Start on that row names the third device's channel: no program is linked.
    grid()->setCurrentIndex(page->model().index(4, 1));
    console.user().clearBoxes();
    clickTool("toolbutPlay");
    EXPECT_EQ(console.user().boxes(), QStringList(QStringLiteral("Не найдена программа.")));

    clickTool("toolbutShowInactiveDevice");
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->toolTip(),
              QStringLiteral("Не показывать отключенные устройства\n(сейчас отображаются)"));
    EXPECT_EQ(page->model().shownCount(), 7);
    EXPECT_EQ(cell(4, ChannelTableModel::colDevice), QStringLiteral("Отключено"));
    EXPECT_EQ(cell(4, ChannelTableModel::colLineState), QStringLiteral("3"));
    // The main menu's item is the same check.
    QMenu* menu = console.form().viewMenuGroup(TViewKind::ChannelList);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(check));

    // A disconnected channel can be asked to start; the service refuses it.
    grid()->setCurrentIndex(page->model().index(4, 1));
    console.user().clearBoxes();
    clickTool("toolbutPlay");
    EXPECT_EQ(console.user().boxes(),
              QStringList(QStringLiteral("Указанное устройство не включено.")));
    guitest::saveScreen(&console.form(), QStringLiteral("channel_list_inactive_devices"));
}

TEST_F(ChannelListPageTest, LinkingStartingAndStoppingReachTheChannel) {
    // No program yet: the chooser does not open.
    clickRow("CH1");
    console.user().clearBoxes();
    clickTool("toolbutPrgLink");
    EXPECT_EQ(console.user().boxes(),
              QStringList(QStringLiteral("Не создано ни одной программы!")));

    addProgram(QStringLiteral("Приветствие"));
    const int night = addProgram(QStringLiteral("Ночной режим"));
    QStringList listed;
    QString preselected;
    chooseProgram(QStringLiteral("Ночной режим"), &listed, &preselected);
    clickTool("toolbutPrgLink");
    EXPECT_EQ(listed, QStringList({QStringLiteral("[-- нет --]"), QStringLiteral("Приветствие"),
                                   QStringLiteral("Ночной режим")}));
    EXPECT_EQ(preselected, QStringLiteral("[-- нет --]"));
    EXPECT_EQ(cell(rowOf("CH1"), ChannelTableModel::colProgram), QStringLiteral("Ночной режим"));
    EXPECT_EQ(page->Channels()[0].programcode, night);

    // A double click opens the chooser on the linked program.
    chooseProgram(QStringLiteral("Ночной режим"), nullptr, &preselected);
    const QRect r = grid()->visualRect(page->model().index(rowOf("CH1"), 2));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(guitest::waitUntil([&] { return preselected == QStringLiteral("Ночной режим"); }));

    clickRow("CH1");
    clickTool("toolbutPlay");
    EXPECT_EQ(cell(rowOf("CH1"), ChannelTableModel::colRunning), QStringLiteral("Да"));
    EXPECT_TRUE(page->model()
                    .data(page->model().index(rowOf("CH1"), 2), Qt::FontRole)
                    .value<QFont>()
                    .bold());
    QStringList journal;
    EXPECT_TRUE(guitest::waitUntil([&] {
        sim->journal("CH1", journal);
        return !journal.filter(QStringLiteral("attach")).isEmpty();
    })) << journal.join('\n').toStdString();

    // A running channel cannot be relinked.
    chooseProgram(QStringLiteral("[-- нет --]"));
    clickTool("toolbutPrgLink");
    EXPECT_TRUE(
        console.user().boxes().contains(QStringLiteral("Канал занят. Изменение невозможно.")));
    clickRow("CH2");
    guitest::saveScreen(&console.form(), QStringLiteral("channel_list_running"));
    clickRow("CH1");

    // The stop is answered once the channel's program has ended.
    console.user().clearBoxes();
    clickTool("toolbutStop");
    EXPECT_EQ(cell(rowOf("CH1"), ChannelTableModel::colRunning), QStringLiteral("Нет"));
    ASSERT_TRUE(sim->journal("CH1", journal));
    EXPECT_TRUE(journal.contains(QStringLiteral("detach"))) << journal.join('\n').toStdString();
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();

    // Choosing none unlinks.
    chooseProgram(QStringLiteral("[-- нет --]"));
    clickTool("toolbutPrgLink");
    EXPECT_EQ(cell(rowOf("CH1"), ChannelTableModel::colProgram), QString());
    EXPECT_EQ(page->Channels()[0].programcode, 0);
}

TEST_F(ChannelListPageTest, LineChangesOnTheServiceUpdateTheRows) {
    ASSERT_TRUE(sim->line("CH1", false).ok);
    EXPECT_TRUE(guitest::waitUntil(
        [this] { return cell(rowOf("CH1"), ChannelTableModel::colLineState) == "0"; }));
    ASSERT_TRUE(sim->handset("CH2", true).ok);
    EXPECT_TRUE(guitest::waitUntil(
        [this] { return cell(rowOf("CH2"), ChannelTableModel::colLineState) == "2"; }));
    ASSERT_TRUE(sim->renameChannel("CH3", "Приёмная").ok);
    EXPECT_TRUE(guitest::waitUntil([this] {
        return cell(rowOf("CH3"), ChannelTableModel::colUserName) == QStringLiteral("Приёмная");
    }));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
    guitest::saveScreen(&console.form(), QStringLiteral("channel_list_line_states"));
}

// Coming back to the page shows its grid fitted to the window it is shown in and to the
// rows it shows, whatever changed while the page was away: the window's size, or a longer
// name at the same size. The columns are fitted as the grid is shown, not to the hidden
// page's old view and rows.
TEST_F(ChannelListPageTest, ColumnsAreFittedAgainWhenThePageIsShownAgain) {
    widgets::testing::DesktopFont font(12);
    const int prg = addProgram(QStringLiteral("Приветствие и отдел продаж СПб"));
    exec(QStringLiteral("update channellist set programcode=:prmInt, channelusername="
                        "'Приёмная, главный вход' where channelhardname='CH1'"),
         [&](TMyQuery& q) { q.ParamByName(QStringLiteral("prmInt")).SetValue(prg); });
    const auto widths = [this] {
        std::vector<int> out;
        for (int c = 0; c < ChannelTableModel::kColumnCount; ++c) {
            out.push_back(grid()->columnWidth(c));
        }
        return out;
    };
    const auto settled = [this] { return widgets::testing::settle(&console.form()); };
    console.form().resize(1280, 800);
    page->showPage();
    ASSERT_TRUE(guitest::waitUntil([this] {
        return cell(rowOf("CH1"), ChannelTableModel::colProgram) ==
               QStringLiteral("Приветствие и отдел продаж СПб");
    }));
    ASSERT_TRUE(settled());
    const std::vector<int> wide = widths();
    EXPECT_EQ(widgets::testing::cutCells(grid()), std::vector<QString>{});

    // Narrowed on the page, widened again on another one.
    console.form().resize(840, 665);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Журнал событий")));
    console.form().resize(1280, 800);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Список каналов")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(widths(), wide);
    EXPECT_EQ(widgets::testing::cutCells(grid()), std::vector<QString>{});

    // A longer name while the page is away; the window keeps its size.
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Журнал событий")));
    exec(
        QStringLiteral("update channellist set channelusername="
                       "'Приёмная, главный вход (многоканал.)' where channelhardname='CH1'"));
    ASSERT_TRUE(console.clickTreeNode(QStringLiteral("Список каналов")));
    ASSERT_TRUE(guitest::waitUntil([this] {
        return cell(rowOf("CH1"), ChannelTableModel::colUserName) ==
               QStringLiteral("Приёмная, главный вход (многоканал.)");
    }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(widgets::testing::cutCells(grid()), std::vector<QString>{});
}

TEST_F(ChannelListPageTest, AClickWhileARequestIsOutstandingIsRefused) {
    const int prg = addProgram(QStringLiteral("Приветствие"));
    exec(QStringLiteral("update channellist set programcode=:prmInt"),
         [&](TMyQuery& q) { q.ParamByName(QStringLiteral("prmInt")).SetValue(prg); });
    clickRow("CH2");

    // The service is held busy until the user has clicked Start during the refresh.
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::thread blocker([&] {
        console.service().call([&](SecretaryService&) {
            entered = true;
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    });
    while (!entered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QString status;
    QTimer::singleShot(50, [&] {
        clickTool("toolbutPlay");
        status = console.form().statusText();
        release = true;
    });
    page->showPage();
    blocker.join();
    EXPECT_EQ(status, QStringLiteral("Выполняется предыдущий запрос, повторите действие позже..."));
    page->showPage();
    EXPECT_EQ(cell(rowOf("CH2"), ChannelTableModel::colRunning), QStringLiteral("Нет"));
}

}  // namespace
}  // namespace channelpagetest
