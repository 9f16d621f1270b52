// The shared GUI fixture logs in to the real service, and the navigation tree's
// highlight follows the page that is shown, however it was opened.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "console_fixture.h"

namespace {

QString highlighted(TMainForm& form) {
    QTreeWidgetItem* item = form.taskTree()->currentItem();
    return item ? item->text(0) : QString();
}

TEST(ConsoleFixture, LogsInAndTheTreeHighlightFollowsThePage) {
    guitest::ConsoleFixture console;
    ASSERT_TRUE(console.logIn());
    TMainForm& form = console.form();
    EXPECT_EQ(form.currentPage(), TaskPage::ChannelList);
    EXPECT_EQ(highlighted(form), QStringLiteral("Список каналов"));

    // Opened from the main menu's "Обновить" of another view, not from the tree.
    form.showPanel(TaskPage::EventLog);
    EXPECT_EQ(highlighted(form), QStringLiteral("Журнал событий"));
    guitest::saveScreen(&form, QStringLiteral("main_window_event_log_page"));
    EXPECT_TRUE(console.user().boxes().isEmpty()) << console.user().boxes().join('|').toStdString();
}

}  // namespace
