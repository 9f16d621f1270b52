#pragma once
// Names the editor gives new and pasted levels, and the clean-up of a typed name.

#include <QString>

#include "menu_tree.h"

namespace menu {

// The 1-based positions among their siblings of the node and its ancestors below the root,
// outermost first, joined by "-": the second child of the root's first child is "1-2".
QString nodePath(const MenuTree& tree, TNodeId id);

// "Подменю " and the node's path: the name of a new or pasted common menu.
QString submenuName(const MenuTree& tree, TNodeId id);
// The same for a node at the 1-based `position` among the children of `parent`.
QString submenuNameAt(const MenuTree& tree, TNodeId parent, int position);

// The name of a new record menu, and of the k-th one when one is pasted.
QString recordMenuName();
QString pastedRecordMenuName(int k);

// Names of the listen chain's three levels (1 to 3).
QString listenLevelName(int level);

// A level name as typed, without control characters: a tab or line break would break the
// tree text in which the names are stored.
QString cleanNodeName(const QString& typed);

}  // namespace menu
