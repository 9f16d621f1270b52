#include "widgets/whole_text_tip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include "widgets/plain_tool_tip.h"

namespace widgets {

QString wrappedToWidth(const QString& text, const QFont& font, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

void showWholeTextTip(const QPoint& at, const QString& text, QWidget* w, const QRect& rect) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) {
        screen = w->screen();
    }
    // No wider than three quarters of the screen, as a list: the rest of the screen is room
    // for the tip's margins, and for placing it beside the mouse.
    const int room = screen->availableGeometry().width() * 3 / 4;
    QToolTip::showText(at, plainToolTip(wrappedToWidth(text, QToolTip::font(), room)), w, rect);
}

}  // namespace widgets
