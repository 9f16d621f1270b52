#include "message_box.h"

#include <QMessageBox>

namespace ui {

QString screenText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void showMessage(QWidget* owner, const QString& text, MsgType type) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (type == MsgType::Error) {
        icon = QMessageBox::Critical;
    } else if (type == MsgType::Warning) {
        icon = QMessageBox::Warning;
    }
    QMessageBox box(icon, msgCaption(static_cast<int>(type)), screenText(text), QMessageBox::Ok,
                    owner);
    box.exec();
}

}  // namespace ui
