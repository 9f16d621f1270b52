/*
 * Keeps the tree view in step with the menu tree it owns: every change of shape or text goes
 * through here, wrapped in the begin/end calls or signals the view needs. Each model index carries
 * its node's identity as its internal id, so a row can be found again from the node alone.
 * Removals and insertions group the affected top rows by parent and split them into runs of
 * neighbouring rows. When every parent has a single run, each parent gets one row removal or
 * insertion; otherwise the whole change goes through changeLayout, which remaps persistent indexes
 * by node identity. insertNodes checks all its input before the first change, and removeNodes
 * drops levels only after every node is detached.
 */
#include "menu_tree_model.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "tree_naming.h"

namespace menu {

MenuTreeModel::MenuTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// A node's row is its position among its siblings; a negative position gives the invalid index.
QModelIndex MenuTreeModel::indexOf(TNodeId id) const {
    const int row = tree_.positionOf(id);
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(id));
}

// The invalid index maps to 0, which childrenOf and the insert methods take as the parent of top
// nodes.
TNodeId MenuTreeModel::nodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<TNodeId>(index.internalId()) : 0;
}

TNodeId MenuTreeModel::addNode(TNodeId parent, const QString& text) {
    const TNodeId id = tree_.newNodeId();
    // Appends as the parent's last child; 0 when insertNode refuses, for example for an unknown
    // parent.
    return insertNode(id, parent, static_cast<int>(tree_.childrenOf(parent).size()), text) ? id : 0;
}

bool MenuTreeModel::insertNode(TNodeId id, TNodeId parent, int position, const QString& text) {
    if (id <= 0 || tree_.contains(id) || (parent != 0 && !tree_.contains(parent))) {
        return false;
    }
    const int count = static_cast<int>(tree_.childrenOf(parent).size());
    // Out-of-range places are pulled in: position 9 with 3 children becomes 3 (an append), and -2
    // becomes 0.
    position = std::clamp(position, 0, count);
    // The tree must change between beginInsertRows and endInsertRows, or the view reads rows that
    // do not match.
    beginInsertRows(indexOf(parent), position, position);
    tree_.insertNode(id, parent, position, text);
    endInsertRows();
    return true;
}

void MenuTreeModel::removeNode(TNodeId id) {
    removeNodes({id});
}

namespace {

// Splits rows sorted one way into runs of neighbours: [first, last) index ranges.
template <typename Rows, typename Next>
std::vector<std::pair<size_t, size_t>> runsOf(const Rows& rows, Next neighbours) {
    // Example: descending rows 7,6,4 with neighbours b == a-1 give runs [0,2) and [2,3); empty
    // rows give no runs.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && neighbours(rows[j - 1], rows[j])) {
            ++j;
        }
        runs.emplace_back(i, j);
        i = j;
    }
    return runs;
}

}  // namespace

// Rows apart under one parent cannot be one removal or insertion for the view: the whole
// change is then told as one change of the layout, the persistent indexes (selection, current
// row, expanded rows) moved to where their nodes now stand.
void MenuTreeModel::changeLayout(const std::vector<TNodeId>& parents,
                                 const std::function<void()>& change) {
    QList<QPersistentModelIndex> at;
    for (TNodeId p : parents) {
        at << QPersistentModelIndex(indexOf(p));
    }
    emit layoutAboutToBeChanged(at);
    // Each persistent index is looked up again by the node id it carries, so selection and
    // expansion follow their nodes to their new rows.
    const QModelIndexList before = persistentIndexList();
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        after << indexOf(nodeOf(i));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged(at);
}

void MenuTreeModel::removeNodes(const std::vector<TNodeId>& nodes) {
    // A node given twice counts once.
    const std::unordered_set<TNodeId> given(nodes.begin(), nodes.end());
    // Whether a node lies below a given one, each node's answer kept for those below it.
    std::unordered_map<TNodeId, bool> below;
    // Walks up until it meets a given ancestor or one whose answer is known; every ancestor passed
    // gets the same answer, so later nodes of that branch stop early.
    const auto isBelow = [&](TNodeId id) {
        std::vector<TNodeId> path;
        bool answer = false;
        for (TNodeId up = tree_.parentOf(id); up != 0; up = tree_.parentOf(up)) {
            if (given.count(up) != 0) {
                answer = true;
                break;
            }
            if (auto known = below.find(up); known != below.end()) {
                answer = known->second;
                break;
            }
            path.push_back(up);
        }
        for (TNodeId p : path) {
            below.emplace(p, answer);
        }
        return answer;
    };
    // The rows to take, by parent; a node below another given one goes with it.
    std::map<TNodeId, std::vector<int>> rowsOf;
    std::vector<TNodeId> subtrees;
    for (TNodeId id : given) {
        // Nodes not in the tree are skipped, and only the top of each given subtree contributes a
        // row.
        if (tree_.contains(id) && !isBelow(id)) {
            rowsOf[tree_.parentOf(id)].push_back(tree_.positionOf(id));
            if (!tree_.childrenOf(id).empty()) {
                subtrees.push_back(id);
            }
        }
    }
    if (rowsOf.empty()) {
        return;
    }
    if (!subtrees.empty()) {
        // Sent before anything changes, while the tree still holds the subtrees.
        emit subtreesAboutToGo(subtrees);
    }
    // Runs of neighbouring rows, the last first, so that the rows before a run stay put.
    bool apart = false;
    std::vector<TNodeId> parents;
    std::map<TNodeId, std::vector<std::pair<size_t, size_t>>> runs;
    for (auto& [parent, rows] : rowsOf) {
        // Descending, rows 5,4,1 split into runs {5,4} and {1}; taking rows 4..5 first leaves row
        // 1 where it was.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        runs[parent] = runsOf(rows, [](int a, int b) { return b == a - 1; });
        apart = apart || runs[parent].size() > 1;
        parents.push_back(parent);
    }
    std::unordered_set<TNodeId> taken;
    const auto take = [&](TNodeId parent, const std::pair<size_t, size_t>& run, bool tell) {
        const std::vector<int>& rows = rowsOf[parent];
        // Rows are descending, so a run's last element is its first row: run {5,4} removes rows 4
        // to 5.
        const int first = rows[run.second - 1];
        const int last = rows[run.first];
        if (tell) {
            beginRemoveRows(indexOf(parent), first, last);
        }
        tree_.detachChildren(parent, first, last - first + 1, taken);
        if (tell) {
            endRemoveRows();
        }
    };
    // One parent with a gap among its rows turns the whole removal into a single layout change,
    // with no row signals inside it.
    if (apart) {
        changeLayout(parents, [&] {
            for (TNodeId parent : parents) {
                for (const auto& run : runs[parent]) {
                    take(parent, run, false);
                }
            }
        });
    } else {
        for (TNodeId parent : parents) {
            take(parent, runs[parent].front(), true);
        }
    }
    // The levels go only after every run is detached, using the ids gathered in taken.
    tree_.removeLevelsOf(taken);
}

bool MenuTreeModel::insertNodes(const std::vector<NewNode>& nodes) {
    // Everything is checked before the first change.
    std::unordered_map<TNodeId, size_t> made;  // identity -> its place in `nodes`
    std::map<TNodeId, std::vector<size_t>> topsOf;
    std::vector<size_t> topOf(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NewNode& n = nodes[i];
        if (n.id <= 0 || tree_.contains(n.id) || made.count(n.id) != 0) {
            return false;
        }
        // A parent made earlier in this call puts the node in its top's subtree; a parent listed
        // later is not in made yet, so the node is refused.
        if (auto parent = made.find(n.parent); parent != made.end()) {
            topOf[i] = topOf[parent->second];
        } else if (n.parent == 0 || tree_.contains(n.parent)) {
            topOf[i] = i;
            topsOf[n.parent].push_back(i);
        } else {
            return false;
        }
        made.emplace(n.id, i);
    }
    // below[top] lists the top's descendants in input order, each after its own parent.
    std::vector<std::vector<size_t>> below(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (topOf[i] != i) {
            below[topOf[i]].push_back(i);
        }
    }
    // Runs of neighbouring rows, the first first: the rows before a run are in place.
    bool apart = false;
    std::vector<TNodeId> parents;
    std::map<TNodeId, std::vector<std::pair<size_t, size_t>>> runs;
    for (auto& [parent, tops] : topsOf) {
        std::sort(tops.begin(), tops.end(),
                  [&](size_t a, size_t b) { return nodes[a].row < nodes[b].row; });
        // Rows are places in the final child list: with 2 children and 2 new tops, rows 0..3 are
        // allowed and must differ, so rows 0 and 3 pass as two runs.
        const int count = static_cast<int>(tree_.childrenOf(parent).size() + tops.size());
        for (size_t k = 0; k < tops.size(); ++k) {
            const int row = nodes[tops[k]].row;
            if (row < 0 || row >= count || (k > 0 && row == nodes[tops[k - 1]].row)) {
                return false;
            }
        }
        runs[parent] =
            runsOf(tops, [&](size_t a, size_t b) { return nodes[b].row == nodes[a].row + 1; });
        apart = apart || runs[parent].size() > 1;
        parents.push_back(parent);
    }
    // Runs are made in ascending row order; distinct rows below the final count guarantee that the
    // k-th new top's row never exceeds the existing count plus k, so each insertion place exists.
    const auto make = [&](TNodeId parent, const std::pair<size_t, size_t>& run, bool tell) {
        const std::vector<size_t>& tops = topsOf[parent];
        const int first = nodes[tops[run.first]].row;
        std::vector<std::pair<TNodeId, QString>> row;
        for (size_t k = run.first; k < run.second; ++k) {
            row.emplace_back(nodes[tops[k]].id, nodes[tops[k]].text);
        }
        if (tell) {
            beginInsertRows(indexOf(parent), first, first + static_cast<int>(row.size()) - 1);
        }
        tree_.insertChildren(parent, first, row);
        for (size_t k = run.first; k < run.second; ++k) {
            for (size_t b : below[tops[k]]) {
                const NewNode& n = nodes[b];
                // Descendants are appended in input order under the top's row signal, since the
                // view is told only of the top rows.
                tree_.insertNode(n.id, n.parent,
                                 static_cast<int>(tree_.childrenOf(n.parent).size()), n.text);
            }
        }
        if (tell) {
            endInsertRows();
        }
    };
    if (apart) {
        changeLayout(parents, [&] {
            for (TNodeId parent : parents) {
                for (const auto& run : runs[parent]) {
                    make(parent, run, false);
                }
            }
        });
    } else {
        for (TNodeId parent : parents) {
            make(parent, runs[parent].front(), true);
        }
    }
    return true;
}

void MenuTreeModel::setText(TNodeId id, const QString& text) {
    if (!tree_.contains(id) || tree_.text(id) == text) {
        return;
    }
    // Only the one cell is reported changed; shape and rows stay.
    tree_.setText(id, text);
    const QModelIndex at = indexOf(id);
    emit dataChanged(at, at);
}

void MenuTreeModel::replaceTree(MenuTree tree) {
    // Every index the view holds becomes invalid, so the tree may be swapped wholesale.
    beginResetModel();
    tree_ = std::move(tree);
    endResetModel();
}

QModelIndex MenuTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const auto& children = tree_.childrenOf(nodeOf(parent));
    // Only column 0 holds nodes.
    if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) {
        return {};
    }
    return createIndex(row, 0, quintptr(children[row]));
}

QModelIndex MenuTreeModel::parent(const QModelIndex& child) const {
    return indexOf(tree_.parentOf(nodeOf(child)));
}

int MenuTreeModel::rowCount(const QModelIndex& parent) const {
    // Children hang only under column 0; any other column of a valid parent has none.
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return static_cast<int>(tree_.childrenOf(nodeOf(parent)).size());
}

int MenuTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant MenuTreeModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return tree_.text(nodeOf(index));
    }
    return {};
}

bool MenuTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const TNodeId id = nodeOf(index);
    if (role != Qt::EditRole || !tree_.contains(id)) {
        return false;
    }
    // Compared after cleaning: a name that cleans to the current text returns false and sends no
    // signal.
    const QString text = cleanNodeName(value.toString());
    if (text == tree_.text(id)) {
        return false;
    }
    setText(id, text);
    // Sent after setText, so listeners already read the new text.
    emit nodeRenamed(id);
    return true;
}

Qt::ItemFlags MenuTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every valid row can be renamed in place through setData.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace menu
