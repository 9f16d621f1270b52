#include "widgets/field_width.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>

namespace widgets {

namespace {

// The widest capital letters of the Russian and Latin alphabets, which names and notes
// are written in.
const QString kWidestLetters = QStringLiteral("ЖШЩЮWM");

class LongestValue : public QObject {
public:
    explicit LongestValue(QLineEdit& field) : QObject(&field), field_(field) {
        field.installEventFilter(this);
        connect(&field, &QLineEdit::textChanged, this, &LongestValue::showStart);
        widen();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FontChange:
                widen();
                break;
            case QEvent::Show:
            case QEvent::EnabledChange:
            case QEvent::ReadOnlyChange:
                showStart();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void widen() {
        const QFontMetrics fm = field_.fontMetrics();
        int longest = 0;
        for (const QChar c : kWidestLetters) {
            longest = std::max(longest, fm.horizontalAdvance(QString(field_.maxLength(), c)));
        }
        // A field's usual width is 17 "x" and its frame and margins; the cursor takes a pixel.
        const int frame = field_.sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
        const int need = frame + longest + 1;
        const QScreen* screen =
            field_.screen() ? field_.screen() : QGuiApplication::primaryScreen();
        const int most = screen ? screen->availableGeometry().width() * 2 / 3 : need;
        field_.setMinimumWidth(std::min(need, most));
    }

    // A field that cannot be edited cannot be scrolled either: it shows the start.
    void showStart() {
        if (!field_.isEnabled() || field_.isReadOnly()) {
            field_.setCursorPosition(0);
        }
    }

    QLineEdit& field_;
};

}  // namespace

void showLongestValue(QLineEdit& field) {
    new LongestValue(field);
}

}  // namespace widgets
