#include "hint_window.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include "gradient.h"
#include "look.h"

TMyHintWindow::TMyHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground, HintStyle == 1);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QToolTip::font());
}

void TMyHintWindow::ActivateHint(QPoint at, const QString& text) {
    text_ = text;
    const QFontMetrics fm(font());
    const QRect textRect = fm.boundingRect(QRect(0, 0, 400, 2000), Qt::TextWordWrap, text);
    const QSize size =
        HintStyle == 1 ? textRect.size() + QSize(16, 10) : textRect.size() + QSize(10, 6);
    const QScreen* screen = QGuiApplication::screenAt(at);
    const int screenWidth = screen ? screen->geometry().right() + 1 : at.x() + size.width() + 10;
    const QRect placed = look::keepHintOnScreen(QRect(at, size), screenWidth);
    resize(size);
    move(placed.topLeft());
    if (HintStyle == 1) {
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
        round.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setClipPath(round);
        ui::drawGradientVertical(p, rect(), 0xFFFFFF, 0xC0C0C0);
        p.setClipping(false);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x76, 0x76, 0x76));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(palette().color(QPalette::Active, QPalette::Highlight));
        p.drawText(rect().adjusted(8, 5, 0, 0), Qt::TextWordWrap, text_);
    } else {
        p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawText(rect().adjusted(5, 3, 0, 0), Qt::TextWordWrap, text_);
    }
}

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            auto* w = qobject_cast<QWidget*>(watched);
            const QString text = w ? w->toolTip() : QString();
            if (text.isEmpty()) {
                return false;
            }
            if (!hint_) {
                hint_ = new TMyHintWindow;
            }
            const auto* help = static_cast<QHelpEvent*>(event);
            hint_->ActivateHint(help->globalPos() + QPoint(2, 20), text);
            // Hidden after a minute at the latest.
            QTimer::singleShot(60000, hint_, &QWidget::hide);
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowDeactivate:
            if (hint_ && hint_->isVisible()) {
                hint_->hide();
            }
            break;
        default:
            break;
    }
    return false;
}
