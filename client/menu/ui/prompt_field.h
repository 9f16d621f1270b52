#pragma once
// One prompt file of a level: its edit, "Выбрать" and the audio editor's button, and for the
// level's own prompt and the greeting the file's name under the edit. The field only shows
// and reports; the settings panel checks and stores.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace menu::ui {

class PromptField : public QWidget {
    Q_OBJECT
public:
    // `slot`: the level's audio slot 0..9; `name`: the edit's object name.
    PromptField(int slot, const QString& caption, const QString& name, bool showFileName,
                QWidget* parent = nullptr);

    int slot() const { return slot_; }
    QLineEdit* edit() const { return edit_; }
    QPushButton* chooseButton() const { return choose_; }
    QToolButton* soundEditorButton() const { return soundEditor_; }
    // Shows a file without reporting it.
    void setFile(const QString& file);

signals:
    // The typed text is to be stored: Enter (`enter`) or leaving the edit.
    void committed(bool enter);
    void chooseClicked();
    void soundEditorClicked();

private:
    void showName();

    int slot_;
    QLineEdit* edit_;
    QPushButton* choose_;
    QToolButton* soundEditor_;
    QLabel* fileName_ = nullptr;
    bool enterHandled_ = false;
};

}  // namespace menu::ui
