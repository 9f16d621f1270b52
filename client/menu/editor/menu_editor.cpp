#include "menu_editor.h"

#include <QHash>
#include <algorithm>
#include <unordered_set>

#include "tree_naming.h"

namespace menu {

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

constexpr int kErrorBox = 16;

bool isListenLevel(uint8_t type) {
    return type == mlVoiceMailBox || type == mlVoiceMailPassword || type == mlVoiceMailListen;
}

}  // namespace

MenuEditor::MenuEditor(MenuEditorHost& host, MenuHistory& history, QString promptFolder)
    : host_(host), history_(history), promptFolder_(std::move(promptFolder)) {}

TMenuLevel* MenuEditor::levelOfNode(TNodeId id) {
    auto& levels = model_.levels();
    const int i = tree().levelIndexOf(id);
    return i < 0 ? nullptr : &levels[i];
}

TMenuLevel* MenuEditor::current() {
    return tree().contains(currentNode_) ? levelOfNode(currentNode_) : nullptr;
}

const TMenuLevel* MenuEditor::currentLevel() const {
    return tree().contains(currentNode_) ? tree().levelOf(currentNode_) : nullptr;
}

int MenuEditor::CurLevel() const {
    return tree().contains(currentNode_) ? tree().levelIndexOf(currentNode_) : -1;
}

void MenuEditor::EnsureMainMenu() {
    if (tree().nodeCount() != 0) {
        return;
    }
    const TNodeId root = model_.addNode(0, u("Главное меню"));
    auto& levels = model_.levels();
    levels.push_back(
        makeMenuLevel(mlMainMenu, root, static_cast<int>(levels.size()) + 1, promptFolder_));
    currentNode_ = root;
}

bool MenuEditor::NewTree() {
    if (history_.IsChange() && !host_.askYesNo(u("Текущее дерево меню будет\rудалено. Продолжить?"),
                                               u("Создать новое дерево меню"))) {
        return false;
    }
    clearHistory();
    clipboard_.clear();
    clipboardMode_ = 0;
    model_.replaceTree(MenuTree{});
    currentNode_ = 0;
    EnsureMainMenu();
    host_.showMenuLevel();
    return true;
}

void MenuEditor::replaceTree(MenuTree tree) {
    clearHistory();
    clipboard_.clear();
    clipboardMode_ = 0;
    model_.replaceTree(std::move(tree));
    currentNode_ = this->tree().nodeAt(0);
    host_.showMenuLevel();
}

// A new level of the type with its defaults, its node the last child of `parent`, recorded
// as inserted in a new undo group.
TNodeId MenuEditor::addLevel(TNodeId parent, const QString& text, uint8_t type) {
    const TNodeId id = model_.addNode(parent, text);
    auto& levels = model_.levels();
    levels.push_back(makeMenuLevel(type, id, static_cast<int>(levels.size()) + 1, promptFolder_));
    return id;
}

TNodeId MenuEditor::AddCommonMenu(TNodeId selected) {
    const TMenuLevel* at = tree().levelOf(selected);
    if (!at || at->LevelType == mlVoiceMailBox) {
        return 0;
    }
    const TNodeId id = addLevel(selected, QString(), mlCommonMenu);
    model_.setText(id, submenuName(tree(), id));
    recordInserted(id, history_.GetNextID());
    return id;
}

TNodeId MenuEditor::AddRecordMenu(TNodeId selected) {
    const TMenuLevel* at = tree().levelOf(selected);
    if (!at || at->LevelType == mlVoiceMailBox) {
        return 0;
    }
    const TNodeId id = addLevel(selected, recordMenuName(), mlVoiceMailRecord);
    recordInserted(id, history_.GetNextID());
    return id;
}

TNodeId MenuEditor::AddListenChain(TNodeId selected) {
    const TMenuLevel* at = tree().levelOf(selected);
    if (!at || at->LevelType == mlVoiceMailBox || !canAddListenChain()) {
        return 0;
    }
    // The password level's "1" row leads to the message level, so that level's identity is
    // known before the first of the three is recorded: each entry then holds its level whole.
    const TNodeId box = model_.newNodeId();
    const TNodeId password = model_.newNodeId();
    const TNodeId messages = model_.newNodeId();
    const int32_t group = history_.GetNextID();
    const struct {
        TNodeId id;
        TNodeId parent;
        uint8_t type;
    } chain[] = {{box, selected, mlVoiceMailBox},
                 {password, box, mlVoiceMailPassword},
                 {messages, password, mlVoiceMailListen}};
    for (int i = 0; i < 3; ++i) {
        const auto& c = chain[i];
        model_.insertNode(c.id, c.parent, static_cast<int>(tree().childrenOf(c.parent).size()),
                          listenLevelName(i + 1));
        auto& levels = model_.levels();
        levels.push_back(
            makeMenuLevel(c.type, c.id, static_cast<int>(levels.size()) + 1, promptFolder_));
        if (c.type == mlVoiceMailPassword) {
            levels.back().Actions[0].Params[0].Value = QString::number(messages);
        }
        recordInserted(c.id, group);
    }
    return box;
}

std::vector<TNodeId> MenuEditor::topsOf(const std::vector<TNodeId>& nodes) const {
    const std::unordered_set<TNodeId> given(nodes.begin(), nodes.end());
    std::vector<TNodeId> tops;
    for (TNodeId id : nodes) {
        bool below = false;
        for (TNodeId up = tree().parentOf(id); up != 0 && !below; up = tree().parentOf(up)) {
            below = given.count(up) != 0;
        }
        if (tree().contains(id) && !below) {
            tops.push_back(id);
        }
    }
    return tops;
}

bool MenuEditor::canDelete(TNodeId id) const {
    const TMenuLevel* l = tree().levelOf(id);
    return tree().contains(id) && id != tree().nodeAt(0) &&
           !(l && (l->LevelType == mlVoiceMailPassword || l->LevelType == mlVoiceMailListen));
}

void MenuEditor::DeleteSelectedMenus(const std::vector<TNodeId>& selection) {
    if (selection.empty() || selection.front() == tree().nodeAt(0)) {
        return;
    }
    // A node below another selected one goes with it.
    std::vector<TNodeId> tops = topsOf(selection);
    std::erase_if(tops, [&](TNodeId id) { return !canDelete(id); });
    if (!tops.empty()) {
        deleteRecorded(tops, history_.GetNextID());
        host_.historyChanged();
    }
    clipboard_.clear();
    clipboardMode_ = 0;
    afterRemoval();
}

// The current level follows the selection once nodes went away.
void MenuEditor::afterRemoval() {
    if (!tree().levelOf(currentNode_)) {
        const TNodeId selected = host_.selectedNode();
        currentNode_ = tree().levelOf(selected) ? selected : 0;
    }
    host_.showMenuLevel();
}

void MenuEditor::CopyMenus(const std::vector<TNodeId>& selection, bool cut) {
    if (selection.empty() || selection.front() == tree().nodeAt(0)) {
        return;
    }
    clipboard_ = topsOf({selection.rbegin(), selection.rend()});
    const bool listen = std::any_of(clipboard_.begin(), clipboard_.end(), [&](TNodeId id) {
        const TMenuLevel* l = tree().levelOf(id);
        return l && isListenLevel(l->LevelType);
    });
    if (listen) {
        clipboard_.clear();
        clipboardMode_ = 0;
        return;
    }
    clipboardMode_ = cut ? 2 : 1;
}

// One node of a paste: what it is made from and where it goes.
struct MenuEditor::Paste {
    TNodeId source;
    TNodeId id;      // the node made
    TNodeId parent;  // its parent once made
    QString text;
    TMenuLevel level;
};

void MenuEditor::PasteMenus(TNodeId target) {
    if (clipboard_.empty() || clipboardMode_ == 0) {
        return;
    }
    // Nodes deleted since they were copied end the clipboard.
    for (TNodeId id : clipboard_) {
        if (!tree().contains(id)) {
            clipboard_.clear();
            clipboardMode_ = 0;
            return;
        }
    }
    const TMenuLevel* at = tree().levelOf(target);
    if (!at || at->LevelType == mlVoiceMailBox) {
        return;  // a mailbox level takes no other children
    }
    // The clipboard's nodes as the tree holds them now: an undo may have put one of them
    // inside another since they were noted, and then it comes with that one, once.
    const std::vector<TNodeId> clipped = topsOf(clipboard_);
    for (TNodeId id : clipped) {
        if (tree().isWithin(target, id)) {
            return;  // no paste into the copied subtree itself
        }
    }
    const bool move = clipboardMode_ == 2;
    // Everything pasted is known and checked before anything changes. The pasted tops are
    // named as they are made, before a move takes the cut nodes away: by their place after
    // the target's children as they are, and by the record menus the tree then holds.
    std::vector<Paste> plan;
    QHash<TNodeId, TNodeId> copyOf;
    int tops = 0;
    int records = static_cast<int>(
        std::count_if(tree().levels.begin(), tree().levels.end(),
                      [](const TMenuLevel& l) { return l.LevelType == mlVoiceMailRecord; }));
    const int targetChildren = static_cast<int>(tree().childrenOf(target).size());
    for (TNodeId top : clipped) {
        for (TNodeId source : tree().subtree(top)) {
            const TMenuLevel* l = tree().levelOf(source);
            if (!l) {
                host_.showMessage(u("Ошибка! Отрицательный индекс элемента меню!"), kErrorBox);
                return;
            }
            if (l->LevelType != mlCommonMenu && l->LevelType != mlVoiceMailRecord) {
                host_.showMessage(u("Ошибка! Вставляется неподходящий тип меню!"), kErrorBox);
                return;
            }
            const TNodeId id = move ? source : model_.newNodeId();
            copyOf.insert(source, id);
            const TNodeId parent = source == top ? target : copyOf.value(tree().parentOf(source));
            QString text = tree().text(source);
            if (source == top) {
                ++tops;
                text = l->LevelType == mlCommonMenu
                           ? submenuNameAt(tree(), target, targetChildren + tops)
                           : pastedRecordMenuName(records + 1);
            }
            if (l->LevelType == mlVoiceMailRecord) {
                ++records;
            }
            plan.push_back({source, id, parent, text, *l});
        }
    }
    // References from the pasted levels into the pasted set name the copies.
    auto remap = [&](TCMD& a) {
        auto swap = [&](int slot) {
            bool ok = false;
            const TNodeId ref = a.Params[slot].Value.toInt(&ok);
            if (ok && copyOf.contains(ref)) {
                a.Params[slot].Value = QString::number(copyOf.value(ref));
            }
        };
        if (a.Kind == akGoToMenu) {
            swap(0);
        } else if (a.Kind == akDial) {
            swap(dpBusyLevel);
            swap(dpNoAnswerLevel);
        }
    };
    for (Paste& p : plan) {
        p.level.NodeId = p.id;
        remap(p.level.OneAction);
        for (TCMD& a : p.level.Actions) {
            remap(a);
        }
    }

    const int32_t group = history_.GetNextID();
    if (move) {
        // The levels keep their identities, so every reference to them stays valid.
        deleteRecorded(clipped, group);
    }
    // The copies go after the target's children in one change of the view.
    std::vector<MenuTreeModel::NewNode> nodes;
    std::vector<TNodeId> made;
    nodes.reserve(plan.size());
    made.reserve(plan.size());
    int row = static_cast<int>(tree().childrenOf(target).size());
    for (const Paste& p : plan) {
        nodes.push_back({p.id, p.parent, p.parent == target ? row++ : 0, p.text});
        made.push_back(p.id);
    }
    model_.insertNodes(nodes);
    auto& levels = model_.levels();
    levels.reserve(levels.size() + plan.size());
    for (Paste& p : plan) {
        levels.push_back(std::move(p.level));
    }
    recordInserted(made, group);
    host_.historyChanged();
    if (move) {
        clipboard_.clear();
        clipboardMode_ = 0;
    }
    afterRemoval();
}

void MenuEditor::selectNode(TNodeId id) {
    if (tree().levelOf(id)) {
        currentNode_ = id;
        host_.showMenuLevel();
    }
}

void MenuEditor::RenameLevel(const QString& text) {
    const QString name = cleanNodeName(text);
    if (!current() || tree().text(currentNode_) == name) {
        return;
    }
    StoreMenuUndo(currentNode_);
    model_.setText(currentNode_, name);
}

}  // namespace menu
