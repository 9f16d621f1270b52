// Adding, deleting, copying and moving levels, with their names, their undo steps and the
// identities that references in actions hold.

#include <gtest/gtest.h>

#include <utility>

#include "editor_test_support.h"
#include "tree_naming.h"

using namespace menu;
using namespace menu::testing;

namespace {

QStringList texts(const MenuTree& t, TNodeId parent) {
    QStringList out;
    for (TNodeId id : t.childrenOf(parent)) {
        out << t.text(id);
    }
    return out;
}

TCMD goTo(const QString& value, TNodeId target) {
    TCMD c = NewAction(akGoToMenu, value);
    c.Params[0].Value = QString::number(target);
    return c;
}

// Puts a value row leading to `target` in front of the level's else entry.
void addGoToRow(EditorRig& r, TNodeId level, TNodeId target) {
    TMenuLevel& l = r.level(level);
    l.Actions.insert(l.Actions.begin(), goTo(QStringLiteral("1"), target));
    l.ActionCount = static_cast<int32_t>(l.Actions.size());
}

}  // namespace

TEST(TreeNames, PathsAndNamesOfNewLevels) {
    EditorRig r;
    for (int i = 0; i < 3; ++i) {
        r.editor.AddCommonMenu(r.root());
    }
    const TNodeId third = r.child(r.root(), 2);
    r.editor.AddCommonMenu(third);
    const TNodeId added = r.editor.AddCommonMenu(third);
    EXPECT_EQ(r.tree().text(added), u("Подменю 3-2"));
    EXPECT_EQ(nodePath(r.tree(), r.root()), QString());
    EXPECT_EQ(texts(r.tree(), r.root()),
              QStringList({u("Подменю 1"), u("Подменю 2"), u("Подменю 3")}));
    EXPECT_EQ(r.tree().text(r.editor.AddRecordMenu(added)), u("Записать ГС"));
    EXPECT_EQ(cleanNodeName(u("Отдел\tпродаж\r\n")), u("Отделпродаж"));
}

TEST(TreeEdits, ListenChainIsOneStepAndOneChain) {
    EditorRig r;
    const QByteArray before = r.stored();
    const TNodeId box = r.editor.AddListenChain(r.root());
    ASSERT_NE(box, 0);
    const TNodeId password = r.child(box, 0);
    const TNodeId messages = r.child(password, 0);
    EXPECT_EQ(r.tree().text(password), u("Прослушать ГС (уровень 2)"));
    EXPECT_EQ(r.level(password).Actions[0].Params[0].Value, QString::number(messages));
    EXPECT_FALSE(r.editor.canAddListenChain());
    EXPECT_EQ(r.editor.AddListenChain(r.root()), 0);
    EXPECT_EQ(r.editor.AddCommonMenu(box), 0);  // a mailbox level takes no other children
    EXPECT_EQ(r.editor.AddRecordMenu(box), 0);
    const QByteArray with = r.stored();

    r.editor.UndoMenuTree();
    EXPECT_EQ(r.stored(), before);
    EXPECT_TRUE(r.editor.canAddListenChain());
    r.editor.RedoMenuTree();
    EXPECT_EQ(r.stored(), with);
    EXPECT_EQ(r.level(password).Actions[0].Params[0].Value, QString::number(messages));
    EXPECT_FALSE(r.editor.canAddListenChain());
}

TEST(TreeEdits, DeletingAndItsUndo) {
    EditorRig r;
    const TNodeId first = r.editor.AddCommonMenu(r.root());
    const TNodeId second = r.editor.AddCommonMenu(r.root());
    const TNodeId a = r.editor.AddCommonMenu(second);
    r.editor.AddRecordMenu(a);
    r.editor.AddCommonMenu(second);
    r.editor.selectNode(second);
    ASSERT_TRUE(r.editor.setNumber(1, 45));
    const QByteArray before = r.stored();
    const auto ids = r.identities();

    // A node with a subtree of three levels: all four come back, in place, in one step.
    r.editor.DeleteSelectedMenus({second});
    EXPECT_EQ(r.tree().nodeCount(), 2);
    EXPECT_EQ(r.editor.CurLevel(), -1);  // nothing selected
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.stored(), before);
    EXPECT_EQ(r.identities(), ids);
    EXPECT_EQ(r.level(second).InputTimeOut, 45);
    r.editor.RedoMenuTree();
    EXPECT_EQ(r.tree().nodeCount(), 2);
    r.editor.UndoMenuTree();

    // The first child comes back first although its sibling stayed.
    r.editor.DeleteSelectedMenus({first});
    EXPECT_EQ(r.tree().childrenOf(r.root()), std::vector<TNodeId>{second});
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.stored(), before);
    EXPECT_EQ(r.identities(), ids);

    // Several selected nodes are one step; the root is never deleted.
    r.editor.DeleteSelectedMenus({first, a});
    EXPECT_EQ(r.tree().nodeCount(), 3);
    r.editor.DeleteSelectedMenus({r.root(), second});
    EXPECT_EQ(r.tree().nodeCount(), 3);
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.stored(), before);
}

// What the tree view hears: one removal or insertion for a subtree, however deep, and one
// for a run of neighbouring siblings, however many, whether they go or come back, are pasted
// or the paste is undone; siblings apart are one change of the layout.
TEST(TreeEdits, SubtreesAndRunsOfSiblingsAreOneChangeOfTheView) {
    EditorRig r;
    struct Heard {
        int removed = 0;
        int inserted = 0;
        int layouts = 0;
        bool operator==(const Heard&) const = default;
    } heard;
    const QAbstractItemModel* model = &r.editor.model();
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++heard.removed; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++heard.inserted; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++heard.layouts; });
    const auto changes = [&] { return std::exchange(heard, Heard{}); };
    const Heard removal{1, 0, 0};
    const Heard insertion{0, 1, 0};
    const Heard layout{0, 0, 1};
    // A chain of five below the root, then four siblings beside it.
    TNodeId at = r.root();
    for (int i = 0; i < 5; ++i) {
        at = r.editor.AddCommonMenu(at);
    }
    const TNodeId chain = r.child(r.root(), 0);
    std::vector<TNodeId> row;
    for (int i = 0; i < 4; ++i) {
        row.push_back(r.editor.AddCommonMenu(r.root()));
    }
    const QByteArray before = r.stored();
    const std::vector<TNodeId> ids = r.identities();
    changes();

    r.editor.DeleteSelectedMenus({chain});
    EXPECT_TRUE(changes() == removal);
    r.editor.UndoMenuTree();
    EXPECT_TRUE(changes() == insertion);
    EXPECT_EQ(r.stored(), before);
    r.editor.RedoMenuTree();
    EXPECT_TRUE(changes() == removal);
    r.editor.UndoMenuTree();
    changes();

    r.editor.DeleteSelectedMenus({row[2], row[0], row[1], row[3]});
    EXPECT_TRUE(changes() == removal);
    r.editor.UndoMenuTree();
    EXPECT_TRUE(changes() == insertion);
    EXPECT_EQ(r.stored(), before);
    r.editor.DeleteSelectedMenus({row[3], chain, row[1]});
    EXPECT_TRUE(changes() == layout);
    EXPECT_EQ(r.tree().childrenOf(r.root()), (std::vector<TNodeId>{row[0], row[2]}));
    r.editor.UndoMenuTree();
    EXPECT_TRUE(changes() == layout);
    EXPECT_EQ(r.stored(), before);
    EXPECT_EQ(r.identities(), ids);

    // The chain and the row copied below the root: one change each way.
    r.editor.CopyMenus({chain, row[0], row[1], row[2], row[3]}, false);
    r.editor.PasteMenus(r.root());
    EXPECT_TRUE(changes() == insertion);
    EXPECT_EQ(r.tree().nodeCount(), 2 * 10 - 1);
    r.editor.UndoMenuTree();
    EXPECT_TRUE(changes() == removal);
    EXPECT_EQ(r.stored(), before);
    // Moved there: the cut nodes go in one change and come in another.
    r.editor.CopyMenus({row[0], row[1], row[2]}, true);
    r.editor.PasteMenus(row[3]);
    EXPECT_TRUE(changes() == (Heard{1, 1, 0}));
    r.editor.UndoMenuTree();
    EXPECT_TRUE(changes() == (Heard{1, 1, 0}));
    EXPECT_EQ(r.stored(), before);
    EXPECT_EQ(r.identities(), ids);
}

// Nodes given to go with one of their ancestors go with it: one removal for the view.
TEST(TreeEdits, ANodeGivenWithItsAncestorGoesWithIt) {
    EditorRig r;
    const TNodeId top = r.editor.AddCommonMenu(r.root());
    const TNodeId middle = r.editor.AddCommonMenu(top);
    const TNodeId low = r.editor.AddCommonMenu(middle);
    r.editor.AddCommonMenu(r.root());
    int removed = 0;
    QObject::connect(&r.editor.model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    r.editor.model().removeNodes({low, top});
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(r.tree().nodeCount(), 2);
    EXPECT_EQ(r.tree().levels.size(), 2u);
    EXPECT_EQ(r.editor.model().rowCount(r.editor.model().indexOf(r.root())), 1);
}

TEST(TreeEdits, ListenChainGoesWholeOrNotAtAll) {
    EditorRig r;
    const TNodeId box = r.editor.AddListenChain(r.root());
    const TNodeId password = r.child(box, 0);
    const QByteArray with = r.stored();
    r.editor.DeleteSelectedMenus({password});
    r.editor.DeleteSelectedMenus({r.child(password, 0)});
    EXPECT_EQ(r.stored(), with);
    r.editor.DeleteSelectedMenus({box});
    EXPECT_EQ(r.tree().nodeCount(), 1);
    EXPECT_TRUE(r.editor.canAddListenChain());
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.stored(), with);
    EXPECT_FALSE(r.editor.canAddListenChain());
}

TEST(TreeEdits, UndoThatTakesTheShownLevelLeavesNoneShown) {
    EditorRig r;
    const TNodeId sub = r.editor.AddCommonMenu(r.root());
    r.editor.selectNode(sub);
    r.host.selected = 0;
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.editor.CurLevel(), -1);
    EXPECT_EQ(r.editor.currentLevel(), nullptr);
    r.host.selected = r.root();
    r.editor.RedoMenuTree();
    r.editor.selectNode(sub);
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.editor.currentNode(), r.root());  // the selection takes over
}

TEST(TreeClipboard, PastedRecordMenusCountTheRecordMenus) {
    EditorRig r;
    const TNodeId rec = r.editor.AddRecordMenu(r.root());
    r.editor.AddRecordMenu(r.root());
    r.editor.CopyMenus({rec}, false);
    EXPECT_EQ(r.editor.clipboardMode(), 1);
    r.editor.PasteMenus(r.root());
    r.editor.PasteMenus(r.root());
    EXPECT_EQ(texts(r.tree(), r.root()), QStringList({u("Записать ГС"), u("Записать ГС"),
                                                      u("Записать ГС (3)"), u("Записать ГС (4)")}));
    EXPECT_EQ(r.editor.clipboardMode(), 1);  // a copy can be pasted again
    // Each paste is one step.
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.tree().childrenOf(r.root()).size(), 3u);
}

TEST(TreeClipboard, ACopyNamesItsOwnLevelsAndKeepsTheirSettings) {
    EditorRig r;
    const TNodeId sales = r.editor.AddCommonMenu(r.root());
    const TNodeId desk = r.editor.AddCommonMenu(sales);
    addGoToRow(r, sales, desk);
    r.level(desk).InputVar = u("Отдел");
    r.editor.CopyMenus({sales}, false);
    r.editor.PasteMenus(r.root());
    const TNodeId copy = r.child(r.root(), 1);
    const TNodeId copyDesk = r.child(copy, 0);
    EXPECT_EQ(r.tree().text(copy), u("Подменю 2"));
    EXPECT_EQ(r.tree().text(copyDesk), u("Подменю 1-1"));  // only the top is renamed
    EXPECT_EQ(r.level(copy).Actions[0].Params[0].Value, QString::number(copyDesk));
    EXPECT_EQ(r.level(copyDesk).InputVar, u("Отдел"));
    EXPECT_EQ(r.level(sales).Actions[0].Params[0].Value, QString::number(desk));
}

TEST(TreeClipboard, RefusedPastesChangeNothing) {
    EditorRig r;
    const TNodeId sales = r.editor.AddCommonMenu(r.root());
    const TNodeId desk = r.editor.AddCommonMenu(sales);
    const TNodeId box = r.editor.AddListenChain(sales);
    const TNodeId other = r.editor.AddCommonMenu(r.root());
    const QByteArray before = r.stored();
    const int entries = r.history.size();

    r.editor.CopyMenus({desk}, false);
    r.editor.PasteMenus(desk);  // into the copied subtree itself
    r.editor.PasteMenus(box);   // below a mailbox level
    EXPECT_TRUE(r.host.messages.isEmpty());

    r.editor.CopyMenus({sales}, false);  // holds the listen chain
    r.editor.PasteMenus(other);
    EXPECT_EQ(r.host.messages, QStringList{u("Ошибка! Вставляется неподходящий тип меню!")});
    EXPECT_EQ(r.stored(), before);
    EXPECT_EQ(r.history.size(), entries);  // nothing recorded

    r.editor.CopyMenus({r.root()}, true);  // ignored
    EXPECT_EQ(r.editor.clipboardMode(), 1);
    r.editor.CopyMenus({box}, true);  // refused
    EXPECT_EQ(r.editor.clipboardMode(), 0);
    // The clipboard does not outlive its nodes.
    r.editor.CopyMenus({desk}, true);
    r.editor.DeleteSelectedMenus({sales});
    r.editor.CopyMenus({other}, false);
    r.editor.DeleteSelectedMenus({other});
    EXPECT_EQ(r.editor.clipboardMode(), 0);
}

TEST(TreeClipboard, AMoveKeepsIdentitiesSoReferencesStayValid) {
    EditorRig r;
    const TNodeId sales = r.editor.AddCommonMenu(r.root());
    const TNodeId desk = r.editor.AddCommonMenu(sales);
    const TNodeId target = r.editor.AddCommonMenu(r.root());
    addGoToRow(r, r.root(), sales);
    addGoToRow(r, sales, desk);
    const QByteArray before = r.stored();

    r.editor.CopyMenus({sales}, true);
    EXPECT_EQ(r.editor.clipboardMode(), 2);
    r.editor.PasteMenus(target);
    EXPECT_EQ(r.editor.clipboardMode(), 0);
    EXPECT_EQ(r.tree().childrenOf(r.root()), std::vector<TNodeId>{target});
    EXPECT_EQ(r.tree().childrenOf(target), std::vector<TNodeId>{sales});
    EXPECT_EQ(r.tree().childrenOf(sales), std::vector<TNodeId>{desk});
    // Named as a paste followed by the deletion of the cut nodes names it: under the target,
    // still the root's second child then.
    EXPECT_EQ(r.tree().text(sales), u("Подменю 2-1"));
    EXPECT_EQ(r.level(r.root()).Actions[0].Params[0].Value, QString::number(sales));
    EXPECT_EQ(r.level(sales).Actions[0].Params[0].Value, QString::number(desk));
    r.editor.PasteMenus(r.root());  // the cut was used up
    EXPECT_EQ(r.tree().nodeCount(), 4);

    r.editor.UndoMenuTree();
    EXPECT_EQ(r.stored(), before);
}

TEST(TreeEdits, RenamingRecordsOnlyARealChange) {
    EditorRig r;
    r.editor.selectNode(r.root());
    r.editor.RenameLevel(u("Главное меню"));
    EXPECT_FALSE(r.editor.UnDoCan());
    r.editor.RenameLevel(u("Приветствие\n"));
    EXPECT_EQ(r.tree().text(r.root()), u("Приветствие"));
    r.editor.UndoMenuTree();
    EXPECT_EQ(r.tree().text(r.root()), u("Главное меню"));
    r.editor.RedoMenuTree();
    EXPECT_EQ(r.tree().text(r.root()), u("Приветствие"));
}

TEST(TreeEdits, NewTreeAsksOnlyWhenThereAreChanges) {
    EditorRig r;
    EXPECT_TRUE(r.editor.NewTree());
    EXPECT_TRUE(r.host.questions.isEmpty());
    r.editor.AddCommonMenu(r.root());
    r.host.answer = false;
    EXPECT_FALSE(r.editor.NewTree());
    EXPECT_EQ(r.host.questions, QStringList{u("Текущее дерево меню будет\rудалено. Продолжить?")});
    EXPECT_EQ(r.tree().nodeCount(), 2);
    r.host.answer = true;
    EXPECT_TRUE(r.editor.NewTree());
    EXPECT_EQ(r.tree().nodeCount(), 1);
    EXPECT_EQ(r.editor.CurLevel(), 0);
    EXPECT_FALSE(r.editor.UnDoCan());
}
