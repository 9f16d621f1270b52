#pragma once
// The navigation tree: which pages a user's rights open, under which headers,
// and which of the main menu's page items and tool bars each page shows.

#include <QString>
#include <vector>

#include "wire/packet.h"

// The pages of the main window.
enum class TaskPage {
    None,  // header or blank node
    ChannelList,
    Programs,
    Report,
    EventLog,
    VoiceMail,
    Users,
    OwnUser,
    Roles,
    ServerSettings,
};

// The argument of ShowViewMenus: which page's main-menu item and tool bar show.
enum class TViewKind {
    None = 0,
    ChannelList = 1,
    EventLog = 2,
    VoiceMail = 3,
    Roles = 4,
    Users = 5,
    Programs = 6,
    Report = 7,
    ServerSettings = 8,
};

struct TaskNode {
    QString text;  // a header begins with "-"; a blank node is empty
    int image = -1;
    TaskPage page = TaskPage::None;
};

// The nodes the rights allow, top level, in order. `rights` is indexed 1..17.
std::vector<TaskNode> buildTaskTree(const packet::Rights& rights);

// A node may be selected only when its text is not empty and is not a header.
bool isSelectable(const TaskNode& node);

// Index of the node that opens first after a login, or -1 when none does.
int firstPageNode(const std::vector<TaskNode>& nodes);

TViewKind viewKindOf(TaskPage page);
