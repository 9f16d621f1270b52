#pragma once
// The settings panel of the current level, the right half of the sheet "Дерево меню": the
// level's type and name, then the groups its type uses, top to bottom in the order the call
// meets them. Every control writes its change straight into the level through the editor,
// which records the level for undo first.

#include <QScrollArea>
#include <QWidget>
#include <array>

#include "action_table.h"
#include "menu_services.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;

namespace menu::ui {

class PromptField;

class LevelPanel : public QWidget {
    Q_OBJECT
public:
    LevelPanel(MenuEditor& editor, const MenuServices& services, QWidget* parent = nullptr);

    // Fills the panel from the current level, or empties it when there is none.
    void ShowMenuLevel();
    // Commits the text or number being typed in a field (before a tool button acts or
    // another level is shown).
    void commitEditing();

    ActionTable* actions() const { return gbActs_; }
    PromptField* prompt(int slot) const { return prompts_[slot]; }
    QLineEdit* nameEdit() const { return edMenuName_; }
    QSpinBox* numberEdit(int tag) const { return numbers_[tag]; }
    QLineEdit* varEdit() const { return edCommonVar_; }
    QComboBox* loginBox() const { return cbLogin_; }
    QGroupBox* audioGroup() const { return gbAudioFile_; }
    QGroupBox* inputGroup() const { return gbInput_; }
    QPushButton* dateFormatButton() const { return btnSetDateFormat_; }

private:
    QGroupBox* group(const char* name);
    // The width the column of groups needs for the widest level type, in the font now.
    int widestLevelWidth();
    void ShowMenuTypeGroups(int type);
    void fillLogins(const TMenuLevel& l);
    void promptCommitted(PromptField* field, bool enter);
    void promptChosen(PromptField* field);
    void numberChanged(int tag, int value);
    void varCommitted();
    void renameCommitted();
    void countRadios();
    void dateFormatClicked();
    bool eventFilter(QObject* watched, QEvent* event) override;

    MenuEditor& editor_;
    const MenuServices& services_;
    bool filling_ = false;
    QStringList logins_;

    QVBoxLayout* layout_;
    QVBoxLayout* column_;
    QSpacerItem* columnWidth_;
    QLabel* labTypeMenuName_;
    QWidget* nameLine_;
    QLineEdit* edMenuName_;
    QGroupBox* gbRingCount_;
    QGroupBox* gbAudioFile_;
    QGroupBox* gbGreeting_;
    QGroupBox* gbVoMailNo_;
    QGroupBox* gbPassword_;
    QGroupBox* gbPasswordInput_;
    QGroupBox* gbHearVoiceMsg_;
    QGroupBox* gbInput_;
    ActionTable* gbActs_;
    std::array<PromptField*, 10> prompts_{};
    std::array<QSpinBox*, 6> numbers_{};
    QComboBox* cbLogin_;
    QRadioButton* rbtnCommonCharCount_;
    QRadioButton* rbtnCommonEndedChar_;
    QComboBox* cbCommonEndedChar_;
    QLabel* labCommonVar_;
    QLineEdit* edCommonVar_;
    QRadioButton* rbtnPswdCharCount_;
    QRadioButton* rbtnPswdEndedChar_;
    QComboBox* cbPswdEndedChar_;
    QLabel* labDateFormat_;
    QPushButton* btnSetDateFormat_;
};

// The scrolling view of the level panel: it asks for the room the panel takes at the
// widest level type, beside a vertical scroll bar, so that a window sized from its
// contents shows every level without sideways scrolling. A smaller view scrolls.
class LevelPanelScroll : public QScrollArea {
public:
    explicit LevelPanelScroll(LevelPanel* panel, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

}  // namespace menu::ui
