#pragma once
// The console's hint window: a drop-shadowed tool tip, plain or rounded with a
// gradient and a fade-in. Installed on the application, it shows the widgets'
// tool tips in place of the platform's.

#include <QObject>
#include <QPointer>
#include <QWidget>

class TMyHintWindow : public QWidget {
    Q_OBJECT
public:
    // 0: plain; 1: rounded, gradient, fade-in.
    static inline int HintStyle = 0;

    explicit TMyHintWindow(QWidget* parent = nullptr);
    // Shows `text` with its top left at `at` (kept 10 pixels off the screen's right edge).
    void ActivateHint(QPoint at, const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

// Catches tool-tip events and shows them in a TMyHintWindow.
class HintFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TMyHintWindow> hint_;
};
