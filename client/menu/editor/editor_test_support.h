#pragma once
// What the editor's tests share: a host that notes what the editor asks of the window, an
// editor with the root made, and the tree's stored form to compare states byte for byte.

#include <QByteArray>
#include <QStringList>

#include "menu_editor.h"
#include "test_history.h"
#include "tree_blobs.h"

namespace menu::testing {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct TestHost : MenuEditorHost {
    QStringList messages;
    QStringList questions;
    bool answer = true;
    TNodeId selected = 0;
    int shown = 0;

    void showMessage(const QString& text, int) override { messages << text; }
    bool askYesNo(const QString& text, const QString&) override {
        questions << text;
        return answer;
    }
    TNodeId selectedNode() const override { return selected; }
    void showMenuLevel() override { ++shown; }
};

struct EditorRig {
    TestHost host;
    TestHistory history;
    MenuEditor editor{host, history, QString()};

    EditorRig() {
        editor.fileCheck = [](const QString&, bool* bad) {
            *bad = false;
            return true;
        };
        editor.EnsureMainMenu();
    }
    const MenuTree& tree() const { return editor.tree(); }
    TNodeId root() const { return tree().nodeAt(0); }
    TMenuLevel& level(TNodeId id) { return editor.model().levels().at(tree().levelIndexOf(id)); }
    // The tree as it is stored: its text and its levels blob.
    QByteArray stored() const { return treeText(tree()) + packLevelsBlob(tree()); }
    // Identities in pre-order, so that a comparison also sees who is who.
    std::vector<TNodeId> identities() const { return tree().preorder(); }
    TNodeId child(TNodeId parent, int position) const {
        return tree().childrenOf(parent).at(position);
    }
};

}  // namespace menu::testing
