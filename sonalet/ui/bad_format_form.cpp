/*
 * Builds the format warning dialog: the icon sits beside the warning text and the bold question,
 * followed by the check box and then the Да and Нет buttons. Each button records its answer in
 * result_ before closing. Execute resets result_, seeds the check box from the caller, makes Нет
 * the default and focused button, and runs the dialog modally. It returns the answer and writes
 * back the check box's final state.
 */
#include "bad_format_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace sonalet::ui {

TformBadFormat::TformBadFormat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formBadFormat"));
    setWindowTitle(QStringLiteral("Предупреждение!"));
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    // The blanks are part of the text.
    auto* text = new QLabel(QStringLiteral(
        "Формат сохраняемого файла не совпадает с форматом,  используемым   Автосекретарем "
        "Velmor: 8 бит, моно, 11,025 кГц."));
    text->setWordWrap(true);
    // Keeps the wrapped warning from being squeezed narrower than 340 pixels.
    text->setMinimumWidth(340);
    auto* question = new QLabel(QStringLiteral("Преобразовать этот аудиофайл в нужный формат?"));
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    cbDontShow = new QCheckBox(QStringLiteral("Больше не показывать это предупреждение"));
    cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
    btnNo = new QPushButton(QStringLiteral("Нет"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnYes = new QPushButton(QStringLiteral("Да"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    connect(btnYes, &QPushButton::clicked, this, [this] {
        result_ = true;
        accept();
    });
    connect(btnNo, &QPushButton::clicked, this, [this] {
        result_ = false;
        reject();
    });

    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    texts->addSpacing(6);
    texts->addWidget(question);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(cbDontShow);
    layout->addLayout(buttons);
    // "Нет" comes first in the tab order and has the focus.
    setTabOrder(btnNo, btnYes);
    setTabOrder(btnYes, cbDontShow);
    // With SetFixedSize the dialog takes exactly its layout's size, so it cannot be resized, and
    // it follows the texts' size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TformBadFormat::Execute(bool& dontShowAgain) {
    // Reset on each call because closing the window without the buttons leaves result_ untouched,
    // and that case must report false.
    result_ = false;
    cbDontShow->setChecked(dontShowAgain);
    // Enter presses Нет unless the user moves the focus, so the conversion needs an explicit
    // choice.
    btnNo->setDefault(true);
    btnNo->setFocus();
    exec();
    // Read after exec however the dialog ended, so the check box's state comes back on Да, on Нет
    // and on close.
    dontShowAgain = cbDontShow->isChecked();
    return result_;
}

}  // namespace sonalet::ui
