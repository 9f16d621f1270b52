// Times the menu-tree editor's structural commands on big trees shown in its tree view with
// every node expanded, each command run as the tool bar and the Edit menu run it:
// - a chain of 5,000 nested levels below the main menu: its top selected and deleted, and
//   the deletion undone;
// - 6,000 sibling levels below the main menu, all selected: copied and pasted below the main
//   menu, the paste undone, then deleted, and the deletion undone; then every second one of
//   them selected (3,000 rows apart, each a change of its own for the view) deleted, and that
//   undone.
// The clock stops once the view has taken the change and laid itself out again. Min and
// median of 3 runs each; goal under one second. Offscreen.
//
// Usage: menu_edit_bench [chain levels] [siblings]   (defaults 5000 and 6000)

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "menu_tree_editor.h"
#include "sample_trees.h"
#include "test_history.h"

using namespace menu;

namespace {

// What a step left behind, checked after each run.
struct Outcome {
    int nodes = 0;
    bool ok = true;
};

class Bench {
public:
    Bench() {
        ui::MenuServices services;
        services.message = [this](const QString& text, int) {
            std::printf("  message: %s\n", qPrintable(text));
            failed_ = true;
        };
        services.askYesNo = [](const QString&, const QString&) { return true; };
        services.status = [](const QString&) {};
        services.activeLogins = [] { return std::optional<QStringList>(QStringList()); };
        services.subroutineNames = [] { return std::optional<QStringList>(QStringList()); };
        services.fileCheck = [](const QString&, bool* bad) {
            *bad = false;
            return true;
        };
        sheet_ = std::make_unique<ui::MenuTreeEditor>(history_, std::move(services), QString());
        sheet_->resize(1000, 720);
        sheet_->show();
        settle();
    }

    ui::MenuTreeEditor& sheet() { return *sheet_; }
    const MenuTree& tree() { return sheet_->editor().tree(); }
    bool failed() const { return failed_; }

    // The view takes what is pending (its delayed layout, a paint) before the clock stops.
    void settle() {
        QApplication::processEvents();
        sheet_->treeView()->viewport()->repaint();
        QApplication::processEvents();
    }

    // A tree shown as a load shows it: expanded, the main menu selected.
    void show(const MenuTree& t) {
        sheet_->replaceTree(MenuTree(t));
        settle();
    }

    // The children of a node selected, all of them or every `step`-th from the first.
    void selectChildren(TNodeId parent, int step = 1) {
        const auto& kids = tree().childrenOf(parent);
        QItemSelectionModel* s = sheet_->treeView()->selectionModel();
        const MenuTreeModel& model = sheet_->editor().model();
        QItemSelection chosen;
        if (step == 1) {
            chosen.select(model.indexOf(kids.front()), model.indexOf(kids.back()));
        } else {
            for (size_t i = 0; i < kids.size(); i += static_cast<size_t>(step)) {
                chosen.select(model.indexOf(kids[i]), model.indexOf(kids[i]));
            }
        }
        s->setCurrentIndex(model.indexOf(kids.front()), QItemSelectionModel::NoUpdate);
        s->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
    }

private:
    menu::testing::TestHistory history_;
    std::unique_ptr<ui::MenuTreeEditor> sheet_;
    bool failed_ = false;
};

// Min and median of three runs of `run`, each after its own untimed `prepare`; `check` looks
// at what the run left.
bool measure(const char* what, const std::function<void()>& prepare,
             const std::function<void()>& run, const std::function<bool()>& check) {
    std::vector<double> ms;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        ok &= check();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-40s min %9.1f ms  median %9.1f ms  (goal < 1000)%s\n", what, ms[0], ms[1],
                ok ? "" : "  FAILED");
    std::fflush(stdout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int chain = argc > 1 ? std::max(2, atoi(argv[1])) : 5000;
    const int siblings = argc > 2 ? std::max(2, atoi(argv[2])) : 6000;
    Bench b;
    ui::MenuTreeEditor& sheet = b.sheet();
    bool ok = true;

    const MenuTree chainTree = sample::chainTree(chain + 1);
    const int chainNodes = chainTree.nodeCount();
    std::printf("a chain of %d levels below the main menu, expanded\n", chain);
    const auto top = [&] { return b.tree().childrenOf(b.tree().nodeAt(0)).front(); };
    const auto chainSelected = [&] {
        b.show(chainTree);
        sheet.selectNode(top());
        b.settle();
    };
    ok &= measure(
        "delete its top", chainSelected,
        [&] {
            sheet.DeleteMenus();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == 1; });
    ok &= measure(
        "undo the deletion",
        [&] {
            chainSelected();
            sheet.DeleteMenus();
            b.settle();
        },
        [&] {
            sheet.Undo();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == chainNodes; });

    const MenuTree row = sample::siblingTree(siblings + 1);
    const int rowNodes = row.nodeCount();
    std::printf("%d sibling levels below the main menu, all selected\n", siblings);
    const auto rowSelected = [&] {
        b.show(row);
        b.selectChildren(b.tree().nodeAt(0));
    };
    const auto copied = [&] {
        rowSelected();
        sheet.CopyMenus();
        sheet.selectNode(b.tree().nodeAt(0));
        b.settle();
    };
    ok &= measure(
        "paste them below the main menu", copied,
        [&] {
            sheet.PasteMenus();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == 2 * rowNodes - 1; });
    ok &= measure(
        "undo the paste",
        [&] {
            copied();
            sheet.PasteMenus();
            b.settle();
        },
        [&] {
            sheet.Undo();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == rowNodes; });
    ok &= measure(
        "delete them", rowSelected,
        [&] {
            sheet.DeleteMenus();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == 1; });
    ok &= measure(
        "undo the deletion",
        [&] {
            rowSelected();
            sheet.DeleteMenus();
            b.settle();
        },
        [&] {
            sheet.Undo();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == rowNodes; });
    const auto everySecond = [&] {
        b.show(row);
        b.selectChildren(b.tree().nodeAt(0), 2);
    };
    const int half = (siblings + 1) / 2;
    ok &= measure(
        "delete every second one", everySecond,
        [&] {
            sheet.DeleteMenus();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == rowNodes - half; });
    ok &= measure(
        "undo that deletion",
        [&] {
            everySecond();
            sheet.DeleteMenus();
            b.settle();
        },
        [&] {
            sheet.Undo();
            b.settle();
        },
        [&] { return b.tree().nodeCount() == rowNodes; });
    ok &= !b.failed();
    return ok ? 0 : 1;
}
