/*
 * Builds the main window's navigation list from the login reply's rights. Two fixed tables of page
 * rules each give a text, an image index, a page and a test over the rights. They are filtered in
 * table order, and a group's header node is added only before its first allowed page. A blank node
 * separates the two groups only when both have pages. isSelectable and firstPageNode then skip
 * header and blank nodes, and viewKindOf turns a page into the kind that picks its menu item and
 * tool bar.
 */
#include "task_tree.h"

namespace {

struct PageRule {
    QString text;
    int image;
    TaskPage page;
    bool (*allowed)(const packet::Rights&);
};

// Flag i of the login reply stands for right i + 1.
bool flag(const packet::Rights& r, int i) {
    // Any nonzero entry counts as granted; flag(r, 0) reads r[1], so r[0] is never consulted.
    return r[i + 1] != 0;
}

const std::vector<PageRule>& siteGroup() {
    // Function-local static built once on first call; the vector's order is the order the pages
    // appear in the tree.
    static const std::vector<PageRule> g = {
        {QStringLiteral("Список каналов"), 5, TaskPage::ChannelList,
         [](const packet::Rights& r) { return flag(r, 0) || flag(r, 1); }},
        {QStringLiteral("Программы"), 13, TaskPage::Programs,
         [](const packet::Rights& r) { return flag(r, 8) || flag(r, 9); }},
        {QStringLiteral("Отчеты"), 9, TaskPage::Report,
         [](const packet::Rights& r) { return flag(r, 16); }},
        {QStringLiteral("Журнал событий"), 4, TaskPage::EventLog,
         [](const packet::Rights& r) { return flag(r, 11); }},
        {QStringLiteral("Голосовая почта"), 27, TaskPage::VoiceMail,
         [](const packet::Rights& r) { return flag(r, 13) || flag(r, 14); }},
    };
    return g;
}

const std::vector<PageRule>& serverGroup() {
    // The OwnUser rule needs flag 4 and neither flag 2 nor 3, so Users and OwnUser never appear
    // together; flags {2, 4} give only Users.
    static const std::vector<PageRule> g = {
        {QStringLiteral("Пользователи"), 6, TaskPage::Users,
         [](const packet::Rights& r) { return flag(r, 2) || flag(r, 3); }},
        {QStringLiteral("Пользователь"), 6, TaskPage::OwnUser,
         [](const packet::Rights& r) { return flag(r, 4) && !flag(r, 2) && !flag(r, 3); }},
        {QStringLiteral("Роли"), 7, TaskPage::Roles,
         [](const packet::Rights& r) { return flag(r, 5) || flag(r, 6); }},
        {QStringLiteral("Настройка"), 10, TaskPage::ServerSettings,
         [](const packet::Rights& r) { return flag(r, 10); }},
    };
    return g;
}

}  // namespace

std::vector<TaskNode> buildTaskTree(const packet::Rights& rights) {
    std::vector<TaskNode> nodes;
    // Also read by the server group to decide whether a blank separator is needed.
    bool siteHeader = false;
    for (const PageRule& p : siteGroup()) {
        if (!p.allowed(rights)) {
            continue;
        }
        if (!siteHeader) {
            // The leading "-", image -1 and page None are what isSelectable and firstPageNode rely
            // on to skip this node.
            nodes.push_back({QStringLiteral("-Автосекретарь"), -1, TaskPage::None});
            siteHeader = true;
        }
        nodes.push_back({p.text, p.image, p.page});
    }
    bool serverHeader = false;
    for (const PageRule& p : serverGroup()) {
        if (!p.allowed(rights)) {
            continue;
        }
        if (!serverHeader) {
            if (siteHeader) {
                // The separator goes in only when the site group produced nodes; flags {10} give
                // just the server header and its page.
                nodes.push_back({QString(), -1, TaskPage::None});
            }
            nodes.push_back({QStringLiteral("-Сервер"), -1, TaskPage::None});
            serverHeader = true;
        }
        nodes.push_back({p.text, p.image, p.page});
    }
    // Empty when no rule allows anything, e.g. flags {7, 12, 15}, which no rule reads.
    return nodes;
}

bool isSelectable(const TaskNode& node) {
    // Judged by text alone: the empty text of the blank node and the "-" of a header both make a
    // node unselectable.
    return !node.text.isEmpty() && !node.text.startsWith(QLatin1Char('-'));
}

int firstPageNode(const std::vector<TaskNode>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The page check also excludes any selectable-looking node without a page; for flags {0,
        // 10} index 0 is the header and 1 is returned.
        if (isSelectable(nodes[i]) && nodes[i].page != TaskPage::None) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TViewKind viewKindOf(TaskPage page) {
    switch (page) {
        case TaskPage::ChannelList:
            return TViewKind::ChannelList;
        case TaskPage::Programs:
            return TViewKind::Programs;
        case TaskPage::Report:
            return TViewKind::Report;
        case TaskPage::EventLog:
            return TViewKind::EventLog;
        case TaskPage::VoiceMail:
            return TViewKind::VoiceMail;
        case TaskPage::Users:
            return TViewKind::Users;
        case TaskPage::Roles:
            return TViewKind::Roles;
        case TaskPage::ServerSettings:
            return TViewKind::ServerSettings;
        case TaskPage::OwnUser:  // a dialog over no page
        case TaskPage::None:
            break;
    }
    // Reached for OwnUser and None.
    return TViewKind::None;
}
