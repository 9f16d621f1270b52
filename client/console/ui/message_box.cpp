/*
 * Shows the console's modal message boxes: an OK-only box whose icon and caption follow the
 * message type, and a Yes/No question with Russian button texts and a chosen default. Both pass
 * their text through screenText and use ConsoleMessageBox, which widens the label before showing.
 */
#include "message_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace ui {

namespace {

// Qt wraps a message past half the screen's width; the console's texts carry
// their own line breaks, so a line is wrapped only when the screen cannot hold
// it: the label asks for the width of its longest line.
class ConsoleMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // qt_msgbox_label is the object name Qt gives the box's text label; when it is not found,
        // the box keeps Qt's own wrapping.
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            int longest = 0;
            for (const QString& line : label->text().split(QLatin1Char('\n'))) {
                longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
            }
            const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            // With 1920 available pixels the room is 1440: a 1000-pixel line gets a 1002-pixel
            // minimum width, while a 2000-pixel line is capped at 1440 and wraps. Without a
            // screen, 800 is used.
            const int room = s ? s->availableGeometry().width() * 3 / 4 : 800;
            label->setMinimumWidth(std::min(longest + 2, room));
        }
        QMessageBox::showEvent(event);
    }
};

QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
        case MsgType::Error:
            return QMessageBox::Critical;
        case MsgType::Warning:
            return QMessageBox::Warning;
        default:
            return QMessageBox::Information;
    }
}

}  // namespace

QString screenText(const QString& text) {
    QString s = text;
    // Pairs go first: replacing lone carriage returns first would turn each pair into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void showMessage(QWidget* owner, const QString& text, MsgType type) {
    ConsoleMessageBox box(iconOf(type), msgCaption(static_cast<int>(type)), screenText(text),
                          QMessageBox::Ok, owner);
    box.exec();
}

bool askYesNo(QWidget* owner, const QString& caption, const QString& text, bool yesIsDefault) {
    ConsoleMessageBox box(QMessageBox::Question, caption, screenText(text),
                          QMessageBox::Yes | QMessageBox::No, owner);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace ui
