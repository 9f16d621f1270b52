/*
 * Checks buildTaskTree against sets of login-reply flags: the node texts for many sets, then
 * texts, images, pages and selectability for one broad set. It also checks which index
 * firstPageNode picks and the page-to-view mapping. The helpers turn a flag list into rights with
 * the same one-place shift task_tree uses, and nodes into their texts.
 */
#include "task_tree.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <initializer_list>

namespace {

// Rights from the login reply's flags (flag i is right i + 1).
packet::Rights flags(std::initializer_list<int> set) {
    packet::Rights r{};
    for (int f : set) {
        // Mirrors flag() in task_tree.cpp, which reads r[i + 1]; if one shift changes without the
        // other, every case fails.
        r[f + 1] = 1;
    }
    return r;
}

QStringList texts(const std::vector<TaskNode>& nodes) {
    QStringList out;
    for (const TaskNode& n : nodes) {
        out << n.text;
    }
    return out;
}

TEST(TaskTree, NodesForRightsSets) {
    struct Case {
        std::initializer_list<int> flags;
        QStringList expected;
    };
    // Each case is flags and expected texts in order; {2, 4} shows Users rather than OwnUser, and
    // {7, 12, 15} touches no rule so nothing appears.
    const Case cases[] = {
        {{4}, {"-Сервер", "Пользователь"}},
        {{0, 10}, {"-Автосекретарь", "Список каналов", "", "-Сервер", "Настройка"}},
        {{10}, {"-Сервер", "Настройка"}},
        {{2, 4}, {"-Сервер", "Пользователи"}},
        {{3}, {"-Сервер", "Пользователи"}},
        {{7, 12, 15}, {}},
        {{9}, {"-Автосекретарь", "Программы"}},
        {{16, 11}, {"-Автосекретарь", "Отчеты", "Журнал событий"}},
        {{14}, {"-Автосекретарь", "Голосовая почта"}},
        {{6}, {"-Сервер", "Роли"}},
        {{1, 8, 16, 11, 13, 2, 5, 10},
         {"-Автосекретарь", "Список каналов", "Программы", "Отчеты", "Журнал событий",
          "Голосовая почта", "", "-Сервер", "Пользователи", "Роли", "Настройка"}},
    };
    for (const Case& c : cases) {
        // The joined expected texts are streamed so a failure names its case.
        EXPECT_EQ(texts(buildTaskTree(flags(c.flags))), c.expected)
            << c.expected.join('|').toStdString();
    }
}

TEST(TaskTree, PagesImagesAndSelection) {
    // Uses flag 0 where the last table case uses 1; either grants the channel list.
    const auto nodes = buildTaskTree(flags({0, 8, 16, 11, 13, 2, 5, 10}));
    struct Expect {
        const char* text;
        int image;
        TaskPage page;
    };
    const Expect expected[] = {
        {"-Автосекретарь", -1, TaskPage::None},
        {"Список каналов", 5, TaskPage::ChannelList},
        {"Программы", 13, TaskPage::Programs},
        {"Отчеты", 9, TaskPage::Report},
        {"Журнал событий", 4, TaskPage::EventLog},
        {"Голосовая почта", 27, TaskPage::VoiceMail},
        {"", -1, TaskPage::None},
        {"-Сервер", -1, TaskPage::None},
        {"Пользователи", 6, TaskPage::Users},
        {"Роли", 7, TaskPage::Roles},
        {"Настройка", 10, TaskPage::ServerSettings},
    };
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(nodes[i].image, expected[i].image) << i;
        EXPECT_EQ(nodes[i].page, expected[i].page) << i;
        // Across all nodes, including the blank one, a node is selectable exactly when it has a
        // page.
        EXPECT_EQ(isSelectable(nodes[i]), expected[i].page != TaskPage::None) << i;
    }
    // Index 1 because index 0 is the server header.
    EXPECT_EQ(buildTaskTree(flags({4}))[1].page, TaskPage::OwnUser);
}

TEST(TaskTree, FirstPageSkipsHeadersAndBlanks) {
    EXPECT_EQ(firstPageNode(buildTaskTree(flags({0, 10}))), 1);
    // With only flag 10 there is no site group and no blank node, so index 0 is the server header
    // and 1 is the settings page.
    EXPECT_EQ(firstPageNode(buildTaskTree(flags({10}))), 1);
    EXPECT_EQ(firstPageNode(buildTaskTree(flags({7, 12, 15}))), -1);
}

TEST(TaskTree, ViewKinds) {
    EXPECT_EQ(viewKindOf(TaskPage::ChannelList), TViewKind::ChannelList);
    EXPECT_EQ(viewKindOf(TaskPage::EventLog), TViewKind::EventLog);
    EXPECT_EQ(viewKindOf(TaskPage::VoiceMail), TViewKind::VoiceMail);
    EXPECT_EQ(viewKindOf(TaskPage::Roles), TViewKind::Roles);
    EXPECT_EQ(viewKindOf(TaskPage::Users), TViewKind::Users);
    EXPECT_EQ(viewKindOf(TaskPage::Programs), TViewKind::Programs);
    EXPECT_EQ(viewKindOf(TaskPage::Report), TViewKind::Report);
    EXPECT_EQ(viewKindOf(TaskPage::ServerSettings), TViewKind::ServerSettings);
    EXPECT_EQ(viewKindOf(TaskPage::OwnUser), TViewKind::None);
}

}  // namespace
