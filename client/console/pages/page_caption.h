#pragma once
// The caption strip of a page: a vertical gradient from white to light grey with
// the caption in bold blue.

#include <QPainter>
#include <QWidget>

#include "gradient.h"

class PageCaption : public QWidget {
public:
    explicit PageCaption(QString text, int height = 22, int textLeft = 8, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), textLeft_(textLeft) {
        setFixedHeight(height);
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        ui::drawGradientVertical(p, rect(), 0xFFFFFF, 0xDCDCDC);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x00, 0x6F, 0xDD));
        p.drawText(rect().adjusted(textLeft_, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    int textLeft_;
};
