#include "widgets/field_width.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>

#include "widgets/list_width.h"
#include "widgets/whole_text_tip.h"

namespace widgets {

namespace {

// The widest capital letters of the Russian and Latin alphabets, which names and notes
// are written in.
const QString kWidestLetters = QStringLiteral("ЖШЩЮWM");

int widestText(const QFontMetrics& fm, int chars) {
    int widest = 0;
    for (const QChar c : kWidestLetters) {
        widest = std::max(widest, fm.horizontalAdvance(QString(chars, c)));
    }
    return widest;
}

// The width `field` takes to show a text `text` px wide whole.
int widthFor(const QWidget& field, int text) {
    if (const auto* box = qobject_cast<const QComboBox*>(&field)) {
        // The box's frame and arrow round its text's field, found on a box of any width.
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.frame = box->hasFrame();
        opt.rect.setWidth(1000);
        const QRect inside = box->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                          QStyle::SC_ComboBoxEditField, box);
        // The text keeps a pixel either side; a field typed in keeps two and the cursor's.
        return opt.rect.width() - inside.width() + text + (box->isEditable() ? 5 : 2);
    }
    const auto& edit = static_cast<const QLineEdit&>(field);
    // A field's usual width is 17 "x" and its frame and margins; the cursor takes a pixel.
    const int frame =
        edit.sizeHint().width() - 17 * edit.fontMetrics().horizontalAdvance(QLatin1Char('x'));
    return frame + text + 1;
}

// The one-line field that shows the text of `field`, if it may be typed in.
QLineEdit* textOf(QWidget& field) {
    if (auto* box = qobject_cast<QComboBox*>(&field)) {
        return box->lineEdit();
    }
    return qobject_cast<QLineEdit*>(&field);
}

class LongestValue : public QObject {
public:
    // `chars` below 0: the field's greatest length. `leastChars` below 0: the field is never
    // narrower than its longest value.
    LongestValue(QWidget& field, int leastChars, int chars)
        : QObject(&field), field_(field), text_(textOf(field)), least_(leastChars), chars_(chars) {
        field.installEventFilter(this);
        if (text_) {
            text_->installEventFilter(this);
            connect(text_, &QLineEdit::textChanged, this, &LongestValue::showStart);
        }
        if (least_ >= 0) {
            QSizePolicy policy = field.sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
            field.setSizePolicy(policy);
        }
        widen();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FontChange:
                if (watched == &field_) {
                    widen();
                }
                break;
            case QEvent::Show:
            case QEvent::EnabledChange:
            case QEvent::ReadOnlyChange:
                showStart();
                break;
            case QEvent::ToolTip:
                // A field that cannot be edited cannot be scrolled to the rest of its value:
                // where it shows a part, its tool tip is the whole value.
                if (text_ && !editable() && textCut(*text_)) {
                    showWholeTextTip(static_cast<QHelpEvent*>(event)->globalPos(), text_->text(),
                                     text_, QRect());
                    return true;
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void widen() {
        const QFontMetrics fm = field_.fontMetrics();
        const int chars = chars_ >= 0 ? chars_ : text_->maxLength();
        const int longest = widthFor(field_, widestText(fm, chars));
        if (least_ < 0) {
            field_.setMinimumWidth(longest);
            return;
        }
        field_.setMinimumWidth(std::min(widthFor(field_, widestText(fm, least_)), longest));
        field_.setMaximumWidth(longest);
    }

    bool editable() const { return text_->isEnabled() && !text_->isReadOnly(); }

    // A field that cannot be edited cannot be scrolled either: it shows the start.
    void showStart() {
        if (text_ && !editable()) {
            text_->setCursorPosition(0);
        }
    }

    QWidget& field_;
    QLineEdit* text_;  // where the value is typed; none in a box of fixed items
    int least_;
    int chars_;
};

}  // namespace

bool textCut(const QLineEdit& edit) {
    QStyleOptionFrame opt;
    opt.initFrom(&edit);
    opt.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &edit) - edit.textMargins();
    // The field keeps 2 px either side of the text, and the cursor takes one.
    return contents.width() - 2 * 2 < edit.fontMetrics().horizontalAdvance(edit.displayText()) + 1;
}

void showLongestValue(QLineEdit& field) {
    new LongestValue(field, -1, -1);
}

void showLongestValue(QComboBox& box, int chars) {
    new LongestValue(box, -1, chars);
    openListWhole(box);
}

void growToLongestValue(QWidget& field, int leastChars, int chars) {
    new LongestValue(field, leastChars, chars);
}

}  // namespace widgets
