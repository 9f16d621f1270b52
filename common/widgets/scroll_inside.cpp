#include "widgets/scroll_inside.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace widgets {

namespace {

// A scroll area whose size hint is its contents' (Qt's own caps it at a few dozen lines of
// text), so that a window holding it is first made as large as its contents ask.
class ContentsScrollArea : public QScrollArea {
public:
    QSize sizeHint() const override {
        const QWidget* contents = widget();
        const int frame = 2 * frameWidth();
        if (!contents) {
            return QScrollArea::sizeHint();
        }
        return contents->sizeHint().expandedTo(contents->minimumSizeHint()) + QSize(frame, frame);
    }
};

// Whether `item` of a layout holds buttons and nothing else (spacing aside).
bool onlyButtons(QLayoutItem* item) {
    if (const QWidget* w = item->widget()) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QDialogButtonBox*>(w);
    }
    const QLayout* layout = item->layout();
    if (!layout) {
        return false;
    }
    bool any = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* inner = layout->itemAt(i);
        if (inner->spacerItem()) {
            continue;
        }
        if (!onlyButtons(inner)) {
            return false;
        }
        any = true;
    }
    return any;
}

// The widgets the layout item `item` holds, however deep.
void collectWidgets(QLayoutItem* item, QWidgetList& out) {
    if (QWidget* w = item->widget()) {
        out << w;
    } else if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            collectWidgets(layout->itemAt(i), out);
        }
    }
}

ContentsScrollArea* contentsAreaOf(const QDialog& dialog) {
    for (QObject* child : dialog.children()) {
        if (auto* area = dynamic_cast<ContentsScrollArea*>(child)) {
            return area;
        }
    }
    return nullptr;
}

// Moves what `dialog` shows into a scroll area; the last row of its layout, when it holds
// only buttons, goes below the area with the margins it had.
void scrollContents(QDialog& dialog) {
    QLayout* layout = dialog.layout();
    const QMargins margins = layout->contentsMargins();
    auto* contents = new QWidget;
    contents->setLayout(layout);  // Qt takes the layout and its widgets from the dialog
    QLayoutItem* buttons = nullptr;
    QWidgetList shownButtons;  // moved back to the dialog, they are shown again at once
    if (qobject_cast<QBoxLayout*>(layout) && layout->count() > 1 &&
        onlyButtons(layout->itemAt(layout->count() - 1))) {
        buttons = layout->takeAt(layout->count() - 1);
        collectWidgets(buttons, shownButtons);
        shownButtons.removeIf([](const QWidget* w) { return w->isHidden(); });
    }
    // The old layout held the dialog to its own least (or fixed) size.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* area = inScrollArea(contents);
    outer->addWidget(area, 1);
    // Shown now, not once the events run, so that the dialog's size counts them.
    area->show();
    if (buttons) {
        auto* row = new QVBoxLayout;
        row->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        if (QLayout* buttonRow = buttons->layout()) {
            row->addLayout(buttonRow);
        } else {
            row->addWidget(buttons->widget());
            delete buttons;
        }
        outer->addLayout(row);
        for (QWidget* w : shownButtons) {
            w->show();
        }
    }
}

}  // namespace

QScrollArea* inScrollArea(QWidget* contents) {
    auto* area = new ContentsScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    return area;
}

void fitDialogInto(QDialog& dialog, QSize room) {
    // A message box wraps its text to the screen itself, once it is shown.
    if (qobject_cast<QMessageBox*>(&dialog)) {
        return;
    }
    if (!contentsAreaOf(dialog)) {
        const QSize least = dialog.minimumSize().expandedTo(dialog.minimumSizeHint());
        if (!dialog.layout() ||
            (least.width() <= room.width() && least.height() <= room.height())) {
            return;
        }
        scrollContents(dialog);
    }
    // As large as the contents ask, and where they are cut one way, room for the scroll bar
    // the other way.
    QSize want = dialog.sizeHint();
    const int bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &dialog);
    if (want.height() > room.height()) {
        want.rwidth() += bar;
    }
    if (want.width() > room.width()) {
        want.rheight() += bar;
    }
    dialog.resize(want.boundedTo(room));
}

}  // namespace widgets
