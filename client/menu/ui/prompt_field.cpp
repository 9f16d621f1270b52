/*
 * Builds one prompt-file row and turns the edit's signals into committed(). The row has a caption
 * across the top, the edit with its two buttons below, and optionally a bold label with the file's
 * name. Enter emits committed(true) and sets a flag, so the editingFinished that Qt sends after
 * returnPressed is swallowed; leaving the edit any other way emits committed(false). setFile()
 * writes the edit with its signals blocked, so a change made in code neither commits nor passes
 * through textChanged; it refreshes the tooltip and the name itself.
 */
#include "prompt_field.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace menu::ui {

PromptField::PromptField(int slot, const QString& caption, const QString& name, bool showFileName,
                         QWidget* parent)
    : QWidget(parent), slot_(slot) {
    edit_ = new QLineEdit;
    edit_->setObjectName(name);
    // The slot is also kept on the edit as the dynamic property "slot", so it can be read from the
    // QLineEdit alone.
    edit_->setProperty("slot", slot);
    choose_ = new QPushButton(QStringLiteral("Выбрать"));
    choose_->setObjectName(name + QStringLiteral("Open"));
    soundEditor_ = new QToolButton;
    soundEditor_->setObjectName(name + QStringLiteral("Sonalet"));
    soundEditor_->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    soundEditor_->setToolTip(QStringLiteral("Звуковой редактор"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption), 0, 0, 1, 3);
    layout->addWidget(edit_, 1, 0);
    layout->addWidget(choose_, 1, 1);
    layout->addWidget(soundEditor_, 1, 2);
    // Only the edit's column stretches; the two buttons keep their natural width.
    layout->setColumnStretch(0, 1);
    if (showFileName) {
        fileName_ = new QLabel;
        fileName_->setObjectName(name + QStringLiteral("Name"));
        fileName_->setTextFormat(Qt::PlainText);  // the file's name as typed
        QFont f = fileName_->font();
        f.setBold(true);
        fileName_->setFont(f);
        layout->addWidget(fileName_, 2, 0, 1, 3);
    }

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        edit_->setToolTip(text.trimmed());
        showName();
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        enterHandled_ = true;
        emit committed(true);
    });
    connect(edit_, &QLineEdit::editingFinished, this, [this] {
        if (enterHandled_) {
            // The flag is cleared here, so the next time focus leaves without Enter it commits
            // again.
            enterHandled_ = false;
            return;
        }
        emit committed(false);
    });
    connect(choose_, &QPushButton::clicked, this, &PromptField::chooseClicked);
    connect(soundEditor_, &QToolButton::clicked, this, &PromptField::soundEditorClicked);
}

void PromptField::setFile(const QString& file) {
    const QSignalBlocker block(edit_);
    edit_->setText(file);
    edit_->setToolTip(file.trimmed());
    // Setting the text leaves the cursor at the end; moving it to 0 shows the start of a long path
    // instead.
    edit_->setCursorPosition(0);
    showName();
}

void PromptField::showName() {
    if (fileName_) {
        // Only the last path component of the trimmed text is shown, so a path ending in a
        // separator shows an empty name.
        fileName_->setText(QFileInfo(edit_->text().trimmed()).fileName());
    }
}

}  // namespace menu::ui
