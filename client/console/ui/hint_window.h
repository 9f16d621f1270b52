#pragma once
// The console's hint window: a drop-shadowed tool tip, plain or rounded with a
// gradient and a fade-in. Installed on the application, it shows the tool tips the
// widgets give in place of the platform's.

#include <QObject>
#include <QPointer>
#include <QWidget>

class TMyHintWindow : public QWidget {
    Q_OBJECT
public:
    // 0: plain; 1: rounded, gradient, fade-in.
    static inline int HintStyle = 0;

    explicit TMyHintWindow(QWidget* parent = nullptr);
    // Shows `text` for the mouse at `mouse`, inside the room for windows of the screen it is
    // on (look::placeHint), in lines no wider than that room, broken at spaces where it can and
    // anywhere inside a longer word.
    void ActivateHint(QPoint mouse, const QString& text);

    // The text shown, and its lines as drawn.
    const QString& text() const { return text_; }
    const QString& shownLines() const { return lines_; }
    // Where the lines are drawn, inside the window.
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QString lines_;
};

// Shows the tool tip a widget gives in a TMyHintWindow. The widget and its own event filters
// decide the text (a list box that shows its item shortened gives the whole item): the tool-tip
// event goes to them first, and what they show is drawn here instead of Qt's own tip.
class HintFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The hint window, once a hint has been shown.
    TMyHintWindow* hintWindow() const { return hint_; }

private:
    QPointer<TMyHintWindow> hint_;
    bool answering_ = false;  // the widget is deciding its tool tip
};
