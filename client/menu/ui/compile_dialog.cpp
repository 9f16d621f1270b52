/*
 * Runs the compile steps for one program in a modal dialog, with one row per step showing its
 * caption and a running, done or failed mark. Execute checks the name and the code, clears the
 * list and enters exec. showEvent fits the columns and starts a 500 ms single-shot timer. The
 * timer's handler gets the steps from the Steps callback and runs them through runCompileSteps,
 * adding a row as each step starts and marking it when it ends. The result stays crClosed unless
 * the steps end while the dialog is still shown; on crDone the dialog beeps and accepts if
 * auto-close is ticked.
 */
#include "compile_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace menu::ui {

namespace {

// The least width of the result column.
constexpr int kResultWidth = 70;  // the least; a larger font needs more

QString u(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

TformCompile::TformCompile(Steps steps, QWidget* parent)
    : QDialog(parent), steps_(std::move(steps)) {
    setObjectName(QStringLiteral("formCompile"));
    setWindowTitle(u("Компиляция дерева меню"));
    lvActs_ = new QTreeWidget;
    lvActs_->setObjectName(QStringLiteral("lvActs"));
    lvActs_->setRootIsDecorated(false);
    lvActs_->setHeaderLabels({u("Действие"), u("Результат")});
    lvActs_->header()->setStretchLastSection(false);
    lvActs_->header()->setSectionResizeMode(QHeaderView::Fixed);
    lvActs_->setSelectionMode(QAbstractItemView::NoSelection);
    labNote_ = new QLabel;
    labNote_->setObjectName(QStringLiteral("labNote"));
    labNote_->setWordWrap(true);
    labNote_->setTextFormat(Qt::PlainText);
    labNote_->hide();
    cbAutoClose_ = new QCheckBox(u("Закрыть автоматически при успешном завершении"));
    cbAutoClose_->setObjectName(QStringLiteral("cbAutoClose"));
    btnClose_ = new QPushButton(u("Закрыть"));
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TformCompile::TimerTimer);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbAutoClose_);
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvActs_);
    layout->addWidget(labNote_);
    layout->addLayout(buttons);
    resize(460, 200);
}

void TformCompile::fitColumns() {
    // The result column holds its title and each of the step's results whole.
    int result = std::max(kResultWidth, lvActs_->header()->sectionSizeHint(1));
    // The margin is the style's focus-frame margin plus 4, counted on both sides.
    const int margin = 2 * (lvActs_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 4);
    for (const QString& text : {stepRunning(), stepDone(), stepFailed()}) {
        result = std::max(result, lvActs_->fontMetrics().horizontalAdvance(text) + margin);
    }
    lvActs_->setColumnWidth(1, result);
    // The action column takes the viewport's width less the result column and 4 px, but never less
    // than its own title; a viewport of 440 and a result column of 70 give 366.
    lvActs_->setColumnWidth(0, std::max(lvActs_->header()->sectionSizeHint(0),
                                        lvActs_->viewport()->width() - result - 4));
}

void TformCompile::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Refitting on every resize makes the action column follow the dialog's width.
    fitColumns();
}

int TformCompile::Execute(const QString& programName, int32_t programCode) {
    // A name of only spaces, or a negative code, returns crNoProgram without showing the dialog or
    // asking for steps.
    if (programName.trimmed().isEmpty() || programCode < 0) {
        return crNoProgram;
    }
    // The result is reset to crClosed on each run, so a dialog closed before the steps end reports
    // that it was closed.
    result_ = crClosed;
    code_ = programCode;
    lvActs_->clear();
    labNote_->hide();
    setWindowTitle(u("Программа \"%1\"").arg(programName));
    exec();
    // Stopping the timer after exec keeps a dialog closed within the first 500 ms from starting
    // its steps later.
    timer_->stop();
    return result_;
}

void TformCompile::showNote(const QString& text) {
    labNote_->setText(text);
    // Only the first note grows the dialog; later calls just replace the text.
    if (labNote_->isHidden()) {
        // The dialog grows by the note, so that the rows keep their room.
        labNote_->show();
        resize(width(),
               height() + labNote_->heightForWidth(lvActs_->width()) + layout()->spacing());
    }
}

void TformCompile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitColumns();
    // Starting the timer on show lets the dialog paint before the first step runs.
    timer_->start();
}

void TformCompile::TimerTimer() {
    // With no Steps callback the list is empty.
    const std::vector<CompileStep> steps = steps_ ? steps_(code_) : std::vector<CompileStep>{};
    std::vector<QTreeWidgetItem*> rows;
    const TCompileResult result = runCompileSteps(
        steps,
        [&](int i) {
            rows.push_back(new QTreeWidgetItem(lvActs_, {steps[i].caption, stepRunning()}));
            // The new row paints before its step runs, while user input is left waiting.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        [&](int i, bool ok) {
            // The rows are pushed in the order the steps start, so index i is the row of step i.
            rows[i]->setText(1, ok ? stepDone() : stepFailed());
            if (!ok) {
                // On a failure the dialog is brought to the front and given the focus.
                activateWindow();
                setFocus();
            }
        });
    // A dialog already hidden keeps the crClosed that Execute set.
    if (!isVisible()) {
        return;  // closed while a step waited for the service
    }
    result_ = result;
    if (result == crDone) {
        QApplication::beep();
        if (cbAutoClose_->isChecked()) {
            accept();
        }
    }
}

}  // namespace menu::ui
