/*
 * Shows the tool tips that widgets give in a frameless window of its own, in place of Qt's tip
 * label. HintFilter is installed as an event filter. It first lets the hovered widget answer its
 * tool-tip event. If Qt's tip then became visible, the filter reads its text, hides it and hands
 * the text as plain words to one TMyHintWindow, made on first use. ActivateHint wraps the text to
 * fit the screen, then sizes, places and shows the window, fading it in for style 1; paintEvent
 * draws the stored lines. Leaving, a click, a key or deactivation hides it.
 */
#include "hint_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "gradient.h"
#include "look.h"
#include "widgets/whole_text_tip.h"

namespace {

// The preferred width of a hint's lines; the screen's room for windows bounds it too.
constexpr int kLineWidth = 400;

// Room round the text: style 0 and style 1.
QMargins marginsFor(int style) {
    // Any style other than 1 gets the narrow margins.
    return style == 1 ? QMargins(8, 5, 8, 5) : QMargins(5, 3, 5, 3);
}

// A tool tip's text as the user reads it: one that Qt takes as markup (a text that looks like
// markup is handed on escaped, `plainToolTip`) in plain words, line breaks of either kind as
// new lines.
QString plainText(const QString& tip) {
    QString text =
        Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    // "\r\n" is replaced before a lone '\r', so a two-character break becomes one new line, not
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

TMyHintWindow::TMyHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Only style 1 needs it: its paint leaves the corners outside the rounded outline undrawn, so
    // they show through.
    setAttribute(Qt::WA_TranslucentBackground, HintStyle == 1);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QToolTip::font());
}

QRect TMyHintWindow::textRect() const {
    return rect().marginsRemoved(marginsFor(HintStyle));
}

void TMyHintWindow::ActivateHint(QPoint mouse, const QString& text) {
    text_ = text;
    const QScreen* screen = QGuiApplication::screenAt(mouse);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, a 1024x768 room at the mouse stands in.
    const QRect room = screen ? screen->availableGeometry() : QRect(mouse, QSize(1024, 768));
    const QMargins margins = marginsFor(HintStyle);
    // The margins come off, so the framed window fits the room; the floor of 1 keeps the wrap
    // width positive. Example: style 0 on an 840-px room gives min(400, 830) = 400.
    const int lineWidth =
        std::max(1, std::min(kLineWidth, room.width() - margins.left() - margins.right()));
    const QFontMetrics fm(font());
    lines_ = widgets::wrappedToWidth(text, font(), lineWidth);
    int width = 0;
    const QStringList lines = lines_.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        width = std::max(width, fm.horizontalAdvance(line));
    }
    // Example: three lines at 16 px spacing in style 0 give a height of 48 + 3 + 3 = 54, clipped
    // to the room.
    const QSize size =
        QSize(width + margins.left() + margins.right(),
              fm.lineSpacing() * static_cast<int>(lines.size()) + margins.top() + margins.bottom())
            .boundedTo(room.size());
    setGeometry(look::placeHint(mouse, size, room));
    if (HintStyle == 1) {
        // Opacity goes to 0 before show, so the window never appears opaque first; the animation
        // belongs to the window and deletes itself once stopped.
        setWindowOpacity(0.0);
        show();
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(300);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        show();
    }
    raise();
    update();
}

void TMyHintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (HintStyle == 1) {
        QPainterPath round;
        // The half-pixel inset puts the one-pixel outline on pixel centres, inside the window.
        round.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setClipPath(round);
        ui::drawGradientVertical(p, rect(), 0xFFFFFF, 0xC0C0C0);
        p.setClipping(false);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x76, 0x76, 0x76));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    } else {
        p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
        p.setPen(Qt::black);
        // Shrinking by one keeps the right and bottom edges of the frame inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.drawText(textRect(), Qt::AlignLeft | Qt::AlignTop, lines_);
}

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            // The event re-sent below passes through this filter again; answering_ lets it through
            // untouched.
            if (answering_ || !watched->isWidgetType()) {
                return false;
            }
            // The widget, its parents and their filters answer as they would without this
            // window; the tip they show, Qt's own, gives way to the hint window.
            answering_ = true;
            QCoreApplication::sendEvent(watched, event);
            answering_ = false;
            QString text;
            for (QWidget* tip : QApplication::topLevelWidgets()) {
                // Every visible Qt tip is hidden; each such tip's text is read from
                // QToolTip::text.
                if (tip->inherits("QTipLabel") && tip->isVisible()) {
                    text = plainText(QToolTip::text());
                    tip->hide();
                }
            }
            // A widget with no tip clears the hint left by the one before.
            if (text.isEmpty()) {
                if (hint_) {
                    hint_->hide();
                }
            } else {
                if (!hint_) {
                    hint_ = new TMyHintWindow;
                }
                hint_->ActivateHint(static_cast<QHelpEvent*>(event)->globalPos(), text);
                // Hidden after a minute at the latest.
                QTimer::singleShot(60000, hint_, &QWidget::hide);
            }
            // Accepting and returning true keeps the event from going on to the watched object.
            event->accept();
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowDeactivate:
            // These events still go on to their receiver, since the filter returns false.
            if (hint_ && hint_->isVisible()) {
                hint_->hide();
            }
            break;
        default:
            break;
    }
    return false;
}
