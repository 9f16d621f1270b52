/*
 * Builds the default names that the editor gives new and pasted levels from their positions in the
 * tree, and strips control characters from names as they are typed.
 */
#include "tree_naming.h"

#include <QStringList>

namespace menu {

// The walk goes up from the node and stops at id 0 or at a node whose parent is 0, so the root and
// id 0 both give an empty path.
QString nodePath(const MenuTree& tree, TNodeId id) {
    QStringList parts;
    for (TNodeId n = id; n != 0 && tree.parentOf(n) != 0; n = tree.parentOf(n)) {
        parts.prepend(QString::number(tree.positionOf(n) + 1));
    }
    return parts.join(QLatin1Char('-'));
}

QString submenuName(const MenuTree& tree, TNodeId id) {
    return submenuNameAt(tree, tree.parentOf(id), tree.positionOf(id) + 1);
}

// With an empty parent path the name is just the position: the root's third child is "Подменю 3",
// and the third child of node path 1 is "Подменю 1-3".
QString submenuNameAt(const MenuTree& tree, TNodeId parent, int position) {
    const QString above = nodePath(tree, parent);
    return QString::fromUtf8("Подменю ") + (above.isEmpty() ? QString() : above + u'-') +
           QString::number(position);
}

QString recordMenuName() {
    return QString::fromUtf8("Записать ГС");
}

QString pastedRecordMenuName(int k) {
    return QString::fromUtf8("Записать ГС (%1)").arg(k);
}

QString listenLevelName(int level) {
    return QString::fromUtf8("Прослушать ГС (уровень %1)").arg(level);
}

// Tab, CR and LF are in the Other_Control category, so they are dropped along with every other
// character of that category.
QString cleanNodeName(const QString& typed) {
    QString name;
    name.reserve(typed.size());
    for (QChar c : typed) {
        if (c.category() != QChar::Other_Control) {
            name += c;
        }
    }
    return name;
}

}  // namespace menu
