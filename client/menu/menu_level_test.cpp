/*
 * Tests the type defaults of new levels, the parameter filling of NewAction, and MenuTree's node
 * and level look-ups. Level tests build levels with makeMenuLevel or addLevel and check rows,
 * prompt paths and the positions of the else and time-out entries. Tree tests change the node
 * structure or the public levels vector directly, then check that indexes, positions and depths
 * follow. One test builds a 100000-deep chain to show the walks and removals do not recurse per
 * level.
 */
#include "menu_level.h"

#include <gtest/gtest.h>

#include "menu_tree.h"

using namespace menu;

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
}  // namespace

// ActionName gives the same fallback caption for 0 and for any out-of-range kind, negatives
// included.
TEST(MenuTypes, CaptionsAndOutOfRangeKinds) {
    EXPECT_EQ(ActionName(akDial), u("Набрать номер..."));
    EXPECT_EQ(ActionName(akDeleteHeard), u("Удалить прослушанные сообщения"));
    EXPECT_EQ(ActionName(0), u("- нет команды -"));
    EXPECT_EQ(ActionName(17), u("- нет команды -"));
    EXPECT_EQ(ActionName(-1), u("- нет команды -"));
    EXPECT_EQ(MenuTypeName(mlVoiceMailBox), u("Меню \"Голосовая почта - Прослушать (уровень 1)\""));
}

TEST(MenuLevelDefaults, FirstLevelIsTheRootMainMenu) {
    MenuTree tree;
    // The first level is added with ordinal 1, so its input variable is "Var1". A main menu gets
    // no default audio file.
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu, u("/opt/porterly/"));
    ASSERT_EQ(tree.levels.size(), 1u);
    const TMenuLevel& l = tree.levels[0];
    EXPECT_EQ(l.NodeId, root);
    EXPECT_EQ(l.InputVar, u("Var1"));
    EXPECT_EQ(l.RingCount, 2);
    EXPECT_EQ(l.InputByCount, 1);
    EXPECT_EQ(l.InputCharCount, 1);
    EXPECT_EQ(l.InputEndChar, QLatin1Char('#'));
    EXPECT_EQ(l.InputTimeOut, 20);
    EXPECT_EQ(l.UseActionTable, 1);
    EXPECT_EQ(l.AudioEnabled, 1);
    EXPECT_EQ(l.InputEnabled, 1);
    EXPECT_TRUE(l.AudioFile.isEmpty());
    // A main menu has no value rows, so ActionCount 2 puts the else entry at 0 and the time-out
    // entry at 1.
    ASSERT_EQ(l.ActionCount, 2);
    EXPECT_EQ(ActionName(l.Actions[l.elseIndex()].Kind), u("Завершить разговор"));
    EXPECT_EQ(ActionName(l.Actions[l.timeOutIndex()].Kind), u("Прослушать снова"));
}

TEST(MenuLevelDefaults, TablesAndPromptsByType) {
    struct Case {
        uint8_t type;
        int actionCount;
        std::vector<std::pair<const char*, int>> rows;
    };
    const Case cases[] = {
        {mlCommonMenu, 2, {}},
        {mlVoiceMailRecord, 5, {{"1", akHearMessage}, {"2", akReRecord}, {"3", akDeleteMessage}}},
        {mlVoiceMailBox, 2, {}},
        {mlVoiceMailPassword,
         6,
         {{"1", akGoToMenu}, {"2", akDeleteAll}, {"3", akDeleteHeard}, {"#", akLevelUp}}},
        {mlVoiceMailListen,
         7,
         {{"1", akRepeatMessage},
          {"4", akPrevMessage},
          {"6", akNextMessage},
          {"5", akDeleteMessage},
          {"#", akLevelUp}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Ordinal 3 gives "Var3" for every type. ActionCount must equal the vector's size, because
        // the index helpers derive from ActionCount.
        const TMenuLevel l = makeMenuLevel(c.type, 7, 3, u("/p/"));
        EXPECT_EQ(l.InputVar, u("Var3"));
        ASSERT_EQ(l.ActionCount, c.actionCount);
        ASSERT_EQ(l.Actions.size(), static_cast<size_t>(c.actionCount));
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(l.Actions[r].Value, u(c.rows[r].first));
            EXPECT_EQ(l.Actions[r].Kind, c.rows[r].second);
        }
        EXPECT_EQ(l.Actions[l.elseIndex()].Kind, akEndCall);
        EXPECT_TRUE(l.Actions[l.elseIndex()].Value.isEmpty());
        EXPECT_EQ(l.Actions[l.timeOutIndex()].Kind, akListenAgain);
    }
    const TMenuLevel box = makeMenuLevel(mlVoiceMailBox, 1, 1, u("/p/"));
    EXPECT_EQ(box.InputByCount, 0);
    // The prompt folder is put directly in front of the relative prompt name, so it must end in a
    // separator.
    EXPECT_EQ(box.BoxNoFile, u("/p/Audiofiles/VoicecMailNo.wav"));
    const TMenuLevel password = makeMenuLevel(mlVoiceMailPassword, 1, 1, u("/p/"));
    EXPECT_EQ(password.PswdByCount, 0);
    EXPECT_EQ(password.PswdEndChar, QLatin1Char('#'));
    EXPECT_EQ(password.PswdTimeOut, 20);
    EXPECT_EQ(password.Actions[0].ParamCount, 1);
    EXPECT_EQ(password.Actions[0].Params[0].Name, u("Меню"));
    // The go-to hint set for the password level has one line, unlike NewAction hints, which carry
    // carriage returns.
    EXPECT_FALSE(password.Actions[0].Params[0].Hint.contains(QChar(13)));
    EXPECT_EQ(password.Actions[1].ParamCount, 0);
    EXPECT_EQ(makeMenuLevel(mlVoiceMailListen, 1, 1, {}).DateFlags, 95);
    EXPECT_EQ(makeMenuLevel(mlVoiceMailRecord, 1, 1, u("/p/")).GreetingFile,
              u("/p/Audiofiles/Автоответчик.wav"));
}

TEST(NewAction, FillsParametersByKind) {
    const TCMD dial = NewAction(akDial, u("12"), u("note"));
    EXPECT_EQ(dial.ParamCount, 6);
    EXPECT_EQ(dial.Value, u("12"));
    EXPECT_EQ(dial.Note, u("note"));
    EXPECT_EQ(dial.Params[dpNumber].Value, u("F"));
    EXPECT_EQ(dial.Params[dpControl].Value, u("НЕТ"));
    EXPECT_EQ(dial.Params[dpTimeOut].Value, u("20"));
    EXPECT_EQ(dial.Params[dpNoAnswerLevel].Name, u("Не отвечает"));
    EXPECT_TRUE(dial.Params[dpNumber].Hint.contains(QChar(13)));

    TCMD changed = dial;
    // Reusing an action for a kind without parameters sets ParamCount to 0 but leaves the old
    // Params in place.
    NewAction(changed, akEndCall);
    EXPECT_EQ(changed.ParamCount, 0);
    EXPECT_EQ(changed.Params[0].Value, u("F"));  // kinds without parameters leave them

    const TCMD sub = NewAction(akCallSubroutine);
    EXPECT_EQ(sub.ParamCount, 1);
    EXPECT_EQ(sub.Params[0].Name, u("Подпрограмма"));
}

TEST(MenuTree, PreorderIndexesFollowTheShape) {
    MenuTree tree;
    const TNodeId root = tree.addNode(0, u("root"));
    const TNodeId a = tree.addNode(root, u("a"));
    const TNodeId b = tree.addNode(root, u("b"));
    const TNodeId a1 = tree.addNode(a, u("a1"));
    // In pre-order a node's children come before its later siblings: root 0, a 1, a1 2, b 3.
    // nodeAt past the end returns 0.
    EXPECT_EQ(tree.absoluteIndex(root), 0);
    EXPECT_EQ(tree.absoluteIndex(a), 1);
    EXPECT_EQ(tree.absoluteIndex(a1), 2);
    EXPECT_EQ(tree.absoluteIndex(b), 3);
    EXPECT_EQ(tree.nodeAt(3), b);
    EXPECT_EQ(tree.nodeAt(4), 0);
    EXPECT_EQ(tree.depth(a1), 2);
    // Removing a takes its subtree with it, so a1 is no longer found and b moves up to index 1.
    tree.removeNode(a);
    EXPECT_EQ(tree.absoluteIndex(a1), -1);
    EXPECT_EQ(tree.absoluteIndex(b), 1);
    EXPECT_EQ(tree.nodeCount(), 2);
}

// Rows and levels are found through what earlier look-ups noted; the vectors behind them change
// from outside (the editor edits `levels` directly), and every answer must follow.
TEST(MenuTree, LookUpsFollowChangesMadeAfterThem) {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("root"), mlMainMenu);
    std::vector<TNodeId> kids;
    for (int i = 0; i < 4; ++i) {
        kids.push_back(tree.addLevel(root, QString::number(i), mlCommonMenu));
    }
    // Checks that every level's index and every child of root's position match their real places
    // in the vectors.
    const auto expectFound = [&](const char* after) {
        SCOPED_TRACE(after);
        for (size_t i = 0; i < tree.levels.size(); ++i) {
            EXPECT_EQ(tree.levelIndexOf(tree.levels[i].NodeId), static_cast<int>(i));
        }
        const auto& row = tree.childrenOf(root);
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(tree.positionOf(row[i]), static_cast<int>(i));
        }
    };
    expectFound("made");
    const TNodeId middle = tree.newNodeId();
    ASSERT_TRUE(tree.insertNode(middle, root, 1, u("middle")));
    // Inserting at the front shifts every later level, so any index noted earlier must be checked
    // again.
    tree.levels.insert(tree.levels.begin(), makeMenuLevel(mlCommonMenu, middle, 6, {}));
    expectFound("a sibling and a level put in front");
    // After the front insertion, index 2 holds kids[0]'s level.
    tree.levels.erase(tree.levels.begin() + 2);
    EXPECT_EQ(tree.levelIndexOf(kids[0]), -1);
    expectFound("a level taken out");
    // levels[1] was root's level, so giving it kids[0]'s id leaves root without a level.
    tree.levels[1].NodeId = kids[0];
    EXPECT_EQ(tree.levelIndexOf(root), -1);
    EXPECT_EQ(tree.levelOf(kids[0]), &tree.levels[1]);
    expectFound("a level given to another node");
    tree.removeNode(kids[1]);
    EXPECT_EQ(tree.positionOf(kids[1]), -1);
    expectFound("a node removed");
    EXPECT_EQ(tree.depth(kids[2]), 1);
    // A removed node reports depth 0, and the remaining siblings keep depth 1.
    EXPECT_EQ(tree.depth(kids[1]), 0);
}

// Nothing on the way follows the depth of the tree with the call stack.
TEST(MenuTree, AChainDeeperThanTheStackRemovesAndWalks) {
    MenuTree tree;
    TNodeId parent = tree.addLevel(0, u("root"), mlMainMenu);
    const TNodeId top = parent;
    // 100000 nested levels; depth, subtree and removeNode must all work without a stack frame per
    // level.
    for (int i = 0; i < 100000; ++i) {
        parent = tree.addLevel(parent, u("x"), mlCommonMenu);
    }
    EXPECT_EQ(tree.depth(parent), 100000);
    EXPECT_EQ(tree.subtree(top).size(), 100001u);
    // Removing the root's only child removes the whole chain and its levels, which leaves only the
    // root.
    tree.removeNode(tree.childrenOf(top).at(0));
    EXPECT_EQ(tree.nodeCount(), 1);
    EXPECT_EQ(tree.levels.size(), 1u);
}

TEST(MenuTree, ListenChainIsThreeNestedLevelsMadeTogether) {
    MenuTree tree;
    const TNodeId root = tree.addLevel(0, u("Главное меню"), mlMainMenu);
    // Adds box, password and listen levels nested one inside another, and returns the box node.
    const TNodeId box = tree.addListenChain(root);
    ASSERT_NE(box, 0);
    ASSERT_EQ(tree.levels.size(), 4u);
    EXPECT_EQ(tree.levels[1].LevelType, mlVoiceMailBox);
    EXPECT_EQ(tree.levels[2].LevelType, mlVoiceMailPassword);
    EXPECT_EQ(tree.levels[3].LevelType, mlVoiceMailListen);
    const TNodeId password = tree.node(box)->children.at(0);
    const TNodeId messages = tree.node(password)->children.at(0);
    EXPECT_EQ(tree.text(messages), u("Прослушать ГС (уровень 3)"));
    // The password level's go-to parameter holds the decimal id of the listen level.
    EXPECT_EQ(tree.levelOf(password)->Actions[0].Params[0].Value, QString::number(messages));
    EXPECT_EQ(tree.addListenChain(root), 0);  // one chain a tree
    tree.removeNode(box);
    EXPECT_EQ(tree.levels.size(), 1u);
    // Once the chain is removed, a new one can be added.
    EXPECT_NE(tree.addListenChain(root), 0);
}
