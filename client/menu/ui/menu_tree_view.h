#pragma once
// The tree view "TreeMenu" of the sheet "Дерево меню": one column, one row per level, sized to
// the widest name among all the rows the expanded nodes show, wherever the view is scrolled,
// so that every name reads whole (longer ones scroll sideways). Subtrees about to go are
// folded first: a removal costs the view nothing for each expanded row inside them.

#include <QHash>
#include <QTreeView>
#include <vector>

#include "menu_tree_model.h"

namespace menu::ui {

class MenuTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit MenuTreeView(MenuTreeModel& model, QWidget* parent = nullptr);

    // The width the column needs for the rows the expanded nodes show: their indentation and
    // their names as the item delegate draws them.
    int sizeHintForColumn(int column) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void foldSubtrees(const std::vector<TNodeId>& tops);

    MenuTreeModel& model_;
    // Widths of the names measured, by text, in the view's font.
    mutable QHash<QString, int> nameWidths_;
};

}  // namespace menu::ui
