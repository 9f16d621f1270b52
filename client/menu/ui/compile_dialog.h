#pragma once
// TformCompile, "Компиляция дерева меню": turns the tree into the program the channels run,
// one row per step (save the tree, compile it, check the program, store it) with its
// outcome. The steps start from a timer, so that the dialog shows before the first request.

#include <QDialog>
#include <functional>

#include "compile_steps.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace menu::ui {

class TformCompile : public QDialog {
    Q_OBJECT
public:
    // The steps for a program: each gets the program's code.
    using Steps = std::function<std::vector<CompileStep>(int32_t programCode)>;

    explicit TformCompile(Steps steps, QWidget* parent = nullptr);

    // Runs the steps for the program, modal; returns a TCompileResult.
    int Execute(const QString& programName, int32_t programCode);
    // A line below the steps, for what the user must know once they ended; hidden again by
    // the next Execute.
    void showNote(const QString& text);

    QTreeWidget* list() const { return lvActs_; }
    QLabel* note() const { return labNote_; }
    QCheckBox* autoClose() const { return cbAutoClose_; }
    QPushButton* closeButton() const { return btnClose_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TimerTimer();
    void fitColumns();

    Steps steps_;
    int32_t code_ = -1;
    int result_ = crClosed;
    QTreeWidget* lvActs_;
    QLabel* labNote_;
    QCheckBox* cbAutoClose_;
    QPushButton* btnClose_;
    QTimer* timer_;
};

}  // namespace menu::ui
