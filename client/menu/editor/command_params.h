#pragma once
// The parameter pop-up without its widgets: a copy of one action that the pop-up's rows
// edit, what each row offers and shows, and the action it gives back when it closes.

#include <QString>
#include <QStringList>
#include <vector>

#include "menu_tree.h"

namespace menu {

class CommandParams {
public:
    // How a parameter row is edited.
    enum class Editor {
        MenuList,  // a drop-down of the level's direct children
        List,      // a drop-down of fixed texts, logins or subroutines
        Text,      // a line edit
        Digits,    // a line edit taking digits only
    };

    // One entry of a drop-down: what it shows and what choosing it stores.
    struct Choice {
        QString text;
        QString value;
    };

    // The pop-up opens on `action` of the level of `levelNode`.
    CommandParams(const MenuTree& tree, TNodeId levelNode, const TCMD& action);

    const TCMD& edited() const { return edited_; }
    TNodeId levelNode() const { return levelNode_; }
    // Parameter rows (slots 0 .. rowCount() - 1).
    int rowCount() const { return edited_.ParamCount; }
    Editor editorOf(int slot) const;
    QString nameOf(int slot) const;
    QString hintOf(int slot) const;
    // A dial without supervision greys its last four rows: they matter only when the result
    // of the call is watched.
    bool rowDisabled(int slot) const;
    // What the value cell shows.
    QString cellText(int slot) const;

    // "Внутренний номер АТС": the number starts with a flash.
    bool useFlash() const { return useFlash_; }
    void setUseFlash(bool on) { useFlash_ = on; }

    // The entries of a drop-down row; `logins` and `subroutines` are the lists the console
    // fetched. `current` receives the index of the entry the row holds, or -1.
    std::vector<Choice> choices(int slot, const QStringList& logins, const QStringList& subroutines,
                                int* current = nullptr) const;
    // Stores a chosen entry. A menu row whose level is no longer a child of the action's
    // level is refused: `refusal` receives "Подменю с именем "…" не найдено!".
    bool choose(int slot, const Choice& choice, QString* refusal = nullptr);

    // The text a line edit starts with ("Номер" without its flash), and its commit.
    QString editText(int slot) const;
    void commitEdit(int slot, const QString& text);
    // Whether a key may be typed into a row's edit (the time-out takes digits only).
    bool keyAccepted(int slot, QChar key) const;

    // The action as the pop-up gives it back: the number with one flash in front when the box
    // is ticked and none elsewhere.
    TCMD finished() const;

private:
    const MenuTree& tree_;
    TNodeId levelNode_;
    TCMD edited_;
    bool useFlash_ = false;
};

// The dialled number without any flash "F", and with one in front when `flash`.
QString numberWithFlash(const QString& number, bool flash);

}  // namespace menu
