// The tree view of the sheet "Дерево меню" over the editor's model: an expanded subtree that
// goes leaves no expanded row for the removal to walk.

#include "menu_tree_view.h"

#include <gtest/gtest.h>

#include "console_fixture.h"
#include "editor_test_support.h"

namespace menu::ui::testing {

using menu::testing::EditorRig;

// Each expanded row is a persistent index that the model's removal walks up from, to the root,
// for every row it takes: a deep expanded subtree cost the square of its depth. When the rows
// go, none below the subtree's top may still be expanded, and rows elsewhere keep their state;
// undone and deleted again, the same.
TEST(MenuTreeView, ASubtreeGoesWithNoneOfItsRowsExpanded) {
    guitest::ensureGuiApplication();
    EditorRig r;
    TNodeId at = r.root();
    for (int i = 0; i < 40; ++i) {
        at = r.editor.AddCommonMenu(at);
    }
    const TNodeId chain = r.child(r.root(), 0);
    const TNodeId other = r.editor.AddCommonMenu(r.root());
    r.editor.AddCommonMenu(other);
    MenuTreeView view(r.editor.model());
    view.resize(300, 400);
    view.show();

    const MenuTreeModel& model = r.editor.model();
    std::vector<TNodeId> going;
    int expandedWhenTaken = -1;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] {
        expandedWhenTaken = 0;
        for (TNodeId id : going) {
            expandedWhenTaken += view.isExpanded(model.indexOf(id)) ? 1 : 0;
        }
    });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view.expandAll();
        going = r.tree().subtree(chain);
        ASSERT_EQ(going.size(), 40u);
        r.editor.DeleteSelectedMenus({chain});
        EXPECT_EQ(expandedWhenTaken, 0);
        EXPECT_TRUE(view.isExpanded(model.indexOf(other)));
        EXPECT_TRUE(view.isExpanded(model.indexOf(r.root())));
        r.editor.UndoMenuTree();
        ASSERT_TRUE(r.tree().contains(chain));
    }
}

}  // namespace menu::ui::testing
