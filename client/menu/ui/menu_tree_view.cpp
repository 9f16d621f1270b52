#include "menu_tree_view.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>
#include <cmath>

namespace menu::ui {

MenuTreeView::MenuTreeView(MenuTreeModel& model, QWidget* parent)
    : QTreeView(parent), model_(model) {
    setModel(&model);
    header()->hide();
    // The header asks sizeHintForColumn whenever the rows change; long names scroll sideways.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // Every expanded row is a persistent index that a removal walks up from to the removed
    // rows: a deep expanded subtree would cost its depth for each of its rows.
    connect(&model, &MenuTreeModel::subtreesAboutToGo, this, &MenuTreeView::foldSubtrees);
}

// Qt's own measure looks only at the rows laid out around those in view: after a big paste the
// rows scrolled to later were cut. Here every row the expanded nodes show counts. The delegate
// draws every name with the same margins, so one row measured by it gives them; the names
// themselves are measured with the view's font, each text once.
int MenuTreeView::sizeHintForColumn(int column) const {
    const MenuTree& tree = model_.tree();
    const std::vector<TNodeId>& order = tree.preorder();
    if (column != 0 || order.empty()) {
        return QTreeView::sizeHintForColumn(column);
    }
    if (static_cast<size_t>(nameWidths_.size()) > 2 * order.size() + 1024) {
        nameWidths_.clear();  // names of levels long gone
    }
    const QFontMetricsF metrics(font());
    const auto nameWidth = [&](TNodeId id) {
        const QString text = tree.text(id);
        auto known = nameWidths_.constFind(text);
        if (known == nameWidths_.cend()) {
            known = nameWidths_.insert(
                text, static_cast<int>(std::ceil(metrics.horizontalAdvance(text))));
        }
        return *known;
    };
    int widest = 0;
    for (size_t i = 0; i < order.size();) {
        const TNodeId id = order[i];
        const int depth = tree.depth(id);
        widest = std::max(widest, depth * indentation() + nameWidth(id));
        ++i;
        if (!tree.childrenOf(id).empty() && !isExpanded(model_.indexOf(id))) {
            while (i < order.size() && tree.depth(order[i]) > depth) {
                ++i;  // below a folded row
            }
        }
    }
    const QModelIndex first = model_.indexOf(order.front());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int margins =
        itemDelegateForIndex(first)->sizeHint(option, first).width() - nameWidth(order.front());
    return widest + margins;
}

void MenuTreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        nameWidths_.clear();
    }
    QTreeView::changeEvent(event);
}

void MenuTreeView::foldSubtrees(const std::vector<TNodeId>& tops) {
    std::vector<QModelIndex> expanded;
    for (TNodeId top : tops) {
        for (TNodeId id : model_.tree().subtree(top)) {
            const QModelIndex at = model_.indexOf(id);
            if (isExpanded(at)) {
                expanded.push_back(at);
            }
        }
    }
    if (expanded.empty()) {
        return;
    }
    // While a layout of all rows is pending, folding a row only forgets that it was expanded:
    // the rows are laid out once, after the removal.
    scheduleDelayedItemsLayout();
    for (const QModelIndex& at : expanded) {
        collapse(at);
    }
}

}  // namespace menu::ui
