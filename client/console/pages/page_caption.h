#pragma once
// The caption strip at the top of a page of the main window: bold blue text on
// a white-to-grey gradient.

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

class PageCaption : public QWidget {
public:
    explicit PageCaption(QString text, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)) {
        setFixedHeight(22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(1, QColor(0xDC, 0xDC, 0xDC));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x00, 0x6F, 0xDD));
        p.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};
