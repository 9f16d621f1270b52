#pragma once
// The large cursor display (labelPOS) with its shadow (labelPOSShadow) one
// pixel to the right, on a sunken dark panel.

#include <QWidget>

namespace sonalet::ui {

class PositionDisplay : public QWidget {
    Q_OBJECT
public:
    explicit PositionDisplay(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_ = QStringLiteral("0");
};

}  // namespace sonalet::ui
