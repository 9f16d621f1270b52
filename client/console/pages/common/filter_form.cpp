/*
 * Builds the event-log filter dialog and turns its widgets into an EventFilter. The constructor
 * makes four pickers, each behind a tick box that enables it, plus the type and channel lists.
 * prepare sets the period defaults only on the first showing and refreshes the channel names each
 * time. values reads the widgets through periodValue and typeMaskOf. Execute runs prepare, the
 * modal loop and values in that order, and the state carries over between showings.
 */
#include "filter_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "message_types.h"
#include "page_widgets.h"
#include "time/clock.h"
#include "widgets/list_width.h"

namespace {

// A tick box in front of a picker; the picker is editable only while ticked.
QCheckBox* tickFor(QWidget* picker, const QString& name) {
    // A new box is unticked, so the picker starts disabled to match. Ticking it later, by hand or
    // by setChecked, enables the picker through the toggled signal.
    auto* box = new QCheckBox;
    box->setObjectName(name);
    picker->setEnabled(false);
    QObject::connect(box, &QCheckBox::toggled, picker, &QWidget::setEnabled);
    return box;
}

QListWidget* multiList(const QString& name) {
    auto* l = new QListWidget;
    l->setObjectName(name);
    // Several rows can be chosen with Ctrl and Shift; choosing none means every type or channel.
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

}  // namespace

TformFiltrer::TformFiltrer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("formFiltrer"));
    setWindowTitle(QStringLiteral("Фильтр журнала событий"));

    dateAfter_ = makeDatePicker(QStringLiteral("dateAfter"));
    timeAfter_ = makeTimePicker(QStringLiteral("timeAfter"), QStringLiteral("H:mm:ss"));
    dateBefore_ = makeDatePicker(QStringLiteral("dateBefore"));
    timeBefore_ = makeTimePicker(QStringLiteral("timeBefore"), QStringLiteral("H:mm:ss"));
    // The pickers must exist first, since tickFor disables each picker and wires it to its box.
    dateAfterOn_ = tickFor(dateAfter_, QStringLiteral("dateAfterOn"));
    timeAfterOn_ = tickFor(timeAfter_, QStringLiteral("timeAfterOn"));
    dateBeforeOn_ = tickFor(dateBefore_, QStringLiteral("dateBeforeOn"));
    timeBeforeOn_ = tickFor(timeBefore_, QStringLiteral("timeBeforeOn"));

    auto* period = new QGroupBox(QStringLiteral(" Дата и время "));
    auto* grid = new QGridLayout(period);
    grid->addWidget(new QLabel(QStringLiteral("С...")), 0, 0);
    grid->addWidget(dateAfterOn_, 0, 1);
    grid->addWidget(dateAfter_, 0, 2);
    grid->addWidget(timeAfterOn_, 0, 3);
    grid->addWidget(timeAfter_, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("По...")), 1, 0);
    grid->addWidget(dateBeforeOn_, 1, 1);
    grid->addWidget(dateBefore_, 1, 2);
    grid->addWidget(timeBeforeOn_, 1, 3);
    grid->addWidget(timeBefore_, 1, 4);
    // Only the picker columns take extra width; the label and tick-box columns stay narrow.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);

    lbTypeMsg_ = multiList(QStringLiteral("lbTypeMsg"));
    // Row t - 1 is type t; values() relies on this order.
    for (int t = 1; t <= msgtypes::kCount; ++t) {
        lbTypeMsg_->addItem(msgtypes::filterName(t));
    }
    // The list fits exactly kCount rows: the row height times five, both frames and 4 pixels to
    // spare, so every type shows at once.
    lbTypeMsg_->setFixedHeight(lbTypeMsg_->sizeHintForRow(0) * msgtypes::kCount +
                               2 * lbTypeMsg_->frameWidth() + 4);
    widgets::widenToItems(*lbTypeMsg_);
    lbChannels_ = multiList(QStringLiteral("lbChannels"));
    lbChannels_->setMinimumHeight(110);

    auto* btnOK = new QPushButton(QStringLiteral("ОК"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(new QLabel(QStringLiteral("Тип сообщений")));
    layout->addWidget(lbTypeMsg_);
    layout->addWidget(new QLabel(QStringLiteral("Канал")));
    layout->addWidget(lbChannels_, 1);
    layout->addLayout(buttons);
    resize(380, 440);
}

void TformFiltrer::prepare(const QStringList& channels) {
    const QDateTime now = appClock().now();
    if (first_) {
        // The first showing opens the period at today's midnight; the other
        // pickers get today and now but stay unticked.
        first_ = false;
        dateAfter_->setDate(now.date());
        // Ticking the box enables dateAfter_ through its toggled connection; the other three ends
        // stay open.
        dateAfterOn_->setChecked(true);
        timeAfter_->setTime(QTime(0, 0));
        dateBefore_->setDate(now.date());
        timeBefore_->setTime(now.time());
    }
    // With the same count, items are renamed in place, so the chosen rows stay chosen even if the
    // names changed. Otherwise clearing the list drops the choice.
    if (lbChannels_->count() == channels.size()) {
        // Same number of channels: the texts follow the list, the choice stays.
        for (int i = 0; i < channels.size(); ++i) {
            lbChannels_->item(i)->setText(channels[i]);
        }
    } else {
        lbChannels_->clear();
        lbChannels_->addItems(channels);
    }
    // The dialog is as wide as the longest name, within the screen.
    widgets::widenToItems(*lbChannels_);
}

EventFilter TformFiltrer::values() const {
    EventFilter f;
    f.from = periodValue({dateAfter_->date(), dateAfterOn_->isChecked(), timeAfter_->time(),
                          timeAfterOn_->isChecked()});
    f.to = periodValue({dateBefore_->date(), dateBeforeOn_->isChecked(), timeBefore_->time(),
                        timeBeforeOn_->isChecked()});
    QList<int> types;
    for (int i = 0; i < lbTypeMsg_->count(); ++i) {
        if (lbTypeMsg_->item(i)->isSelected()) {
            // Row 0 holds type 1, so the type number is the row plus one.
            types << i + 1;
        }
    }
    f.typeMask = typeMaskOf(types);
    for (int i = 0; i < lbChannels_->count(); ++i) {
        if (lbChannels_->item(i)->isSelected()) {
            // A name is cut to the 36 characters of the request's name field.
            f.channels << lbChannels_->item(i)->text().left(eventquery::kChannelChars);
        }
    }
    return f;
}

std::optional<EventFilter> TformFiltrer::Execute(const QStringList& channels) {
    prepare(channels);
    // On cancel the widgets keep their edits, but nothing is returned.
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return values();
}
