// Seeded random sequences of edits: undoing them one step at a time passes back through every
// earlier state of the stored tree byte for byte, with the same node identities, and redoing
// them passes forward through the same states; all the while Qt's model tester watches that
// what the tree view is told of each change matches the tree.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <random>

#include "editor_test_support.h"

using namespace menu;
using namespace menu::testing;

namespace {

struct State {
    QByteArray stored;
    std::vector<TNodeId> ids;
    bool operator==(const State&) const = default;
};

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rng_(seed) {}

    State state() const { return {r_.stored(), r_.identities()}; }
    EditorRig& rig() { return r_; }

    // One random user action.
    void step() {
        switch (pick(12)) {
            case 0:
            case 1:
                r_.editor.AddCommonMenu(anyNode());
                break;
            case 2:
                r_.editor.AddRecordMenu(anyNode());
                break;
            case 3:
                r_.editor.AddListenChain(anyNode());
                break;
            case 4:
                r_.editor.DeleteSelectedMenus(siblings());
                break;
            case 5:
            case 6:
                r_.editor.CopyMenus(siblings(), pick(2) == 0);
                r_.editor.PasteMenus(anyNode());
                break;
            case 7:
                current();
                r_.editor.setNumber(pick(6), 1 + pick(30));
                break;
            case 8:
                current();
                r_.editor.chooseKind(pick(4) - 1, pick(kActionKindCount));
                break;
            case 9:
                current();
                r_.editor.setRowValue(pick(3), QString::number(pick(100)));
                break;
            case 10:
                current();
                r_.editor.RenameLevel(QStringLiteral("Меню %1").arg(pick(1000)));
                break;
            default:
                current();
                r_.editor.setPromptFile(pick(10), QStringLiteral("/prompts/p%1.wav").arg(pick(9)));
                break;
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    TNodeId anyNode() {
        const auto& order = r_.tree().preorder();
        return order[pick(static_cast<int>(order.size()))];
    }
    // One to three siblings, in a random order, as a selection may hold them.
    std::vector<TNodeId> siblings() {
        const TNodeId parent = r_.tree().parentOf(anyNode());
        std::vector<TNodeId> kids = r_.tree().childrenOf(parent);
        std::shuffle(kids.begin(), kids.end(), rng_);
        kids.resize(std::min<size_t>(kids.size(), 1 + pick(3)));
        return kids;
    }
    void current() {
        r_.editor.selectNode(anyNode());
        r_.host.selected = r_.editor.currentNode();
    }

    std::mt19937 rng_;
    EditorRig r_;
};

}  // namespace

QStringList modelWarnings;

void noteWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        modelWarnings << text;
    }
}

TEST(RandomUndo, EveryStateComesBackByteForByte) {
    modelWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(noteWarning);
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        RandomEdits edits(seed);
        EditorRig& r = edits.rig();
        QAbstractItemModelTester tester(&r.editor.model(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        std::vector<State> states{edits.state()};
        for (int i = 0; i < 60; ++i) {
            const int cursor = r.history.cursor();
            edits.step();
            if (r.history.cursor() != cursor) {
                states.push_back(edits.state());
            }
        }
        // Back to the start, one group at a time.
        for (size_t i = states.size() - 1; i > 0; --i) {
            ASSERT_TRUE(r.editor.UnDoCan());
            r.editor.UndoMenuTree();
            ASSERT_EQ(edits.state(), states[i - 1]) << "undo to state " << i - 1;
        }
        EXPECT_FALSE(r.editor.UnDoCan());
        // And forward again.
        for (size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(r.editor.ReDoCan());
            r.editor.RedoMenuTree();
            ASSERT_EQ(edits.state(), states[i]) << "redo to state " << i;
        }
        EXPECT_FALSE(r.editor.ReDoCan());
        EXPECT_EQ(r.editor.canAddListenChain(), !r.tree().hasListenChain());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelWarnings.isEmpty()) << modelWarnings.join('\n').toStdString();
}
