// Seeded random sequences of the tree's commands as a user mixes them: adding levels, changing
// their settings, copying, cutting, pasting (the clipboard kept across undo and redo), deleting,
// moving, undoing and redoing. After every step the tree holds together and is exactly the state
// the history says it is in, with the same node identities; undoing everything brings back the
// first tree byte for byte, redoing everything the last one; all the while Qt's model tester
// watches that what the tree view is told of each change matches the tree.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <unordered_set>

#include "editor_test_support.h"

using namespace menu;
using namespace menu::testing;

namespace {

// What the tree is, exactly: its shape with identities and texts, and its level array.
struct State {
    struct Node {
        TNodeId id;
        TNodeId parent;
        QString text;
    };
    std::vector<Node> nodes;  // in pre-order
    std::vector<TMenuLevel> levels;
};

State stateOf(const MenuTree& t) {
    State s;
    for (TNodeId id : t.preorder()) {
        s.nodes.push_back({id, t.parentOf(id), t.text(id)});
    }
    s.levels = t.levels;
    return s;
}

// Whether the tree is in the state, compared where it lies.
bool isIn(const MenuTree& t, const State& s) {
    const auto& order = t.preorder();
    if (order.size() != s.nodes.size() || t.levels != s.levels) {
        return false;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const State::Node& n = s.nodes[i];
        if (order[i] != n.id || t.parentOf(n.id) != n.parent || t.text(n.id) != n.text) {
            return false;
        }
    }
    return true;
}

// Why the tree does not hold together; empty when it does: one main menu at the top, one
// level for each node and none without one, and the listen chain whole, once at most.
std::string treeProblem(const MenuTree& t) {
    if (t.topNodes().size() != 1 || !t.levelOf(t.topNodes()[0]) ||
        t.levelOf(t.topNodes()[0])->LevelType != mlMainMenu) {
        return "not one main menu at the top";
    }
    if (static_cast<int>(t.preorder().size()) != t.nodeCount() ||
        static_cast<int>(t.levels.size()) != t.nodeCount()) {
        return "nodes, walk and levels differ in number";
    }
    std::unordered_set<TNodeId> levelled;
    for (const TMenuLevel& l : t.levels) {
        if (!t.contains(l.NodeId) || !levelled.insert(l.NodeId).second) {
            return "a level without its own node: " + std::to_string(l.NodeId);
        }
    }
    int chains = 0;
    for (TNodeId id : t.preorder()) {
        const TMenuLevel& l = *t.levelOf(id);
        const auto& kids = t.childrenOf(id);
        const TMenuLevel* parent = t.levelOf(t.parentOf(id));
        if (id != t.topNodes()[0] && l.LevelType == mlMainMenu) {
            return "a second main menu";
        }
        // The mailbox level holds the password level alone; that one holds the message level
        // (and may hold menus beside it).
        const auto next = [&](uint8_t type) {
            return std::count_if(kids.begin(), kids.end(),
                                 [&](TNodeId k) { return t.levelOf(k)->LevelType == type; });
        };
        if ((l.LevelType == mlVoiceMailBox &&
             (kids.size() != 1 || next(mlVoiceMailPassword) != 1)) ||
            (l.LevelType == mlVoiceMailPassword && next(mlVoiceMailListen) != 1)) {
            return "a listen chain broken below " + t.text(id).toStdString();
        }
        if ((l.LevelType == mlVoiceMailPassword || l.LevelType == mlVoiceMailListen) &&
            parent->LevelType != l.LevelType - 1) {
            return "a listen level out of its chain";
        }
        chains += l.LevelType == mlVoiceMailBox ? 1 : 0;
    }
    return chains <= 1 ? std::string() : "two listen chains";
}

class RandomSteps {
public:
    explicit RandomSteps(unsigned seed) : rng_(seed) {}

    EditorRig& rig() { return r_; }

    // What the user does next. Now and then a move is followed by a copy or cut of levels
    // where it put them, an undo of the move and the paste: the path on which the clipboard's
    // levels change places before they are pasted.
    enum class Next { Undo, Redo, Command, CopyThere, Paste };
    Next next() {
        if (!planned_.empty()) {
            const Next n = planned_.front();
            planned_.pop_front();
            return n;
        }
        const int dice = pick(10);
        return dice < 2 ? Next::Undo : dice < 3 ? Next::Redo : Next::Command;
    }

    // One command that may change the tree (an undo and a redo are the caller's).
    void edit(Next what) {
        if (what == Next::Paste) {
            paste();
            return;
        }
        if (what == Next::CopyThere) {
            r_.editor.CopyMenus(siblingsBelow(lastPaste_), pick(2) == 0);
            return;
        }
        switch (pick(14)) {
            case 0:
            case 1:
            case 2:
                r_.editor.AddCommonMenu(anyNode());
                break;
            case 3:
                r_.editor.AddRecordMenu(anyNode());
                break;
            case 4:
                r_.editor.AddListenChain(anyNode());
                break;
            case 5:
                r_.editor.DeleteSelectedMenus(siblings());
                break;
            case 6:
            case 7:
                r_.editor.CopyMenus(siblings(), pick(2) == 0);
                break;
            case 8:
            case 9:
                paste();
                break;
            case 10:  // a move at once
                r_.editor.CopyMenus(siblings(), true);
                paste();
                break;
            default:
                changeLevel();
                break;
        }
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    TNodeId anyNode() {
        const auto& order = r_.tree().preorder();
        return order[pick(static_cast<int>(order.size()))];
    }
    // As a user goes on where he worked last, a third of the commands take the place of the
    // last paste: its children are selected, or a paste goes next to the clipboard's nodes.
    TNodeId lastPasteOr(TNodeId other) {
        return pick(3) == 0 && r_.tree().contains(lastPaste_) ? lastPaste_ : other;
    }
    void paste() {
        TNodeId target = anyNode();
        const auto& clip = r_.editor.clipboard();
        if (!clip.empty() && r_.tree().contains(clip.front()) && pick(2) == 0) {
            // Out to the clipboard's grandparent, or in to a sibling.
            const TNodeId parent = r_.tree().parentOf(clip.front());
            const auto& kids = r_.tree().childrenOf(parent);
            target = pick(2) == 0 ? r_.tree().parentOf(parent)
                                  : kids[pick(static_cast<int>(kids.size()))];
        }
        lastPaste_ = target == 0 ? r_.root() : target;
        const bool move = r_.editor.clipboardMode() == 2;
        r_.editor.PasteMenus(lastPaste_);
        if (move && pick(2) == 0) {
            planned_ = {Next::CopyThere, Next::Undo, Next::Paste};
        }
    }
    // One to three siblings, in a random order, as a selection may hold them.
    std::vector<TNodeId> siblings() {
        return siblingsBelow(lastPasteOr(r_.tree().parentOf(anyNode())));
    }
    std::vector<TNodeId> siblingsBelow(TNodeId parent) {
        std::vector<TNodeId> kids = r_.tree().childrenOf(parent);
        std::shuffle(kids.begin(), kids.end(), rng_);
        kids.resize(std::min<size_t>(kids.size(), 1 + pick(3)));
        return kids;
    }
    void changeLevel() {
        r_.editor.selectNode(anyNode());
        r_.host.selected = r_.editor.currentNode();
        switch (pick(5)) {
            case 0:
                r_.editor.setNumber(pick(6), 1 + pick(30));
                break;
            case 1:
                r_.editor.chooseKind(pick(4) - 1, pick(kActionKindCount));
                break;
            case 2:
                r_.editor.setRowValue(pick(3), QString::number(pick(100)));
                break;
            case 3:
                r_.editor.RenameLevel(QStringLiteral("Меню %1").arg(pick(1000)));
                break;
            default:
                r_.editor.setPromptFile(pick(10), QStringLiteral("/prompts/p%1.wav").arg(pick(9)));
                break;
        }
    }

    std::mt19937 rng_;
    EditorRig r_;
    TNodeId lastPaste_ = 0;
    std::deque<Next> planned_;
};

QStringList modelWarnings;

void noteWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        modelWarnings << text;
    }
}

}  // namespace

TEST(RandomSteps, TheTreeHoldsAndEveryUndoAndRedoReturnsExactly) {
    modelWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(noteWarning);
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE(seed);
        RandomSteps steps(seed);
        EditorRig& r = steps.rig();
        // Qt's model tester looks at the whole model on every change: on every fourth seed.
        std::optional<QAbstractItemModelTester> tester;
        if (seed % 4 == 1) {
            tester.emplace(&r.editor.model(),
                           QAbstractItemModelTester::FailureReportingMode::Warning);
        }
        const QByteArray first = r.stored();
        // states[k]: the tree once k groups of the history are done.
        std::vector<State> states{stateOf(r.tree())};
        size_t done = 0;
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE(step);
            const RandomSteps::Next next = steps.next();
            bool recorded = false;
            if (next == RandomSteps::Next::Undo && r.editor.UnDoCan()) {
                ASSERT_GT(done, 0u);
                r.editor.UndoMenuTree();
                --done;
            } else if (next == RandomSteps::Next::Redo && r.editor.ReDoCan()) {
                r.editor.RedoMenuTree();
                ++done;
            } else {
                const int cursor = r.history.cursor();
                steps.edit(next);
                recorded = r.history.cursor() != cursor;
            }
            ASSERT_EQ(treeProblem(r.tree()), "");
            if (recorded) {
                states.resize(done + 1);
                states.push_back(stateOf(r.tree()));
                ++done;
            } else {
                // Undone, redone or refused: exactly the state the history says.
                ASSERT_TRUE(isIn(r.tree(), states[done])) << "after " << done << " groups";
            }
            ASSERT_EQ(r.editor.canAddListenChain(), !r.tree().hasListenChain());
        }
        // Everything undone, one group at a time, brings back the first tree byte for byte;
        // everything redone, the last state there was.
        for (; done > 0; --done) {
            ASSERT_TRUE(r.editor.UnDoCan());
            r.editor.UndoMenuTree();
            ASSERT_TRUE(isIn(r.tree(), states[done - 1])) << "undo to " << done - 1;
        }
        EXPECT_FALSE(r.editor.UnDoCan());
        ASSERT_EQ(r.stored(), first);
        while (r.editor.ReDoCan()) {
            r.editor.RedoMenuTree();
            ++done;
            ASSERT_LT(done, states.size());
            ASSERT_TRUE(isIn(r.tree(), states[done])) << "redo to " << done;
        }
        ASSERT_EQ(done, states.size() - 1);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelWarnings.isEmpty()) << modelWarnings.join('\n').toStdString();
}
