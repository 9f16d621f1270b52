#include "widgets/fitted_message_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace widgets {

QString screenText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

FittedMessageBox::FittedMessageBox(Icon icon, const QString& title, const QString& text,
                                   StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent) {
    setTextFormat(Qt::PlainText);
}

void FittedMessageBox::showEvent(QShowEvent* event) {
    // Qt wraps a message past half the screen's width; the label asks for the
    // width of its longest line instead, as far as the screen allows.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        int longest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
        }
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const int room = s ? s->availableGeometry().width() * 3 / 4 : 800;
        label->setMinimumWidth(std::min(longest + 2, room));
    }
    QMessageBox::showEvent(event);
}

}  // namespace widgets
